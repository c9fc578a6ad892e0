/*
 * Runs one client connection from the optional TLS handshake through login to its last byte, as a
 * state machine in myState that is driven by OnReadable, OnWritable and OnTime. Input collects in
 * myUnread, is decoded into frames and dispatched by type in OnFrame. Control frames go straight
 * into myOut, while messages wait in myScheduler until FillOutput frames them into myOut, from
 * where OnWritable sends them. The password check is asynchronous: input is held from HELLO until
 * OnPasswordChecked decides the login. A session ends by turning Closed, either at once or by way
 * of Closing, which first gives the last frame time to leave.
 */
#include "localservice/session.h"

#include "localservice/login_guard.h"
#include "localservice/password_checks.h"
#include "localservice/request_handler.h"
#include "localservice/service.h"
#include "localservice/upload_groups.h"
#include "platform/comm/comm_payload.h"
#include "platform/comm/comm_tls.h"
#include "protocol/debug_message.h"
#include "protocol/service_message.h"

#include <algorithm>
#include <cerrno>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

// Output beyond this waits in the scheduler, where priorities and cancel still act on it.
constexpr size_t kOutputWindow = 64 * 1024;
// What one session may write in one round of the loop before the other sessions have their turn.
constexpr size_t kMaxBytesPerRound = 4 * 1024 * 1024;

std::string TypeName(uint8_t theType)
{
    switch (theType) {
    case cCommFrame::Hello: return "HELLO";
    case cCommFrame::Welcome: return "WELCOME";
    case cCommFrame::Refuse: return "REFUSE";
    case cCommFrame::Open: return "OPEN";
    case cCommFrame::Opened: return "OPENED";
    case cCommFrame::Close: return "CLOSE";
    case cCommFrame::Closed: return "CLOSED";
    case cCommFrame::Data: return "DATA";
    case cCommFrame::Bye: return "BYE";
    default: return "type " + std::to_string(theType);
    }
}

} // namespace

lsSession::lsSession(lsService& theService, int theFd, uint64_t theId, uint64_t theNowMs,
                     std::unique_ptr<cCommTlsStream> theTls, std::string thePeer)
    : myService(theService), myFd(theFd), myTls(std::move(theTls)), myPeer(std::move(thePeer)),
      myAcceptedMs(theNowMs), myId(theId), myLastDataMs(theNowMs)
{
    // The member is tested, not theTls, which the move above has left null.
    Trace(myTls ? "accepted (TLS)" : "accepted");
}

lsSession::~lsSession()
{
    // What was read may hold a HELLO or a 2082 not handled yet, passwords and all.
    sodium_memzero(myUnread.data(), myUnread.size());
    if (myLogin)
        sodium_memzero(myLogin->myPassword.data(), myLogin->myPassword.size());
    // Destroyed by hand so that the stream ends while myFd is still open; left to member
    // destruction, it would outlive the close below.
    myTls.reset();
    if (myFd >= 0)
        ::close(myFd);
}

// Both kinds of connection follow recv's convention, on which ReceiveFrames relies: a positive
// count, 0 at the end of the input, negative with errno set on failure.
long lsSession::Receive(uint8_t* theBytes, size_t theCount)
{
    return myTls ? myTls->Read(theBytes, theCount) : long(::recv(myFd, theBytes, theCount, 0));
}

// May take fewer bytes than offered, so callers go by the count. MSG_NOSIGNAL makes a write to a
// connection the peer has closed fail with an error; without it SIGPIPE would by default end the
// process.
long lsSession::Send(const uint8_t* theBytes, size_t theCount)
{
    return myTls ? myTls->Write(theBytes, theCount) : long(::send(myFd, theBytes, theCount, MSG_NOSIGNAL));
}

// Takes the handshake one step further per call and answers true once frames can flow, which on a
// plain connection is at once. OnReadable and OnWritable both start with it, because the handshake
// may need either direction to go on.
bool lsSession::IsHandshakeDone()
{
    if (!myTls || myTls->IsEstablished())
        return true;
    // Cleared before each step so that WantsWrite asks for the socket only while the latest step
    // needs to write; left set, it would keep asking while the handshake waits for the peer.
    myIsHandshakeWaitingToWrite = false;
    switch (myTls->Handshake()) {
    case cCommTlsStream::Step::Done:
        Trace("TLS established");
        return true;
    case cCommTlsStream::Step::WantWrite:
        myIsHandshakeWaitingToWrite = true;
        return false;
    case cCommTlsStream::Step::WantRead:
        return false;
    case cCommTlsStream::Step::Failed:
        Trace("TLS handshake failed: " + myTls->GetError());
        myState = State::Closed;
        return false;
    }
    return false;
}

