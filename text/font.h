#pragma once
// The class library's font with the program's own family number and the metrics the text
// panorama measured in its pane: ascent, descent and two more, the average character width and
// one value the pane answers for the font. All are 0 until measured, so the line height of a new
// font is 4.

#include "platform/ui/font.h"

#include <cstdint>

class zFont : public cFont {
    OV_CLASS(zFont, cFont)

    zFont() = default;
    zFont(uint16_t theFamily, uint32_t theSize, uint8_t theStyle) : cFont(theFamily, theSize, theStyle), myFamilyId(theFamily) {}
    zFont(uint32_t theContext, uint16_t theFamily, uint32_t theSize, uint8_t theStyle)
        : cFont(theContext, theFamily, theSize, theStyle), myFamilyId(theFamily)
    {
    }
    zFont(const zFont& theOther) : cFont(theOther), myFamilyId(theOther.myFamilyId) {}
    // The measured figures stay the target's own: they belong to the pane that measured it.
    zFont& operator=(const zFont& theOther)
    {
        cFont::operator=(theOther);
        myFamilyId = theOther.myFamilyId;
        return *this;
    }

    uint16_t GetFamilyId() const { return myFamilyId; }
    uint16_t LineHeight() const { return uint16_t(myMetrics[0] + myMetrics[1] + 4); }

    uint16_t myFamilyId = 0;
    uint16_t myReserved = 0;
    uint16_t myMeasureValue = 0;
    uint16_t myMetrics[4] = {0, 0, 0, 0};
};
