/*
 * Runs the session with the service over one line and shares it among the registered channels.
 * Open brings the line up, through the dial-up callback or a TCP connect stepped from the event
 * loop, adds TLS where the settings ask for it, and sends HELLO; WELCOME then makes the session
 * established. Input goes from OnReadable through the decoder to the channel of the frame's
 * number, and output collects in one buffer that Flush writes as the socket takes it. Reading
 * stops while a channel's queue or the output buffer is too full. EndSession closes the line,
 * tells the channels and reports an Open that had not finished.
 */
#include "platform/comm/comm_connection.h"

#include "platform/comm/comm_channel.h"
#include "platform/comm/comm_connection_peer_p.h"
#include "platform/comm/comm_frame.h"
#include "platform/comm/comm_frame_decoder.h"
#include "platform/comm/comm_payload.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/error_message.h"
#include "platform/frame/frame_log.h"
#include "platform/ui/application.h"
#include "platform/ui/postable.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Set only while BringLineUp runs the dial-up callback, so GetOpening gives null at other times.
cCommConnection* theOpening = nullptr;

constexpr const char* kNoticeTitle = "Connection";
constexpr const char* kNoAnswerNotice = "The service did not answer in time. Please try again later.";
constexpr size_t kReadChunk = 64 * 1024;
// How often a deadline is looked at; it is measured by the connection's clock.
constexpr int kTickMs = 200;

// One clock for all connections of the process. While it is empty, Now uses the steady clock, so
// setting an empty clock brings that back.
cCommConnection::Clock& ConnectionClock()
{
    static cCommConnection::Clock theClock;
    return theClock;
}

std::chrono::steady_clock::time_point Now()
{
    return ConnectionClock() ? ConnectionClock()() : std::chrono::steady_clock::now();
}

// The outcome of Open, run from the loop; dropped when the connection went away first.
class cPostedResult : public cPostable {
public:
    cPostedResult(std::weak_ptr<bool> theAlive, cCommConnection::cResultTarget* theTarget, bool theIsFailure, uint16_t theCode)
        : myAlive(std::move(theAlive)), myTarget(theTarget), myIsFailure(theIsFailure), myCode(theCode) {}
    int Run() override
    {
        // The weak pointer expires with the connection's own myAlive, so a result posted just
        // before the connection is destroyed reaches no target.
        if (myAlive.expired() || !myTarget)
            return 1;
        if (myIsFailure)
            myTarget->OnConnectFailed(0);
        else
            myTarget->OnConnectResult(myCode);
        return 1;
    }
private:
    std::weak_ptr<bool> myAlive;
    cCommConnection::cResultTarget* myTarget;
    bool myIsFailure;
    uint16_t myCode;
};

}   // namespace

// Takes up the input that no socket event will announce: frames read before the line was paused,
// or bytes that TLS holds.
class cPostedInput : public cPostable {
public:
    cPostedInput(std::weak_ptr<bool> theAlive, cCommConnection& theConnection) : myAlive(std::move(theAlive)), myConnection(theConnection) {}
    // OnReadable looks at the state, the peer and both pauses again, so an input post that comes
    // after its cause has gone does no extra work.
    int Run() override
    {
        if (!myAlive.expired())
            myConnection.OnReadable();
        return 1;
    }
private:
    std::weak_ptr<bool> myAlive;
    cCommConnection& myConnection;
};

namespace {

std::string RefuseText(uint16_t theReason, const std::string& theText)
{
    // The service's own words win over the built-in text: reason 3 gives the busy message only
    // when the text is empty, and an unknown reason gives the general one.
    if (!theText.empty())
        return theText;
    switch (theReason) {
    case 1: return "The member name or password is not correct.";
    case 2: return "This membership is suspended.";
    case 3: return "The service is busy. Please try again later.";
    case 4: return "This version of the program cannot connect to the service.";
    default: return "The service refused the connection.";
    }
}

// Wipes a secret before its memory goes back.
void Wipe(std::string& theText)
{
    // Written through a volatile pointer because the compiler may drop plain writes to memory that
    // is not read again; clear alone would only set the length and leave the characters.
    volatile char* p = theText.data();
    for (size_t i = 0; i < theText.size(); ++i)
        p[i] = 0;
    theText.clear();
}

void Wipe(std::vector<uint8_t>& theBytes)
{
    volatile uint8_t* p = theBytes.data();
    for (size_t i = 0; i < theBytes.size(); ++i)
        p[i] = 0;
    theBytes.clear();
}

}   // namespace

