/*
 * Runs the service on one poll loop: Start reads the root and opens the sockets, and Run then
 * times, reads, writes and retires the sessions until SIGTERM or SIGINT arrives. The session list
 * ties the parts together: Accept appends to it, logins and password results search it, and Run
 * takes closed sessions out. Control clients send text lines to RunCommand, which changes fault
 * settings that later steps consult or acts on the established sessions at once. Deadlines run on
 * NowMs, which can be pushed ahead, while GetServiceTime follows the wall clock with its own
 * offset or hold. Start must have returned before Run is called, because Run polls the descriptors
 * Start opened.
 */
#include "localservice/service.h"

#include "localservice/content_requests.h"
#include "localservice/durable_file.h"
#include "localservice/password_checks.h"
#include "localservice/service_store.h"
#include "localservice/session.h"
#include "localservice/upload_groups.h"
#include "platform/comm/comm_frame.h"
#include "platform/comm/comm_payload.h"
#include "platform/comm/comm_tls.h"
#include "protocol/status_response.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxControlLine = 20000;   // a raw command of a whole message in hex fits

// Shared by the whole process, because NowMs is static: AdvanceClock adds to it and NowMs reads it
// on top of the steady clock.
std::atomic<uint64_t> theClockAdvanceMs{0};

// Call it directly after the failing system call, since the text comes from errno, which a later
// call may overwrite.
[[noreturn]] void Fail(const std::string& theWhat)
{
    throw std::runtime_error(theWhat + ": " + std::strerror(errno));
}

} // namespace

// The steady clock does not jump when the system time is set, so differences between two results
// can serve as deadlines. The value is no time of day; GetServiceTime is for that.
uint64_t lsService::NowMs()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()) + theClockAdvanceMs;
}

// Advances add up: 1000 and then 500 put NowMs 1500 ms ahead, so waits measured with it end that
// much sooner in real time.
void lsService::AdvanceClock(uint64_t theMs)
{
    theClockAdvanceMs += theMs;
}

// myCatalogs and myTrace are built from myConfig, so the class has to declare myConfig ahead of
// them: members are initialised in the order of declaration, not in the order of this list.
lsService::lsService(const Options& theOptions)
    : myRoot(theOptions.myRoot),
      myConfig(lsServiceConfig::Read(theOptions.myRoot)),
      myCatalogs(myConfig.myCatalogOverrides),
      myMembers(lsMemberTable::Load(theOptions.myRoot)),
      myIdCounters(lsIdCounters::Load(theOptions.myRoot)),
      myIssued(lsIssuedIds::Load(theOptions.myRoot)),
      myTrace(theOptions.myRoot / "service.log", myConfig.myMaxLogBytes, &lsService::NowMs),
      myPasswordChecks(std::make_unique<lsPasswordChecks>())
{
}