void lsSession::Trace(std::string_view theText) const
{
    const std::string line = "session " + std::to_string(myId) + " " + std::string(theText);
    // Until a member has logged in, the line's pace is a stranger's: the file folds its repeats.
    if (myMember.empty())
        myService.GetTrace().LineFrom(myPeer, theText, line);
    else
        myService.GetTrace().Line(line);
}

std::string lsSession::Describe() const
{
    // Indexed by the value of State, so the names must stay in the enumeration's order, and a new
    // state needs its name here or the lookup goes wrong.
    static const char* const kStates[] = {"awaiting-hello", "checking-password", "upgrading", "established",
                                          "closing", "closed"};
    std::string text = "session " + std::to_string(myId) + " " + kStates[int(myState)] + " member "
                       + (myMember.empty() ? "-" : myMember) + " tag " + (myHasPriorityTag ? "1" : "0") + " channels";
    for (uint16_t channel : myChannels)
        text += " " + std::to_string(channel);
    text += " streams " + std::to_string(myScheduler.GetStreamCount()) + " messages "
            + std::to_string(myScheduler.GetMessageCount()) + " groups "
            + std::to_string(myService.GetUploads() ? myService.GetUploads()->GetCount(myId) : 0) + " waiting bytes "
            + std::to_string((myOut.size() - myOutAt) + myScheduler.GetWaitingBytes())
            + (IsHoldingInput() ? " held" : "");
    return text;
}

// Messages still in the scheduler do not count here. FillOutput has to frame them first, which is
// why QueueStream and OnTime end with a call to it.
bool lsSession::WantsWrite() const
{
    if (myState == State::Closed)
        return false;
    if (myTls && !myTls->IsEstablished())
        return myIsHandshakeWaitingToWrite;
    // Bytes TLS holds back for a full socket go with the next read or write of the session.
    return myOutAt < myOut.size();
}

// Answers the earliest moment at which OnTime has something to do, 0 when there is none. Each
// deadline that OnTime acts on needs its counterpart here, or it is only noticed when something
// else wakes the session.
uint64_t lsSession::GetNextWakeMs(uint64_t theNowMs) const
{
    uint64_t wake = 0;
    // Keeps the smaller of the times offered: 5000 and then 3000 leaves 3000. A time of 0 means
    // none and is passed over.
    auto consider = [&](uint64_t theAt) {
        if (theAt != 0 && (wake == 0 || theAt < wake))
            wake = theAt;
    };
    if (myState == State::Upgrading || myState == State::Closing)
        consider(myCloseAtMs);
    if (myState == State::AwaitingHello)
        consider(myAcceptedMs + kLoginDeadlineMs);
    // The floor of 1 keeps a check time of 0 from being taken for no wake at all.
    if (myState == State::CheckingPassword && myLogin && !myLogin->myIsSubmitted)
        consider(std::max<uint64_t>(myLogin->myCheckAtMs, 1));
    if (myState == State::Established) {
        const uint32_t idle = myService.GetIdleSeconds();
        if (idle != 0)
            consider(IdleWakeMs(idle));
        if (auto release = myScheduler.GetNextRelease(theNowMs))
            consider(*release);
        // Throttle credit comes back only as time passes, with no event to announce it, so the
        // session looks again every 10 ms while messages wait.
        if (myService.GetFaults().myThrottleBps != 0 && !myScheduler.IsEmpty())
            consider(theNowMs + 10);
    }
    return wake;
}

// While this is true no further frame is handled and the socket is not read, so a client that asks
// faster than it takes the answers is slowed down. Frames that follow a password check or change
// wait for its outcome. The limits themselves are still allowed: kMaxWaitingStreams streams do not
// hold the input, one more does.
bool lsSession::IsHoldingInput() const
{
    if (myState == State::CheckingPassword || myIsChangingPassword)
        return true;
    if (myState != State::Established)
        return false;
    return myScheduler.GetStreamCount() > kMaxWaitingStreams
           || (myOut.size() - myOutAt) + myScheduler.GetWaitingBytes() > kMaxWaitingBytes;
}

// Tells whether the session should run again without waiting for its socket, as when a round used
// up its frame budget or a hold has ended with frames still in myUnread.
bool lsSession::HasUnreadInput() const
{
    if (myState == State::Closed || myState == State::Closing || IsHoldingInput())
        return false;
    // What TLS has taken off the socket is not announced by the next poll either.
    return !myUnread.empty() || (myTls && myTls->IsEstablished() && myTls->HasBuffered());
}