cCommConnectionPeer::cCommConnectionPeer(cCommConnection& theConnection, int theFd)
    : myFd(theFd), myReadable(theFd, QSocketNotifier::Read), myWritable(theFd, QSocketNotifier::Write)
{
    // The write watch is off until there is something to send: a socket with room in its buffer is
    // ready for writing all the time and would keep waking the loop.
    myWritable.setEnabled(false);
    QObject::connect(&myReadable, &QSocketNotifier::activated, this, [&theConnection] {
        cApplication::Guarded([&] { theConnection.OnReadable(); });
    });
    QObject::connect(&myWritable, &QSocketNotifier::activated, this, [&theConnection] {
        cApplication::Guarded([&] { theConnection.OnWritable(); });
    });
    // Only the interval is set here; the ticks start with WatchTime.
    myTick.setInterval(kTickMs);
    QObject::connect(&myTick, &QTimer::timeout, this, [&theConnection] {
        cApplication::Guarded([&] { theConnection.OnTick(); });
    });
}

cCommConnectionPeer::~cCommConnectionPeer() = default;

void cCommConnectionPeer::WatchReadable(bool theOn)
{
    myReadable.setEnabled(theOn);
}

void cCommConnectionPeer::WatchWritable(bool theOn)
{
    myWritable.setEnabled(theOn);
}

// For a peer that may be inside one of its own signals. The watches stop at once and the object is
// deleted later from the loop, so the caller must first release it from its unique_ptr, or it
// would be deleted twice.
void cCommConnectionPeer::Retire()
{
    myReadable.setEnabled(false);
    myWritable.setEnabled(false);
    myTick.stop();
    deleteLater();
}

void cCommConnectionPeer::WatchTime(bool theOn)
{
    if (theOn)
        myTick.start();
    else
        myTick.stop();
}

// The settings are read when the connection is made, and Open does not read them again.
cCommConnection::cCommConnection() : myConfig(cCommConfig::Read()), myDecoder(std::make_unique<cCommFrameDecoder>()) {}

cCommConnection::~cCommConnection()
{
    *myAlive = false;
    if (theOpening == this)
        theOpening = nullptr;
    // Done while the members still exist: Close sends BYE and completes what the channels hold.
    if (myState == State::LoggingIn || myState == State::Established)
        Close();
    // Channels may outlive the connection. Without the pointer they act as if there were no
    // session, and their destructor does not call Unregister.
    for (auto& [number, channel] : myChannels)
        channel->myConnection = nullptr;
    Wipe(myPassword);
}

cCommConnection* cCommConnection::GetOpening()
{
    return theOpening;
}

void cCommConnection::Open(std::string_view theName, std::string_view thePassword)
{
    // A call while a connect, a login or a session is under way is ignored, and no result is
    // posted for it.
    if (myState != State::Idle && myState != State::Ended)
        return;
    myName = std::string(theName);
    Wipe(myPassword);
    myPassword = std::string(thePassword);
    myByeReason = -1;
    // A new decoder and emptied buffers keep a half-received frame or unsent bytes of the last
    // session out of this one.
    myDecoder = std::make_unique<cCommFrameDecoder>();
    myOut.clear();
    myOutAt = 0;
    myInAt = myInEnd = 0;
    myIsPaused = false;
    myIsHeldForOutput = false;
    // Without a dial-up callback the connect goes on from the loop after Open returns; with one,
    // Open waits here until the callback has brought the line up or failed.
    if (!myNotify) {
        BeginConnect();
        return;
    }
    if (!BringLineUp()) {
        FailOpen();
        return;
    }
    LineIsUp();
}

// For failures before a session has started, where there are no channel operations to end.
// EndSession would not do from Idle or Ended, since it returns there without posting. No notice is
// passed on: a caller that has one has already made it.
void cCommConnection::FailOpen()
{
    Wipe(myPassword);
    myPeer.reset();
    myLine.Close();
    myState = State::Ended;
    PostFailed({});
}

