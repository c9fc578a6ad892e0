// A fake modem on a pseudo-terminal, for the dial-up tests. It opens a pty, prints the slave's
// path on a line of its own, and plays a chat script on the master side:
//   expect TEXT       read until TEXT has arrived
//   send TEXT         write TEXT
//   delay MS          wait
//   silence           answer nothing more until the other side goes
//   hangup            close the line and end
//   bridge HOST:PORT  relay the line both ways to a TCP peer until either side ends
// TEXT takes C escapes (\r \n \t \\ \xHH); "$PORT" in a line is replaced by the second argument.
// Everything the other side sends is written to the file named by the third argument, when given.
// The modem gives up after 60 s of nothing to do, so it never outlives a failed test for long.

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kIdleLimitMs = 60000;

int theMaster = -1;
int theOwnSlave = -1;   // held until the dialler has opened the slave, so the master does not end early
FILE* theTranscript = nullptr;
std::string theSeen;

std::string Unescape(const std::string& theText)
{
    std::string out;
    for (size_t i = 0; i < theText.size(); ++i) {
        if (theText[i] != '\\' || i + 1 == theText.size()) {
            out += theText[i];
            continue;
        }
        const char c = theText[++i];
        switch (c) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'x':
            if (i + 2 < theText.size() + 1) {
                out += char(std::strtol(theText.substr(i + 1, 2).c_str(), nullptr, 16));
                i += 2;
            }
            break;
        default: out += c; break;
        }
    }
    return out;
}

// Reads what the dialler sent; false once it has gone.
bool ReadSome(int theTimeoutMs)
{
    pollfd p = {theMaster, POLLIN, 0};
    if (::poll(&p, 1, theTimeoutMs) <= 0)
        return true;
    char buffer[4096];
    const ssize_t n = ::read(theMaster, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    theSeen.append(buffer, size_t(n));
    if (theTranscript) {
        std::fwrite(buffer, 1, size_t(n), theTranscript);
        std::fflush(theTranscript);
    }
    if (theOwnSlave >= 0) {
        ::close(theOwnSlave);
        theOwnSlave = -1;
    }
    return true;
}

bool Expect(const std::string& theText)
{
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        const size_t at = theSeen.find(theText);
        if (at != std::string::npos) {
            theSeen.erase(0, at + theText.size());
            return true;
        }
        if (!ReadSome(200))
            return false;
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kIdleLimitMs))
            return false;
    }
}

void Send(const std::string& theText)
{
    size_t done = 0;
    while (done < theText.size()) {
        const ssize_t n = ::write(theMaster, theText.data() + done, theText.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

void Silence()
{
    auto start = std::chrono::steady_clock::now();
    while (ReadSome(200) && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kIdleLimitMs))
        theSeen.clear();
}

int ConnectTcp(const std::string& theAddress)
{
    const size_t colon = theAddress.rfind(':');
    if (colon == std::string::npos)
        return -1;
    addrinfo hints = {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(theAddress.substr(0, colon).c_str(), theAddress.substr(colon + 1).c_str(), &hints, &found) != 0)
        return -1;
    int fd = ::socket(found->ai_family, SOCK_STREAM, 0);
    if (fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        ::close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    return fd;
}

void Bridge(const std::string& theAddress)
{
    const int peer = ConnectTcp(theAddress);
    if (peer < 0)
        return;
    if (!theSeen.empty()) {
        (void)::send(peer, theSeen.data(), theSeen.size(), MSG_NOSIGNAL);
        theSeen.clear();
    }
    char buffer[16384];
    for (;;) {
        pollfd p[2] = {{theMaster, POLLIN, 0}, {peer, POLLIN, 0}};
        if (::poll(p, 2, kIdleLimitMs) <= 0)
            break;
        if (p[0].revents) {
            const ssize_t n = ::read(theMaster, buffer, sizeof buffer);
            if (n <= 0 || ::send(peer, buffer, size_t(n), MSG_NOSIGNAL) != n)
                break;
        }
        if (p[1].revents) {
            const ssize_t n = ::read(peer, buffer, sizeof buffer);
            if (n <= 0)
                break;
            Send(std::string(buffer, size_t(n)));
        }
    }
    ::close(peer);
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: fake_modem SCRIPT [PORT] [TRANSCRIPT]\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::ifstream script(argv[1]);
    if (!script) {
        std::fprintf(stderr, "fake_modem: cannot read %s\n", argv[1]);
        return 2;
    }
    const std::string port = argc > 2 ? argv[2] : "";
    if (argc > 3)
        theTranscript = std::fopen(argv[3], "wb");
    theMaster = posix_openpt(O_RDWR | O_NOCTTY);
    if (theMaster < 0 || grantpt(theMaster) != 0 || unlockpt(theMaster) != 0)
        return 3;
    const char* slave = ptsname(theMaster);
    theOwnSlave = ::open(slave, O_RDWR | O_NOCTTY);
    termios t = {};
    tcgetattr(theOwnSlave, &t);
    cfmakeraw(&t);
    tcsetattr(theOwnSlave, TCSANOW, &t);
    std::printf("%s\n", slave);
    std::fflush(stdout);

    std::string line;
    while (std::getline(script, line)) {
        for (size_t at; (at = line.find("$PORT")) != std::string::npos;)
            line.replace(at, 5, port);
        if (line.empty() || line[0] == '#')
            continue;
        const size_t blank = line.find(' ');
        const std::string verb = line.substr(0, blank);
        const std::string text = blank == std::string::npos ? std::string() : Unescape(line.substr(blank + 1));
        if (verb == "expect") {
            if (!Expect(text))
                return 1;
        } else if (verb == "send") {
            Send(text);
        } else if (verb == "delay") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(text.c_str())));
        } else if (verb == "silence") {
            Silence();
            return 0;
        } else if (verb == "hangup") {
            break;
        } else if (verb == "bridge") {
            Bridge(text);
            break;
        } else {
            std::fprintf(stderr, "fake_modem: unknown line: %s\n", line.c_str());
            return 2;
        }
    }
    ::close(theMaster);
    return 0;
}
