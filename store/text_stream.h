#pragma once
// zTextStream: a blocked stream with text operations: reads and writes at given positions,
// strings, byte search, and the line-end conversions of plain text that comes from or goes to the
// clipboard (in: CR LF and lone LF become CR; out: 0x01 bytes go and CR becomes CR LF). Document
// bodies and the text engine's scraps are text streams.

#include "store/blocked_stream.h"

#include <cstdint>
#include <memory>

class cDynString;
class cString;

class zTextStream : public zBlockedStream {
    OV_CLASS(zTextStream, zBlockedStream)

    // Bytes read from the source per step of InsertFrom, and per step of CopyOut (whose
    // conversion at most doubles them).
    static constexpr uint32_t kInsertChunk = 511;
    static constexpr uint32_t kCopyOutChunk = 255;

    explicit zTextStream(uint16_t theBlockSize) : zBlockedStream(theBlockSize) {}

    // A new string of theLength bytes at thePosition; null when they do not lie within the stream.
    std::unique_ptr<cDynString> CopyString(uint32_t thePosition, uint32_t theLength);
    // Fills theString with theLength bytes at thePosition; false (string unchanged) when they do
    // not lie within the stream.
    bool ReadString(cString& theString, uint32_t thePosition, uint32_t theLength);
    // Seek, then Read; a count of 0 answers true.
    bool ReadAt(void* theBuffer, uint32_t& theCount, uint32_t thePosition);
    // Seek, extend the stream when the bytes pass its end, then Write. False when thePosition lies
    // past the length.
    bool WriteAt(const void* theBuffer, uint32_t& theCount, uint32_t thePosition);
    // Inserts the whole content of theSource at the position; with theConvert, line ends become
    // single CRs. Answers the adjustment: 0, or minus the line-feeds dropped.
    int32_t InsertFrom(cStream& theSource, bool theConvert);
    // Writes theCount bytes from thePosition to the start of theTarget and sets its length; with
    // theConvert, 0x01 bytes go and an LF follows every CR. Answers the adjustment (bytes written
    // less theCount).
    int32_t CopyOut(cStream& theTarget, uint32_t thePosition, uint32_t theCount, bool theConvert);
    // The byte at thePosition; 0 at or past the length.
    uint8_t ByteAt(uint32_t thePosition) const;
    // The position of the first byte equal to one of theSetCount bytes of theSet: forward from
    // theStart up to but not including min(theLimit, length), or backward from theStart down to
    // and including theLimit (no search when theStart < theLimit or theStart >= length); -1 when
    // none.
    virtual int32_t Find(const uint8_t* theSet, uint32_t theSetCount, uint32_t theStart, bool theForward,
                         uint32_t theLimit) const;
    int32_t FindForward(const uint8_t* theSet, uint32_t theSetCount, uint32_t theStart, uint32_t theLimit) const
    {
        return Find(theSet, theSetCount, theStart, true, theLimit);
    }
};