bool cCommConnection::BringLineUp()
{
    // The dial-up dialog runs a nested loop; its modem talks on our line meanwhile.
    theOpening = this;
    int answer = -1;
    try {
        answer = myNotify();
    } catch (...) {
        // Cleared on an exception too, so that GetOpening does not go on giving out a connection
        // that is no longer dialling.
        theOpening = nullptr;
        throw;
    }
    theOpening = nullptr;
    // Both are needed: the callback must answer 0 and must have left the line open.
    return answer == 0 && myLine.IsOpen();
}

std::string cCommConnection::UnreachableNotice() const
{
    return "Unable to reach the service at " + myConfig.myServiceHost + ":" + std::to_string(myConfig.myServicePort) + ".";
}

void cCommConnection::BeginConnect()
{
    // A modem line is brought up only by the dial-up callback, so without one there is nothing to
    // try.
    if (myConfig.myTransport != cCommConfig::Transport::Tcp) {
        FailOpen();
        return;
    }
    const std::string failure = myLine.BeginTcp(myConfig.myServiceHost, myConfig.myServicePort);
    if (!failure.empty()) {
        Trace(failure);
        cErrorMessage notice(UnreachableNotice(), kNoticeTitle);
        FailOpen();
        return;
    }
    // The connect is stepped from the loop as the socket gets ready, within the response time-out.
    myState = State::Connecting;
    myDeadline = Now() + std::chrono::milliseconds(myConfig.myResponseTimeoutMs);
    // The first step is taken at once: it finds a connect that is already complete, and otherwise
    // sets up the watch that will wake the next step.
    StepLineSetUp();
}

bool cCommConnection::IsSettingUpLine() const
{
    return myState == State::Connecting || myState == State::Securing;
}

// One step of the connect or of the TLS handshake, whichever the state names, called again at each
// socket event until it is done or fails. A finished connect goes to LineIsUp, which may start the
// handshake and come back here; a finished handshake starts the session.
void cCommConnection::StepLineSetUp()
{
    std::string failure;
    const bool isConnecting = myState == State::Connecting;
    const cCommLine::Step step = isConnecting ? myLine.StepConnect(failure) : myLine.StepTls(failure);
    switch (step) {
    case cCommLine::Step::Done:
        if (isConnecting)
            LineIsUp();
        else
            StartSession();
        return;
    case cCommLine::Step::WantRead:
    case cCommLine::Step::WantWrite:
        // WatchLine comes first, since there may be no peer yet or one for an earlier socket. Then
        // only the direction the step waits for is watched: the other could be ready all the time
        // and call the step for nothing.
        WatchLine();
        myPeer->WatchReadable(step == cCommLine::Step::WantRead);
        myPeer->WatchWritable(step == cCommLine::Step::WantWrite);
        return;
    case cCommLine::Step::Failed:
        if (isConnecting) {
            Trace(failure);
            EndSession(UnreachableNotice());
        } else {
            FailHandshake(failure);
        }
        return;
    }
}

void cCommConnection::WatchLine()
{
    // A peer's notifiers are tied to one descriptor, so it can be kept only while the line stays
    // on the same socket.
    if (myPeer && myPeer->GetFd() == myLine.GetFd())
        return;
    // The connect went on to another address, on another socket. The old watch may be the one
    // calling now: it goes from the loop.
    if (myPeer)
        myPeer.release()->Retire();
    myPeer = std::make_unique<cCommConnectionPeer>(*this, myLine.GetFd());
    // A new peer's tick is stopped; without this the deadline of the connect would no longer be
    // looked at.
    myPeer->WatchTime(true);
}

void cCommConnection::LineIsUp()
{
    if (!SecureLine()) {
        FailOpen();
        return;
    }
    // SecureLine returns true both for a line to use as it is and for a handshake just begun; the
    // state tells the two apart.
    if (myState == State::Securing)
        StepLineSetUp();
    else
        StartSession();
}

