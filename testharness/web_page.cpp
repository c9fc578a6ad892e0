/*
 * Fetches a page through an HTTP proxy over a non-blocking socket and strips it to plain text.
 * Read splits the proxy's address, connects, sends one request and collects the answer; each step
 * waits through WaitFor, so theWait limits a single wait and not the whole fetch. BodyOf then
 * removes the HTTP head, and ConvertPage, called separately by the user of the page, removes the
 * tags. The socket belongs to a cFetchSocket from the moment Connect returns it, so each way out
 * of Read closes it.
 */
#include "testharness/web_page.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The socket of one fetch, closed when the fetch ends whichever way.
class cFetchSocket {
public:
    // Takes over the descriptor; -1 is allowed and means that there is nothing to close.
    explicit cFetchSocket(int theDescriptor) : myDescriptor(theDescriptor) {}
    ~cFetchSocket()
    {
        if (myDescriptor >= 0)
            close(myDescriptor);
    }
    // A copy would close the same descriptor twice.
    cFetchSocket(const cFetchSocket&) = delete;
    cFetchSocket& operator=(const cFetchSocket&) = delete;
    int Get() const { return myDescriptor; }

private:
    int myDescriptor;
};

// "host", "host:port" or "[address]:port"; false for an empty host, or a port given that is not
// 1-65535.
bool SplitProxy(std::string_view theProxy, std::string& theHost, std::string& thePort)
{
    std::string_view host = theProxy, rest;
    // Brackets keep the colons of an IPv6 address apart from the port's: "[::1]:8080" gives the
    // host "::1" and the rest ":8080". Without them the first colon ends the host, so "fe80::1"
    // leaves "::1" as the rest and is refused.
    if (host.starts_with('[')) {
        const size_t close = host.find(']');
        if (close == std::string_view::npos)
            return false;
        rest = host.substr(close + 1);
        host = host.substr(1, close - 1);
    } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
        rest = host.substr(colon);
        host = host.substr(0, colon);
    }
    if (host.empty())
        return false;
    thePort = std::to_string(zzWebPage::kDefaultProxyPort);
    if (!rest.empty()) {
        const std::string_view port = rest.substr(1);
        // Five digits at most keep stoul from overflowing, and the digit test keeps it from
        // throwing. "99999" passes here and falls to the range test below; "proxy:" fails here for
        // its empty port.
        const bool isNumber = !port.empty() && port.size() <= 5 &&
                              std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!rest.starts_with(':') || !isNumber)
            return false;
        const unsigned long number = std::stoul(std::string(port));
        if (number < 1 || number > 65535)
            return false;
        thePort = std::string(port);
    }
    theHost = std::string(host);
    return true;
}

// Whether theEvents came on the socket before theWait passed.
bool WaitFor(int theSocket, short theEvents, std::chrono::milliseconds theWait)
{
    pollfd theEntry{theSocket, theEvents, 0};
    for (;;) {
        const int theCount = poll(&theEntry, 1, int(theWait.count()));
        // A signal that interrupts the poll is no answer, so it polls again.
        if (theCount < 0 && errno == EINTR)
            continue;
        // A hang-up counts as ready too: the recv, send or SO_ERROR check that follows then finds
        // out what happened.
        return theCount > 0 && (theEntry.revents & (theEvents | POLLHUP)) != 0;
    }
}

bool ConnectWithin(int theSocket, const addrinfo& theAddress, std::chrono::milliseconds theWait)
{
    if (connect(theSocket, theAddress.ai_addr, theAddress.ai_addrlen) == 0)
        return true;
    // On a non-blocking socket a connection under way shows as EINPROGRESS, and the socket turns
    // writable once the attempt has ended.
    if (errno != EINPROGRESS || !WaitFor(theSocket, POLLOUT, theWait))
        return false;
    int theError = 0;
    socklen_t theLength = sizeof theError;
    // Writable also follows a failed attempt, so only the socket's pending error tells whether the
    // connection stands.
    return getsockopt(theSocket, SOL_SOCKET, SO_ERROR, &theError, &theLength) == 0 && theError == 0;
}

