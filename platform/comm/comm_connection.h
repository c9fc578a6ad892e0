#pragma once
// The connection to the service: one session a connection, over TCP or over the serial line that
// the dial-up brought up. Open brings the line up through the connect callback (the program's
// dial-up dialog), then logs in with HELLO; the outcome is posted to the result target:
// OnConnectResult with the service's code after WELCOME, or OnConnectFailed when the line could
// not be brought up, the service refused, or the session ended before WELCOME or before the
// response time-out ([COMM] ResponseTimeout) passed after HELLO. After that the
// channels of the circuits run on it until Close (BYE 0) or the session ends (BYE, end of file, a
// frame error: every held channel operation then fails).
//
// The socket is watched from the window layer's loop on the one thread. A frame error of the
// service ends the session with BYE reason 2. Nothing the service sends can make the client hold
// more than one read of the line, the channels' bounded queues and the bounded output: while a
// queue or the output is full the line is not read, and the service's writes wait in TCP.

#include "platform/comm/comm_config.h"
#include "platform/comm/comm_line.h"
#include "platform/core/object.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class cCommChannel;
class cCommConnectionPeer;
class cCommFrame;

class cCommConnection : public cObject {
    OV_CLASS(cCommConnection, cObject)

    // Who hears the outcome of Open; the calls are posted and run from the message loop.
    class cResultTarget {
    public:
        virtual ~cResultTarget() = default;
        virtual void OnConnectResult(uint16_t theCode) = 0;
        virtual void OnConnectFailed(uint16_t theIsConnectionGone) = 0;
    };
    // The connect callback: brings the line up (0) or not (-1).
    using Notify = std::function<int()>;
    // The time the deadlines are measured in; tests give their own.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static void SetClock(Clock theClock);

    // Connecting (the TCP connect) and Securing (the TLS handshake) are stepped from the loop.
    enum class State { Idle, LineUp, Connecting, Securing, LoggingIn, Established, Ended };

    static constexpr uint16_t kFlagPriorityTag = 0x0001;
    // Outgoing bytes the line may hold before writes wait for it to drain.
    static constexpr size_t kMaxPendingOut = 256 * 1024;
    // As many message buffers as a channel queues: a long answer reuses them all (256 KB at most).
    static constexpr size_t kMaxSpareBuffers = 64;

    cCommConnection();
    ~cCommConnection() override;
    cCommConnection(const cCommConnection&) = delete;
    cCommConnection& operator=(const cCommConnection&) = delete;

    void SetNotify(Notify theNotify) { myNotify = std::move(theNotify); }
    void SetResultTarget(cResultTarget* theTarget) { myTarget = theTarget; }
    // Flags of HELLO (kFlagPriorityTag when the request code goes first on the wire).
    void SetHelloFlags(uint16_t theFlags) { myHelloFlags = theFlags; }
    // The [COMM] settings; read from the application's profile at construction.
    cCommConfig& GetConfig() { return myConfig; }

    void Open(std::string_view theName, std::string_view thePassword);
    // Sends BYE 0 and ends the session; held channel operations fail (a held close completes).
    void Close();

    // The connection whose Open is bringing its line up (the dial-up's modem talks on its line);
    // null otherwise.
    static cCommConnection* GetOpening();
    cCommLine& GetLine() { return myLine; }

    State GetState() const { return myState; }
    bool IsEstablished() const { return myState == State::Established; }
    uint16_t GetResultCode() const { return myResultCode; }
    const std::string& GetServiceName() const { return myServiceName; }
    uint32_t GetServiceTime() const { return myServiceTime; }
    // The BYE reason the service gave, or the one we sent; -1 when none.
    int32_t GetByeReason() const { return myByeReason; }
    // Bytes written that the line has not taken yet, and whether the line is not read until they
    // drain below kMaxPendingOut.
    size_t GetPendingOutBytes() const { return myOut.size() - myOutAt; }
    bool IsHeldForOutput() const { return myIsHeldForOutput; }

