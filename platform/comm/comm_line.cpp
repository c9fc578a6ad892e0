/*
 * Runs one file descriptor as either a non-blocking TCP socket or a raw serial port, with TLS laid
 * over the socket on request. For TCP the order is BeginTcp, StepConnect until it answers Done,
 * then BeginTls and StepTls if the line is to be encrypted; OpenSerial does its work in one call.
 * myKind tells which stage the line has reached, and myTls decides whether ReadSome and a TCP
 * WriteSome go through the TLS stream or straight to the descriptor. BeginTcp and OpenSerial start
 * with Close, so a line can be used again.
 */
#include "platform/comm/comm_line.h"

#include "platform/comm/comm_tls.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The termios speeds are codes, not plain numbers, so each rate needs its own case. A rate outside
// the table becomes 19200: 14400, for example, gives B19200.
speed_t ToSpeed(uint32_t theSpeed)
{
    switch (theSpeed) {
    case 300: return B300;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B19200;
    }
}

std::string AddressText(const sockaddr_storage& theAddress)
{
    char host[INET6_ADDRSTRLEN] = {};
    uint16_t port = 0;
    if (theAddress.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(theAddress);
        inet_ntop(AF_INET, &a.sin_addr, host, sizeof host);
        port = ntohs(a.sin_port);
    } else if (theAddress.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(theAddress);
        inet_ntop(AF_INET6, &a.sin6_addr, host, sizeof host);
        port = ntohs(a.sin6_port);
    }
    return std::string(host) + ":" + std::to_string(port);
}

bool IsLoopbackAddress(const sockaddr_storage& theAddress)
{
    // In host order the first octet is the top byte: 0x7F000001 shifted right by 24 gives 127, so
    // the whole 127 block counts, not just one address.
    if (theAddress.ss_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in&>(theAddress).sin_addr.s_addr) >> 24) == 127;
    if (theAddress.ss_family == AF_INET6) {
        const in6_addr& a = reinterpret_cast<const sockaddr_in6&>(theAddress).sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&a))
            return true;
        // An IPv4 peer on an IPv6 socket appears as a mapped address with its four octets in bytes
        // 12 to 15, so byte 12 is the one to compare with 127.
        return IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127;
    }
    return false;
}

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point theDeadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(theDeadline - Clock::now()).count();
    // A deadline already past gives 0, since poll would take a negative number as waiting without
    // limit.
    return left > 0 ? int(left) : 0;
}

}   // namespace

cCommLine::cCommLine() = default;

cCommLine::~cCommLine()
{
    Close();
}

void cCommLine::Close()
{
    // The TLS stream was made on myFd, so it is shut down and destroyed before the descriptor is
    // closed.
    if (myTls)
        myTls->Shutdown();
    myTls.reset();
    myHandshake.reset();
    if (myFd >= 0)
        ::close(myFd);
    // With -1 here a second Close, such as the destructor's, cannot close a descriptor number that
    // has since been given out again.
    myFd = -1;
    myKind = Kind::None;
    myIsLoopback = false;
    myAddresses.clear();
    myNextAddress = 0;
}

std::string cCommLine::BeginTcp(const std::string& theHost, uint16_t thePort)
{
    Close();
    myServerPortText = theHost + ":" + std::to_string(thePort);
    myHost = theHost;
    myAddresses.clear();
    myNextAddress = 0;
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The lookup happens within this call and can wait for the resolver; only the connect is
    // stepped. When it fails, myKind is still None from Close.
    if (int rc = getaddrinfo(theHost.c_str(), std::to_string(thePort).c_str(), &hints, &found); rc != 0)
        return std::string("cannot resolve ") + theHost + ": " + gai_strerror(rc);
    for (addrinfo* a = found; a; a = a->ai_next) {
        sockaddr_storage address = {};
        // Copied, because freeaddrinfo releases the list below while StepConnect works through the
        // addresses over later calls.
        std::memcpy(&address, a->ai_addr, std::min<size_t>(a->ai_addrlen, sizeof address));
        myAddresses.push_back({address, a->ai_addrlen, a->ai_family, a->ai_socktype, a->ai_protocol});
    }
    freeaddrinfo(found);
    myConnectFailure = "no address for " + theHost;
    myKind = Kind::Connecting;
    return {};
}