// Throws when a step fails; the unique_ptr then destroys the half-built service, and its
// destructor closes what was opened so far. The caller gets a service that is already listening
// but accepts nothing until Run.
std::unique_ptr<lsService> lsService::Start(const Options& theOptions)
{
    std::error_code error;
    if (!std::filesystem::is_directory(theOptions.myRoot, error))
        throw std::runtime_error("the root " + theOptions.myRoot.string() + " is not a directory");
    // A seed cut short goes in (or goes) before the root's files are read.
    if (const std::string failed = CompleteInterruptedSeed(theOptions.myRoot); !failed.empty())
        throw std::runtime_error(failed);
    lsRequestHandler::RegisterClasses();
    std::unique_ptr<lsService> service(new lsService(theOptions));
    // A seeded root serves its content; an unseeded one answers as a service without content.
    const std::filesystem::path store = lsServiceStore::StoreDirectory(theOptions.myRoot);
    // Without a store directory myStore stays unset and the content handlers are not installed, so
    // the basic request handlers remain in charge.
    if (std::filesystem::is_directory(store, error)) {
        service->myStore = std::make_unique<lsServiceStore>(store);
        lsContentRequests::Install(*service, theOptions.myRoot);
        service->myTrace.Line("serving the store in " + store.string());
    }
    // The faults go through the same RunCommand as control lines, before Listen, so they are in
    // force for the first connection. No session exists yet, so a command that acts on sessions
    // finds none. The last reply line must be "ok", or the start fails.
    for (const std::string& fault : theOptions.myFaults) {
        std::vector<std::string> reply = service->RunCommand(fault, NowMs());
        if (reply.empty() || reply.back() != "ok")
            throw std::runtime_error("--fault \"" + fault + "\": " + (reply.empty() ? "" : reply.back()));
    }
    // Both or neither: with only one of the two given, the start ends here instead of going on
    // without TLS.
    if (theOptions.myTlsCertificate.empty() != theOptions.myTlsKey.empty())
        throw std::runtime_error("TLS needs both a certificate and a key");
    if (!theOptions.myTlsCertificate.empty()) {
        std::string failure;
        service->myTls = cCommTlsContext::ForServer(theOptions.myTlsCertificate, theOptions.myTlsKey, failure);
        if (!service->myTls)
            throw std::runtime_error(failure);
    }
    service->Listen(theOptions);
    if (!theOptions.myControlSocket.empty())
        service->OpenControl(theOptions.myControlSocket);
    // Blocking the signals keeps their default action from ending the process. They wait on the
    // descriptor instead, where the poll in Run sees them and can shut down in order.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    ::sigprocmask(SIG_BLOCK, &signals, nullptr);
    service->mySignalFd = ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (service->mySignalFd < 0)
        Fail("signalfd");
    // The port file comes last: once it is there, the service takes connections.
    if (!theOptions.myPortFile.empty()
        && !lsDurableFile::Replace(theOptions.myPortFile, std::to_string(service->myPort) + "\n"))
        Fail("cannot write the port file " + theOptions.myPortFile.string());
    service->myTrace.Line("listening on 127.0.0.1:" + std::to_string(service->myPort) + (service->myTls ? " with TLS" : ""));
    return service;
}

// Takes ownership. Run works without upload groups too, as it tests the pointer before each use.
void lsService::SetUploads(std::unique_ptr<lsUploadGroups> theUploads) { myUploads = std::move(theUploads); }

// The sessions go first: each was handed a reference to this service, so they end while its
// members still exist. The control path is removed last and only when OpenControl got as far as
// setting it.
lsService::~lsService()
{
    mySessions.clear();
    myPasswordChecks.reset();
    myUploads.reset();
    for (ControlClient& client : myControlClients)
        ::close(client.myFd);
    for (int fd : {myListenFd, myControlFd, mySignalFd})
        if (fd >= 0)
            ::close(fd);
    if (!myControlPath.empty())
        ::unlink(myControlPath.c_str());
}