bool cCommConnection::SecureLine()
{
    // A serial line after the dial-up runs as it is.
    if (myLine.GetKind() != cCommLine::Kind::Tcp)
        return true;
    const std::string where = myLine.GetServerPortText();
    // Under Auto, a remote host gets TLS and a loopback address does not. On encrypts loopback as
    // well. Off leaves a remote host unencrypted, which goes through only with AllowPlain=1 and is
    // refused otherwise.
    const bool isTls = myConfig.myTls == cCommConfig::Tls::On || (myConfig.myTls == cCommConfig::Tls::Auto && !myLine.IsLoopback());
    if (isTls) {
        const std::string failure = myLine.BeginTls(myConfig.myTlsCaFile);
        if (!failure.empty()) {
            Trace("no secure connection to " + where + ": " + failure);
            cErrorMessage notice(InsecureNotice(failure), kNoticeTitle);
            return false;
        }
        // The handshake is stepped from the loop as the socket gets ready, within the response
        // time-out, so the windows go on meanwhile.
        myState = State::Securing;
        WatchLine();
        // A new deadline, not the rest of the connect's: with the default of 45000 ms, the
        // connect, the handshake and the login may each take 45 seconds.
        myDeadline = Now() + std::chrono::milliseconds(myConfig.myResponseTimeoutMs);
        myPeer->WatchTime(true);
        return true;
    }
    if (myLine.IsLoopback())
        return true;
    if (myConfig.myIsPlainAllowed) {
        Trace("the login goes unencrypted to " + where + ", as AllowPlain says");
        return true;
    }
    Trace("unencrypted line to " + where + " refused");
    cErrorMessage notice("The connection to the service at " + where
                             + " is not encrypted, so your member name and password were not sent. Turn encryption on"
                               " (Tls in the [COMM] settings), or allow an unencrypted connection (AllowPlain=1).",
                         kNoticeTitle);
    return false;
}

std::string cCommConnection::InsecureNotice(const std::string& theFailure) const
{
    return "A secure connection to the service at " + myLine.GetServerPortText() + " could not be made (" + theFailure
           + "). Your member name and password were not sent.";
}

// Serves both a failed step and a handshake that ran out of time. EndSession, called in the
// Securing state, posts the failure of Open with the notice.
void cCommConnection::FailHandshake(const std::string& theFailure)
{
    Trace("no secure connection to " + myLine.GetServerPortText() + ": " + theFailure);
    EndSession(InsecureNotice(theFailure));
}

void cCommConnection::StartSession()
{
    // Set before HELLO goes out, because this state sends the answer to HandleBeforeWelcome and
    // lets OnTick watch the login's deadline.
    myState = State::LoggingIn;
    // The handshake's watch goes on as the session's (it may be the one calling now).
    if (!myPeer)
        myPeer = std::make_unique<cCommConnectionPeer>(*this, myLine.GetFd());
    // The handshake leaves on whichever watch its last step wanted; the session starts with
    // reading on and writing off, and Flush turns writing on when needed.
    myPeer->WatchWritable(false);
    myPeer->WatchReadable(true);
    cCommPayload::Hello hello;
    hello.myProtocolVersion = cCommFrame::kProtocolVersion;
    hello.myProgramVersion = GetProgramVersion();
    hello.myFlags = myHelloFlags;
    hello.myName = myName;
    hello.myPassword = myPassword;
    std::vector<uint8_t> payload = cCommPayload::Encode(hello);
    // Taken now because Wipe empties the payload, and the size is needed below to overwrite the
    // output buffer.
    const size_t frameSize = cCommFrame::kHeaderSize + payload.size() + cCommFrame::kTrailerSize;
    SendFrame(cCommFrame::Hello, 0, payload);
    // A service that takes HELLO and never answers does not hold the login for ever.
    myDeadline = Now() + std::chrono::milliseconds(myConfig.myResponseTimeoutMs);
    myPeer->WatchTime(true);
    // The password is in three places by now: the encoded payload, the HELLO structure and the
    // member. Each is wiped once the frame has been handed over.
    Wipe(payload);
    Wipe(hello.myPassword);
    Wipe(myPassword);
    // The frame went out from the output buffer: its bytes there are overwritten too (the buffer
    // keeps its memory, so this writes over the same bytes).
    if (myOut.empty()) {
        myOut.assign(frameSize, 0);
        myOut.clear();
    }
}

void cCommConnection::SetClock(Clock theClock)
{
    ConnectionClock() = std::move(theClock);
}

