/*
 * Checks the printf-like formatting of the string classes, where each argument carries its own
 * type and the format only chooses how it is written. An integer is first cut to the width the
 * format names, 32 bits by default and for l, then read as signed or unsigned. A wrong, missing or
 * oversized request must still give bounded text. Formatted runs one format on a growing string;
 * the last test uses a string of fixed capacity.
 */
#include "platform/core/dyn_string.h"
#include "platform/core/short_string.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace std::string_literals;

template <class... Args>
std::string Formatted(std::string_view theFormat, const Args&... theArgs)
{
    cDynString s;
    s.Format(theFormat, theArgs...);
    return s.Std();
}

TEST(StringFormat, WritesTheSystemsIntegerForms)
{
    EXPECT_EQ(Formatted("%ld", int32_t{-2147483647 - 1}), "-2147483648");
    EXPECT_EQ(Formatted("%ld", uint32_t{4294967295u}), "-1");            // %d reads the 32 bits as signed
    EXPECT_EQ(Formatted("%d", -5), "-5");
    EXPECT_EQ(Formatted("%u", -1), "4294967295");                     // 32 bits unless told otherwise
    EXPECT_EQ(Formatted("%lx", 0xDEADBEEFu), "deadbeef");
    EXPECT_EQ(Formatted("%lx", -1), "ffffffff");
    EXPECT_EQ(Formatted("%08lX", 0x1Fu), "0000001F");
    // 70000 - 65536 = 4464 remains in 16 bits.
    EXPECT_EQ(Formatted("%hd", 70000), "4464");                        // h: 16 bits
    EXPECT_EQ(Formatted("%hu", -1), "65535");
    EXPECT_EQ(Formatted("%hhu", 257), "1");
    EXPECT_EQ(Formatted("%lld", int64_t{-5000000000}), "-5000000000");
    EXPECT_EQ(Formatted("%zu", size_t{5000000000}), "5000000000");
    // Only the low 32 bits count: 5000000000 - 4294967296 = 705032704.
    EXPECT_EQ(Formatted("%ld", 5000000000LL), "705032704");           // a long is 32 bits
    EXPECT_EQ(Formatted("%+d|% d|%-4d|%4d|%.3d|%#x|%o", 3, 3, 3, 3, 3, 255, 8), "+3| 3|3   |   3|003|0xff|10");
    EXPECT_EQ(Formatted("Mismatch: ElementId %d is of type %d\n", 12, 3), "Mismatch: ElementId 12 is of type 3\n");
}

TEST(StringFormat, HexGroupsOfBytesIncludingHighOnes)
{
    const uint8_t id[] = {0x00, 0x7F, 0x80, 0xFF};
    cDynString s;
    for (uint8_t b : id)
        s.AppendFormat("%02X ", b);
    EXPECT_EQ(s, "00 7F 80 FF ");
    EXPECT_EQ(Formatted("%02X", '\xE9'), "E9");                          // a char is its byte, not -23
}

TEST(StringFormat, TextsCharactersAndPointers)
{
    EXPECT_EQ(Formatted("[%s]", "abc"), "[abc]");
    EXPECT_EQ(Formatted("[%5s|%-5s|%.2s]", "ab", "ab", "abc"), "[   ab|ab   |ab]");
    // The s suffix keeps the NUL inside the literal, so the test sees whether formatting goes by
    // the length or stops at the NUL.
    EXPECT_EQ(Formatted("[%s]", cDynString("a\0b\xFF"s)), "[a\0b\xFF]"s);   // every byte of a string
    EXPECT_EQ(Formatted("[%c%c]", 'x', '\0'), "[x\0]"s);
    EXPECT_EQ(Formatted("%s", static_cast<const char*>(nullptr)), "(null)");
    int value = 0;
    auto pointer = Formatted("%p", &value);
    EXPECT_EQ(pointer.size(), sizeof(void*) * 2);
    EXPECT_EQ(pointer.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(Formatted("%p", nullptr), std::string(sizeof(void*) * 2, '0'));
    // 1.005 has no exact binary form and is stored slightly below, so two decimals give 1.00 and
    // not 1.01.
    EXPECT_EQ(Formatted("%.2f %e %g", 1.005, 1500.0, 0.5f), "1.00 1.500000e+03 0.5");
    EXPECT_EQ(Formatted("100%%"), "100%");
}

// Formats may come from resources: a wrong or missing argument must not read or write out of bounds.
TEST(StringFormat, BadFormatsAndArgumentsStayInBounds)
{
    struct Case { std::string format, out; };
    const Case cases[] = {
        {"%d %d %s", "1  "},                      // missing arguments write nothing
        {"%q%", "%q%"},                          // unknown or cut-off conversions are copied
        {"%", "%"},
        {"%l", "%l"},
        {"%n", "%n"},                            // never a write through an argument
    };
    // Each format gets the single argument 1, so in the first case the second %d and the %s find
    // nothing and only the spaces between them remain.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Formatted(c.format, 1), c.out);
    }
    EXPECT_EQ(Formatted("%d", "text"), "text");                          // kind mismatches convert
    EXPECT_EQ(Formatted("%s", -12), "-12");
    EXPECT_EQ(Formatted("%s", uint64_t{18446744073709551615u}), "18446744073709551615");
    EXPECT_EQ(Formatted("%d", 2.9), "2");
    EXPECT_EQ(Formatted("%f", 2), "2.000000");
    // A star takes its number from the arguments, before the value: width 4 with 7, width 3 with
    // 7, then precision 1 with "xyz".
    EXPECT_EQ(Formatted("%*d|%-*d|%.*s", 4, 7, 3, 7, 1, "xyz"), "   7|7  |x");
    EXPECT_EQ(Formatted("%999999999d", 1).size(), cString::FormatArg::kMaxWidth);
    EXPECT_EQ(Formatted("%.999999999d", 1).size(), cString::FormatArg::kMaxWidth);
    // A negative star width means left-aligned with its magnitude, but the magnitude of INT_MIN
    // does not fit an int, so negating it needs care before the limit applies.
    EXPECT_EQ(Formatted("%*s", INT_MIN, "a").size(), cString::FormatArg::kMaxWidth);
}

TEST(StringFormat, ResultIsCutAtTheCapacity)
{
    cShortString s;
    s.Format("%s-%s", std::string(40, 'a'), "tail");
    // The capacity is 31 characters, so the text ends inside the first argument and "-tail" is
    // lost.
    EXPECT_EQ(s.View(), std::string(31, 'a'));
    s.Clear();
    s.Append(std::string(30, 'b'));
    // With 30 of 31 places taken, only the first digit fits.
    s.AppendFormat("%d", 12345);
    EXPECT_EQ(s.View(), std::string(30, 'b') + "1");
}

} // namespace
