#pragma once
// One client session on one connection: the frames in and out, the login handshake, the
// channels, the answers waiting in the stream scheduler, and the idle time-out. It reads and
// writes only when the service's loop says its socket is ready; every read is bounded by the
// frame decoder, and the first frame error ends the session with BYE 2.

#include "localservice/stream_scheduler.h"
#include "platform/comm/comm_frame_decoder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class cCommTlsStream;
class lsService;

class lsSession {
public:
    enum class State {
        AwaitingHello,   // the TLS handshake, if any, and HELLO: both within kLoginDeadlineMs
        CheckingPassword,
        Upgrading,     // WELCOME 5 or 6: only BYE is expected, the connection goes after 60 s
        Established,
        Closing,       // the last frames go out, then the connection closes
        Closed,
    };
    static constexpr size_t kMaxChannels = 64;
    static constexpr uint64_t kUpgradeLingerMs = 60'000;
    static constexpr uint64_t kClosingLingerMs = 5'000;
    static constexpr uint64_t kLoginDeadlineMs = 15'000;
    // While the answers waiting exceed either bound, the session's requests are not read: a
    // client that does not read makes the service hold no more than this for it.
    static constexpr size_t kMaxWaitingStreams = 64;
    static constexpr size_t kMaxWaitingBytes = 1024 * 1024;
    // Requests taken in one round of the loop before the other sessions have their turn.
    static constexpr size_t kMaxFramesPerRound = 256;

    // theTls, when given, encrypts the connection: its handshake comes before any frame.
    lsSession(lsService& theService, int theFd, uint64_t theId, uint64_t theNowMs,
              std::unique_ptr<cCommTlsStream> theTls = nullptr, std::string thePeer = {});
    ~lsSession();
    lsSession(const lsSession&) = delete;
    lsSession& operator=(const lsSession&) = delete;

    int GetFd() const { return myFd; }
    uint64_t GetId() const { return myId; }
    State GetState() const { return myState; }
    bool IsEstablished() const { return myState == State::Established; }
    uint64_t GetAcceptedMs() const { return myAcceptedMs; }
    // A line logging in that costs nothing to let go: its HELLO has not come, or its check waits.
    bool IsWaitingToLogIn() const
    {
        return myState == State::AwaitingHello || (myState == State::CheckingPassword && myLogin && !myLogin->myIsSubmitted);
    }
    const std::string& GetPeer() const { return myPeer; }
    const std::string& GetMember() const { return myMember; }
    bool HasPriorityTag() const { return myHasPriorityTag; }
    bool IsChannelOpen(uint16_t theChannel) const { return myChannels.count(theChannel) != 0; }
    const std::set<uint16_t>& GetChannels() const { return myChannels; }
    lsStreamScheduler& GetScheduler() { return myScheduler; }

    // The loop's calls: what to wait for, and the work once the socket is ready or time passed.
    // Frames are ready for the socket; answers join them from the scheduler as the time and the
    // throttle allow (OnTime).
    bool WantsWrite() const;
    // Whether the loop should wait for input; false while the session holds its requests back.
    bool WantsRead() const { return myState != State::Closed && !IsHoldingInput(); }
    // Input read before a hold that can be handled now, without waiting for the socket.
    bool HasUnreadInput() const;
    // The next time the session has something to do without input; 0 for none.
    uint64_t GetNextWakeMs(uint64_t theNowMs) const;
    void OnReadable(uint64_t theNowMs);
    void OnWritable(uint64_t theNowMs);
    void OnTime(uint64_t theNowMs);