void lsSession::OnReadable(uint64_t theNowMs)
{
    if (!IsHandshakeDone())
        return;
    size_t budget = kMaxFramesPerRound;
    // Frames left from an earlier round go before anything new is read. They draw on the same
    // budget, so one call handles at most kMaxFramesPerRound frames in all.
    HandleUnread(theNowMs, budget);
    // A plain connection reads once per call, as the test of myTls then ends the loop. A TLS
    // connection goes on while the stream holds bytes that it has already taken off the socket.
    while (budget != 0 && !IsHoldingInput() && myState != State::Closed && myState != State::Closing
           && ReceiveFrames(theNowMs, budget) && myTls && myTls->HasBuffered())
        ;
}

bool lsSession::ReceiveFrames(uint64_t theNowMs, size_t& theBudget)
{
    uint8_t buffer[16 * 1024];
    const long count = Receive(buffer, sizeof buffer);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return false;
    // Both the peer's end of file and a read error close the session at once; output not sent by
    // then is given up, since WantsWrite is false for a closed session.
    if (count <= 0) {
        Trace(count == 0 ? "end of file" : "read failed");
        myState = State::Closed;
        return false;
    }
    myUnread.insert(myUnread.end(), buffer, buffer + count);
    sodium_memzero(buffer, sizeof buffer);
    HandleUnread(theNowMs, theBudget);
    return true;
}

// Decodes and handles frames from the front of myUnread; what is not used stays for the next call.
// The conditions are tested again before each frame, because OnFrame may start a password check,
// fill the output or end the session.
void lsSession::HandleUnread(uint64_t theNowMs, size_t& theBudget)
{
    size_t at = 0;
    while (at < myUnread.size() && theBudget != 0 && !IsHoldingInput() && myState != State::Closed
           && myState != State::Closing) {
        cCommFrame frame;
        size_t used = 0;
        const cCommFrameDecoder::Status status = myDecoder.Decode(std::span(myUnread).subspan(at), used, frame);
        // Counted before the status is looked at, so bytes the decoder has taken are never given
        // to it twice, even when it still needs more.
        at += used;
        if (status == cCommFrameDecoder::Status::NeedMore)
            break;
        if (status != cCommFrameDecoder::Status::Frame) {
            ProtocolError(cCommFrameDecoder::Describe(status));
            break;
        }
        --theBudget;
        OnFrame(frame, theNowMs);
        // A 2082 carries passwords in the clear; no copy of a payload outlives its handling.
        sodium_memzero(frame.myPayload.data(), frame.myPayload.size());
    }
    // An ending session handles no more input, so the unhandled rest is wiped and removed along
    // with what was used.
    if (myState == State::Closed || myState == State::Closing)
        at = myUnread.size();
    sodium_memzero(myUnread.data(), at);
    myUnread.erase(myUnread.begin(), myUnread.begin() + ptrdiff_t(at));
}

void lsSession::OnFrame(const cCommFrame& theFrame, uint64_t theNowMs)
{
    if (theFrame.myType != cCommFrame::Hello && theFrame.myType != cCommFrame::Data)
        Trace("in " + TypeName(theFrame.myType) + " channel " + std::to_string(theFrame.myChannel));
    switch (theFrame.myType) {
    case cCommFrame::Hello:
        return OnHello(theFrame, theNowMs);
    case cCommFrame::Open:
        return OnOpen(theFrame.myChannel, theNowMs);
    case cCommFrame::Close:
        return OnClose(theFrame.myChannel);
    case cCommFrame::Closed:
        return;
    case cCommFrame::Bye:
        Trace("client said BYE");
        myState = State::Closed;
        return;
    case cCommFrame::Data:
        if (myState != State::Established)
            return ProtocolError("DATA before the session is open");
        // Of all the frames only DATA counts as activity, even on a channel that is not open. It
        // restarts the idle time and takes back a warning already given; OPEN and CLOSE do
        // neither.
        myLastDataMs = theNowMs;
        myIdleWarnedAtMs.reset();
        // Such DATA is dropped and the session goes on, unlike DATA before the session is
        // established, which ends it.
        if (!IsChannelOpen(theFrame.myChannel) || myLoggedOut.count(theFrame.myChannel)) {
            Trace("DATA on channel " + std::to_string(theFrame.myChannel) + " that is not open: dropped");
            return;
        }
        myService.GetRequests().OnData(myService, *this, theFrame.myChannel, theFrame.myPayload, theNowMs);
        return;
    default:   // WELCOME, REFUSE, OPENED: only the service sends them
        return ProtocolError("a " + TypeName(theFrame.myType) + " frame from the client");
    }
}

