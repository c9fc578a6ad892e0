/*
 * Serves one fixed answer to each client that connects on a loopback port, and records what the
 * clients sent. The constructor binds the port and starts a thread running Serve, which accepts
 * connections one at a time and passes each to Answer. The request list is shared with the caller
 * under a mutex. The destructor stops the thread through a pipe and closes the descriptors after
 * it has ended.
 */
#include "tests/support/http_responder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

constexpr size_t kMaxRequestBytes = 64 * 1024;
// A client that sends nothing for this long is given up.
constexpr int kReadWaitMs = 10000;

}   // namespace

cHttpResponder::cHttpResponder(std::string theAnswer, Ending theEnding)
    : myAnswer(std::move(theAnswer)), myEnding(theEnding)
{
    if (pipe2(myWake, O_CLOEXEC) != 0)
        return;
    myListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in theAddress{};
    theAddress.sin_family = AF_INET;
    theAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname reports below. On any failure the
    // constructor returns without a thread, and myPort is not set.
    theAddress.sin_port = 0;
    socklen_t theLength = sizeof theAddress;
    if (myListener < 0 || bind(myListener, reinterpret_cast<sockaddr*>(&theAddress), sizeof theAddress) != 0 ||
        listen(myListener, 4) != 0 || getsockname(myListener, reinterpret_cast<sockaddr*>(&theAddress), &theLength) != 0)
        return;
    myPort = ntohs(theAddress.sin_port);
    myThread = std::thread([this] { Serve(); });
}

cHttpResponder::~cHttpResponder()
{
    if (myWake[1] >= 0) {
        const char theByte = 0;
        [[maybe_unused]] const ssize_t theWritten = write(myWake[1], &theByte, 1);
    }
    // The join comes before any close: the thread polls these descriptors, and it fills myHeldOpen
    // without a lock.
    if (myThread.joinable())
        myThread.join();
    for (int theDescriptor : myHeldOpen)
        close(theDescriptor);
    for (int theDescriptor : {myListener, myWake[0], myWake[1]})
        if (theDescriptor >= 0)
            close(theDescriptor);
}

std::vector<std::string> cHttpResponder::GetRequests() const
{
    std::lock_guard<std::mutex> theLock(myMutex);
    return myRequests;
}

void cHttpResponder::Serve()
{
    for (size_t theServed = 0; theServed < kMaxConnections; ++theServed) {
        pollfd theWaits[2] = {{myListener, POLLIN, 0}, {myWake[0], POLLIN, 0}};
        if (poll(theWaits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Looked at before the listener, so stopping wins over a waiting client. The wake byte
        // does not interrupt Answer, so the destructor can wait up to kReadWaitMs for a silent
        // client.
        if (theWaits[1].revents != 0)
            return;
        const int theConnection = accept4(myListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (theConnection >= 0)
            Answer(theConnection);
    }
}

void cHttpResponder::Answer(int theConnection)
{
    std::string theRequest;
    char theBuffer[1024];
    // Reading stops at the first blank line, so a request body is recorded only as far as it came
    // along with the headers. The whole text is searched each time, because the blank line may be
    // split between two reads.
    while (theRequest.size() < kMaxRequestBytes && theRequest.find("\r\n\r\n") == std::string::npos &&
           theRequest.find("\n\n") == std::string::npos) {
        pollfd theWait{theConnection, POLLIN, 0};
        if (poll(&theWait, 1, kReadWaitMs) <= 0)
            break;
        const ssize_t theCount = read(theConnection, theBuffer, sizeof theBuffer);
        if (theCount <= 0)
            break;
        theRequest.append(theBuffer, size_t(theCount));
    }
    {
        std::lock_guard<std::mutex> theLock(myMutex);
        // Recorded before the answer goes out, so a client that has its answer will find its
        // request in GetRequests.
        myRequests.push_back(theRequest);
    }
    for (size_t theSent = 0; theSent < myAnswer.size();) {
        // send may take only part of the bytes, hence the loop; MSG_NOSIGNAL keeps a client that
        // has gone from ending the process with SIGPIPE.
        const ssize_t theCount = send(theConnection, myAnswer.data() + theSent, myAnswer.size() - theSent, MSG_NOSIGNAL);
        if (theCount <= 0)
            break;
        theSent += size_t(theCount);
    }
    if (myEnding == Ending::KeepOpen)
        myHeldOpen.push_back(theConnection);
    else
        close(theConnection);
}
