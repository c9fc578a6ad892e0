#pragma once
// One laid-out line of a paragraph: its characters (start counted from the paragraph's start,
// trailing blanks and the closing CR included), the part of them that is drawn, and the figures
// the layout measured.

#include "text/range.h"

class zLine : public zRange {
    OV_CLASS(zLine, zRange)

    enum Flag : uint16_t { FirstLine = 0x1, LastLine = 0x2, EndsWithCR = 0x4 };

    zLine(uint16_t theStart, uint16_t theLength) : zRange(theStart, theLength), myTextLength(theLength) {}

    bool IsValid() const override
    {
        return myLength >= myTextLength && (!(myLineFlags & EndsWithCR) || (myLineFlags & LastLine));
    }
    uint16_t GetTextLength() const { return myTextLength; }
    uint16_t SetTextEnd(uint16_t theEnd)
    {
        myTextLength = uint16_t(theEnd - myStart);
        return myStart;
    }
    uint16_t GetTextEnd() const { return uint16_t(myStart + myTextLength); }

    uint16_t myTextLength;
    uint16_t myHeight = 0;
    uint16_t myTextWidth = 0;
    uint16_t myTextLeft = 0;
    uint16_t myAscent = 0;
    uint16_t myLineFlags = 0;
};