// One deadline serves connect, handshake and login, as only one of them is under way at a time. It
// is compared at ticks of 200 ms, so a time-out of 45000 ms may be acted on at about 45200.
void cCommConnection::OnTick()
{
    if (myState == State::Connecting && Now() >= myDeadline) {
        Trace("cannot connect to " + myLine.GetServerPortText() + " within " + std::to_string(myConfig.myResponseTimeoutMs) + " ms");
        EndSession(UnreachableNotice());
        return;
    }
    if (myState == State::Securing && Now() >= myDeadline) {
        FailHandshake("the secure connection was not set up in time");
        return;
    }
    if (myState != State::LoggingIn || Now() < myDeadline)
        return;
    Trace("the service did not answer the login within " + std::to_string(myConfig.myResponseTimeoutMs) + " ms");
    cCommPayload::Reason bye{cCommFrame::ByeNormal, {}};
    SendFrame(cCommFrame::Bye, 0, cCommPayload::Encode(bye));
    myByeReason = cCommFrame::ByeNormal;
    Flush();
    EndSession(kNoAnswerNotice);
}

void cCommConnection::Close()
{
    // BYE goes only to a service that has been sent HELLO. It has to be written before EndSession,
    // which closes the line and drops what the socket has not taken.
    if (myState == State::LoggingIn || myState == State::Established) {
        cCommPayload::Reason bye{cCommFrame::ByeNormal, {}};
        SendFrame(cCommFrame::Bye, 0, cCommPayload::Encode(bye));
        myByeReason = cCommFrame::ByeNormal;
        Flush();
    }
    // An Open still under way gets its failure posted, without a notice; for an established
    // session only the channels are told.
    EndSession({});
}

bool cCommConnection::SendFrame(uint8_t theType, uint16_t theChannel, std::span<const uint8_t> thePayload)
{
    // False means nothing was queued. True means the frame is in the output buffer or already
    // written, not that the service has it.
    if (!myPeer)
        return false;
    if (myOutAt > 0 && myOutAt == myOut.size()) {
        myOut.clear();
        myOutAt = 0;
    }
    cCommFrame::Encode(theType, theChannel, thePayload, myOut);
    Flush();
    return true;
}

// Writes from myOutAt, the first unsent byte, until the buffer is empty or the socket takes no
// more. With 1000 bytes queued and 600 taken, myOutAt is 600, the write watch goes on, and
// OnWritable later sends the other 400.
void cCommConnection::Flush()
{
    while (myPeer && myOutAt < myOut.size()) {
        const long n = myLine.WriteSome(myOut.data() + myOutAt, myOut.size() - myOutAt);
        if (n > 0) {
            myOutAt += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            myPeer->WatchWritable(true);
            return;
        }
        // The line is gone; the read side will see the end and end the session.
        myOut.clear();
        myOutAt = 0;
        return;
    }
    if (myPeer)
        myPeer->WatchWritable(false);
    myOut.clear();
    myOutAt = 0;
}

void cCommConnection::OnWritable()
{
    if (IsSettingUpLine()) {
        StepLineSetUp();
        return;
    }
    Flush();
    // Held writes complete as soon as the output is below its limit, not only when it is empty.
    if (IsOutputFull())
        return;
    if (myIsHeldForOutput) {
        // This lifts only the hold for output; a pause for a full channel stays until that channel
        // calls Resume.
        myIsHeldForOutput = false;
        if (!myIsPaused)
            ResumeReading();
    }
    // A completion may destroy channels, end the session or destroy this connection. So the loop
    // runs over a copy, checks the flag before touching a member, and calls a channel only if it
    // is still registered.
    std::weak_ptr<bool> alive = myAlive;
    std::vector<cCommChannel*> channels;
    for (auto& [number, channel] : myChannels)
        channels.push_back(channel);
    for (cCommChannel* channel : channels) {
        if (alive.expired() || !myPeer)
            return;
        if (std::find_if(myChannels.begin(), myChannels.end(), [&](auto& p) { return p.second == channel; }) != myChannels.end())
            channel->OnWriteDrained();
    }
}

