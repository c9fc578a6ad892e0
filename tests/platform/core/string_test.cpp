/*
 * Exercises cDynString and the static helpers of cString on byte strings that may hold NULs, high
 * bytes and Windows-1252 letters. Several tests walk a table of cases, one row per rule, and
 * compare the outcome with the value the row expects. Where embedded NULs matter, the comparison
 * goes through View() and std::string, because a plain C string would stop at the first NUL. Each
 * test builds its own strings, so none depends on another having run.
 */
#include "platform/core/dyn_string.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace std::string_literals;

TEST(String, KeepsEveryByteIncludingNulsAndHighBytes)
{
    // The s suffix keeps the full length of the literal. Built from a plain literal, the
    // std::string would end at the NUL after 'a' and hold one byte instead of six.
    const std::string bytes = "a\0b\x80\xFF\0"s;
    cDynString s(bytes);
    EXPECT_EQ(s.GetLength(), 6u);
    EXPECT_EQ(s.View(), bytes);
    // Index 6 is one past the last counted byte: GetText() must add a terminator that GetLength()
    // leaves out.
    EXPECT_EQ(s.GetText()[6], '\0');
    s.Append("\0z"s);
    EXPECT_EQ(s.View(), bytes + "\0z"s);
    // After the append the bytes are a, NUL, b, 0x80, 0xFF, NUL, NUL, z. A search from 2 passes
    // over the NUL at 1 and finds the one at 5; the result counts from the start of the string,
    // not from the search position.
    EXPECT_EQ(s.FindChar('\0', 2), 5);
    EXPECT_EQ(s.FindChar('\xFF'), 4);
    EXPECT_EQ(s.FindChar('q'), cString::kNotFound);
    EXPECT_EQ(s.Mid(1, 3), "\0b\x80"s);
    EXPECT_EQ(s.Mid(99), "");
}

TEST(String, NormalizeTrimsBlanksAtTheEndsAndNothingElse)
{
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"  secret  ", "secret"},
        {"se cret", "se cret"},                 // inner blanks stay
        {"\tsecret\r\n", "\tsecret\r\n"},        // only blanks: tabs and line ends are text
        {"Secret", "Secret"},                   // case stays
        {"   ", ""},
        {"", ""},
        {" \xA0pw\xA0 ", "\xA0pw\xA0"},         // a no-break space is not a blank
        {" \0 "s, "\0"s},
    };
    for (const auto& c : cases) {
        // All rows share the same assertion, so the trace tells which input failed.
        SCOPED_TRACE(c.in);
        cDynString s(c.in);
        s.Normalize();
        EXPECT_EQ(s.View(), c.out);
    }
}

TEST(String, TrimRemovesBlanksTabsAndLineEndsAtTheEnds)
{
    cDynString s(" \t\r\nword one\n\r\t ");
    s.Trim();
    EXPECT_EQ(s, "word one");
    cDynString blanks(" \t\r\n");
    blanks.Trim();
    EXPECT_TRUE(blanks.IsEmpty());
}

TEST(String, UpperCasingFollowsWindows1252)
{
    // Capitals do not lie at one fixed distance: 0xE9 becomes 0xC9, 32 lower, but 0xFF becomes
    // 0x9F and 0x9A becomes 0x8A. Subtracting 32 from every letter would fail here.
    cDynString s("abc\xE9\xFF\x9A\xDF\xF7\xB5z1");
    s.ToUpper();
    // e acute, y diaeresis and s caron have capitals; sharp s, division sign and micro do not.
    EXPECT_EQ(s, "ABC\xC9\x9F\x8A\xDF\xF7\xB5Z1");
    // The way back restores the starting text, because the bytes without a capital were left
    // untouched on the way up.
    s.ToLower();
    EXPECT_EQ(s, "abc\xE9\xFF\x9A\xDF\xF7\xB5z1");
}