void lsSession::OnHello(const cCommFrame& theFrame, uint64_t theNowMs)
{
    if (myState != State::AwaitingHello)
        return ProtocolError("a second HELLO");
    std::optional<cCommPayload::Hello> hello = cCommPayload::DecodeHello(theFrame.myPayload);
    if (!hello)
        return ProtocolError("HELLO does not read");
    // The password lives only for the check and is wiped as soon as it is done.
    struct Wipe {
        std::string& myText;
        ~Wipe() { sodium_memzero(myText.data(), myText.size()); }
    } wipe{hello->myPassword};
    Trace("in HELLO version " + std::to_string(hello->myProtocolVersion) + " program "
          + std::to_string(hello->myProgramVersion) + " flags " + std::to_string(hello->myFlags) + " member "
          + hello->myName);
    lsFaultState& faults = myService.GetFaults();
    if (faults.myLoginRefuse) {
        // The exchange empties the setting, so it refuses one login and the next is handled as
        // usual.
        const uint16_t reason = *std::exchange(faults.myLoginRefuse, std::nullopt);
        return Refuse(reason, "The service refused the login.");
    }
    if (hello->myProtocolVersion != cCommFrame::kProtocolVersion)
        return Refuse(4, "This protocol version is not supported.");
    // A member with a run of failures is locked for a while: no check runs, the answer is the same.
    lsLoginGuard& guard = myService.GetLoginGuard();
    if (guard.GetMemberLockedUntil(hello->myName, theNowMs) != 0) {
        Trace("login of " + hello->myName + " refused: locked after failed checks");
        return Refuse(1, "The member name or password is wrong.");
    }
    // The check runs off the loop; the session reads nothing more until it is done.
    myState = State::CheckingPassword;
    // The fifth value is the earliest time for the check. With a peer delay of 2000 ms at time
    // 10000 it is 12000, and OnTime submits the check then; with no delay it is submitted right
    // below.
    myLogin = PendingLogin{hello->myName, hello->myPassword, hello->myProgramVersion, hello->myFlags,
                           theNowMs + guard.GetPeerDelay(myPeer, theNowMs), false};
    if (myLogin->myCheckAtMs <= theNowMs)
        SubmitPasswordCheck();
}

// Runs once per login, as myIsSubmitted keeps OnTime and GetNextWakeMs from taking it up again.
// The check carries the session's id and not a pointer, since the session may be gone before the
// result is there.
void lsSession::SubmitPasswordCheck()
{
    myLogin->myIsSubmitted = true;
    lsPasswordChecks::Check check;
    check.mySession = myId;
    check.myDigest = myService.GetMembers().GetDigestToCheck(myLogin->myName);
    check.myPassword = myLogin->myPassword;
    // Clearing alone would leave the characters in the string's memory, so they are overwritten
    // first.
    sodium_memzero(myLogin->myPassword.data(), myLogin->myPassword.size());
    myLogin->myPassword.clear();
    myService.GetPasswordChecks().Submit(std::move(check));
}

