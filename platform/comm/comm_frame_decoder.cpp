#include "platform/comm/comm_frame_decoder.h"

#include <algorithm>

cCommFrameDecoder::Status cCommFrameDecoder::CheckHeader(const uint8_t* p)
{
    if (p[0] != cCommFrame::kMagic0 || p[1] != cCommFrame::kMagic1)
        return Status::BadMagic;
    if (!cCommFrame::IsKnownType(p[2]) || p[3] != 0)
        return Status::BadType;
    const size_t length = size_t(p[6]) | size_t(p[7]) << 8;
    if (length < cCommFrame::GetMinPayload(p[2]) || length > cCommFrame::GetMaxPayload(p[2]))
        return Status::BadLength;
    myNeeded = cCommFrame::kHeaderSize + length + cCommFrame::kTrailerSize;
    return Status::NeedMore;
}

cCommFrameDecoder::Status cCommFrameDecoder::Decode(std::span<const uint8_t> theBytes, size_t& theUsed, cCommFrame& theFrame)
{
    theUsed = 0;
    if (HasFailed())
        return myError;
    // A whole frame in the input is taken from there, without gathering it first.
    if (myBuffer.empty() && theBytes.size() >= cCommFrame::kHeaderSize) {
        if (Status s = CheckHeader(theBytes.data()); s != Status::NeedMore)
            return myError = s;
        if (theBytes.size() >= myNeeded) {
            theUsed = myNeeded;
            return TakeFrame(theBytes.data(), theFrame);
        }
        myNeeded = cCommFrame::kHeaderSize;
    }
    while (theUsed < theBytes.size()) {
        const size_t take = std::min(myNeeded - myBuffer.size(), theBytes.size() - theUsed);
        myBuffer.insert(myBuffer.end(), theBytes.begin() + theUsed, theBytes.begin() + theUsed + take);
        theUsed += take;
        if (myBuffer.size() < myNeeded)
            break;
        if (myBuffer.size() == cCommFrame::kHeaderSize) {
            // The header is checked before a single payload byte is taken, so a bad length never
            // makes the decoder wait for (or hold) more than one frame.
            if (Status s = CheckHeader(myBuffer.data()); s != Status::NeedMore)
                return myError = s;
            continue;
        }
        const Status s = TakeFrame(myBuffer.data(), theFrame);
        myBuffer.clear();
        return s;
    }
    return Status::NeedMore;
}

cCommFrameDecoder::Status cCommFrameDecoder::TakeFrame(const uint8_t* theFrameBytes, cCommFrame& theFrame)
{
    const size_t payload = myNeeded - cCommFrame::kHeaderSize - cCommFrame::kTrailerSize;
    myNeeded = cCommFrame::kHeaderSize;
    const uint8_t* q = theFrameBytes + cCommFrame::kHeaderSize + payload;
    const uint32_t crc = uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24;
    // The payload is checked as it is taken, in one pass over its bytes. Its buffer has room for
    // the longest message, so that it can be taken again for any frame once a channel is done with
    // it: a buffer taken again is not cleared for the bytes that overwrite it.
    if (theFrame.myPayload.capacity() < cCommFrame::kMaxData)
        theFrame.myPayload.reserve(cCommFrame::kMaxData);
    theFrame.myPayload.resize(payload);
    const uint32_t computed = cCommFrame::Crc32Copy(theFrame.myPayload.data(), {theFrameBytes + cCommFrame::kHeaderSize, payload},
                                                    cCommFrame::Crc32({theFrameBytes, cCommFrame::kHeaderSize}));
    if (crc != computed) {
        theFrame.myPayload.clear();
        return myError = Status::BadCrc;
    }
    theFrame.myType = theFrameBytes[2];
    theFrame.myChannel = uint16_t(theFrameBytes[4] | theFrameBytes[5] << 8);
    return Status::Frame;
}

const char* cCommFrameDecoder::Describe(Status theStatus)
{
    switch (theStatus) {
    case Status::NeedMore: return "incomplete frame";
    case Status::Frame: return "frame";
    case Status::BadMagic: return "bad frame magic";
    case Status::BadType: return "unknown frame type";
    case Status::BadLength: return "frame length out of bounds";
    case Status::BadCrc: return "frame checksum mismatch";
    }
    return "frame error";
}