cCommLine::Step cCommLine::StepConnect(std::string& theFailure)
{
    if (myKind == Kind::Tcp)
        return Step::Done;
    if (myKind != Kind::Connecting) {
        theFailure = "no connection was begun";
        return Step::Failed;
    }
    // Each pass settles the socket under way, if there is one, then starts on the next address. A
    // connect refused at once therefore moves on to the next address in the same call.
    for (;;) {
        if (myFd >= 0) {
            pollfd p = {myFd, POLLOUT, 0};
            if (::poll(&p, 1, 0) == 0)
                return Step::WantWrite;
            // poll reports a failed connect as ready too, so SO_ERROR has to tell success, which
            // is 0, from the error the connect ended with.
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(myFd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error == 0) {
                Connected();
                return Step::Done;
            }
            myConnectFailure = "cannot connect to " + myServerPortText + ": " + std::strerror(error);
            ::close(myFd);
            myFd = -1;
        }
        // The next address, if any is left.
        if (myNextAddress >= myAddresses.size()) {
            theFailure = myConnectFailure;
            Close();
            return Step::Failed;
        }
        const Address& a = myAddresses[myNextAddress++];
        myFd = ::socket(a.myFamily, a.mySocketType | SOCK_CLOEXEC | SOCK_NONBLOCK, a.myProtocol);
        if (myFd < 0)
            continue;
        if (::connect(myFd, reinterpret_cast<const sockaddr*>(&a.myAddress), a.myLength) == 0) {
            Connected();
            return Step::Done;
        }
        // The connect goes on in the kernel. myFd stays set, so the next call enters at the poll
        // above.
        if (errno == EINPROGRESS)
            return Step::WantWrite;
        // The text is built before the close, which may change errno.
        myConnectFailure = "cannot connect to " + myServerPortText + ": " + std::strerror(errno);
        ::close(myFd);
        myFd = -1;
    }
}