void cCommConnection::OnReadable()
{
    if (IsSettingUpLine()) {
        StepLineSetUp();
        return;
    }
    // There is no session, or one of the two reasons not to read still holds; lifting it calls
    // ResumeReading, which takes up the input again.
    if (!myPeer || myIsPaused || myIsHeldForOutput)
        return;
    // The socket is read only when the last chunk is used up. After a pause, frames still waiting
    // in myIn come first; reading now would overwrite them.
    if (myInAt >= myInEnd) {
        if (!myIn)
            myIn.reset(new uint8_t[kReadChunk]);
        myInAt = myInEnd = 0;
        const long n = myLine.ReadSome(myIn.get(), kReadChunk);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // A count of 0 is the end of the stream: the service has closed its side.
        if (n <= 0) {
            Trace("the service closed the line");
            EndSession("The connection to the service was lost.");
            return;
        }
        myInEnd = size_t(n);
        myLine.AckAtOnce();
    }
    std::weak_ptr<bool> alive = myAlive;
    ProcessInput();
    // Bytes TLS took off the socket and still holds will not wake the loop again.
    if (!alive.expired() && myPeer && !myIsPaused && myLine.HasBuffered())
        PostInput();
}

// Decodes and handles the frames of the current chunk until it is used up, a pause sets in or the
// session ends. Frames left over stay between myInAt and myInEnd for the next call.
void cCommConnection::ProcessInput()
{
    std::weak_ptr<bool> alive = myAlive;
    cCommFrame frame;
    while (myPeer && !myIsPaused && myInAt < myInEnd) {
        // The frame's payload goes to a channel's queue; the next one is taken into a spare.
        if (frame.myPayload.capacity() == 0 && !mySpareBuffers.empty()) {
            frame.myPayload = std::move(mySpareBuffers.back());
            mySpareBuffers.pop_back();
        }
        size_t used = 0;
        const cCommFrameDecoder::Status status = myDecoder->Decode({myIn.get() + myInAt, myInEnd - myInAt}, used, frame);
        // The decoder keeps the part of a frame it has seen between calls. When it needs more it
        // must have used all the input, because OnReadable does not read the socket while bytes
        // are left here.
        myInAt += used;
        if (status == cCommFrameDecoder::Status::NeedMore)
            break;
        if (status != cCommFrameDecoder::Status::Frame) {
            ProtocolError(cCommFrameDecoder::Describe(status));
            return;
        }
        HandleFrame(frame);
        // Handling a frame can complete an entry whose owner destroys the connection, so the flag
        // is tested before any member.
        if (alive.expired())
            return;
        // Answers the service does not read wait here: the line is not read until they drain.
        if (myPeer && IsOutputFull()) {
            myIsHeldForOutput = true;
            myPeer->WatchReadable(false);
            break;
        }
    }
    // Bytes left by a pause keep their place; only a used-up chunk is reset.
    if (myInAt >= myInEnd)
        myInAt = myInEnd = 0;
}

void cCommConnection::Pause()
{
    // A channel's queue is full: the line is not read until the channel takes a message, so the
    // service's writes wait in TCP and the queues stay within their bounds.
    myIsPaused = true;
    if (myPeer)
        myPeer->WatchReadable(false);
}

void cCommConnection::Resume()
{
    // Channels call this at each read that leaves them at or below half, so mostly there is no
    // pause to lift.
    if (!myIsPaused)
        return;
    myIsPaused = false;
    // Reading needs both reasons gone: if the output is still too full, OnWritable resumes it
    // later.
    if (myPeer && !myIsHeldForOutput)
        ResumeReading();
}

void cCommConnection::ResumeReading()
{
    myPeer->WatchReadable(true);
    // Frames already read wait in the input; the socket may have nothing more to wake us for.
    if (myInAt < myInEnd || myLine.HasBuffered())
        PostInput();
}

// Posted because Resume is called from inside a channel's read, before that read has completed;
// handling frames right there would deliver new messages in the middle of it. Without an
// application there is no loop to post to, so it runs at once.
void cCommConnection::PostInput()
{
    auto posted = std::make_unique<cPostedInput>(myAlive, *this);
    if (cApplication* app = cApplication::GetCurrent())
        app->PostLater(std::move(posted));
    else
        posted->Run();
}

