/*
 * Converts text between Windows-1252 and UTF-8 one character at a time, with a Unicode code point
 * as the step between. Towards UTF-8 each byte is looked up and then encoded; the way back decodes
 * a character and searches for its byte. Both lookups use kHigh, so one table settles both
 * directions. The letter and case functions work on single bytes and do not depend on the C
 * locale.
 */
#include "platform/core/codepage.h"

namespace {

// 0x80..0x9F; the undefined bytes stand for themselves.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one character at theAt; a malformed sequence yields U+FFFD and consumes one byte.
char32_t NextUtf8(std::string_view s, size_t& theAt)
{
    auto b = static_cast<uint8_t>(s[theAt++]);
    if (b < 0x80)
        return b;
    // The lead byte tells how many continuation bytes follow; 0x80..0xBF cannot lead a character
    // and gives -1.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0 || theAt + extra > s.size())
        return 0xFFFD;
    // The lead byte keeps its low 5, 4 or 3 bits. For E2 82 AC, c goes from 0x02 to 0x82 to
    // 0x20AC.
    char32_t c = b & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        auto n = static_cast<uint8_t>(s[theAt + i]);
        // theAt still stands just after the lead byte, so the next call looks at this byte again
        // and a good character behind a broken one is not lost.
        if ((n & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (n & 0x3F);
    }
    theAt += extra;
    return c;
}

} // namespace

char32_t Cp1252ToUnicode(uint8_t theByte)
{
    if (theByte >= 0x80 && theByte < 0xA0)
        return kHigh[theByte - 0x80];
    return theByte;
}

int Cp1252FromUnicode(char32_t theChar)
{
    if (theChar < 0x80 || (theChar >= 0xA0 && theChar < 0x100))
        return static_cast<int>(theChar);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == theChar)
            return 0x80 + i;
    return -1;
}

std::string Cp1252ToUtf8(std::string_view theBytes)
{
    std::string out;
    out.reserve(theBytes.size());
    for (char ch : theBytes)
        AppendUtf8(out, Cp1252ToUnicode(static_cast<uint8_t>(ch)));
    return out;
}

std::string Utf8ToCp1252(std::string_view theUtf8)
{
    std::string out;
    out.reserve(theUtf8.size());
    for (size_t at = 0; at < theUtf8.size();) {
        int b = Cp1252FromUnicode(NextUtf8(theUtf8, at));
        // U+FFFD is not in the code page either, so malformed input also ends as '?', one for each
        // byte consumed.
        out += static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}

bool Cp1252IsAlpha(uint8_t b)
{
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
        return true;
    switch (b) {
    case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0x83: case 0xAA: case 0xB5: case 0xBA:
        return true;
    default:
        // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the accented
        // letters.
        return b >= 0xC0 && b != 0xD7 && b != 0xF7;
    }
}

uint8_t Cp1252ToUpper(uint8_t b)
{
    if (b >= 'a' && b <= 'z')
        return b - 0x20;
    switch (b) {
    case 0x9A: return 0x8A;   // s caron
    case 0x9C: return 0x8C;   // oe
    case 0x9E: return 0x8E;   // z caron
    // Needs its own case: the subtraction below would turn it into 0xDF, the sharp s.
    case 0xFF: return 0x9F;   // y diaeresis
    default: break;
    }
    if (b >= 0xE0 && b != 0xF7)
        return b - 0x20;
    return b;
}

uint8_t Cp1252ToLower(uint8_t b)
{
    if (b >= 'A' && b <= 'Z')
        return b + 0x20;
    switch (b) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: break;
    }
    // Stops at 0xDE because 0xDF, the sharp s, is already a small letter and has no capital in the
    // code page.
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7)
        return b + 0x20;
    return b;
}