TEST(String, CompareTextIsExactUnlessAskedToFoldCase)
{
    // Results are exactly -1, 0 or 1. 'T' (0x54) sorts before 't' (0x74), so "Title" against
    // "title" is -1 until case is folded. Bytes must compare as unsigned: as a signed char, 0x80
    // would be negative and sort before 'a'.
    struct Case { std::string a, b; int exact, folded; };
    const Case cases[] = {
        {"Title", "Title", 0, 0},
        {"Title", "title", -1, 0},
        {"\xC9t\xE9", "\xE9T\xC9", -1, 0},
        {"abc", "abd", -1, -1},
        {"ab", "abc", -1, -1},
        {"b", "ab", 1, 1},
        {"a\0b"s, "a\0c"s, -1, -1},              // bytes after a NUL still count
        {"\x80", "a", 1, 1},                     // high bytes sort above ASCII
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(cString::CompareText(c.a, c.b), c.exact);
        EXPECT_EQ(cString::CompareText(c.a, c.b, cString::IgnoreCase), c.folded);
        // Swapping the operands must flip the sign, or sorting with this comparison would have no
        // consistent order.
        EXPECT_EQ(cString::CompareText(c.b, c.a, cString::IgnoreCase), -c.folded);
    }
}

TEST(String, ToNumberReadsLeadingDigitsWithBlanksAndSign)
{
    // One text is read at three widths, and each width applies its own limit. 40000 fits 32 bits,
    // but becomes 32767 in 16 bits and 127 in 8; cut to 16 bits without a limit it would wrap to
    // -25536. Reading stops at the first byte that is no digit, so "3.11" gives 3 and "0x1F" gives
    // 0.
    struct Case { const char* text; int32_t asLong; int16_t asInt; int8_t asInt8; };
    const Case cases[] = {
        {"14400", 14400, 14400, INT8_MAX},
        {"  -42abc", -42, -42, -42},
        {"\t+7", 7, 7, 7},
        {"3.11", 3, 3, 3},
        {"", 0, 0, 0},
        {"abc", 0, 0, 0},
        {"-", 0, 0, 0},
        {"- 5", 0, 0, 0},                        // the sign must touch the digits
        {"40000", 40000, INT16_MAX, INT8_MAX},   // beyond the form: its limit
        {"-40000", -40000, INT16_MIN, INT8_MIN},
        {"2147483647", INT32_MAX, INT16_MAX, INT8_MAX},
        {"-2147483648", INT32_MIN, INT16_MIN, INT8_MIN},
        {"99999999999999999999999", INT32_MAX, INT16_MAX, INT8_MAX},
        {"-128", -128, -128, -128},
        {"0x1F", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        cDynString s(c.text);
        EXPECT_EQ(s.ToLong(), c.asLong);
        EXPECT_EQ(s.ToInt(), c.asInt);
        EXPECT_EQ(s.ToInt8(), c.asInt8);
    }
}

TEST(String, TokensNeverIncludeEmptyOnes)
{
    // Runs of delimiters count as one gap, so ",,," yields no token at all. The last row splits
    // its literal because "\xA0b" would be read as a single, longer hex escape.
    struct Case { std::string text, delimiters; std::vector<std::string> tokens; };
    const Case cases[] = {
        {"/B -u, name\tx\n", std::string(cString::kCommandLineDelimiters), {"B", "u", "name", "x"}},
        {",,,", ",", {}},
        {"", ",", {}},
        {"solo", ",", {"solo"}},
        {"6/1/94@10:30", "@", {"6/1/94", "10:30"}},
        {"a\0b\0\0c"s, "\0"s, {"a", "b", "c"}},  // NUL can be a delimiter
        {"a\xA0" "b", "\xA0", {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        cDynString s(c.text);
        auto tokens = s.Tokens(c.delimiters);
        // Copied into std::string so that the comparison is by content and covers bytes after a
        // NUL.
        EXPECT_EQ(std::vector<std::string>(tokens.begin(), tokens.end()), c.tokens);
    }
}

TEST(String, NextTokenWalksLikeStrtok)
{
    // The position is passed by reference and carries the walk from call to call; the text itself
    // is not changed. An empty token means the end, which is unambiguous because empty tokens are
    // never returned between delimiters.
    std::string_view text = "  one  two ";
    uint32_t at = 0;
    EXPECT_EQ(cString::NextToken(text, at, " "), "one");
    EXPECT_EQ(cString::NextToken(text, at, " "), "two");
    EXPECT_EQ(cString::NextToken(text, at, " "), "");
    EXPECT_EQ(at, text.size());
    at = 99;                                     // a position past the end is the end
    EXPECT_EQ(cString::NextToken(text, at, " "), "");
}

TEST(String, ReplaceArgumentFillsBothMarkerFormsInOnePass)
{
    // A marker takes one digit, so "%%10" is marker 1 followed by a plain 0. In "%%%1" the first
    // percent sign is text and the remaining "%%1" is the marker.
    struct Case { std::string text; std::vector<std::string> values; std::string out; };
    const Case cases[] = {
        {"*Session begun %%1 at %%2", {"5 August 1994", "3:05 pm"}, "*Session begun 5 August 1994 at 3:05 pm"},
        {"%%1 (%%2 %%3)", {"Letters", "3", "items"}, "Letters (3 items)"},
        {"Note %1 is gone", {"7"}, "Note 7 is gone"},                 // the single-percent form
        {"%%1 and %%1", {"x"}, "x and x"},
        {"Task %%1 of %%2", {"2"}, "Task 2 of %%2"},                  // no value: the marker stays
        {"100%% sure, %%4, %%0, %", {"x"}, "100%% sure, %%4, %%0, %"},
        {"%%%1", {"x"}, "%x"},
        {"%%10", {"x"}, "x0"},
        // Inserted text is never read again, so markers in a value stay as they are.
        {"%%1 then %%2", {"<%%2>", "two"}, "<%%2> then two"},
        {"%%1", {"%1%%1"}, "%1%%1"},
        {"a\0%%1\xFF"s, {"\0v"s}, "a\0\0v\xFF"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        cDynString s(c.text);
        // The values are spelled out in braces for each count, and a single value goes through
        // ReplaceArgument, so both entry points face the same table.
        if (c.values.size() == 1)
            s.ReplaceArgument(1, c.values[0]);
        else if (c.values.size() == 2)
            s.ReplaceArguments({c.values[0], c.values[1]});
        else
            s.ReplaceArguments({c.values[0], c.values[1], c.values[2]});
        EXPECT_EQ(s.View(), c.out);
    }
}

TEST(String, ReplaceArgumentByNumberLeavesTheOthers)
{
    cDynString s("starting the branch \"%%1\" %%2");
    // The inserted value looks like marker 1 but has to stay as text, just like the real marker 1
    // in quotes.
    s.ReplaceArgument(2, "[%%1]");
    EXPECT_EQ(s, "starting the branch \"%%1\" [%%1]");
    s.ReplaceArgument(4, "x");                   // no such argument: nothing happens
    s.ReplaceArgument(0, "x");
    EXPECT_EQ(s, "starting the branch \"%%1\" [%%1]");
}

TEST(String, PreviousBreakPositionSearchesBackward)
{
    cDynString s("one two\tthree");
    // The breaks are the blank at 3 and the tab at 7. The search starts before the given position,
    // so asking from 7 finds 3 and not 7 itself; a caller can pass the last result back in to keep
    // moving left.
    EXPECT_EQ(s.FindPreviousBreak(s.GetLength()), 7u);
    EXPECT_EQ(s.FindPreviousBreak(7), 3u);
    EXPECT_EQ(s.FindPreviousBreak(3), 0u);       // none before: 0
    EXPECT_EQ(s.FindPreviousBreak(999), 7u);     // a position past the end counts from the end
    EXPECT_EQ(cDynString("nobreaks").FindPreviousBreak(8), 0u);
}

TEST(String, FormatDoubleWritesFixedDecimals)
{
    // The sign survives rounding to zero: -0.5 without decimals is "-0".
    struct Case { double value; uint16_t decimals; const char* text; };
    const Case cases[] = {
        {25 * 0.05, 2, "1.25"},
        {0.0, 2, "0.00"},
        {1234.5678, 1, "1234.6"},
        {-0.5, 0, "-0"},
        {2.5, 3, "2.500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        cDynString s;
        EXPECT_EQ(s.FormatDouble(c.value, c.decimals), c.text);
    }
}

TEST(String, HashDependsOnEveryByte)
{
    EXPECT_EQ(cDynString("abc").Hash(), cDynString("abc").Hash());
    // The first pair differs only after a NUL, the second only in the case of a letter, so neither
    // may be cut short or folded before hashing.
    EXPECT_NE(cString::HashBytes("a\0b"s), cString::HashBytes("a\0c"s));
    EXPECT_NE(cString::HashBytes("\xE9"), cString::HashBytes("\xC9"));
}

TEST(String, RoomIsOnlyAHint)
{
    // Reserved room must not show up as length, and 300 bytes must fit although only 128 were
    // asked for.
    auto s = cDynString::WithRoom(128);
    EXPECT_TRUE(s.IsEmpty());
    s.Append(std::string(300, 'x'));
    EXPECT_EQ(s.GetLength(), 300u);
}

} // namespace
