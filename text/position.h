#pragma once
// One place in a whole text: its absolute offset, which alone orders positions, and the paragraph,
// offset within it and laid-out line that show the place.

#include "platform/core/object.h"

#include <cstdint>

class zPosition : public cObject {
    OV_CLASS(zPosition, cObject)

    zPosition() = default;
    zPosition(uint32_t theOffset, int32_t theParagraph, uint16_t theOffsetInParagraph, int32_t theLine)
        : myOffset(theOffset), myParagraphIndex(theParagraph), myOffsetInParagraph(theOffsetInParagraph), myLineIndex(theLine)
    {
    }
    zPosition(const zPosition&) = default;
    zPosition& operator=(const zPosition&) = default;

    // The line is not compared: one place has two lines at a soft break.
    bool operator==(const zPosition& theOther) const
    {
        return myOffset == theOther.myOffset && myParagraphIndex == theOther.myParagraphIndex &&
               myOffsetInParagraph == theOther.myOffsetInParagraph;
    }
    bool operator!=(const zPosition& theOther) const { return !(*this == theOther); }
    bool operator<(const zPosition& theOther) const { return myOffset < theOther.myOffset; }
    bool operator>(const zPosition& theOther) const { return myOffset > theOther.myOffset; }
    bool operator<=(const zPosition& theOther) const { return myOffset <= theOther.myOffset; }
    bool operator>=(const zPosition& theOther) const { return myOffset >= theOther.myOffset; }
    bool IsValid() const { return true; }

    uint32_t myOffset = 0;
    int32_t myParagraphIndex = 0;
    uint16_t myOffsetInParagraph = 0;
    int32_t myLineIndex = 0;
};

// The low 16 bits of the 32-bit value (theHigh << 16 | theLow): an absolute offset minus a
// paragraph's start turned into an offset within the paragraph.
inline uint16_t LowWord(uint32_t theValue) { return uint16_t(theValue & 0xFFFF); }
