#include "platform/comm/comm_frame.h"

#include "platform/comm/comm_verify_p.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

uint32_t Crc32Table(uint32_t c, const uint8_t* p, size_t n)
{
    const CrcTables& t = theCrcTables;
    while (n >= 8) {
        const uint32_t lo = c ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24]
            ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n--)
        c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    return c;
}

#if defined(__x86_64__)
// Folding with carry-less multiplication: four 16-byte lanes folded 64 bytes at a time, then
// into one lane, then a Barrett reduction to 32 bits. The constants are the powers of x modulo the
// reflected IEEE polynomial that the folding distances need. theCount is at least 64 and a
// multiple of 16; c is the running (inverted) remainder, as in the table form.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Load16(const uint8_t* q)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold16(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// Folding by 128 bits: the distance from one 16-byte block to the next.
__attribute__((target("pclmul,sse4.1"))) inline __m128i K3K4()
{
    return _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
}

// One 128-bit remainder down to the 32-bit checksum (a Barrett reduction).
__attribute__((target("pclmul,sse4.1"))) inline uint32_t Reduce128(__m128i x1)
{
    const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
    const __m128i poly = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, K3K4(), 0x10));
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00), _mm_srli_si128(x1, 4));
    __m128i x2r = x1;
    x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10);
    x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x00);
    return uint32_t(_mm_extract_epi32(_mm_xor_si128(x1, x2r), 1));
}

template <bool isCopying>
__attribute__((target("avx2"))) inline __m256i Load32(const uint8_t* p, uint8_t* theTo)
{
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    if constexpr (isCopying)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(theTo), x);
    return x;
}

__attribute__((target("vpclmulqdq,avx2"))) inline __m256i Fold32(__m256i x, __m256i k, __m256i next)
{
    return _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(x, k, 0x00), _mm256_clmulepi64_epi128(x, k, 0x11)), next);
}

// The same fold with 256-bit carry-less multiplication where the processor has it: four 32-byte
// lanes folded 128 bytes at a time (both halves of a lane by the same 1024-bit distance), then the
// eight 16-byte lanes into one as above. theCount is at least 128 and a multiple of 16.
template <bool isCopying>
__attribute__((target("vpclmulqdq,avx2,pclmul,sse4.1"))) uint32_t Crc32FoldedWide(uint32_t c, const uint8_t* p, size_t theCount,
                                                                                  uint8_t* theTo)
{
    const __m256i k = _mm256_set_epi64x(0x14a7fe880, 0x1e88ef372, 0x14a7fe880, 0x1e88ef372);
    __m256i y1 = _mm256_xor_si256(Load32<isCopying>(p, theTo), _mm256_zextsi128_si256(_mm_cvtsi32_si128(int(c))));
    __m256i y2 = Load32<isCopying>(p + 32, theTo + 32);
    __m256i y3 = Load32<isCopying>(p + 64, theTo + 64);
    __m256i y4 = Load32<isCopying>(p + 96, theTo + 96);
    for (p += 128, theTo += 128, theCount -= 128; theCount >= 128; p += 128, theTo += 128, theCount -= 128) {
        y1 = Fold32(y1, k, Load32<isCopying>(p, theTo));
        y2 = Fold32(y2, k, Load32<isCopying>(p + 32, theTo + 32));
        y3 = Fold32(y3, k, Load32<isCopying>(p + 64, theTo + 64));
        y4 = Fold32(y4, k, Load32<isCopying>(p + 96, theTo + 96));
    }
    const __m128i k3k4 = K3K4();
    __m128i x = _mm256_castsi256_si128(y1);
    for (const __m128i next : {_mm256_extracti128_si256(y1, 1), _mm256_castsi256_si128(y2), _mm256_extracti128_si256(y2, 1),
                               _mm256_castsi256_si128(y3), _mm256_extracti128_si256(y3, 1), _mm256_castsi256_si128(y4),
                               _mm256_extracti128_si256(y4, 1)})
        x = Fold16(x, k3k4, next);
    for (; theCount >= 16; p += 16, theTo += 16, theCount -= 16) {
        const __m128i next = Load16(p);
        if constexpr (isCopying)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(theTo), next);
        x = Fold16(x, k3k4, next);
    }
    return Reduce128(x);
}

// With theTo, each block read is stored there too: the copy of a payload costs no second pass
// over its bytes.
template <bool isCopying>
__attribute__((target("pclmul,sse4.1"))) uint32_t Crc32Folded(uint32_t c, const uint8_t* p, size_t theCount, uint8_t* theTo)
{
    const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i k3k4 = K3K4();
    auto load = [&](size_t theAt) {
        const __m128i x = Load16(p + theAt);
        if constexpr (isCopying)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(theTo + theAt), x);
        return x;
    };
    __m128i x1 = _mm_xor_si128(load(0), _mm_cvtsi32_si128(int(c)));
    __m128i x2 = load(16), x3 = load(32), x4 = load(48);
    p += 64;
    if constexpr (isCopying)
        theTo += 64;
    theCount -= 64;
    for (; theCount >= 64; p += 64, theCount -= 64) {
        x1 = Fold16(x1, k1k2, load(0));
        x2 = Fold16(x2, k1k2, load(16));
        x3 = Fold16(x3, k1k2, load(32));
        x4 = Fold16(x4, k1k2, load(48));
        if constexpr (isCopying)
            theTo += 64;
    }
    x1 = Fold16(Fold16(Fold16(x1, k3k4, x2), k3k4, x3), k3k4, x4);
    for (; theCount >= 16; p += 16, theCount -= 16) {
        x1 = Fold16(x1, k3k4, load(0));
        if constexpr (isCopying)
            theTo += 16;
    }
    return Reduce128(x1);
}

const bool theHasFolding = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
const bool theHasWideFolding = theHasFolding && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("vpclmulqdq");
#endif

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

namespace {

// The checksum of theBytes after theCrc; with isCopying, the bytes go to theTo on the way.
template <bool isCopying>
uint32_t Crc32Of(std::span<const uint8_t> theBytes, uint32_t theCrc, uint8_t* theTo)
{
    uint32_t c = ~theCrc;
    const uint8_t* p = theBytes.data();
    size_t n = theBytes.size();
#if defined(__x86_64__)
    if (theHasFolding && n >= 64) {
        const size_t folded = n & ~size_t(15);
        c = theHasWideFolding && n >= 256 ? Crc32FoldedWide<isCopying>(c, p, folded, theTo)
                                          : Crc32Folded<isCopying>(c, p, folded, theTo);
        p += folded;
        if constexpr (isCopying)
            theTo += folded;
        n -= folded;
    }
#endif
    if constexpr (isCopying)
        if (n)
            std::memcpy(theTo, p, n);
    return ~Crc32Table(c, p, n);
}

}   // namespace

uint32_t cCommFrame::Crc32(std::span<const uint8_t> theBytes, uint32_t theCrc)
{
    return Crc32Of<false>(theBytes, theCrc, nullptr);
}

uint32_t cCommFrame::Crc32Copy(uint8_t* theTo, std::span<const uint8_t> theBytes, uint32_t theCrc)
{
    return Crc32Of<true>(theBytes, theCrc, theTo);
}

uint32_t cCommFrame::Crc32ByTable(std::span<const uint8_t> theBytes, uint32_t theCrc)
{
    return ~Crc32Table(~theCrc, theBytes.data(), theBytes.size());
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
    const uint32_t crc = Crc32Copy(p + kHeaderSize, thePayload, Crc32({p, kHeaderSize}));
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
