#pragma once
// The bounded decoder of the line protocol: bytes go in as they arrive, whole frames come out. It
// checks the magic, the type and the length limit of the type before it takes any payload, and the
// CRC after; it never holds more than one frame. The first violation sticks: there is no
// resynchronisation, since a line that has lost its framing cannot be trusted again.

#include "platform/comm/comm_frame.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class cCommFrameDecoder {
public:
    enum class Status { NeedMore, Frame, BadMagic, BadType, BadLength, BadCrc };

    // Takes bytes from theBytes until one frame is whole or an error is found; theUsed tells how
    // many it took. On Frame, theFrame holds it.
    Status Decode(std::span<const uint8_t> theBytes, size_t& theUsed, cCommFrame& theFrame);

    bool HasFailed() const { return myError != Status::NeedMore; }
    Status GetError() const { return myError; }
    // Bytes of a frame begun and not yet whole.
    size_t GetPartialCount() const { return myBuffer.size(); }

    static const char* Describe(Status theStatus);

private:
    // Checks a header and sets myNeeded to the whole frame's size.
    Status CheckHeader(const uint8_t* theHeader);
    // Checks the CRC of the whole frame at theFrameBytes and takes it into theFrame.
    Status TakeFrame(const uint8_t* theFrameBytes, cCommFrame& theFrame);

    std::vector<uint8_t> myBuffer;   // the frame so far; at most cCommFrame::kMaxFrame bytes
    size_t myNeeded = cCommFrame::kHeaderSize;
    Status myError = Status::NeedMore;
};
