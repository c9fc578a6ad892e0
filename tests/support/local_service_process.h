#pragma once
// Runs the real ovservice for a test: a fresh root of its own (service.ini, members), the program
// started with posix_spawn on a free port that it writes to a port file, the control socket for
// faults and trace marks, and a stop of this child only, by its pid. On a failed test the root
// and its service.log stay, and their place is printed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

class lsLocalServiceProcess {
public:
    // Generous for a loaded machine with sanitizers; only a failure waits this long.
    static constexpr uint32_t kStartWaitMs = 30000;
    static constexpr uint32_t kStopWaitMs = 15000;
    static constexpr uint32_t kReplyWaitMs = 20000;

    // The members every test root has: "demo" (password "orvane"), "second" ("second-pw"),
    // "host" ("host-pw", an editor) and "idle" ("idle-pw", suspended). Their digests are made once
    // per test program and copied into each root.
    lsLocalServiceProcess();
    ~lsLocalServiceProcess();
    lsLocalServiceProcess(const lsLocalServiceProcess&) = delete;
    lsLocalServiceProcess& operator=(const lsLocalServiceProcess&) = delete;

    // A content tree's file for one of those members, with its digest, for trees that must name
    // their members (their mail); seeding such a tree puts the members file in place. A name of
    // no such member takes theDigestOf's password.
    static std::string MemberFile(const std::string& theName, const std::string& theMore = {},
                                  const std::string& theDigestOf = "second");

    const std::filesystem::path& GetRoot() const { return myRoot; }
    void WriteServiceIni(std::string_view theText);
    // The next Start serves with TLS, presenting this certificate and key.
    void SetTls(const std::filesystem::path& theCertificate, const std::filesystem::path& theKey)
    {
        myTlsCertificate = theCertificate;
        myTlsKey = theKey;
    }

    // Spawns the service with --fault for each of theFaults; false when it did not come up.
    bool Start(const std::vector<std::string>& theFaults = {});
    // SIGTERM and the wait for the exit; the exit status (0 for a clean stop), or -1.
    int Stop();
    bool IsRunning() const { return myChild > 0; }
    uint16_t GetPort() const { return myPort; }
    pid_t GetPid() const { return myChild; }

    // One control command; the reply lines up to and including "ok" or "error: ...". A reply that
    // did not come whole ends in an "error: ..." line that says why.
    std::vector<std::string> Control(std::string_view theLine);
    // The trace lines after theMark, without the reply's framing.
    std::vector<std::string> TraceSince(uint64_t theMark);
    uint64_t TraceMark();
    // Waits until a trace line after theMark contains theText. This form stops the calling thread
    // between its looks: use it only where no client runs in this process.
    bool WaitForTrace(uint64_t theMark, std::string_view theText, uint32_t theWaitMs = kReplyWaitMs);
    // One turn of a client's loop in this process, which waits at most theMs for work.
    using LoopTurn = std::function<void(uint32_t theMs)>;
    // The same while theTurn keeps a client in this process running between the looks, so that
    // what it still has to send goes out while the test waits for the service to see it.
    bool WaitForTrace(uint64_t theMark, std::string_view theText, const LoopTurn& theTurn,
                      uint32_t theWaitMs = kReplyWaitMs);
    std::string ReadLog() const;

private:
    // Whether a trace line after theMark contains theText.
    bool IsTraced(uint64_t theMark, std::string_view theText);
    // When the service has ended, how (and it is reaped); else empty.
    std::string DescribeEnd();

    std::filesystem::path myRoot;
    std::filesystem::path myPortFile;
    std::filesystem::path myControl;
    std::filesystem::path myTlsCertificate;
    std::filesystem::path myTlsKey;
    pid_t myChild = -1;
    uint16_t myPort = 0;
    std::string myEnd;   // how the service ended when it went before its stop
};
