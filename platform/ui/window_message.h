#pragma once
// One window message as the class library hands it to a window's handler: a message number with a
// 16-bit and a long parameter, Windows-numbered (platform/ui/win_constants.h). The long parameter
// is pointer-wide inside the program; between programs it travels as 32 bits.

#include <cstdint>

struct cWindowMessage {
    uint16_t myId = 0;
    uint16_t myWParam = 0;
    intptr_t myLParam = 0;

    uint16_t GetLowLParam() const { return static_cast<uint16_t>(myLParam & 0xFFFF); }
    uint16_t GetHighLParam() const { return static_cast<uint16_t>((myLParam >> 16) & 0xFFFF); }
    static intptr_t MakeLParam(uint16_t theLow, uint16_t theHigh) { return static_cast<intptr_t>(theLow) | (static_cast<intptr_t>(theHigh) << 16); }
};
