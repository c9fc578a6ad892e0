/*
 * Exercises three small value types of the text model: a range kept as a sixteen-bit start and
 * length, a position ordered by its offset in the whole text, and a run that counts itself on the
 * styling it uses. Literal values are enough to build them, so no viewer is shown.
 */
#include "text/position.h"
#include "text/range.h"
#include "text/run.h"
#include "text/text_styling.h"

#include <gtest/gtest.h>

namespace {

TEST(TextRange, IsValidOnlyWhileItsEndFitsSixteenBits)
{
    struct Case {
        uint16_t myStart;
        uint16_t myLength;
        bool myValid;
    };
    // The limit is on start + length: 65535 + 0 and 0 + 65535 still end at 65535, while 65535 + 1
    // and 1 + 65535 give 65536.
    const Case kCases[] = {{65535, 0, true}, {65535, 1, false}, {1, 65535, false}, {0, 65535, true}, {10, 5, true}};
    for (const Case& theCase : kCases) {
        SCOPED_TRACE(testing::Message() << theCase.myStart << "+" << theCase.myLength);
        EXPECT_EQ(zRange(theCase.myStart, theCase.myLength).IsValid(), theCase.myValid);
    }
}

TEST(TextRange, EndIsStartPlusLengthAndSetEndSetsTheLength)
{
    zRange theRange(10, 5);
    EXPECT_EQ(theRange.GetEnd(), 15);
    EXPECT_EQ(theRange.SetEnd(10), 10);
    EXPECT_EQ(theRange.GetLength(), 0);
    theRange.SetEnd(30);
    EXPECT_EQ(theRange.GetLength(), 20);
}

TEST(TextPosition, OrdersByTheWholeOffsetAloneAndComparesWithoutTheLine)
{
    // The offset in the paragraph drops from 65535 to 0 as the whole offset rises to 65536, so
    // comparing low words would reverse the order.
    const zPosition theEarlier(65535, 0, 65535, 3);
    const zPosition theLater(65536, 1, 0, 3);
    EXPECT_LT(theEarlier, theLater);
    EXPECT_GT(theLater, theEarlier);
    EXPECT_FALSE(theLater <= theEarlier);

    const zPosition theEndOfLine(40, 0, 40, 1);
    const zPosition theStartOfNext(40, 0, 40, 2);
    EXPECT_EQ(theEndOfLine, theStartOfNext);
    EXPECT_FALSE(theEndOfLine < theStartOfNext);
    EXPECT_FALSE(theEndOfLine > theStartOfNext);
    // Equality also looks at the paragraph, so two positions at offset 40 can be unequal.
    EXPECT_NE(theEndOfLine, zPosition(40, 1, 0, 2));   // another paragraph
    EXPECT_EQ(LowWord(0x00012345), 0x2345);
}

TEST(TextRun, CountsItselfOnItsStylingAndNeverDeletesIt)
{
    // Both stylings live on the stack, so a run that deleted its styling when the count reached 0
    // would crash here.
    zTextStyling theStyling;
    zTextStyling theOther;
    {
        zRun theRun(0, 3, &theStyling);
        EXPECT_EQ(theStyling.GetRefCount(), 1);
        EXPECT_TRUE(theRun.IsText());
        EXPECT_EQ(theRun.GetTextStyling(), &theStyling);
        EXPECT_EQ(theRun.GetEmbeddedStyling(), nullptr);
        theRun.SetStyling(&theStyling);
        EXPECT_EQ(theStyling.GetRefCount(), 1);
        theRun.SetStyling(&theOther);
        EXPECT_EQ(theStyling.GetRefCount(), 0);
        EXPECT_EQ(theOther.GetRefCount(), 1);
    }
    EXPECT_EQ(theOther.GetRefCount(), 0);
}

} // namespace