void lsSession::OnPasswordChecked(bool theIsGood, uint64_t theNowMs)
{
    // A result can arrive after the session has moved on, for instance when it was closed during
    // the check; it then has no effect.
    if (myState != State::CheckingPassword || !myLogin)
        return;
    const PendingLogin login = *std::exchange(myLogin, std::nullopt);
    const lsMemberTable::Member* member = myService.GetMembers().Find(login.myName);
    lsLoginGuard& guard = myService.GetLoginGuard();
    // A name without a member is handled just like a wrong password: it counts as a failure and
    // gets the same answer.
    if (!theIsGood || !member) {
        guard.Failed(login.myName, myPeer, theNowMs);
        return Refuse(1, "The member name or password is wrong.");
    }
    guard.Succeeded(login.myName);
    // Comes after the password test, so only someone who gave the right password learns that the
    // membership is suspended.
    if (member->myIsSuspended)
        return Refuse(2, "This membership is suspended.");
    // Set before AdmitLogin is given the session, and cleared again if that refuses, because a
    // filled myMember marks the session as logged in, for Trace among others.
    myMember = member->myName;
    myHasPriorityTag = (login.myFlags & cCommPayload::Hello::kPriorityTag) != 0;
    lsFaultState& faults = myService.GetFaults();
    const lsServiceConfig& config = myService.GetConfig();
    // With a minimum version of 10 and a current one of 12, version 9 gets 5, version 11 gets 6
    // and version 12 gets 0. A result set in the fault state is used once in place of this
    // comparison.
    uint16_t result = 0;
    if (faults.myLoginResult)
        result = *std::exchange(faults.myLoginResult, std::nullopt);
    else if (login.myProgramVersion < config.myMinClientVersion)
        result = 5;
    else if (login.myProgramVersion < config.myCurrentClientVersion)
        result = 6;
    // Results 5 and 6 never lead to an established session, so they do not ask for admission and
    // are answered even when the service is full.
    if (result != 5 && result != 6 && !myService.AdmitLogin(*this, theNowMs)) {
        myMember.clear();
        return Refuse(3, "The service is full. Please try again later.");
    }
    cCommPayload::Welcome welcome{result, myService.GetServiceTime(), lsServiceConfig::kServiceName};
    SendFrame(cCommFrame::Welcome, 0, cCommPayload::Encode(welcome));
    Trace("out WELCOME " + std::to_string(result) + " member " + myMember);
    if (result == 5 || result == 6) {
        // The client is expected to say BYE now; OnTime closes the session if it has not by
        // myCloseAtMs. Until then OPEN is answered with NoSession and DATA is a protocol error.
        myState = State::Upgrading;
        myCloseAtMs = theNowMs + kUpgradeLingerMs;
        return;
    }
    myState = State::Established;
    // The idle time counts from the WELCOME, not from the round that began the password check.
    myLastDataMs = lsService::NowMs();
    // No channel is open yet, as OPEN succeeds only in an established session. The text therefore
    // waits in myPendingNotices until OnOpen flushes it.
    if (!config.myMotd.empty())
        QueueNotice(config.myMotd, theNowMs);
}

void lsSession::OnPasswordChanged(uint16_t theChannel, uint16_t theNumber, uint16_t thePriority, bool theIsChanged,
                                  uint64_t theNowMs)
{
    // Lifted before the channel is looked at: if the channel was closed or logged out meanwhile
    // there is no answer to send, but the session must still read again.
    myIsChangingPassword = false;
    if (!IsChannelOpen(theChannel) || myLoggedOut.count(theChannel))
        return;
    std::vector<lsStreamScheduler::Message> messages;
    messages.push_back(lsRequestHandler::Status(theNumber, theIsChanged ? 0 : 40, zOID()));
    QueueStream(theChannel, theNumber, thePriority, std::move(messages), theNowMs);
}

// Opening a channel that is already open succeeds, even at the kMaxChannels limit, and takes back
// an earlier logout.
void lsSession::OnOpen(uint16_t theChannel, uint64_t theNowMs)
{
    uint16_t status = cCommFrame::OpenOk;
    if (myState != State::Established)
        status = cCommFrame::NoSession;
    else if (myService.GetFaults().myRefusedChannels.count(theChannel) || !myService.GetCatalogs().IsOpenable(theChannel))
        status = cCommFrame::UnknownCircuit;
    else if (!IsChannelOpen(theChannel) && myChannels.size() >= kMaxChannels)
        status = cCommFrame::TooManyChannels;
    if (status == cCommFrame::OpenOk) {
        myChannels.insert(theChannel);
        myLoggedOut.erase(theChannel);
    }
    // Goes into myOut before the notices are flushed, so the client hears that the channel is open
    // before the first message on it.
    SendFrame(cCommFrame::Opened, theChannel, cCommPayload::EncodeStatus(status));
    Trace("out OPENED channel " + std::to_string(theChannel) + " status " + std::to_string(status));
    if (status == cCommFrame::OpenOk)
        FlushNotices(theNowMs);
}

// A channel that was not open is answered with CLOSED as well. Waiting streams are dropped first
// so that none of their messages can follow the CLOSED; what is already framed in myOut goes ahead
// of it.
void lsSession::OnClose(uint16_t theChannel)
{
    const size_t dropped = myScheduler.DropChannel(theChannel);
    myChannels.erase(theChannel);
    myLoggedOut.erase(theChannel);
    SendFrame(cCommFrame::Closed, theChannel, {});
    Trace("out CLOSED channel " + std::to_string(theChannel) + ", " + std::to_string(dropped) + " streams dropped");
}

