/*
 * Starts the client program with a controlled environment, sends its standard error to a file in
 * its home, and waits for it by polling. The constructor builds the environment and argument
 * arrays and spawns; WaitForExit reaps the child and sets myHasEnded, which Signal and the
 * destructor check before they use the pid. WaitForFile stands apart and polls for a file that has
 * content.
 */
#include "tests/support/orvane_process.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

std::string_view NameOf(std::string_view theEntry)
{
    // The "=" stays in the name, so "HOME=/x" gives "HOME=" and cannot match "HOMEDIR=/y". Without
    // a "=", npos + 1 wraps to 0 and the name is empty.
    return theEntry.substr(0, theEntry.find('=') + 1);
}

// theSettings with theEntry in it, in place of a setting of the same name.
void Set(std::vector<std::string>& theSettings, const std::string& theEntry)
{
    for (std::string& theSetting : theSettings)
        if (NameOf(theSetting) == NameOf(theEntry)) {
            theSetting = theEntry;
            return;
        }
    theSettings.push_back(theEntry);
}

bool IsSet(std::string_view theEntry, const std::vector<std::string>& theSettings)
{
    for (const std::string& theSetting : theSettings)
        if (NameOf(theEntry) == NameOf(theSetting))
            return true;
    return false;
}

}   // namespace

std::filesystem::path cOrvaneProcess::GetPath()
{
    // The variable, when set, goes before the path that was built in.
    if (const char* thePath = std::getenv("ORVANE_PROGRAM"))
        return thePath;
    return ORVANE_PROGRAM_PATH;
}

cOrvaneProcess::cOrvaneProcess(const std::filesystem::path& theHome, const std::filesystem::path& theSnapshot,
                               std::vector<std::string> theArguments, std::vector<std::string> theEnvironment)
    : myHome(theHome)
{
    std::vector<std::string> theSettings = {
        "ORVANE_HOME=" + theHome.string(), "ORVANE_SNAPSHOT=" + theSnapshot.string(), "QT_QPA_PLATFORM=offscreen",
        "LSAN_OPTIONS=suppressions=" ORVANE_SOURCE_DIR "/tests/shell/lsan.supp", "ORVANE_SNAPSHOT_BOXES="};
    for (const std::string& theEntry : theEnvironment)
        Set(theSettings, theEntry);
    std::vector<std::string> theEntries;
    // An inherited entry passes only when no setting has its name. With both in the list, a lookup
    // could find the inherited one first.
    for (char** theEntry = environ; *theEntry; ++theEntry)
        if (!IsSet(*theEntry, theSettings))
            theEntries.emplace_back(*theEntry);
    theEntries.insert(theEntries.end(), theSettings.begin(), theSettings.end());
    std::vector<char*> theEnvp;
    // These pointers lead into theEntries, so they are taken only after its last change, and it
    // must stay untouched until the spawn.
    for (std::string& theText : theEntries)
        theEnvp.push_back(theText.data());
    theEnvp.push_back(nullptr);

    const std::string theProgram = GetPath().string();
    std::vector<char*> theArgv = {const_cast<char*>(theProgram.c_str())};
    for (std::string& theArgument : theArguments)
        theArgv.push_back(theArgument.data());
    theArgv.push_back(nullptr);
    // The child opens its error file in this directory, and O_CREAT makes a file but no directory.
    std::filesystem::create_directories(theHome);
    const std::string theErrors = (theHome / kErrorFile).string();
    posix_spawn_file_actions_t theActions;
    posix_spawn_file_actions_init(&theActions);
    posix_spawn_file_actions_addopen(&theActions, 2, theErrors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // posix_spawn returns the error number itself, 0 for success, which is what IsStarted tests.
    myStatus = posix_spawn(&myPid, theProgram.c_str(), &theActions, nullptr, theArgv.data(), theEnvp.data());
    posix_spawn_file_actions_destroy(&theActions);
}

cOrvaneProcess::~cOrvaneProcess()
{
    if (myPid > 0 && !myHasEnded) {
        kill(myPid, SIGKILL);
        waitpid(myPid, nullptr, 0);
    }
}

void cOrvaneProcess::Signal(int theSignal) const
{
    // Once the child has been reaped its pid may be given to another process, so nothing is sent
    // then.
    if (myPid > 0 && !myHasEnded)
        kill(myPid, theSignal);
}

int cOrvaneProcess::WaitForExit(std::chrono::seconds theDeadline)
{
    const auto theEnd = std::chrono::steady_clock::now() + theDeadline;
    while (myPid > 0 && std::chrono::steady_clock::now() < theEnd) {
        int theStatus = 0;
        // This collects the status, which can be done once per child; myHasEnded then keeps the
        // pid from being used again.
        if (waitpid(myPid, &theStatus, WNOHANG) == myPid) {
            myHasEnded = true;
            // An end by SIGKILL, signal 9, gives 137, as a shell reports it.
            return WIFEXITED(theStatus) ? WEXITSTATUS(theStatus) : 128 + WTERMSIG(theStatus);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

std::string cOrvaneProcess::ReadErrors() const
{
    std::ifstream theFile(myHome / kErrorFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(theFile), std::istreambuf_iterator<char>()};
}

bool WaitForFile(const std::filesystem::path& thePath, std::chrono::seconds theDeadline)
{
    const auto theEnd = std::chrono::steady_clock::now() + theDeadline;
    while (std::chrono::steady_clock::now() < theEnd) {
        std::error_code theError;
        // For a missing file file_size returns the largest value, which is above 0, so the error
        // has to be checked as well.
        if (std::filesystem::file_size(thePath, theError) > 0 && !theError)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}