void cCommConnection::HandleFrame(cCommFrame& theFrame)
{
    // Until WELCOME only the answers to the login are accepted. Afterwards a second WELCOME or a
    // REFUSE falls to the default below and ends the session as a protocol error.
    if (myState == State::LoggingIn) {
        HandleBeforeWelcome(theFrame);
        return;
    }
    switch (theFrame.myType) {
    case cCommFrame::Bye: {
        std::optional<cCommPayload::Reason> bye = cCommPayload::DecodeReason(theFrame.myPayload);
        // A BYE that cannot be decoded still ends the session; its reason is then recorded as a
        // protocol error.
        myByeReason = bye ? int32_t(bye->myReason) : int32_t(cCommFrame::ByeProtocolError);
        Trace("the service ended the session: " + std::to_string(myByeReason) + (bye ? " " + bye->myText : std::string()));
        EndSession({});
        return;
    }
    case cCommFrame::Opened:
    case cCommFrame::Close:
    case cCommFrame::Closed:
    case cCommFrame::Data:
        HandleChannelFrame(theFrame);
        return;
    default:
        ProtocolError("unexpected frame type " + std::to_string(theFrame.myType));
        return;
    }
}

void cCommConnection::HandleBeforeWelcome(cCommFrame& theFrame)
{
    switch (theFrame.myType) {
    case cCommFrame::Welcome: {
        std::optional<cCommPayload::Welcome> welcome = cCommPayload::DecodeWelcome(theFrame.myPayload);
        if (!welcome) {
            ProtocolError("malformed WELCOME");
            return;
        }
        // Established before the result is posted, since channels refuse to open without a session
        // and the target may open one as soon as it is told.
        myState = State::Established;
        // The login's deadline is met, and an established session has none for the tick to check.
        myPeer->WatchTime(false);
        myResultCode = welcome->myResultCode;
        myServiceTime = welcome->myServiceTime;
        myServiceName = welcome->myServiceName;
        PostResult(myResultCode);
        return;
    }
    case cCommFrame::Refuse: {
        std::optional<cCommPayload::Reason> refuse = cCommPayload::DecodeReason(theFrame.myPayload);
        if (!refuse) {
            ProtocolError("malformed REFUSE");
            return;
        }
        Trace("the service refused the login: " + std::to_string(refuse->myReason));
        // The state is still LoggingIn, so EndSession also posts the failure of Open, with this
        // text as its notice.
        EndSession(RefuseText(refuse->myReason, refuse->myText));
        return;
    }
    case cCommFrame::Bye: {
        std::optional<cCommPayload::Reason> bye = cCommPayload::DecodeReason(theFrame.myPayload);
        myByeReason = bye ? int32_t(bye->myReason) : int32_t(cCommFrame::ByeProtocolError);
        EndSession("The service ended the connection.");
        return;
    }
    default:
        ProtocolError("frame before WELCOME");
        return;
    }
}

void cCommConnection::HandleChannelFrame(cCommFrame& theFrame)
{
    auto found = myChannels.find(theFrame.myChannel);
    // A CLOSE is answered only for a channel that is open: one for any other number would make
    // the client write at the service's pace.
    if (found == myChannels.end() || (theFrame.myType == cCommFrame::Close && !found->second->IsOpen())) {
        if (cFrameLog* log = GetFrameLog())
            log->LogFolded("comm: frame for a channel not open",
                           "comm: frame of type " + std::to_string(theFrame.myType) + " for channel "
                               + std::to_string(theFrame.myChannel) + ", which is not open: dropped");
        return;
    }
    cCommChannel* channel = found->second;
    switch (theFrame.myType) {
    case cCommFrame::Opened: {
        std::optional<uint16_t> status = cCommPayload::DecodeStatus(theFrame.myPayload);
        if (!status) {
            ProtocolError("malformed OPENED");
            return;
        }
        channel->OnOpened(*status);
        return;
    }
    case cCommFrame::Closed:
        channel->OnClosed();
        return;
    case cCommFrame::Close:
        // CLOSED goes out first, because the completion in OnPeerClose may end the channel or the
        // connection. OnPeerClose also marks the channel as not open, so a repeated CLOSE is
        // dropped above without an answer.
        SendFrame(cCommFrame::Closed, theFrame.myChannel, {});
        channel->OnPeerClose();
        return;
    case cCommFrame::Data:
        // The payload moves into the channel's queue and leaves the frame without a buffer, which
        // ProcessInput replaces with a spare. The message that fills the queue is kept; the pause
        // holds back the ones after it.
        if (channel->OnData(std::move(theFrame.myPayload)))
            Pause();
        return;
    default:
        return;
    }
}

