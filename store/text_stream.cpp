/*
 * Gives a blocked stream positioned reads and writes, line-end conversion and byte search. The
 * transfers share the stream's one current position, so each seeks before it reads or writes, and
 * leaves the position moved; ByteAt and Find go to the blocks directly and leave it alone.
 * InsertFrom and CopyOut work through small stack buffers, so text of any length needs no large
 * allocation, and state that must outlive a chunk is kept outside the loop.
 */
#include "store/text_stream.h"

#include "platform/core/dyn_string.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kCR = 0x0D;
constexpr uint8_t kLF = 0x0A;
constexpr uint8_t kSoftBreak = 0x01;

} // namespace

bool zTextStream::ReadString(cString& theString, uint32_t thePosition, uint32_t theLength)
{
    // Added in 64 bits, since a position near the 32-bit limit plus a length could wrap to a small
    // number and pass the test.
    if (uint64_t(thePosition) + theLength > myLength)
        return false;
    theString.SetLength(theLength);
    uint32_t count = theLength;
    Seek(thePosition);
    if (count != 0)
        Read(theString.GetBuffer(), count);
    return true;
}

std::unique_ptr<cDynString> zTextStream::CopyString(uint32_t thePosition, uint32_t theLength)
{
    auto text = std::make_unique<cDynString>();
    if (!ReadString(*text, thePosition, theLength))
        return nullptr;
    return text;
}

bool zTextStream::ReadAt(void* theBuffer, uint32_t& theCount, uint32_t thePosition)
{
    Seek(thePosition);
    if (theCount == 0)
        return true;
    return Read(theBuffer, theCount);
}

bool zTextStream::WriteAt(const void* theBuffer, uint32_t& theCount, uint32_t thePosition)
{
    if (thePosition > myLength) {
        theCount = 0;
        return false;
    }
    Seek(thePosition);
    const uint64_t end = uint64_t(thePosition) + theCount;
    // Moving the empty tail at the end is what lengthens the stream: 20 bytes at position 90 of a
    // 100-byte stream give MoveTail(110, 100). Position 100 itself is allowed and appends.
    if (end > myLength && !MoveTail(uint32_t(end), myLength)) {
        theCount = 0;
        return false;
    }
    Seek(thePosition);
    return Write(theBuffer, theCount);
}

int32_t zTextStream::InsertFrom(cStream& theSource, bool theConvert)
{
    const uint32_t sourceLength = theSource.GetLength();
    if (sourceLength == 0)
        return 0;
    const uint32_t at = myPosition;
    // Room for the whole source is opened in advance, so the chunks below overwrite only the gap
    // and never the text that followed the position.
    if (!MoveTail(at + sourceLength, at))
        return 0;
    Seek(at);
    theSource.Seek(0);
    int32_t adjustment = 0;
    bool lastWasCR = false;
    uint8_t chunk[kInsertChunk];
    for (uint32_t remaining = sourceLength; remaining > 0;) {
        uint32_t count = std::min(remaining, kInsertChunk);
        theSource.Read(chunk, count);
        if (count == 0)
            break;
        remaining -= count;
        uint32_t kept = count;
        if (theConvert) {
            // CR LF keeps its CR, a lone LF becomes a CR; the pair may straddle two chunks.
            kept = 0;
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t byte = chunk[i];
                if (byte == kLF && lastWasCR) {
                    --adjustment;
                    // Cleared so that one CR absorbs a single LF. CR LF LF becomes CR CR: the
                    // first LF is dropped, the second counts as a line end of its own.
                    lastWasCR = false;
                    continue;
                }
                // Converting in place works because kept never runs ahead of i, so no unread byte
                // is overwritten.
                chunk[kept++] = byte == kLF ? kCR : byte;
                lastWasCR = byte == kCR;
            }
        }
        Write(chunk, kept);
    }
    // Room not written (dropped line-feeds, a source shorter than it said) goes again.
    const uint32_t written = myPosition - at;
    // If 10 bytes were announced at position 50 and 9 were written, the tail moves from 60 down to
    // 59.
    if (written < sourceLength)
        MoveTail(myPosition, at + sourceLength);
    Seek(at + written);
    return int32_t(written) - int32_t(sourceLength);
}

int32_t zTextStream::CopyOut(cStream& theTarget, uint32_t thePosition, uint32_t theCount, bool theConvert)
{
    // Leaves before the target is touched, so its old content and length remain.
    if (theCount == 0)
        return 0;
    theTarget.Seek(0);
    Seek(thePosition);
    int32_t adjustment = 0;
    uint32_t written = 0;
    uint8_t chunk[kCopyOutChunk];
    // A chunk of 255 CRs doubles to 510 bytes, which fits the 512 here.
    uint8_t converted[2 * kCopyOutChunk + 2];
    for (uint32_t remaining = theCount; remaining > 0;) {
        uint32_t count = std::min(remaining, kCopyOutChunk);
        Read(chunk, count);
        if (count == 0)
            break;
        remaining -= count;
        const uint8_t* out = chunk;
        uint32_t outCount = count;
        if (theConvert) {
            outCount = 0;
            for (uint32_t i = 0; i < count; ++i) {
                // The bytes 0x01 CR go out as CR LF: one dropped and one added, for an adjustment
                // of 0.
                if (chunk[i] == kSoftBreak) {
                    --adjustment;
                    continue;
                }
                converted[outCount++] = chunk[i];
                if (chunk[i] == kCR) {
                    converted[outCount++] = kLF;
                    ++adjustment;
                }
            }
            out = converted;
        }
        theTarget.Write(out, outCount);
        written += outCount;
    }
    // What was written: theCount + the adjustment, unless the stream ended first.
    theTarget.SetLength(written);
    return adjustment;
}

uint8_t zTextStream::ByteAt(uint32_t thePosition) const
{
    if (thePosition >= myLength)
        return 0;
    const zBlock& block = *GetBlock(IndexOf(thePosition));
    // Block data is indexed from the block's own start: position 1003 in a block starting at 1000
    // is its byte 3.
    return block.GetData()[thePosition - block.GetStart()];
}

int32_t zTextStream::Find(const uint8_t* theSet, uint32_t theSetCount, uint32_t theStart, bool theForward,
                          uint32_t theLimit) const
{
    const auto isWanted = [&](uint32_t p) { return std::memchr(theSet, ByteAt(p), theSetCount) != nullptr; };
    if (theSetCount == 0 || theStart >= myLength)
        return -1;
    if (theForward) {
        const uint32_t end = std::min(theLimit, myLength);
        for (uint32_t p = theStart; p < end; ++p)
            if (isWanted(p))
                return int32_t(p);
        return -1;
    }
    if (theStart < theLimit)
        return -1;
    // The test precedes the decrement, so a start of 5 and a limit of 3 examine 5, 4 and 3, and a
    // limit of 0 still examines position 0 and then stops. The start is below the length, so
    // adding 1 cannot overflow.
    for (uint32_t p = theStart + 1; p-- > theLimit;)
        if (isWanted(p))
            return int32_t(p);
    return -1;
}
