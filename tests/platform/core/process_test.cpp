/*
 * Starts real child processes and checks how arguments reach them and which code comes back when a
 * program cannot be started. Files the children create in the temporary home serve as evidence.
 * Spawn gives a process id the test can wait for, while WinExec and ShellExecute give only a
 * result code, so those tests poll for the file. ShellExecute finds its opener through $PATH,
 * which the tests replace for their own length.
 */
#include "platform/core/process.h"

#include "tests/fixtures/core/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Polls theCondition until it holds or a minute passes: the children run on their own, and a
// loaded machine may start them late.
template <class Condition>
bool WaitFor(Condition theCondition)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!theCondition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Puts theDirectory alone on $PATH for the test and restores the old one afterwards.
class cPathOverride {
public:
    explicit cPathOverride(const fs::path& theDirectory)
    {
        // The value is copied at once, since the pointer from getenv may not stay valid after
        // setenv.
        if (const char* old = std::getenv("PATH"))
            mySaved = old;
        ::setenv("PATH", theDirectory.c_str(), 1);
    }
    ~cPathOverride() { ::setenv("PATH", mySaved.c_str(), 1); }

private:
    std::string mySaved;
};

class ProcessTest : public TempHomeTest {};

TEST_F(ProcessTest, ArgumentsReachTheProgramAsTheyAreWithoutAShell)
{
    // Each name holds blanks, quotes or characters a shell would act on. Passed on untouched, each
    // becomes one file with exactly that name.
    const char* tricky[] = {"a b", "x;touch injected", "$(touch subst)", "`touch tick`", "q'\"*"};
    std::vector<std::string> arguments;
    for (const char* name : tricky)
        arguments.push_back((myHome / name).string());
    pid_t child = cProcess::Spawn("/usr/bin/touch", arguments);
    ASSERT_GT(child, 0);
    int status = cProcess::Wait(child);
    // Wait gives the raw wait status, so the exit code has to be taken out with the macros.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const char* name : tricky)
        EXPECT_TRUE(fs::exists(myHome / name)) << name;
    for (const char* name : {"injected", "subst", "tick", "x", "a", "b"})
        EXPECT_FALSE(fs::exists(myHome / name)) << name;
}

TEST_F(ProcessTest, WinExecStartsOnlyProgramsNamedInFull)
{
    // A result of 32 or more means started, as with the Windows call of that name; smaller values
    // are error codes.
    EXPECT_GE(cProcess::WinExec("/usr/bin/touch", {(myHome / "started").string()}), 32u);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(myHome / "started"); }));

    // A bare name is refused rather than looked up in $PATH. Below, a missing file in an existing
    // directory and a missing directory get different codes.
    EXPECT_EQ(cProcess::WinExec("touch", {(myHome / "relative").string()}), cProcess::PathNotFound);
    EXPECT_EQ(cProcess::WinExec(myHome / "absent", {}), cProcess::FileNotFound);
    EXPECT_EQ(cProcess::WinExec(myHome / "no/dir/prog", {}), cProcess::PathNotFound);
    auto plain = myHome.WriteFile("plain.txt", "not a program");
    EXPECT_EQ(cProcess::WinExec(plain, {}), cProcess::AccessDenied);   // not executable
    EXPECT_FALSE(fs::exists(myHome / "relative"));
}

TEST_F(ProcessTest, ShellExecuteHandsTheAbsolutePathToTheOpener)
{
    // A stand-in opener that records its arguments, one a line.
    fs::create_directory(myHome / "bin");
    // The script writes to its own path plus ".args", so the record lands beside it in bin. One
    // line per argument shows whether the path was split.
    auto opener = myHome.WriteFile("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
    ::chmod(opener.c_str(), 0755);
    auto document = myHome.WriteFile("doc; rm -rf x $(y).txt", "text");
    cPathOverride path(myHome / "bin");

    EXPECT_GE(cProcess::ShellExecute(document), 32u);
    // Waits for content, not for the file: the shell creates the file empty before the loop writes
    // to it.
    ASSERT_TRUE(WaitFor([&] { return myHome.ReadFile("bin/xdg-open.args").size() > 0; }));
    EXPECT_EQ(myHome.ReadFile("bin/xdg-open.args"), document.string() + "\n");

    EXPECT_EQ(cProcess::ShellExecute(myHome / "absent.txt"), cProcess::FileNotFound);
}

TEST_F(ProcessTest, ShellExecuteWithoutAnOpenerSaysSo)
{
    auto document = myHome.WriteFile("doc.txt", "text");
    fs::create_directory(myHome / "empty");
    // With an empty directory as the whole $PATH no xdg-open can be found, even on a machine that
    // has one.
    cPathOverride path(myHome / "empty");
    EXPECT_EQ(cProcess::ShellExecute(document), cProcess::NoAssociation);
}

} // namespace
