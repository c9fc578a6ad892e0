/*
 * Runs a service program as a child process for a test, talks to it over a local control socket
 * and ends it again. The constructor lays out a root directory with a members file, Start spawns
 * the child and looks for the port it writes, and Control sends one line and gathers the reply
 * that the trace methods then pick apart. The state they share is myChild: positive while a child
 * is owned and not yet reaped, -1 otherwise. TLS paths are read in Start, so they have to be set
 * before it.
 */
#include "tests/support/local_service_process.h"

#include "localservice/member_table.h"
#include "localservice/service.h"
#include "platform/core/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef ORVANE_OVSERVICE_PATH
#error "the test program is built with the path of ovservice"
#endif

namespace {

uint64_t NowMs()
{
    return lsService::NowMs();
}

// Between two looks at what only the other process can make true.
constexpr uint64_t kLookEveryMs = 10;

// Waiting on a condition that only the other process can make true, with a deadline: theBetween
// fills the time between looks (a short pause, or turns of a client's loop), never a pause instead
// of a look.
template <class F, class B>
bool WaitUntil(F&& theCondition, uint32_t theWaitMs, B&& theBetween)
{
    const uint64_t deadline = NowMs() + theWaitMs;
    for (;;) {
        // The condition is tested before the clock, so even a wait of 0 gets one look.
        if (theCondition())
            return true;
        const uint64_t now = NowMs();
        if (now >= deadline)
            return false;
        // The next look is capped at the deadline, so a last look falls on it: a wait of 25 ms
        // looks at about 0, 10, 20 and 25 ms.
        theBetween(std::min(now + kLookEveryMs, deadline));
    }
}
template <class F>
bool WaitUntil(F&& theCondition, uint32_t theWaitMs)
{
    // poll without descriptors is a plain sleep in milliseconds. The min keeps the unsigned
    // difference from wrapping: for a next look at 100 and a clock already at 105 it gives 0, not
    // a huge number.
    return WaitUntil(std::forward<F>(theCondition), theWaitMs, [](uint64_t theNextLook) {
        ::poll(nullptr, 0, int(theNextLook - std::min(theNextLook, NowMs())));
    });
}

std::filesystem::path MakeTemporaryDirectory(const char* theName)
{
    // mkdtemp replaces the six X in place, so the pattern has to be a writable string, and
    // afterwards it holds the real path that is returned.
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(theName) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    return pattern;
}

// The members file of the template root, made once: Argon2id is slow on purpose.
const std::string& TemplateMembers()
{
    // The static is filled by the first caller and then only read. If making it throws, it stays
    // unset and the next call tries again.
    static const std::string theText = [] {
        const std::filesystem::path dir = MakeTemporaryDirectory("ovservice-template");
        lsMemberTable table = lsMemberTable::Load(dir);
        table.Add("demo", "orvane");
        table.Add("second", "second-pw");
        table.Add("host", "host-pw", true);
        table.Add("idle", "idle-pw", false, true);
        // This relies on the added members having reached members.txt by now. The text is copied
        // out before the directory is removed.
        std::ifstream in(dir / "members.txt");
        std::stringstream text;
        text << in.rdbuf();
        std::filesystem::remove_all(dir);
        return text.str();
    }();
    return theText;
}

} // namespace

// Looks the member up in a table loaded from the template text, so the digest matches the one in
// every test root. Name, digest and editor mark are all that is carried over. The editor mark
// comes from the member whose digest is used: a new name with theDigestOf "host" becomes an editor
// too.
std::string lsLocalServiceProcess::MemberFile(const std::string& theName, const std::string& theMore,
                                              const std::string& theDigestOf)
{
    const std::filesystem::path dir = MakeTemporaryDirectory("ovservice-member");
    // The unnamed stream closes at the end of the statement, so the text is on disk before Load
    // reads it.
    std::ofstream(dir / "members.txt") << TemplateMembers();
    const lsMemberTable table = lsMemberTable::Load(dir);
    const lsMemberTable::Member* member = table.Find(theName);
    if (!member)
        member = table.Find(theDigestOf);
    std::filesystem::remove_all(dir);
    if (!member)
        throw std::runtime_error(theDigestOf + " is no member of the test roots");
    return "Name: " + theName + "\nPasswordDigest: " + member->myDigest + "\n"
           + (member->myIsEditor ? "Editor: yes\n" : "") + theMore;
}