    // Answers of a request on theChannel; held or discarded as the faults say.
    void QueueStream(uint16_t theChannel, uint16_t theNumber, uint16_t thePriority,
                     std::vector<lsStreamScheduler::Message> theMessages, uint64_t theNowMs);
    // A notice (zDebugMessage) on the home channel, or the first one open; held until one opens.
    void QueueNotice(std::string_view theText, uint64_t theNowMs);
    // Raw frame bytes straight to the line, ahead of the answers (the frame faults).
    void SendRawFrameBytes(const std::vector<uint8_t>& theBytes);
    void SendFrame(uint8_t theType, uint16_t theChannel, const std::vector<uint8_t>& thePayload);
    void Bye(uint16_t theReason, std::string_view theText);
    // Closes the connection at once, without BYE.
    void Drop(std::string_view theWhy);
    void Logout(uint16_t theChannel);
    // The outcome of the password check of the login, or of a password change (theResult's
    // number and channel say which request).
    void OnPasswordChecked(bool theIsGood, uint64_t theNowMs);
    void OnPasswordChanged(uint16_t theChannel, uint16_t theNumber, uint16_t thePriority, bool theIsChanged,
                           uint64_t theNowMs);
    // A password change is being checked: the session's later requests wait for its answer.
    void BeginPasswordChange() { myIsChangingPassword = true; }

    std::string Describe() const;

private:
    void OnFrame(const cCommFrame& theFrame, uint64_t theNowMs);
    void OnHello(const cCommFrame& theFrame, uint64_t theNowMs);
    void OnOpen(uint16_t theChannel, uint64_t theNowMs);
    void OnClose(uint16_t theChannel);
    void Refuse(uint16_t theReason, std::string_view theText);
    void ProtocolError(std::string_view theWhat);
    void FillOutput(uint64_t theNowMs);
    void SubmitPasswordCheck();
    bool IsHoldingInput() const;
    // Decodes and handles the frames read so far, as far as the holds allow.
    void HandleUnread(uint64_t theNowMs, size_t& theBudget);
    void FlushNotices(uint64_t theNowMs);
    // When the idle session is next due: its warning, or once warned, its end.
    uint64_t IdleWakeMs(uint32_t theIdleSeconds) const;
    void Trace(std::string_view theText) const;
    // The messages framed for the socket in a row on one channel with one class and number (a
    // pod's parts, for one): one trace line for the run.
    struct SentRun {
        uint16_t myChannel = 0;
        uint16_t myClassID = 0;
        uint16_t myNumber = 0;
        uint32_t myCount = 0;
        uint64_t myBytes = 0;
    };
    void TraceSent(const SentRun& theRun) const;
    // The socket's read and write, through TLS when the connection has it.
    long Receive(uint8_t* theBytes, size_t theCount);
    long Send(const uint8_t* theBytes, size_t theCount);
    // One step of a TLS handshake not yet done; false while it is not done.
    bool IsHandshakeDone();
    // One read of the connection and its frames; false when nothing was read or the session ended.
    bool ReceiveFrames(uint64_t theNowMs, size_t& theBudget);

    lsService& myService;
    int myFd;
    std::unique_ptr<cCommTlsStream> myTls;
    std::string myPeer;            // the address the connection came from
    uint64_t myAcceptedMs;
    std::vector<uint8_t> myUnread; // read off the line, not decoded yet
    // The login while its password is checked: the HELLO's fields, the password until the check
    // has it, and when the check may start (a peer with failures waits).
    struct PendingLogin {
        std::string myName;
        std::string myPassword;
        uint16_t myProgramVersion = 0;
        uint16_t myFlags = 0;
        uint64_t myCheckAtMs = 0;
        bool myIsSubmitted = false;
    };
    std::optional<PendingLogin> myLogin;
    bool myIsChangingPassword = false;
    bool myIsHandshakeWaitingToWrite = false;
    uint64_t myId;
    State myState = State::AwaitingHello;
    cCommFrameDecoder myDecoder;
    std::vector<uint8_t> myOut;    // frames ready for the socket
    size_t myOutAt = 0;
    lsStreamScheduler myScheduler;
    std::set<uint16_t> myChannels;
    std::set<uint16_t> myLoggedOut;
    std::vector<std::string> myPendingNotices;
    std::string myMember;
    bool myHasPriorityTag = false;
    uint64_t myLastDataMs;
    std::optional<uint64_t> myIdleWarnedAtMs;
    uint64_t myCloseAtMs = 0;      // Upgrading and Closing: when the connection goes regardless
    uint64_t myMessagesSent = 0;
    int64_t myThrottleCredit = 0;  // thousandths of bytes that may go now under the throttle fault
    uint64_t myThrottleAtMs = 0;
};
