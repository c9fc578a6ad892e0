#include "platform/comm/comm_frame_decoder.h"

#include <algorithm>

cCommFrameDecoder::Status cCommFrameDecoder::CheckHeader()
{
    const uint8_t* p = myBuffer.data();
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
    while (theUsed < theBytes.size()) {
        const size_t take = std::min(myNeeded - myBuffer.size(), theBytes.size() - theUsed);
        myBuffer.insert(myBuffer.end(), theBytes.begin() + theUsed, theBytes.begin() + theUsed + take);
        theUsed += take;
        if (myBuffer.size() < myNeeded)
            break;
        if (myBuffer.size() == cCommFrame::kHeaderSize) {
            // The header is checked before a single payload byte is taken, so a bad length never
            // makes the decoder wait for (or hold) more than one frame.
            if (Status s = CheckHeader(); s != Status::NeedMore)
                return myError = s;
            continue;
        }
        const size_t payload = myNeeded - cCommFrame::kHeaderSize - cCommFrame::kTrailerSize;
        const uint8_t* q = myBuffer.data() + cCommFrame::kHeaderSize + payload;
        const uint32_t crc = uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24;
        if (crc != cCommFrame::Crc32({myBuffer.data(), cCommFrame::kHeaderSize + payload}))
            return myError = Status::BadCrc;
        theFrame.myType = myBuffer[2];
        theFrame.myChannel = uint16_t(myBuffer[4] | myBuffer[5] << 8);
        theFrame.myPayload.assign(myBuffer.begin() + cCommFrame::kHeaderSize, myBuffer.begin() + cCommFrame::kHeaderSize + payload);
        myBuffer.clear();
        myNeeded = cCommFrame::kHeaderSize;
        return Status::Frame;
    }
    return Status::NeedMore;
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