// The channel stays in myChannels and still counts towards kMaxChannels, but its DATA is dropped
// until an OPEN or CLOSE removes the mark.
void lsSession::Logout(uint16_t theChannel)
{
    const size_t dropped = myScheduler.DropChannel(theChannel);
    myLoggedOut.insert(theChannel);
    Trace("channel " + std::to_string(theChannel) + " logged out, " + std::to_string(dropped) + " streams dropped");
}

void lsSession::QueueStream(uint16_t theChannel, uint16_t theNumber, uint16_t thePriority,
                            std::vector<lsStreamScheduler::Message> theMessages, uint64_t theNowMs)
{
    if (theMessages.empty() || myState != State::Established)
        return;
    const lsFaultState& faults = myService.GetFaults();
    if (faults.IsStalled(theChannel)) {
        size_t count = 0;
        for (const auto& message : theMessages)
            count += lsStreamScheduler::CountOf(message);
        Trace("stalled: " + std::to_string(count) + " messages for #" + std::to_string(theNumber)
              + " on " + std::to_string(theChannel) + " never go");
        return;
    }
    // The delay never brings a message forward. At time 1000 with a delay of 500, a message due at
    // 1200 moves to 1500, while one due at 2000 stays there.
    const uint32_t delay = faults.GetDelayMs(theChannel);
    for (auto& message : theMessages)
        message.myNotBeforeMs = std::max(message.myNotBeforeMs, theNowMs + delay);
    myScheduler.Add(theChannel, theNumber, thePriority, std::move(theMessages));
    FillOutput(theNowMs);
}

void lsSession::QueueNotice(std::string_view theText, uint64_t theNowMs)
{
    myPendingNotices.emplace_back(theText);
    FlushNotices(theNowMs);
}

void lsSession::FlushNotices(uint64_t theNowMs)
{
    if (myPendingNotices.empty() || myChannels.empty() || myState != State::Established)
        return;
    // Without 4101 any open channel will do, so the first one in the set carries the notices.
    const uint16_t channel = IsChannelOpen(4101) ? 4101 : *myChannels.begin();
    // The list is emptied before anything is queued, so each notice is tried once and is gone even
    // if QueueStream turns it away, as it does on a stalled channel.
    for (const std::string& text : std::exchange(myPendingNotices, {})) {
        // The text is cut so the message stays within one DATA frame.
        zDebugMessage notice(zServiceMessage::NextMessageNumber(), std::string_view(text).substr(0, 4000));
        std::vector<lsStreamScheduler::Message> messages;
        messages.push_back(lsRequestHandler::Encode(notice));
        QueueStream(channel, notice.GetMessageNumber(), 4, std::move(messages), theNowMs);
    }
}

// Frames ready messages into myOut until kOutputWindow bytes are unsent. Messages are framed
// whole, so the last one may reach past the window.
void lsSession::FillOutput(uint64_t theNowMs)
{
    const lsFaultState& faults = myService.GetFaults();
    if (faults.myThrottleBps != 0) {
        // No credit is saved up while the line is quiet: a message goes when the one before it
        // has had its time at the rate, so the rate holds from the first byte.
        const uint64_t elapsed = myThrottleAtMs == 0 ? 0 : theNowMs - myThrottleAtMs;
        myThrottleAtMs = theNowMs;
        // The credit is a debt that the elapsed time pays off, in thousandths of a byte, and the
        // cap at 0 keeps a quiet spell from building up a surplus.
        myThrottleCredit = std::min<int64_t>(myThrottleCredit + int64_t(elapsed * faults.myThrottleBps), 0);
    }
    // The run of messages sent so far is traced before any other line and when this round ends.
    struct cRunTrace {
        const lsSession& mySession;
        SentRun myRun;
        void Flush()
        {
            if (myRun.myCount != 0)
                mySession.TraceSent(myRun);
            myRun.myCount = 0;
        }
        // A run is an unbroken series of messages with the same channel, class and number. Three
        // of them make one trace line with their count and total bytes; a change in any of the
        // three values ends the run.
        void Add(const lsStreamScheduler::Taken& theTaken)
        {
            const lsStreamScheduler::Message& message = theTaken.myMessage;
            if (myRun.myCount != 0 && (myRun.myChannel != theTaken.myChannel || myRun.myClassID != message.myClassID
                                       || myRun.myNumber != message.myNumber))
                Flush();
            if (myRun.myCount == 0)
                myRun = {theTaken.myChannel, message.myClassID, message.myNumber, 0, 0};
            ++myRun.myCount;
            myRun.myBytes += theTaken.GetBytes().size();
        }
        // Traces the last run whichever way FillOutput is left.
        ~cRunTrace() { Flush(); }
    } sent{*this, {}};
    while (myState == State::Established && myOut.size() - myOutAt < kOutputWindow) {
        if (faults.myThrottleBps != 0 && myThrottleCredit < 0)
            return;
        std::optional<lsStreamScheduler::Taken> next = myScheduler.TakeNext(theNowMs);
        if (!next)
            return;
        // Tested once a further message is at hand: with a limit of 3, three messages are framed
        // and the fourth, already taken from the scheduler, is lost as the line drops.
        if (faults.myDropAfter && myMessagesSent >= *faults.myDropAfter) {
            sent.Flush();
            return Drop("drop after " + std::to_string(*faults.myDropAfter) + " messages");
        }
        const std::span<const uint8_t> bytes = next->GetBytes();
        if (bytes.empty() && next->myMessage.mySource) {
            // Part of the answer has gone: the client learns of the failure from the line's end.
            sent.Flush();
            Trace("error: " + next->myMessage.mySource->Describe() + " cannot be read");
            return Drop("an answer that cannot be completed");
        }
        if (bytes.empty() || bytes.size() > cCommFrame::kMaxData) {
            // The writers keep within a DATA frame; a message that does not is a fault of ours,
            // traced rather than sent in pieces.
            sent.Flush();
            Trace("error: a message of " + std::to_string(bytes.size()) + " bytes not sent");
            continue;
        }
        const size_t before = myOut.size();
        cCommFrame::Encode(cCommFrame::Data, next->myChannel, bytes, myOut);
        // At a rate of 1000, a frame of 500 bytes takes the credit from 0 to -500000. Each
        // millisecond gives back 1000, so the next message goes 500 ms later.
        if (faults.myThrottleBps != 0)
            myThrottleCredit -= int64_t(myOut.size() - before) * 1000;
        ++myMessagesSent;
        sent.Add(*next);
    }
}