// After bad data the start of the next frame is no longer known for certain, so the session ends
// instead of skipping ahead. The service is told why in the BYE while the line is still up.
void cCommConnection::ProtocolError(std::string_view theWhat)
{
    Trace(std::string("protocol error: ") + std::string(theWhat));
    if (myPeer) {
        cCommPayload::Reason bye{cCommFrame::ByeProtocolError, std::string(theWhat)};
        SendFrame(cCommFrame::Bye, 0, cCommPayload::Encode(bye));
        myByeReason = cCommFrame::ByeProtocolError;
        Flush();
    }
    // The notice is used only if the login was not finished; EndSession posts nothing for an
    // established session.
    EndSession("The connection to the service failed: the service sent bad data.");
}

// The common end of a connect, a handshake, a login or a session. Called again, it finds the state
// Ended and does nothing more, so a nested call from a channel's completion tells nobody twice.
void cCommConnection::EndSession(std::string_view theNotice)
{
    const State before = myState;
    if (before == State::Idle || before == State::Ended) {
        myState = State::Ended;
        return;
    }
    // State, line and buffers are settled before the channels are told: an operation started from
    // one of their completions must already find the session gone.
    myState = State::Ended;
    myPeer.reset();
    myLine.Close();
    Wipe(myPassword);
    myInAt = myInEnd = 0;
    myIsPaused = false;
    myIsHeldForOutput = false;
    myOut.clear();
    myOutAt = 0;
    std::weak_ptr<bool> alive = myAlive;
    std::vector<cCommChannel*> channels;
    for (auto& [number, channel] : myChannels)
        channels.push_back(channel);
    for (cCommChannel* channel : channels) {
        if (alive.expired())
            return;
        if (std::find_if(myChannels.begin(), myChannels.end(), [&](auto& p) { return p.second == channel; }) != myChannels.end())
            channel->OnSessionEnded();
    }
    if (alive.expired())
        return;
    // In these states Open still owes its caller an outcome. An established session has already
    // posted one, so its end reaches only the channels.
    if (before == State::Connecting || before == State::Securing || before == State::LoggingIn)
        PostFailed(theNotice);
}

void cCommConnection::PostResult(uint16_t theCode)
{
    auto posted = std::make_unique<cPostedResult>(myAlive, myTarget, false, theCode);
    if (cApplication* app = cApplication::GetCurrent())
        app->PostLater(std::move(posted));
    else
        posted->Run();
}

void cCommConnection::PostFailed(std::string_view theNotice)
{
    // The notice is empty when the caller has made its own or when the end was asked for, as by
    // Close.
    if (!theNotice.empty())
        cErrorMessage notice(theNotice, kNoticeTitle);
    auto posted = std::make_unique<cPostedResult>(myAlive, myTarget, true, 0);
    if (cApplication* app = cApplication::GetCurrent())
        app->PostLater(std::move(posted));
    else
        posted->Run();
}

void cCommConnection::Recycle(std::vector<uint8_t>&& theBuffer)
{
    // Only buffers that can hold the largest payload are kept, so that a spare need not grow when
    // a frame is decoded into it. Others stay with the caller's vector, which frees them.
    if (mySpareBuffers.size() < kMaxSpareBuffers && theBuffer.capacity() >= cCommFrame::kMaxData)
        mySpareBuffers.push_back(std::move(theBuffer));
}

void cCommConnection::Register(cCommChannel* theChannel)
{
    auto [at, isNew] = myChannels.emplace(theChannel->GetChannel(), theChannel);
    if (!isNew) {
        // A second channel of one number replaces the first, which loses its session.
        cCommChannel* before = at->second;
        at->second = theChannel;
        // Cleared before the old channel is told, so that its completions find no connection and
        // its destructor leaves the new entry alone.
        before->myConnection = nullptr;
        before->OnSessionEnded();
    }
}

void cCommConnection::Unregister(cCommChannel* theChannel)
{
    auto found = myChannels.find(theChannel->GetChannel());
    // The pointer is compared as well as the number, because the number may by now belong to a
    // later channel.
    if (found != myChannels.end() && found->second == theChannel)
        myChannels.erase(found);
}

void cCommConnection::Trace(std::string_view theText)
{
    if (cFrameLog* log = GetFrameLog())
        log->LogLine(std::string("comm: ") + std::string(theText));
}