bool SendAll(int theSocket, std::string_view theBytes, std::chrono::milliseconds theWait)
{
    while (!theBytes.empty()) {
        // MSG_NOSIGNAL makes a connection closed by the other side an error here instead of a
        // SIGPIPE that would end the program. A send may take only part of the bytes; the rest
        // goes round again.
        const ssize_t theSent = send(theSocket, theBytes.data(), theBytes.size(), MSG_NOSIGNAL);
        if (theSent > 0) {
            theBytes.remove_prefix(size_t(theSent));
        } else if (theSent < 0 && errno == EINTR) {
            continue;
        } else if (theSent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(theSocket, POLLOUT, theWait))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// An open socket connected to the first of theHost's addresses that answers; -1 when none does.
int Connect(const std::string& theHost, const std::string& thePort, std::chrono::milliseconds theWait,
            zzWebPage::Failure& theFailure)
{
    addrinfo theHints{};
    // Both IPv4 and IPv6 addresses are tried, and the port is taken as digits, not looked up as a
    // service name.
    theHints.ai_family = AF_UNSPEC;
    theHints.ai_socktype = SOCK_STREAM;
    theHints.ai_protocol = IPPROTO_TCP;
    theHints.ai_flags = AI_NUMERICSERV;
    addrinfo* theFound = nullptr;
    // Set before the lookup, so that a host that cannot be resolved reports as a failed
    // connection.
    theFailure = zzWebPage::Failure::Connect;
    if (getaddrinfo(theHost.c_str(), thePort.c_str(), &theHints, &theFound) != 0 || !theFound)
        return -1;
    // The addresses come with their ports in network byte order.
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> theList(theFound, &freeaddrinfo);
    for (const addrinfo* theAddress = theFound; theAddress; theAddress = theAddress->ai_next) {
        // Non-blocking is what lets ConnectWithin, SendAll and the read loop give up after
        // theWait.
        const int theSocket = socket(theAddress->ai_family, theAddress->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                     theAddress->ai_protocol);
        if (theSocket < 0) {
            theFailure = zzWebPage::Failure::Socket;
            continue;
        }
        if (ConnectWithin(theSocket, *theAddress, theWait)) {
            theFailure = zzWebPage::Failure::None;
            // The caller owns the socket now; those that failed to connect are closed below. When
            // all fail, theFailure tells about the last address tried.
            return theSocket;
        }
        close(theSocket);
        theFailure = zzWebPage::Failure::Connect;
    }
    return -1;
}

// The body of an HTTP answer; the bytes as they came when they have no HTTP head.
std::string_view BodyOf(std::string_view theAnswer)
{
    if (!theAnswer.starts_with("HTTP/"))
        return theAnswer;
    // The result is a view into theAnswer, past the blank line: "HTTP/1.0 200 OK\r\n\r\nHi" gives
    // "Hi". A bare LF pair is looked for only when there is no CR LF pair.
    for (std::string_view theEnd : {"\r\n\r\n", "\n\n"})
        if (const size_t theAt = theAnswer.find(theEnd); theAt != std::string_view::npos)
            return theAnswer.substr(theAt + theEnd.size());
    // Cut inside its head: no body came.
    return {};
}

}   // namespace

std::string_view zzWebPage::GetFailureText(Failure theFailure)
{
    switch (theFailure) {
    case Failure::NoProxy: return "The web test has no proxy: set [WebTest] PROXY to host:port.";
    case Failure::Socket: return "Socket() failed";
    case Failure::Connect: return "Connect() failed";
    case Failure::Send: return "Send() failed";
    case Failure::None: break;
    }
    return {};
}

bool zzWebPage::IsAcceptableURL(std::string_view theURL)
{
    return !theURL.empty() && std::none_of(theURL.begin(), theURL.end(), [](char c) {
        // A plain char may be signed, and bytes from 0x80 up would then be negative and refused as
        // control characters.
        const auto theByte = static_cast<unsigned char>(c);
        return theByte <= 0x20 || theByte == 0x7F;
    });
}

std::string zzWebPage::Read(std::string_view theProxy, std::string_view theURL, std::chrono::milliseconds theWait,
                            Failure& theFailure)
{
    std::string theHost, thePort;
    if (!SplitProxy(theProxy, theHost, thePort)) {
        theFailure = Failure::NoProxy;
        return {};
    }
    const cFetchSocket theSocket(Connect(theHost, thePort, theWait, theFailure));
    if (theSocket.Get() < 0)
        return {};
    // A proxy takes the whole URL in the request line. theURL goes in unchanged, so it has to have
    // passed IsAcceptableURL.
    const std::string theRequest = "GET " + std::string(theURL) + " HTTP/1.0\r\n\r\n";
    if (!SendAll(theSocket.Get(), theRequest, theWait)) {
        theFailure = Failure::Send;
        return {};
    }
    std::string theAnswer;
    char theBuffer[4096];
    while (theAnswer.size() < kMaxPageBytes && WaitFor(theSocket.Get(), POLLIN, theWait)) {
        // Keeps the answer within its bound: after a first full read of 4096 bytes the room is
        // 8190 - 4096 = 4094. The head counts toward the bound, so the body can be shorter.
        const size_t theRoom = std::min(sizeof theBuffer, kMaxPageBytes - theAnswer.size());
        const ssize_t theCount = recv(theSocket.Get(), theBuffer, theRoom, 0);
        if (theCount < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        // Zero means that the proxy closed the connection, the normal end of the answer. An error
        // ends the reading as well, and the bytes received so far are kept.
        if (theCount <= 0)
            break;
        theAnswer.append(theBuffer, size_t(theCount));
    }
    // Once the request was sent there is no failure any more; a silent proxy gives a page of just
    // the CR.
    theFailure = Failure::None;
    std::string thePage(BodyOf(theAnswer));
    thePage += '\r';
    return thePage;
}

void zzWebPage::ConvertPage(std::string& theText, std::string& theTitle)
{
    constexpr std::string_view kOpen = "<TITLE>", kClose = "</TITLE>";
    if (const size_t theOpen = theText.find(kOpen); theOpen != std::string::npos) {
        const size_t theStart = theOpen + kOpen.size();
        // Both tags have to be there, in capitals and in order; otherwise theTitle and the text
        // stay as they are here.
        if (const size_t theClose = theText.find(kClose, theStart); theClose != std::string::npos) {
            theTitle = theText.substr(theStart, theClose - theStart);
            // Without its ">", "<TITLE" runs on to the ">" of "</TITLE>": the tags below take the
            // title out of the text with them.
            theText[theStart - 1] = ' ';
        }
    }
    // Reading and writing share one buffer. Each step writes at most one byte and reads at least
    // one, so theWrite never passes theRead. "<TITLE>Hi</TITLE>a<p>b<b>c" gives the title "Hi" and
    // the text "a\rbc".
    size_t theWrite = 0;
    for (size_t theRead = 0; theRead < theText.size();) {
        const char theByte = theText[theRead];
        if (theByte != '<') {
            theText[theWrite++] = theByte == '\n' ? '\r' : theByte;
            ++theRead;
            continue;
        }
        // Only the bare tag counts as a paragraph; one with attributes is dropped like the other
        // tags, without a CR.
        const bool isParagraph = theRead + 2 < theText.size() && (theText[theRead + 1] == 'P' || theText[theRead + 1] == 'p')
                                 && theText[theRead + 2] == '>';
        if (isParagraph)
            theText[theWrite++] = '\r';
        // A tag that never ends takes the rest of the page.
        const size_t theEnd = theText.find('>', theRead);
        theRead = theEnd == std::string::npos ? theText.size() : theEnd + 1;
    }
    theText.resize(theWrite);
}
