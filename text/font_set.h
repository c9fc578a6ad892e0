#pragma once
// The translation between the one-byte family code that text stylings store and the class
// library's 16-bit family number. Codes 40 to 127 stand for the program's own families (1040 up);
// code 255 is the inherit marker and never becomes a font.

#include <cstdint>

class zFontSet {
public:
    virtual ~zFontSet() = default;

    static uint8_t FamilyCode(uint16_t theFamilyNumber)
    {
        if (theFamilyNumber >= 1040)
            return uint8_t((theFamilyNumber & 0xFF) + 24);
        if (theFamilyNumber == 1)
            return 0;
        return uint8_t(theFamilyNumber & 0xFF);
    }

    static uint16_t FamilyNumber(uint8_t theFamilyCode)
    {
        const int8_t theSigned = static_cast<int8_t>(theFamilyCode);
        if (theSigned >= 0 && theSigned < 40)
            return uint16_t(theSigned);
        if (theSigned >= 40)
            return uint16_t(theSigned + 1000);
        return uint16_t(theFamilyCode + 744);
    }
};