void lsSession::TraceSent(const SentRun& theRun) const
{
    std::string line = "out " + std::to_string(theRun.myChannel) + " class " + std::to_string(theRun.myClassID) + " #"
                       + std::to_string(theRun.myNumber) + " " + std::to_string(theRun.myBytes) + " bytes";
    if (theRun.myCount > 1)
        line += " in " + std::to_string(theRun.myCount) + " messages";
    Trace(line);
}

void lsSession::OnWritable(uint64_t theNowMs)
{
    if (myState == State::Closed || !IsHandshakeDone())
        return;
    // Framing and writing go on while the socket takes the output, so that a long answer needs
    // no round of the loop per output window; what an answer is made of is read from the store
    // a step at a time once what was ready has gone.
    size_t theSentThisRound = 0;
    // Alternates framing and sending until the socket is full, nothing more is ready, or the round
    // has used its share. That share is tested before sending, so a round can pass
    // kMaxBytesPerRound by what was framed at that point.
    for (bool isFull = false; !isFull;) {
        FillOutput(theNowMs);
        if (myOutAt == myOut.size()) {
            if (myState == State::Established && myScheduler.ReadSources())
                continue;
            break;
        }
        // A long answer to a quick reader must not hold the other sessions up: once a round has
        // written this much, what is framed waits for the next round (the session still wants
        // to write, so the loop comes back at once).
        if (theSentThisRound >= kMaxBytesPerRound)
            break;
        while (myOutAt < myOut.size()) {
            const long sent = Send(myOut.data() + myOutAt, myOut.size() - myOutAt);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                isFull = true;
                break;
            }
            if (sent <= 0) {
                Trace("write failed");
                myState = State::Closed;
                return;
            }
            myOutAt += size_t(sent);
            theSentThisRound += size_t(sent);
        }
        // Until all has gone, the sent bytes stay in front of myOutAt, so the unsent count is
        // always the size less myOutAt; both are reset together to keep that true.
        if (myOutAt == myOut.size()) {
            myOut.clear();
            myOutAt = 0;
        }
    }
    if (myOutAt == myOut.size()) {
        // The REFUSE or BYE has been handed over in full. TLS is ended before the socket's sending
        // side, because its closing message still has to pass through it.
        if (myState == State::Closing) {
            if (myTls)
                myTls->Shutdown();
            ::shutdown(myFd, SHUT_WR);
            myState = State::Closed;
        }
    }
}

