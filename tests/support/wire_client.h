#pragma once
// A small client of the service protocol for tests of the local service without the client
// program: TCP to the loopback port, frames through the shared codec, messages through the
// client's own classes. Every wait has a deadline; nothing sleeps.

#include "platform/comm/comm_frame.h"
#include "platform/comm/comm_frame_decoder.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class zServiceMessage;
class zTransferable;

class lsWireClient {
public:
    // Long enough for a loaded machine with sanitizers; only a failing test waits it out.
    static constexpr uint32_t kWaitMs = 20000;
    static constexpr uint16_t kProgramVersion = 0x0100;

    struct Arrival {
        uint16_t myChannel = 0;
        std::unique_ptr<zTransferable> myObject;
        std::vector<uint8_t> myBytes;
    };

    lsWireClient();
    ~lsWireClient();
    lsWireClient(const lsWireClient&) = delete;
    lsWireClient& operator=(const lsWireClient&) = delete;

    bool Connect(uint16_t thePort);
    void Close();
    bool IsConnected() const { return myFd >= 0; }

    void SendBytes(std::span<const uint8_t> theBytes);
    void SendFrame(uint8_t theType, uint16_t theChannel, std::span<const uint8_t> thePayload);
    void SendHello(std::string_view theName, std::string_view thePassword, uint16_t theProgramVersion = kProgramVersion,
                   uint16_t theFlags = 0);
    // HELLO, then the answer (WELCOME or REFUSE); nothing when none came.
    std::optional<cCommFrame> Login(std::string_view theName, std::string_view thePassword,
                                    uint16_t theProgramVersion = kProgramVersion, uint16_t theFlags = 0);
    // The OPENED status, or nothing.
    std::optional<uint16_t> Open(uint16_t theChannel);
    // The message in the session's wire form (leading request code with the priority tag).
    void Send(uint16_t theChannel, zServiceMessage& theMessage);
    // The DATA frame of the message appended to theFrames, for several sent in one write.
    void AppendFrame(std::vector<uint8_t>& theFrames, uint16_t theChannel, zServiceMessage& theMessage) const;
    static std::vector<uint8_t> Linearize(zServiceMessage& theMessage, bool thePriorityTag);

    // The next frame; nothing at the end of the line, on a frame error or when the wait ran out.
    std::optional<cCommFrame> ReadFrame(uint32_t theWaitMs = kWaitMs);
    // The next DATA frame read as an arrival; a frame of another type is kept (GetOtherFrame).
    std::optional<Arrival> ReadMessage(uint32_t theWaitMs = kWaitMs);
    // Exactly theCount bytes off the line as they came, before any decoding; fewer at its end.
    std::vector<uint8_t> ReadRaw(size_t theCount, uint32_t theWaitMs = kWaitMs);
    // Reads until the service ends the line; the BYE it sent first, if any.
    std::optional<cCommFrame> ReadUntilEnd(uint32_t theWaitMs = kWaitMs);

    const std::optional<cCommFrame>& GetOtherFrame() const { return myOther; }
    bool IsEnded() const { return myIsEnded; }
    cCommFrameDecoder::Status GetDecodeError() const { return myDecoder.GetError(); }
    void SetPriorityTag(bool theOn) { myHasPriorityTag = theOn; }

private:
    int myFd = -1;
    bool myIsEnded = false;
    bool myHasPriorityTag = false;
    cCommFrameDecoder myDecoder;
    std::vector<uint8_t> myPending;
    std::optional<cCommFrame> myOther;
};