lsLocalServiceProcess::lsLocalServiceProcess()
{
    myRoot = MakeTemporaryDirectory("ovservice-test");
    myPortFile = myRoot / "port";
    myControl = myRoot / "control.sock";
    std::ofstream(myRoot / "members.txt") << TemplateMembers();
    // Leaves the file with the password digests to its owner alone (mode 0600).
    std::filesystem::permissions(myRoot / "members.txt", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

lsLocalServiceProcess::~lsLocalServiceProcess()
{
    // Both checks come before HasFailure is asked, so a bad stop found here also keeps the root
    // and prints the log.
    if (IsRunning() && Stop() != 0)
        ADD_FAILURE() << "the service did not stop cleanly";
    // DescribeEnd has set myChild to -1 when it filled myEnd, so the check above is skipped for
    // such a child and this one reports it.
    if (!myEnd.empty())
        ADD_FAILURE() << "the service ended before it was stopped" << myEnd;
    if (::testing::Test::HasFailure()) {
        std::fprintf(stderr, "service root kept: %s\n--- service.log ---\n%s\n", myRoot.c_str(), ReadLog().c_str());
        return;
    }
    // The error_code form does not throw for a file it cannot remove; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(myRoot, ignored);
}

void lsLocalServiceProcess::WriteServiceIni(std::string_view theText)
{
    std::ofstream(myRoot / "service.ini") << theText;
}

bool lsLocalServiceProcess::Start(const std::vector<std::string>& theFaults)
{
    // A port file left by an earlier Start would be read at the first look, and the new child
    // would count as up on the old port.
    std::filesystem::remove(myPortFile);
    std::vector<std::string> arguments = {"serve", "--root", myRoot.string(), "--port", "0",
                                          "--port-file", myPortFile.string(), "--control", myControl.string()};
    for (const std::string& fault : theFaults) {
        arguments.push_back("--fault");
        arguments.push_back(fault);
    }
    if (!myTlsCertificate.empty())
        arguments.insert(arguments.end(), {"--tls-cert", myTlsCertificate.string(), "--tls-key", myTlsKey.string()});
    myChild = cProcess::Spawn(ORVANE_OVSERVICE_PATH, arguments);
    if (myChild <= 0) {
        myChild = -1;
        return false;
    }
    bool isGone = false;
    // The wait ends on either of two events, and isGone tells them apart. The exit is looked at
    // first, so a child that dies at once is noticed at the next look and not after the whole
    // kStartWaitMs.
    const bool isUp = WaitUntil([&] {
        int status = 0;
        if (::waitpid(myChild, &status, WNOHANG) == myChild) {
            isGone = true;
            return true;
        }
        std::ifstream in(myPortFile);
        unsigned port = 0;
        // A file that is absent or empty, or a number outside 1 to 65535, only leads to another
        // look.
        if (in >> port && port > 0 && port < 65536) {
            myPort = uint16_t(port);
            return true;
        }
        return false;
    }, kStartWaitMs);
    // A child that is gone was reaped in the wait, so its pid may already belong to another
    // process and must not be signalled. One that is merely late still runs and is stopped here.
    if (isGone || !isUp) {
        if (!isGone)
            Stop();
        myChild = -1;
        return false;
    }
    return true;
}

int lsLocalServiceProcess::Stop()
{
    if (myChild <= 0)
        return -1;
    // Clearing myChild first means that a second Stop, or the destructor, returns without
    // signalling a pid that has been reaped.
    const pid_t child = std::exchange(myChild, -1);
    ::kill(child, SIGTERM);
    int status = 0;
    // With WNOHANG waitpid answers 0 while the child runs, so only its own pid ends the wait. Exit
    // status 3 is returned as 3 and an end by a signal as -1. A child that outlasts the wait is
    // killed and reaped, which also gives -1.
    if (WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, kStopWaitMs))
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}

std::vector<std::string> lsLocalServiceProcess::Control(std::string_view theLine)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {std::string("error: no control socket: ") + std::strerror(errno)};
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, myControl.c_str(), sizeof address.sun_path - 1);
    int connected;
    do
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    while (connected != 0 && errno == EINTR);
    if (connected != 0) {
        // Kept at once, because close and the waitpid in DescribeEnd may overwrite errno.
        const int error = errno;
        ::close(fd);
        return {std::string("error: no control socket: ") + std::strerror(error) + DescribeEnd()};
    }
    const std::string line = std::string(theLine) + "\n";
    for (size_t sent = 0; sent < line.size();) {
        // MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE would end the
        // test program. A short send moves on by what was taken.
        const ssize_t count = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        sent += size_t(count);
    }
    std::string text;
    std::vector<std::string> reply;
    bool isDone = false;
    const uint64_t deadline = NowMs() + kReplyWaitMs;
    while (!isDone) {
        const uint64_t now = NowMs();
        if (now >= deadline)
            break;
        pollfd watch{fd, POLLIN, 0};
        // A timeout and an interrupted poll both go back to the deadline check, which decides
        // whether to go on.
        if (::poll(&watch, 1, int(deadline - now)) <= 0)
            continue;
        char buffer[4096];
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        text.append(buffer, size_t(count));
        // The stream may be cut anywhere, so text keeps the unfinished line. If "mark 7", a
        // newline and "o" arrive first, "mark 7" is taken and "o" waits; the rest then makes "ok",
        // which ends the reply.
        for (size_t end; !isDone && (end = text.find('\n')) != std::string::npos;) {
            reply.push_back(text.substr(0, end));
            text.erase(0, end + 1);
            isDone = reply.back() == "ok" || reply.back().rfind("error", 0) == 0;
        }
    }
    ::close(fd);
    // The reply always ends in its verdict, so that a caller can read back() of it.
    if (!isDone)
        reply.push_back("error: no whole reply to \"" + std::string(theLine.substr(0, 80)) + "\"" + DescribeEnd());
    return reply;
}