void lsService::Listen(const Options& theOptions)
{
    // Non-blocking, because Accept calls accept4 until it fails; on a blocking socket that last
    // call would stop the whole loop.
    myListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (myListenFd < 0)
        Fail("socket");
    const int on = 1;
    ::setsockopt(myListenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);   // loopback only: this is a test peer
    // A port in the options wins over the configured one. Port 0 lets the system choose a free
    // port.
    address.sin_port = htons(theOptions.myPort.value_or(myConfig.myListenPort));
    if (::bind(myListenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        Fail("cannot listen on port " + std::to_string(ntohs(address.sin_port)));
    if (::listen(myListenFd, 16) != 0)
        Fail("listen");
    // Asks the socket for its real port, since after a bind to port 0 only the system knows it.
    // myPort is what the port file and the trace report.
    socklen_t length = sizeof address;
    ::getsockname(myListenFd, reinterpret_cast<sockaddr*>(&address), &length);
    myPort = ntohs(address.sin_port);
}

void lsService::OpenControl(const std::filesystem::path& theSocket)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The comparison includes equality to leave room for the closing zero byte that strcpy writes:
    // with a 108-byte sun_path, 107 characters still fit and 108 do not.
    if (theSocket.string().size() >= sizeof address.sun_path)
        throw std::runtime_error("the control socket path is too long");
    // The path is unlinked before the bind because a socket file left by an earlier run would make
    // bind fail with "Address already in use".
    std::strcpy(address.sun_path, theSocket.c_str());
    ::unlink(theSocket.c_str());
    myControlFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (myControlFd < 0)
        Fail("socket");
    // Made private before anyone can connect: the umask covers the moment between bind and chmod.
    const mode_t old = ::umask(0077);
    const int bound = ::bind(myControlFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::umask(old);
    if (bound != 0 || ::chmod(theSocket.c_str(), 0600) != 0 || ::listen(myControlFd, 4) != 0)
        Fail("cannot open the control socket " + theSocket.string());
    // Set only after the socket is open, as the destructor unlinks whatever path stands here.
    myControlPath = theSocket;
}

// A held time wins over the offset. Otherwise the sum is made in 64 bits, so a negative offset
// works: at 1000000 with an offset of -3600 the result is 996400.
uint32_t lsService::GetServiceTime() const
{
    if (myFaults.myClockHeldAt)
        return *myFaults.myClockHeldAt;
    return uint32_t(int64_t(std::time(nullptr)) + myFaults.myClockOffsetSeconds);
}

// A fault value replaces the configured one even when it is 0, because value_or looks at whether a
// value is set and not at its size.
uint32_t lsService::GetIdleSeconds() const
{
    return myFaults.myIdleSeconds.value_or(myConfig.myIdleTimeoutSeconds);
}

bool lsService::RecordIssued(const zOID& theID, const std::string& theMember, uint16_t theClassID)
{
    return myIssued.Record(theID, theMember, theClassID);
}

bool lsService::IsIssuedTo(const zOID& theID, const std::string& theMember) const
{
    return myIssued.IsIssuedTo(theID, theMember);
}

std::optional<uint16_t> lsService::GetIssuedClass(const zOID& theID) const
{
    return myIssued.GetClass(theID);
}

// Says whether theSession may become established, and sends a BYE to established sessions of the
// same member on the way. Those are not counted, so a member can log in again to a full service:
// with myMaxSessions 4 and four sessions established, one of them the member's own, others is 3
// and the answer is true. For a different member it is 4 and the answer is false.
bool lsService::AdmitLogin(lsSession& theSession, uint64_t theNowMs)
{
    (void)theNowMs;
    size_t others = 0;
    for (auto& session : mySessions) {
        if (session.get() == &theSession || !session->IsEstablished())
            continue;
        if (lsMemberTable::IsSameName(session->GetMember(), theSession.GetMember()))
            session->Bye(cCommFrame::ByeReplaced, "You have logged in again elsewhere.");
        else
            ++others;
    }
    return others < myConfig.myMaxSessions;
}

// theWork must not add or remove sessions, since the loop walks the list itself. Run erases closed
// sessions at a separate point, so dropping one from here is fine.
void lsService::ForEachSession(const std::function<void(lsSession&)>& theWork)
{
    for (auto& session : mySessions)
        if (session->IsEstablished())
            theWork(*session);
}

// Returns null once the session has been erased. Work that finishes later keeps the id instead of
// a pointer for this reason; ids come from a counter and are not handed out again. The pointer
// holds until Run next erases closed sessions.
lsSession* lsService::FindSession(uint64_t theId)
{
    for (auto& session : mySessions)
        if (session->GetId() == theId)
            return session.get();
    return nullptr;
}

void lsService::SettleAnswers()
{
    for (auto& session : mySessions)
        session->GetScheduler().SettleSources();
}

// Makes sure one more line may start its login, dropping the longest-waiting one if the slots are
// full. False means that the caller has to refuse the new line.
bool lsService::MakeLoginSlot()
{
    size_t count = 0;
    lsSession* oldest = nullptr;
    for (auto& session : mySessions) {
        // Lines past their login that linger (an upgrade answer, a refusal) hold a slot until
        // they go, so that refusals do not make room for more strangers.
        if (session->IsEstablished() || session->GetState() == lsSession::State::Closed)
            continue;
        ++count;
        // Only a line still waiting to log in can be given up. The strict comparison keeps the
        // first of two accepted in the same millisecond.
        if (session->IsWaitingToLogIn() && (!oldest || session->GetAcceptedMs() < oldest->GetAcceptedMs()))
            oldest = session.get();
    }
    if (count < kMaxLoginLines)
        return true;
    // All slots are held by lines past their waiting stage, so there is none to give up.
    if (!oldest)
        return false;
    // One line goes for the one that comes in, so the count needs no second look.
    oldest->Drop("its login slot went to a newer line");
    return true;
}

// Takes all waiting connections in one call. New sessions go to the end of mySessions, which
// leaves the positions of the sessions already polled unchanged.
void lsService::Accept(uint64_t theNowMs)
{
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const int fd = ::accept4(myListenFd, reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        // Sends small frames at once instead of letting the system gather them while it waits for
        // an acknowledgement.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // The sessions are bounded at login (a full service says so); the lines that log in by
        // their own slots.
        if (!MakeLoginSlot()) {
            myTrace.LineFrom("", "connection refused", "connection refused: too many lines logging in");
            ::close(fd);
            continue;
        }
        char address[INET_ADDRSTRLEN] = "?";
        ::inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
        std::unique_ptr<cCommTlsStream> tls;
        // With TLS configured, a line whose stream cannot be set up is closed here and never
        // continues in plain text. Without TLS the session gets a null stream.
        if (myTls && !(tls = cCommTlsStream::Accept(myTls, fd))) {
            myTrace.Line("connection refused: cannot set up TLS");
            ::close(fd);
            continue;
        }
        mySessions.push_back(
            std::make_unique<lsSession>(*this, fd, myNextSessionId++, theNowMs, std::move(tls), std::string(address)));
    }
}

// The kernel supplies the peer's user id, so the check does not depend on anything the client
// sends. It stands beside the file mode of the socket and also refuses when the id cannot be read.
void lsService::AcceptControl()
{
    for (;;) {
        const int fd = ::accept4(myControlFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        ucred peer{};
        socklen_t length = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) {
            myTrace.Line("control connection of another user refused");
            ::close(fd);
            continue;
        }
        myControlClients.push_back(ControlClient{fd, {}, {}});
    }
}

// Reads once and runs each complete line; an unfinished one stays in myIn for the next call. A
// client that is done keeps its place with myFd at -1, because Run still goes through the others
// by index and erases it in the next round.
void lsService::ServeControl(size_t theIndex)
{
    ControlClient& client = myControlClients[theIndex];
    char buffer[4096];
    const ssize_t count = ::recv(client.myFd, buffer, sizeof buffer, 0);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // The sum covers the kept part of a line and the new bytes: 18000 held and 4096 read make
    // 22096, over the limit, so the client is closed. A count of 0 means that the peer has closed,
    // and an unfinished line is then discarded.
    if (count <= 0 || client.myIn.size() + size_t(count) > kMaxControlLine) {
        ::close(client.myFd);
        client.myFd = -1;
        return;
    }
    client.myIn.append(buffer, size_t(count));
    // One read may bring several commands. They run in order, and their replies gather in myOut in
    // the same order.
    for (size_t end; (end = client.myIn.find('\n')) != std::string::npos;) {
        const std::string line = client.myIn.substr(0, end);
        client.myIn.erase(0, end + 1);
        for (const std::string& reply : RunCommand(line, NowMs()))
            client.myOut += reply + "\n";
    }
    SendControlReply(client);
}

// Returning with text left in myOut is the normal case for a full socket: Run asks for POLLOUT as
// long as it is not empty. MSG_NOSIGNAL turns a vanished peer into an error return instead of a
// SIGPIPE that would end the process.
void lsService::SendControlReply(ControlClient& theClient)
{
    // A long trace reply goes as the socket takes it; the loop waits for room for the rest.
    while (!theClient.myOut.empty()) {
        const ssize_t sent = ::send(theClient.myFd, theClient.myOut.data(), theClient.myOut.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (sent <= 0) {
            ::close(theClient.myFd);
            theClient.myFd = -1;
            return;
        }
        theClient.myOut.erase(0, size_t(sent));
    }
}

// Sessions that are closed but not yet erased are listed and counted as well.
std::vector<std::string> lsService::DescribeState() const
{
    std::vector<std::string> lines;
    for (const auto& session : mySessions)
        lines.push_back(session->Describe());
    lines.push_back("sessions " + std::to_string(mySessions.size()) + " ledger 0 password checks "
                    + std::to_string(myPasswordChecks->GetDoneCount()));
    return lines;
}

// Runs one control line or start fault. Success ends with the line "ok", after any output; failure
// gives a single line that begins with "error: ". Start relies on that last line.
std::vector<std::string> lsService::RunCommand(std::string_view theLine, uint64_t theNowMs)
{
    std::string error;
    std::optional<lsFaultCommand> parsed = lsFaultCommand::Parse(theLine, error);
    if (!parsed)
        return {"error: " + error};
    const lsFaultCommand& command = *parsed;
    // Commands that only read are not traced, so that asking for the trace does not add to it. The
    // text is cut to 200 characters because a raw command can be thousands long.
    if (command.myKind != lsFaultCommand::Kind::TraceMark && command.myKind != lsFaultCommand::Kind::TraceSince
        && command.myKind != lsFaultCommand::Kind::State)
        myTrace.Line("fault: " + std::string(theLine.substr(0, 200)));
    std::vector<std::string> reply;
    using K = lsFaultCommand::Kind;
    // Delay and Stall use myChannel as parsed instead of this 16-bit form.
    const uint16_t channel = uint16_t(command.myChannel);
    switch (command.myKind) {
    case K::LoginRefuse: myFaults.myLoginRefuse = uint16_t(command.myNumber); break;
    case K::LoginResult: myFaults.myLoginResult = uint16_t(command.myNumber); break;
    case K::OpenRefuse: myFaults.myRefusedChannels.insert(channel); break;
    case K::Map: myFaults.myMap[uint16_t(command.myNumber)] = uint16_t(command.mySecond); break;
    case K::DropNow:
        ForEachSession([](lsSession& s) { s.Drop("drop fault"); });
        break;
    case K::DropAfter: myFaults.myDropAfter = uint64_t(command.myNumber); break;
    case K::DropOn: (command.myIsOnce ? myFaults.myDropOnOnce : myFaults.myDropOn).insert(uint16_t(command.myNumber)); break;
    case K::Bye:
        ForEachSession([&](lsSession& s) { s.Bye(uint16_t(command.myNumber), "The service ended the session."); });
        break;
    case K::Delay:
        // 0 removes the entry for the channel instead of storing a delay of nothing.
        if (command.myNumber == 0)
            myFaults.myDelayMs.erase(command.myChannel);
        else
            myFaults.myDelayMs[command.myChannel] = uint32_t(command.myNumber);
        break;
    case K::Stall: myFaults.myStalled.insert(command.myChannel); break;
    case K::Throttle: myFaults.myThrottleBps = uint32_t(command.myNumber); break;
    case K::Status:
        myFaults.myStatus[uint16_t(command.myNumber)] = {uint16_t(command.mySecond), command.myIsOnce};
        break;
    case K::Abort:
        ForEachSession([&](lsSession& s) {
            // Each session gets a number of its own, used both for the stream and inside the
            // status it carries.
            const uint16_t number = zServiceMessage::NextMessageNumber();
            s.QueueStream(channel, number, 7,
                          {lsRequestHandler::Status(number, zStatusResponseSM::kCircuitAborted, zOID())}, theNowMs);
        });
        break;
    case K::Raw:
        ForEachSession([&](lsSession& s) {
            // The bytes go into the queue as given, under message number 0, without being read as
            // a message first.
            lsStreamScheduler::Message message;
            message.myBytes = command.myBytes;
            s.QueueStream(channel, 0, 7, {message}, theNowMs);
        });
        break;
    case K::Oversize:
    case K::BadFrame:
    case K::Garbage: {
        std::vector<uint8_t> bytes;
        if (command.myKind == K::Garbage) {
            // The byte count is also the seed, so the same command produces the same bytes again.
            std::mt19937 random(uint32_t(command.myNumber));
            for (int64_t i = 0; i < command.myNumber; ++i)
                bytes.push_back(uint8_t(random()));
            bytes[0] = 0x00;   // never a magic by chance
        } else if (command.myKind == K::Oversize) {
            // Written by hand: the encoder refuses a DATA frame over 4096 bytes.
            bytes = cCommFrame::Encode(cCommFrame::Data, channel, std::vector<uint8_t>(4096, 0x41));
            // One more byte behind the header makes the payload 4097 bytes long, so the length
            // field and the checksum have to be redone below.
            bytes.insert(bytes.begin() + cCommFrame::kHeaderSize, 0x41);
            // The length stands low byte first: 4097 is 0x1001, so byte 6 becomes 0x01 and byte 7
            // becomes 0x10.
            bytes[6] = uint8_t(4097 & 0xFF);
            bytes[7] = uint8_t(4097 >> 8);
            // Computed afresh over all but the last four bytes, so that the length is the only
            // thing wrong with the frame. A stale checksum would get it refused for another
            // reason.
            const uint32_t crc = cCommFrame::Crc32(std::span(bytes).first(bytes.size() - 4));
            for (int i = 0; i < 4; ++i)
                bytes[bytes.size() - 4 + size_t(i)] = uint8_t(crc >> (8 * i));
        } else {
            // Starts from a well-formed BYE frame and spoils exactly one part, so each variant
            // tests one check of the receiver.
            bytes = cCommFrame::Encode(cCommFrame::Bye, 0, cCommPayload::Encode(cCommPayload::Reason{0, "x"}));
            if (command.myFrame == lsFaultCommand::Frame::Crc)
                bytes.back() ^= 0xFF;
            else if (command.myFrame == lsFaultCommand::Frame::Magic)
                bytes[0] = 'X';
            else {
                // Only the length field changes: 0x0401 is claimed while the frame keeps its few
                // bytes.
                bytes[6] = 0x01;   // 1025 bytes: over the limit of a session frame
                bytes[7] = 0x04;
            }
        }
        ForEachSession([&](lsSession& s) { s.SendRawFrameBytes(bytes); });
        break;
    }
    case K::Notify:
        ForEachSession([&](lsSession& s) { s.QueueNotice(command.myText, theNowMs); });
        break;
    case K::Clock:
        // Setting an offset also releases a held clock; otherwise the hold would keep winning in
        // GetServiceTime.
        myFaults.myClockOffsetSeconds = command.myNumber;
        myFaults.myClockHeldAt.reset();
        break;
    // Freezes the time as the client sees it now, offset included. Holding a clock that is already
    // held keeps the same value.
    case K::ClockHold: myFaults.myClockHeldAt = GetServiceTime(); break;
    // Moves only the time behind NowMs. The service time given to clients stays as it is.
    case K::Advance: AdvanceClock(uint64_t(command.myNumber)); break;
    case K::Idle: myFaults.myIdleSeconds = uint32_t(command.myNumber); break;
    case K::CommitDelay: myFaults.myCommitDelayMs = uint32_t(command.myNumber); break;
    case K::TraceMark: reply.push_back("mark " + std::to_string(myTrace.Mark())); break;
    case K::TraceSince:
        for (const std::string& line : myTrace.Since(uint64_t(command.myNumber)))
            reply.push_back("| " + line);
        break;
    case K::State: reply = DescribeState(); break;
    // Returns without the closing "ok", so a start fault of this kind stops the start.
    case K::NotAvailable: return {"error: " + command.myText + " is not available yet"};
    }
    reply.push_back("ok");
    return reply;
}

// Takes finished password checks, which are either logins or password changes, back to the
// sessions that asked. Run calls it when the descriptor of myPasswordChecks becomes readable.
void lsService::OnPasswordChecks(uint64_t theNowMs)
{
    for (lsPasswordChecks::Result& result : myPasswordChecks->TakeResults()) {
        lsSession* session = FindSession(result.mySession);
        // The session may have ended while the check ran; its result is then dropped and a
        // password change is not carried out.
        if (!session)
            continue;
        if (!result.myIsChange) {
            session->OnPasswordChecked(result.myIsGood, theNowMs);
            continue;
        }
        const std::string& member = session->GetMember();
        bool isChanged = false;
        if (result.myIsGood) {
            myLoginGuard.Succeeded(member);
            // The change counts as done only if the old password was right, a new digest came with
            // the result and the member table accepted it. In any other case the session is told
            // that it was refused.
            isChanged = result.myNewDigest && myMembers.ReplaceDigest(member, std::move(*result.myNewDigest));
        } else {
            myLoginGuard.Failed(member, session->GetPeer(), theNowMs);
        }
        myTrace.Line("session " + std::to_string(result.mySession) + " password change "
                     + (isChanged ? "done" : "refused"));
        session->OnPasswordChanged(result.myChannel, result.myNumber, result.myPriority, isChanged, theNowMs);
    }
}

// Waits up to two seconds in steps of at most 100 ms, and stops early once no session has anything
// left to write. A client that does not read can therefore delay the end, but not prevent it.
void lsService::ShutDown()
{
    myTrace.Line("stopping");
    for (auto& session : mySessions)
        if (session->GetState() != lsSession::State::Closed)
            session->Bye(cCommFrame::ByeShutdown, "The service is shutting down.");
    // The BYEs get a moment to leave; members and counters were written when they changed.
    const uint64_t deadline = NowMs() + 2000;
    while (NowMs() < deadline) {
        std::vector<pollfd> fds;
        for (auto& session : mySessions)
            if (session->WantsWrite())
                fds.push_back(pollfd{session->GetFd(), POLLOUT, 0});
        if (fds.empty())
            break;
        ::poll(fds.data(), fds.size(), 100);
        for (auto& session : mySessions)
            if (session->WantsWrite())
                session->OnWritable(NowMs());
    }
    myTrace.Line("stopped");
}

// Each round does the timed work, clears out what is closed, polls and then serves what is ready.
// Returns 0 after a stop signal and throws if poll fails for a reason other than an interruption.
int lsService::Run()
{
    for (;;) {
        uint64_t now = NowMs();
        for (auto& session : mySessions)
            session->OnTime(now);
        // A session's upload groups end with it; a group silent too long goes too.
        if (myUploads) {
            // Has to come before the erase below, because the id of a closed session is only found
            // while it is still in the list.
            for (auto& session : mySessions)
                if (session->GetState() == lsSession::State::Closed && myUploads->DiscardSession(session->GetId()))
                    myTrace.Line("session " + std::to_string(session->GetId()) + " upload groups discarded");
            if (const size_t expired = myUploads->Expire(now))
                myTrace.Line(std::to_string(expired) + " silent upload groups discarded");
        }
        if (myTimedWork)
            myTimedWork(now);
        // Erasing happens before fds is built and not again until the next round, so position i in
        // the lists and in fds keeps meaning the same session or client.
        std::erase_if(mySessions, [](const auto& s) { return s->GetState() == lsSession::State::Closed; });
        std::erase_if(myControlClients, [](const ControlClient& c) { return c.myFd < 0; });

        std::vector<pollfd> fds;
        fds.push_back(pollfd{mySignalFd, POLLIN, 0});
        fds.push_back(pollfd{myListenFd, POLLIN, 0});
        fds.push_back(pollfd{myControlFd, POLLIN, 0});   // -1 is ignored by poll
        fds.push_back(pollfd{myPasswordChecks->GetFd(), POLLIN, 0});
        // The four fixed entries come first, then the sessions, then the control clients: with
        // three sessions and two clients, the sessions are at 4 to 6 and the clients at 7 and 8.
        constexpr size_t kFirstSession = 4;
        bool isInputWaiting = false;
        for (auto& session : mySessions) {
            // A session that holds its requests back is not read: they wait in the socket.
            short events = session->WantsRead() ? POLLIN : 0;
            if (session->WantsWrite())
                events |= POLLOUT;
            // Input a session already holds no longer makes its socket readable, so poll must not
            // wait for it; the timeout becomes 0.
            isInputWaiting = isInputWaiting || session->HasUnreadInput();
            fds.push_back(pollfd{session->GetFd(), events, 0});
        }
        for (const ControlClient& client : myControlClients)
            fds.push_back(pollfd{client.myFd, short(client.myOut.empty() ? POLLIN : POLLIN | POLLOUT), 0});
        // The counts are taken now because Accept and AcceptControl lengthen both lists below, and
        // the newcomers have no entry in fds.
        const size_t sessionCount = mySessions.size();
        const size_t controlCount = myControlClients.size();
        int timeout = isInputWaiting ? 0 : 1000;
        // A wake time of 0 means none. At now 5000, a wake time of 5250 cuts the wait to 250 ms
        // and one of 4990 to 0; without any, a round comes at least once a second.
        for (auto& session : mySessions)
            if (const uint64_t wake = session->GetNextWakeMs(now); wake != 0)
                timeout = std::min<int>(timeout, wake > now ? int(wake - now) : 0);
        // Brings the trace file up to date before the loop may sleep.
        myTrace.Flush();
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            Fail("poll");

        now = NowMs();
        if (fds[0].revents & POLLIN) {
            ShutDown();
            return 0;
        }
        if (fds[1].revents & POLLIN)
            Accept(now);
        if (fds[2].revents & POLLIN)
            AcceptControl();
        // Runs before the sessions are served, so an answer queued by a finished check can leave
        // in this same round.
        if (fds[3].revents & POLLIN)
            OnPasswordChecks(now);
        // Sessions accepted in this round come after the ones polled; they are served next round.
        for (size_t i = 0; i < sessionCount; ++i) {
            lsSession& session = *mySessions[i];
            const short events = fds[kFirstSession + i].revents;
            // poll reports a hang-up even when no events were asked for. Left alone, a session
            // that is not being read would make each poll return at once.
            if ((events & (POLLHUP | POLLERR)) && !session.WantsRead()) {
                // The line is gone while its requests are held back: nothing it sent can be answered.
                session.Drop("the line ended while its requests were held");
                continue;
            }
            // A hang-up goes through OnReadable as well, so that the session reads what is left
            // and meets the end of the line itself.
            if ((events & (POLLIN | POLLHUP | POLLERR)) || session.HasUnreadInput())
                session.OnReadable(now);
            // Asked again after reading, because OnReadable may just have queued an answer; it
            // then leaves now instead of after another poll.
            if ((events & POLLOUT) || session.WantsWrite()) {
                // What was traced before an answer is in the file by the time the answer leaves.
                myTrace.Flush();
                session.OnWritable(now);
            }
        }
        // Clients closed in this loop stay in the list with myFd at -1, so the later indices still
        // match their entries in fds.
        for (size_t i = 0; i < controlCount; ++i) {
            const short events = fds[kFirstSession + sessionCount + i].revents;
            if (events & (POLLIN | POLLHUP | POLLERR))
                ServeControl(i);
            else if ((events & POLLOUT) && myControlClients[i].myFd >= 0)
                SendControlReply(myControlClients[i]);
        }
    }
}
