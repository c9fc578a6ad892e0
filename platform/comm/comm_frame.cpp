#include "platform/comm/comm_frame.h"

#include "platform/comm/comm_verify_p.h"

#include <array>

namespace {

// Slicing by eight: the line's speed must not be bounded by its checksum.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables MakeCrcTables()
{
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (size_t s = 1; s < 8; ++s)
            t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    return t;
}

constexpr CrcTables theCrcTables = MakeCrcTables();

void PutU16(uint8_t* theAt, uint16_t theValue)
{
    theAt[0] = uint8_t(theValue);
    theAt[1] = uint8_t(theValue >> 8);
}

}   // namespace

bool cCommFrame::IsKnownType(uint8_t theType)
{
    switch (theType) {
    case Hello: case Welcome: case Refuse: case Open: case Opened: case Close: case Closed: case Data: case Bye:
        return true;
    default:
        return false;
    }
}

uint32_t cCommFrame::Crc32(std::span<const uint8_t> theBytes, uint32_t theCrc)
{
    const CrcTables& t = theCrcTables;
    uint32_t c = ~theCrc;
    const uint8_t* p = theBytes.data();
    size_t n = theBytes.size();
    while (n >= 8) {
        const uint32_t lo = c ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24]
            ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n--)
        c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    return ~c;
}

void cCommFrame::Encode(uint8_t theType, uint16_t theChannel, std::span<const uint8_t> thePayload, std::vector<uint8_t>& theOut)
{
    COMM_VERIFY(IsKnownType(theType));
    COMM_VERIFY(thePayload.size() >= GetMinPayload(theType) && thePayload.size() <= GetMaxPayload(theType));
    const size_t start = theOut.size();
    theOut.resize(start + kHeaderSize + thePayload.size() + kTrailerSize);
    uint8_t* p = theOut.data() + start;
    p[0] = kMagic0;
    p[1] = kMagic1;
    p[2] = theType;
    p[3] = 0;
    PutU16(p + 4, theChannel);
    PutU16(p + 6, uint16_t(thePayload.size()));
    if (!thePayload.empty())
        std::copy(thePayload.begin(), thePayload.end(), p + kHeaderSize);
    const uint32_t crc = Crc32({p, kHeaderSize + thePayload.size()});
    uint8_t* q = p + kHeaderSize + thePayload.size();
    q[0] = uint8_t(crc);
    q[1] = uint8_t(crc >> 8);
    q[2] = uint8_t(crc >> 16);
    q[3] = uint8_t(crc >> 24);
}

std::vector<uint8_t> cCommFrame::Encode(uint8_t theType, uint16_t theChannel, std::span<const uint8_t> thePayload)
{
    std::vector<uint8_t> out;
    Encode(theType, theChannel, thePayload, out);
    return out;
}
