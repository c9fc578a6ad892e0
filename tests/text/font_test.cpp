/*
 * Checks the translation between 16-bit family numbers and one-byte family codes in both
 * directions, then what a font reports before it is measured, after, and when copied or assigned.
 */
#include "text/font.h"
#include "text/font_set.h"

#include <gtest/gtest.h>

namespace {

TEST(FontSet, FamilyCodesAndNumbersTranslateBothWays)
{
    struct Case {
        uint16_t myNumber;
        uint8_t myCode;
    };
    // The expected codes drop 1000 from the numbers above it and keep 12 and 39, while 1 gives 0.
    const Case kCodes[] = {{1044, 44}, {1045, 45}, {1048, 48}, {1040, 40}, {1, 0}, {12, 12}, {39, 39}, {1104, 104}};
    for (const Case& theCase : kCodes) {
        SCOPED_TRACE(theCase.myNumber);
        EXPECT_EQ(zFontSet::FamilyCode(theCase.myNumber), theCase.myCode);
    }
    // From 40 up, 1000 is added to the code read as a signed byte: 255 is -1 and gives 999.
    const Case kNumbers[] = {{1044, 44}, {39, 39}, {1040, 40}, {0, 0}, {1127, 127}, {872, 128}, {999, 255}};
    for (const Case& theCase : kNumbers) {
        SCOPED_TRACE(int(theCase.myCode));
        EXPECT_EQ(zFontSet::FamilyNumber(theCase.myCode), theCase.myNumber);
    }
}

TEST(TextFont, LineHeightIsTheMeasuredAscentAndDescentPlusFour)
{
    zFont theFont(0, 1045, 12, cFont::Bold);
    EXPECT_EQ(theFont.GetFamilyId(), 1045);
    EXPECT_EQ(theFont.GetSize(), 12);
    EXPECT_EQ(theFont.GetStyle(), cFont::Bold);
    EXPECT_EQ(theFont.LineHeight(), 4) << "not measured yet";
    theFont.myMetrics[0] = 11;
    theFont.myMetrics[1] = 3;
    EXPECT_EQ(theFont.LineHeight(), 18);

    zFont theCopy(theFont);
    EXPECT_EQ(theCopy.GetFamilyId(), 1045);
    zFont theOther(12, 10, 0);
    theOther.myMetrics[0] = 7;
    theOther = theFont;
    EXPECT_EQ(theOther.GetFamilyId(), 1045);
    EXPECT_EQ(theOther.GetSize(), 12);
    EXPECT_EQ(theOther.myMetrics[0], 7) << "the target keeps its own metrics";
    EXPECT_EQ(zFont().GetFamilyId(), 0);
}

} // namespace