void cCommLine::Connected()
{
    const int one = 1;
    setsockopt(myFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_storage address = {};
    socklen_t length = sizeof address;
    if (getpeername(myFd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        myServerAddressText = AddressText(address);
        myIsLoopback = IsLoopbackAddress(address);
    }
    // getpeername left the size of the peer's address in length, 16 for IPv4, so it is set back to
    // the full room.
    length = sizeof address;
    if (getsockname(myFd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        myClientAddressText = AddressText(address);
    myKind = Kind::Tcp;
    // This invalidates StepConnect's reference to the current address, so StepConnect must return
    // without using it again.
    myAddresses.clear();
}

std::string cCommLine::OpenSerial(const std::string& theDevice, uint32_t theSpeed)
{
    Close();
    // O_NONBLOCK keeps the open from waiting for a carrier, which a modem does not normally raise
    // before it has connected.
    int fd = ::open(theDevice.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "cannot open " + theDevice + ": " + std::strerror(errno);
    termios t = {};
    if (tcgetattr(fd, &t) != 0) {
        ::close(fd);
        return theDevice + " is not a serial device";
    }
    cfmakeraw(&t);
    // CSIZE covers several bits and must be cleared before CS8 goes in. CLOCAL makes the driver
    // ignore the carrier line, which is still down while the modem dials.
    t.c_cflag &= ~(CSTOPB | PARENB | CSIZE);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, ToSpeed(theSpeed));
    cfsetospeed(&t, ToSpeed(theSpeed));
    tcsetattr(fd, TCSANOW, &t);
    int bits = TIOCM_DTR;
    ioctl(fd, TIOCMBIS, &bits);   // a pseudo-terminal refuses this; a modem needs it
    myFd = fd;
    myKind = Kind::Serial;
    myServerPortText = theDevice;
    myServerAddressText = theDevice;
    myClientAddressText = theDevice;
    return {};
}

std::string cCommLine::BeginTls(const std::string& theCaFile)
{
    if (myKind != Kind::Tcp)
        return "the line is not a TCP connection";
    std::string failure;
    std::shared_ptr<cCommTlsContext> context = cCommTlsContext::ForClient(theCaFile, failure);
    if (!context)
        return failure;
    // The stream waits in myHandshake, not myTls, so WriteSome and ReadSome do not use it before
    // the handshake is done.
    myHandshake = cCommTlsStream::Connect(std::move(context), myFd, myHost);
    if (!myHandshake)
        return "cannot set up TLS";
    return {};
}

cCommLine::Step cCommLine::StepTls(std::string& theFailure)
{
    if (!myHandshake) {
        theFailure = "no handshake was begun";
        return Step::Failed;
    }
    switch (myHandshake->Handshake()) {
    case cCommTlsStream::Step::Done:
        // The move empties myHandshake, so IsEncrypted turns true here, and from now on ReadSome
        // and WriteSome go through TLS.
        myTls = std::move(myHandshake);
        return Step::Done;
    case cCommTlsStream::Step::WantRead:
        return Step::WantRead;
    case cCommTlsStream::Step::WantWrite:
        return Step::WantWrite;
    case cCommTlsStream::Step::Failed:
        break;
    }
    theFailure = myHandshake->GetError();
    myHandshake.reset();
    return Step::Failed;
}

long cCommLine::WriteSome(const uint8_t* theBytes, size_t theCount)
{
    if (myKind != Kind::Tcp)
        return ::write(myFd, theBytes, theCount);
    return myTls ? myTls->Write(theBytes, theCount) : ::send(myFd, theBytes, theCount, MSG_NOSIGNAL);
}

long cCommLine::ReadSome(uint8_t* theBytes, size_t theCount)
{
    if (!myTls) {
        ssize_t n;
        do
            n = ::read(myFd, theBytes, theCount);
        while (n < 0 && errno == EINTR);
        return long(n);
    }
    // TLS hands out one record a call: what is there is gathered in one go.
    size_t done = 0;
    while (done < theCount) {
        const long n = myTls->Read(theBytes + done, theCount - done);
        if (n <= 0) {
            // Bytes already gathered are returned first; the 0 or -1 is handed on only when this
            // call has none. With room for 4096 and records of 1000 and 500 bytes waiting, the
            // call returns 1500.
            if (done > 0)
                break;
            return n;
        }
        done += size_t(n);
    }
    return long(done);
}

bool cCommLine::HasBuffered() const
{
    return myTls && myTls->HasBuffered();
}

bool cCommLine::WriteAll(std::span<const uint8_t> theBytes, uint32_t theTimeoutMs)
{
    // One deadline covers all the waits, so a partial write does not start the time-out afresh.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(theTimeoutMs);
    size_t done = 0;
    while (myFd >= 0 && done < theBytes.size()) {
        const long n = WriteSome(theBytes.data() + done, theBytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p = {myFd, POLLOUT, 0};
            if (::poll(&p, 1, RemainingMs(deadline)) == 1)
                continue;
        }
        return false;
    }
    return done == theBytes.size();
}

bool cCommLine::WriteAll(std::string_view theText, uint32_t theTimeoutMs)
{
    return WriteAll({reinterpret_cast<const uint8_t*>(theText.data()), theText.size()}, theTimeoutMs);
}

bool cCommLine::ReadAvailable(std::string& theText, size_t theMax)
{
    if (myFd < 0)
        return false;
    char buffer[512];
    while (theMax > 0) {
        // This reads the descriptor itself, past any TLS stream, so it suits plain text such as a
        // modem's answers.
        const ssize_t n = ::read(myFd, buffer, std::min(sizeof buffer, theMax));
        if (n > 0) {
            theText.append(buffer, size_t(n));
            theMax -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        return false;   // end of file, or the other side of a pseudo-terminal went away (EIO)
    }
    return true;
}

void cCommLine::AckAtOnce()
{
    if (myKind != Kind::Tcp)
        return;
    const int one = 1;
    setsockopt(myFd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
}

void cCommLine::PulseDtr()
{
    if (myKind != Kind::Serial)
        return;
    // The mask names DTR alone, so the other control lines, RTS among them, keep their state.
    int bits = TIOCM_DTR;
    ioctl(myFd, TIOCMBIC, &bits);
    ioctl(myFd, TIOCMBIS, &bits);
}