    // The texts of the About box: "host:port", the server's address, the local address.
    std::string GetServerPortText() const { return myLine.GetServerPortText(); }
    std::string GetServerAddressText() const { return myLine.GetServerAddressText(); }
    std::string GetClientAddressText() const { return myLine.GetClientAddressText(); }

private:
    friend class cCommChannel;
    friend class cCommConnectionPeer;
    friend class cPostedInput;

    // Through the connect callback; false when the line did not come up.
    bool BringLineUp();
    // Without one: the TCP connect of the [COMM] settings, stepped from the loop.
    void BeginConnect();
    // The TCP connect, then the TLS handshake where there is one: each is stepped at an event of
    // the line's socket until it is done or fails.
    bool IsSettingUpLine() const;
    void StepLineSetUp();
    // Watches the line's descriptor (a connect that goes on to another address has a new one).
    void WatchLine();
    void LineIsUp();
    void FailOpen();
    std::string UnreachableNotice() const;
    // Encrypts a TCP line where the settings ask for it, and refuses one that would carry the
    // login unencrypted to another machine; false (with a notice shown) when the login must not go.
    bool SecureLine();
    void FailHandshake(const std::string& theFailure);
    std::string InsecureNotice(const std::string& theFailure) const;
    void StartSession();
    // Queues one frame; false without a session.
    bool SendFrame(uint8_t theType, uint16_t theChannel, std::span<const uint8_t> thePayload);
    bool IsOutputFull() const { return myOut.size() - myOutAt >= kMaxPendingOut; }
    void Flush();
    void OnReadable();
    // Decodes and handles the frames read, until they are done or a channel's queue is full.
    void ProcessInput();
    void Pause();
    void Resume();
    void ResumeReading();
    void PostInput();
    void OnWritable();
    // A login the service has not answered within the response time-out ends with a notice.
    void OnTick();
    void HandleFrame(cCommFrame& theFrame);
    void HandleBeforeWelcome(cCommFrame& theFrame);
    void HandleChannelFrame(cCommFrame& theFrame);
    void ProtocolError(std::string_view theWhat);
    // Ends the session: the line closes, held operations fail, and an attempt still logging in
    // fails with theNotice shown (none when empty).
    void EndSession(std::string_view theNotice);
    void PostResult(uint16_t theCode);
    void PostFailed(std::string_view theNotice);
    // A message buffer a channel is done with, kept for a frame to come: a frame a message costs
    // no allocation while the line is busy.
    void Recycle(std::vector<uint8_t>&& theBuffer);
    void Register(cCommChannel* theChannel);
    void Unregister(cCommChannel* theChannel);
    void Trace(std::string_view theText);

    cCommConfig myConfig;
    cCommLine myLine;
    Notify myNotify;
    cResultTarget* myTarget = nullptr;
    std::unique_ptr<cCommConnectionPeer> myPeer;
    std::unique_ptr<class cCommFrameDecoder> myDecoder;
    std::map<uint16_t, cCommChannel*> myChannels;
    // Read from the line: bytes myInAt to myInEnd are not yet decoded. Made once and never
    // cleared, since zeroing a buffer for every read of the line costs more than the read.
    std::unique_ptr<uint8_t[]> myIn;
    size_t myInAt = 0;
    size_t myInEnd = 0;
    std::vector<std::vector<uint8_t>> mySpareBuffers;   // at most kMaxSpareBuffers
    bool myIsPaused = false;          // a channel's queue is full
    bool myIsHeldForOutput = false;   // the output is full
    std::vector<uint8_t> myOut;
    size_t myOutAt = 0;
    std::string myName;
    std::string myPassword;
    std::string myServiceName;
    uint32_t myServiceTime = 0;
    uint16_t myHelloFlags = 0;
    uint16_t myResultCode = 0;
    int32_t myByeReason = -1;
    State myState = State::Idle;
    std::chrono::steady_clock::time_point myDeadline;
    std::shared_ptr<bool> myAlive = std::make_shared<bool>(true);
};