// Answers when the warning is due or, once it was given, when the session ends. With 600 idle
// seconds the lead is 60 s, so the warning comes at 540 s and the end at 600 s; with 60 seconds
// the lead is half, 30 s. A warning given only at 590 s moves the end to 650 s.
uint64_t lsSession::IdleWakeMs(uint32_t theIdleSeconds) const
{
    const uint64_t limit = myLastDataMs + theIdleSeconds * 1000ull;
    const uint64_t lead = std::min<uint64_t>(60'000, theIdleSeconds * 500ull);
    // A warning that came late still has its whole lead before the end.
    return myIdleWarnedAtMs ? std::max(limit, *myIdleWarnedAtMs + lead) : limit - lead;
}

void lsSession::OnTime(uint64_t theNowMs)
{
    if (myState == State::AwaitingHello && theNowMs >= myAcceptedMs + kLoginDeadlineMs) {
        Trace("no login within " + std::to_string(kLoginDeadlineMs / 1000) + " s: closed");
        myState = State::Closed;
        return;
    }
    if (myState == State::CheckingPassword && myLogin && !myLogin->myIsSubmitted && theNowMs >= myLogin->myCheckAtMs)
        SubmitPasswordCheck();
    if ((myState == State::Upgrading || myState == State::Closing) && theNowMs >= myCloseAtMs) {
        Trace(myState == State::Upgrading ? "no BYE after the upgrade answer: closed" : "closing timed out");
        myState = State::Closed;
        return;
    }
    if (myState != State::Established)
        return;
    const uint32_t idle = myService.GetIdleSeconds();
    if (idle != 0 && theNowMs >= IdleWakeMs(idle)) {
        // The first time the idle deadline passes brings the warning, which moves IdleWakeMs to
        // the end; only when that passes too is the session ended.
        if (myIdleWarnedAtMs)
            return Bye(cCommFrame::ByeIdle, "Disconnected: the session was idle.");
        myIdleWarnedAtMs = theNowMs;
        QueueNotice("Your session has been idle and will be disconnected soon.", theNowMs);
    }
    // Lets out messages whose release time has come or for which the throttle has credit again.
    FillOutput(theNowMs);
}

// Bypasses the scheduler, so a control frame overtakes the messages waiting there but follows what
// is already framed. It leaves with the next OnWritable.
void lsSession::SendFrame(uint8_t theType, uint16_t theChannel, const std::vector<uint8_t>& thePayload)
{
    cCommFrame::Encode(theType, theChannel, thePayload, myOut);
}

// The bytes go out as given, with no framing added, in order with the frames around them.
void lsSession::SendRawFrameBytes(const std::vector<uint8_t>& theBytes)
{
    myOut.insert(myOut.end(), theBytes.begin(), theBytes.end());
}

void lsSession::Refuse(uint16_t theReason, std::string_view theText)
{
    SendFrame(cCommFrame::Refuse, 0, cCommPayload::Encode(cCommPayload::Reason{theReason, std::string(theText)}));
    Trace("out REFUSE " + std::to_string(theReason));
    // Stops further input while the REFUSE drains. OnWritable closes the session once it has gone,
    // and OnTime does so after kClosingLingerMs if the peer does not take it.
    myState = State::Closing;
    myCloseAtMs = myService.NowMs() + kClosingLingerMs;
}

void lsSession::Bye(uint16_t theReason, std::string_view theText)
{
    // A session already ending keeps its first reason, so no second BYE follows a REFUSE or an
    // earlier BYE.
    if (myState == State::Closing || myState == State::Closed)
        return;
    // Messages still waiting are given up, while those already framed go out before the BYE.
    myScheduler.Clear();
    SendFrame(cCommFrame::Bye, 0, cCommPayload::Encode(cCommPayload::Reason{theReason, std::string(theText)}));
    Trace("out BYE " + std::to_string(theReason));
    myState = State::Closing;
    myCloseAtMs = myService.NowMs() + kClosingLingerMs;
}

void lsSession::ProtocolError(std::string_view theWhat)
{
    Trace("protocol error: " + std::string(theWhat));
    Bye(cCommFrame::ByeProtocolError, "Protocol error.");
}

void lsSession::Drop(std::string_view theWhy)
{
    Trace("dropped without BYE: " + std::string(theWhy));
    // What was already framed still goes (a line that fails after it), if the socket takes it now.
    if (myOutAt < myOut.size() && (!myTls || myTls->IsEstablished()))
        (void)Send(myOut.data() + myOutAt, myOut.size() - myOutAt);
    // There is one attempt to send and the rest is discarded. When FillOutput drops the session
    // from within OnWritable, the empty buffer and the Closed state also end the sending loop
    // there.
    myOut.clear();
    myOutAt = 0;
    myState = State::Closed;
}