// More than a query: when the child has ended this reaps it, sets myChild to -1 and keeps the
// text, so IsRunning turns false and later calls return the same words.
std::string lsLocalServiceProcess::DescribeEnd()
{
    int status = 0;
    if (myChild <= 0 || ::waitpid(myChild, &status, WNOHANG) != myChild)
        return myEnd;
    myChild = -1;
    myEnd = WIFSIGNALED(status) ? " (the service was ended by signal " + std::to_string(WTERMSIG(status)) + ")"
                                : " (the service has exited with status " + std::to_string(WEXITSTATUS(status)) + ")";
    return myEnd;
}

uint64_t lsLocalServiceProcess::TraceMark()
{
    // A line "mark 42" gives 42. A reply without such a line, as after an error, gives 0.
    for (const std::string& line : Control("trace mark"))
        if (line.rfind("mark ", 0) == 0)
            return std::stoull(line.substr(5));
    return 0;
}

std::vector<std::string> lsLocalServiceProcess::TraceSince(uint64_t theMark)
{
    std::vector<std::string> lines;
    // Only lines that start with "| " are trace lines. The verdict is dropped, so a failed command
    // looks like an empty trace.
    for (const std::string& line : Control("trace since " + std::to_string(theMark)))
        if (line.rfind("| ", 0) == 0)
            lines.push_back(line.substr(2));
    return lines;
}

bool lsLocalServiceProcess::WaitForTrace(uint64_t theMark, std::string_view theText, uint32_t theWaitMs)
{
    return WaitUntil([&] { return IsTraced(theMark, theText); }, theWaitMs);
}

bool lsLocalServiceProcess::WaitForTrace(uint64_t theMark, std::string_view theText, const LoopTurn& theTurn,
                                         uint32_t theWaitMs)
{
    // A turn may come back early, so turns are repeated until the next look is due, each given
    // just the time that is left.
    return WaitUntil([&] { return IsTraced(theMark, theText); }, theWaitMs, [&](uint64_t theNextLook) {
        // The client's loop runs the whole time; the looks at the service only come between its turns.
        for (uint64_t now = NowMs(); now < theNextLook; now = NowMs())
            theTurn(uint32_t(theNextLook - now));
    });
}

bool lsLocalServiceProcess::IsTraced(uint64_t theMark, std::string_view theText)
{
    // Each look fetches everything since theMark again, so a line that came between two looks is
    // still found.
    for (const std::string& line : TraceSince(theMark))
        if (line.find(theText) != std::string::npos)
            return true;
    return false;
}

std::string lsLocalServiceProcess::ReadLog() const
{
    std::ifstream in(myRoot / "service.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
