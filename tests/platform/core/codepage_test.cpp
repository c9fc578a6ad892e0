/*
 * Checks the conversion between Windows-1252 and UTF-8, and the case folding built on that code
 * page.
 */
#include "platform/core/codepage.h"
#include "platform/core/dyn_string.h"

#include <gtest/gtest.h>

namespace {

TEST(Codepage, EveryByteSurvivesARoundTripThroughUtf8)
{
    std::string all;
    // Includes the five bytes to which Windows-1252 assigns no character; they have to survive
    // too.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Codepage, MapsTheHighRangeAndReplacesWhatItCannotHold)
{
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");   // euro sign
    EXPECT_EQ(Cp1252ToUtf8("\xE9"), "\xC3\xA9");       // e acute
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC\xC3\xA9"), "\x80\xE9");
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");      // a CJK character
    // The literal is split so that the b is not read as another hex digit.
    EXPECT_EQ(Utf8ToCp1252("a\xFF" "b"), "a?b");       // a malformed byte
}

TEST(Codepage, CaseFoldsLettersOfTheCodePage)
{
    EXPECT_EQ(Cp1252ToUpper('a'), 'A');
    EXPECT_EQ(Cp1252ToUpper(0xE9), 0xC9);
    // This pair lies 0x10 apart, not 0x20 like the accented letters.
    EXPECT_EQ(Cp1252ToUpper(0x9A), 0x8A);
    EXPECT_EQ(Cp1252ToUpper(0xF7), 0xF7);   // division sign has no case
    EXPECT_EQ(Cp1252ToLower(0xC9), 0xE9);
    EXPECT_EQ(cString::CompareText("\xC9t\xE9", "\xE9T\xC9", cString::IgnoreCase), 0);
    EXPECT_NE(cString::CompareText("\xC9t\xE9", "\xE9T\xC9"), 0);
}

} // namespace
