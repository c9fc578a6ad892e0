#pragma once
// Runs the real client for a test: the program of this build, started with posix_spawn on the
// offscreen platform with a home of the test's own, its standard error kept in a file of that
// home (a sanitizer's report lands there), and a stop of this child only, by its pid. Every wait
// has a deadline.

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

class cOrvaneProcess {
public:
    // Generous for a loaded machine with sanitizers; only a failure waits this long.
    static constexpr std::chrono::seconds kWait{60};
    static constexpr const char* kErrorFile = "stderr.txt";

    // theSnapshot: where the program writes its picture once it is idle (ORVANE_SNAPSHOT).
    // theEnvironment: more NAME=VALUE settings, which replace the test's own.
    cOrvaneProcess(const std::filesystem::path& theHome, const std::filesystem::path& theSnapshot,
                   std::vector<std::string> theArguments = {}, std::vector<std::string> theEnvironment = {});
    ~cOrvaneProcess();   // a program still running is killed
    cOrvaneProcess(const cOrvaneProcess&) = delete;
    cOrvaneProcess& operator=(const cOrvaneProcess&) = delete;

    // The program of this build.
    static std::filesystem::path GetPath();
    bool IsStarted() const { return myStatus == 0; }
    void Signal(int theSignal) const;
    // The exit status (128 + the signal when one ended it), or -1 when it did not end in time.
    int WaitForExit(std::chrono::seconds theDeadline = kWait);
    // What the program wrote to its standard error.
    std::string ReadErrors() const;

private:
    std::filesystem::path myHome;
    pid_t myPid = -1;
    int myStatus = -1;
    bool myHasEnded = false;
};

// Waits until thePath is a file with something in it.
bool WaitForFile(const std::filesystem::path& thePath, std::chrono::seconds theDeadline = cOrvaneProcess::kWait);
