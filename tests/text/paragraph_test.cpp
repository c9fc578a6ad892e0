/*
 * Checks how a paragraph keeps its runs of stylings while text is inserted, deleted, split,
 * joined, copied and restyled, and when a line counts as valid. The paragraph tests build a
 * paragraph in styling "a", edit it and compare its runs as text such as "[0,2)a [2,5)b", where a
 * run begins at the end of the one before. Runs count their references to a styling, and a
 * deletion drops from the set a styling that no run uses any more, except the one the deletion
 * began with.
 */
#include "tests/text/text_model_support.h"
#include "text/embedded_styling.h"
#include "text/line.h"
#include "text/paragraph_styling.h"
#include "text/styling_set.h"
#include "text/text_aggregate_paragraph.h"

#include <gtest/gtest.h>

namespace {

// A paragraph styling, a plain text styling "a" and a set that holds a second one, "b", of
// another named style (anonymous roots are all equal).
class StyledParagraphTest : public testing::Test {
protected:
    StyledParagraphTest() : myB(new zTextStyling(302, nullptr, zTextStyling::Italic)) { mySet.Add(myB); }
    ~StyledParagraphTest() override { myParagraphs.clear(); }

    // The paragraph begins as one run in styling "a" and belongs to myParagraphs. The vector holds
    // pointers, so a reference returned earlier stays good when more paragraphs are made.
    zStyledParagraph& Make(uint16_t theLength)
    {
        myParagraphs.push_back(std::make_unique<zTextAggregateParagraph>(0, theLength, &myParagraphStyling, &myA));
        return *myParagraphs.back();
    }
    // Reads myB at the time of the call, so a test that replaces myB gets the label "b" for the
    // new styling.
    std::string Runs(const zStyledParagraph& theParagraph) const { return RunsOf(theParagraph, {{&myA, "a"}, {myB, "b"}}); }

    zParagraphStyling myParagraphStyling;
    zTextStyling myA;
    zStylingSet mySet;
    zTextStyling* myB;
    std::vector<std::unique_ptr<zStyledParagraph>> myParagraphs;
};

TEST_F(StyledParagraphTest, RunIndexAtTakesTheEarlierRunOnABorderUnlessAskedForTheNext)
{
    zStyledParagraph& theParagraph = Make(2);
    theParagraph.InsertText(2, 3, myB);
    ASSERT_EQ(Runs(theParagraph), "[0,2)a [2,5)b");
    EXPECT_EQ(theParagraph.RunIndexAt(2, false), 0u);
    EXPECT_EQ(theParagraph.RunIndexAt(2, true), 1u);
    // Position 5 is the end, where no next run exists and the last one is given; 6 lies past the
    // end and gives the run count, 2.
    EXPECT_EQ(theParagraph.RunIndexAt(5, true), 1u);
    EXPECT_EQ(theParagraph.RunIndexAt(6, false), 2u);
}

TEST_F(StyledParagraphTest, InsertingTextKeepsTheRunsEndToEnd)
{
    struct Case {
        const char* myName;
        uint16_t myPosition;
        bool myNewStyling;
        const char* myRuns;
    };
    const Case kCases[] = {
        {"middle, new styling", 2, true, "[0,2)a [2,5)b [5,8)a"},
        {"middle, own styling", 2, false, "[0,8)a"},
        {"start, new styling", 0, true, "[0,3)b [3,8)a"},
        {"end, new styling", 5, true, "[0,5)a [5,8)b"},
    };
    for (const Case& theCase : kCases) {
        SCOPED_TRACE(theCase.myName);
        zStyledParagraph& theParagraph = Make(5);
        // Cleared so that NeedsBreaking below can come only from the insertion.
        theParagraph.myFlags = 0;
        // With null the new text joins the run it falls in, so 5 and 3 characters make one run of
        // 8.
        theParagraph.InsertText(theCase.myPosition, 3, theCase.myNewStyling ? myB : nullptr);
        EXPECT_EQ(Runs(theParagraph), theCase.myRuns);
        EXPECT_EQ(theParagraph.myLength, 8);
        EXPECT_TRUE(theParagraph.CheckRuns());
        EXPECT_TRUE(theParagraph.myFlags & zParagraph::NeedsBreaking);
    }
    zStyledParagraph& theEmpty = Make(0);
    theEmpty.InsertText(0, 2, myB);
    EXPECT_EQ(Runs(theEmpty), "[0,2)b") << "an empty paragraph's run takes the styling";
}

TEST_F(StyledParagraphTest, DeletingMergesEqualNeighboursAndKeepsOneRunWhenAllIsGone)
{
    zStyledParagraph& theParagraph = Make(2);
    theParagraph.InsertText(2, 3, myB);
    theParagraph.InsertText(5, 2, &myA);
    ASSERT_EQ(Runs(theParagraph), "[0,2)a [2,5)b [5,7)a");
    EXPECT_EQ(myB->GetRefCount(), 1);
    // Taking out the whole of "b" leaves "a" beside "a", and the two runs of 2 become one of 4.
    theParagraph.DeleteText(2, 3, &mySet);
    EXPECT_EQ(Runs(theParagraph), "[0,4)a");
    EXPECT_EQ(myB->GetRefCount(), 0);
    EXPECT_TRUE(mySet.Contains(myB)) << "the styling the deletion began with stays in the set";

    zStyledParagraph& theOther = Make(2);
    theOther.InsertText(2, 3, myB);
    theOther.InsertText(5, 2, &myA);
    // Six characters become... five go: one of "a", three of "b" and one of "a". The deletion
    // begins in "a", which it returns, so "b" is not kept in the set.
    EXPECT_EQ(theOther.DeleteText(1, 5, &mySet), &myA);
    EXPECT_FALSE(mySet.Contains(myB)) << "a styling no run counts any more leaves the set";
    // The set has let the old styling go, so an equal new one takes its place for the rest of the
    // test.
    myB = new zTextStyling(302, nullptr, zTextStyling::Italic);
    mySet.Add(myB);
    EXPECT_EQ(Runs(theOther), "[0,2)a");
    EXPECT_EQ(theOther.DeleteText(0, 2, &mySet), &myA);
    EXPECT_EQ(Runs(theOther), "[0,0)a");
    EXPECT_TRUE(theOther.CheckRuns());

    zStyledParagraph& theThird = Make(2);
    theThird.InsertText(2, 3, myB);
    theThird.DeleteText(0, 5, &mySet);
    EXPECT_EQ(Runs(theThird), "[0,0)a") << "the styling of the first deleted run";
}

TEST_F(StyledParagraphTest, SplittingMovesTheRestAndTheEndFlag)
{
    zStyledParagraph& theParagraph = Make(3);
    theParagraph.InsertText(3, 3, myB);
    theParagraph.myFlags = zParagraph::EndsWithCR;
    // The split falls on the border between the runs, so no run is cut, and the CR goes with the
    // tail.
    auto theNew = theParagraph.Split(3, &mySet);
    auto& theSecond = static_cast<zStyledParagraph&>(*theNew);
    EXPECT_EQ(Runs(theParagraph), "[0,3)a");
    EXPECT_EQ(Runs(theSecond), "[0,3)b");
    EXPECT_EQ(theSecond.myStart, 3);
    EXPECT_EQ(theParagraph.myFlags, zParagraph::NeedsBreaking);
    EXPECT_TRUE(theSecond.IsEndFlagSet());

    auto theInside = theSecond.Split(1, &mySet);
    EXPECT_EQ(Runs(theSecond), "[0,1)b");
    EXPECT_EQ(Runs(static_cast<zStyledParagraph&>(*theInside)), "[0,2)b");

    zStyledParagraph& theWhole = Make(6);
    // A split at the full length moves no text: the CR stays with the first paragraph, and the new
    // one is empty with its end flag off.
    auto theEmpty = theWhole.Split(6, &mySet);
    EXPECT_EQ(theWhole.myLength, 6);
    EXPECT_TRUE(theWhole.IsEndFlagSet());
    EXPECT_EQ(theEmpty->myLength, 0);
    EXPECT_FALSE(theEmpty->IsEndFlagSet());

    theParagraph.Join(theSecond, &mySet);
    EXPECT_EQ(Runs(theParagraph), "[0,3)a [3,4)b");
    EXPECT_EQ(theParagraph.myLength, 4);
}

TEST_F(StyledParagraphTest, ApplyingAStyleSplitsRunsAndApplyingItEverywhereMergesThemBack)
{
    zStyledParagraph& theParagraph = Make(9);
    zTextStyling theBold(0, nullptr, zTextStyling::Bold);
    // 3 and 6 are a start and an end, not a length. The middle three characters turn bold, and one
    // run of 9 becomes three of 3.
    theParagraph.ApplyStyling(3, 6, theBold, mySet, zTextStyling::Merge);
    EXPECT_EQ(Runs(theParagraph), "[0,3)a [3,6)bits1 [6,9)a");
    const size_t theCount = mySet.GetCount();
    theParagraph.ApplyStyling(0, 9, theBold, mySet, zTextStyling::Merge);
    EXPECT_EQ(Runs(theParagraph), "[0,9)bits1");
    EXPECT_EQ(mySet.GetCount(), theCount) << "the runs found the bold styling in the set";

    zTextStyling theNothing;
    const std::string theBefore = Runs(theParagraph);
    // A styling with nothing set has nothing to merge, so the runs and the set must stay as they
    // were.
    theParagraph.ApplyStyling(0, 9, theNothing, mySet, zTextStyling::Merge);
    EXPECT_EQ(Runs(theParagraph), theBefore);
    EXPECT_EQ(mySet.GetCount(), theCount);

    zStyledParagraph& theMixed = Make(4);
    // Half plain and half bold: the style has no common value from 0 to 4, while the size has one.
    theMixed.ApplyStyling(2, 4, theBold, mySet, zTextStyling::Merge);
    zTextStyling theTarget;
    EXPECT_FALSE(theMixed.GetCommonTextAttributes(0, 4, zStyledParagraph::StyleAttribute, theTarget, false));
    EXPECT_TRUE(theMixed.GetCommonTextAttributes(0, 4, zStyledParagraph::SizeAttribute, theTarget, false));
}

TEST_F(StyledParagraphTest, CopyRangeClipsTheRunsToTheRange)
{
    zStyledParagraph& theParagraph = Make(2);
    theParagraph.InsertText(2, 3, myB);
    theParagraph.InsertText(5, 2, &myA);
    // The range from 1 to 6 takes one character of "a", three of "b" and one of "a", counted from
    // 0 again. It stops short of the end at 7, so the copy has no end flag.
    auto theCopy = theParagraph.CopyRange(0, 1, 6);
    EXPECT_EQ(Runs(static_cast<zStyledParagraph&>(*theCopy)), "[0,1)a [1,4)b [4,5)a");
    EXPECT_FALSE(theCopy->IsEndFlagSet());
    EXPECT_TRUE(theParagraph.CopyRange(0, 0, 7)->IsEndFlagSet());
}

TEST_F(StyledParagraphTest, AnEmbeddedObjectTakesItsPlaceholderAndLeavesAgain)
{
    auto& theParagraph = static_cast<zTextAggregateParagraph&>(Make(7));   // "abcdefg"
    theParagraph.InsertText(4, 1);                                          // the placeholder
    auto* theObject = new zEmbeddedStyling;
    theObject->SetObjectIndex(12);
    // The object takes over the character already at 4 and adds none, so the placeholder has to be
    // inserted first and the length stays 8.
    EXPECT_EQ(theParagraph.InsertEmbedded(4, theObject, mySet), theObject);
    EXPECT_EQ(Runs(theParagraph), "[0,4)a [4,5)? [5,8)a");
    EXPECT_EQ(theParagraph.EmbeddedRunIndexAt(4, true), 1u);

    // Typing right after the object joins the text run behind it.
    theParagraph.InsertText(5, 2);
    EXPECT_EQ(Runs(theParagraph), "[0,4)a [4,5)? [5,10)a");
    // The character goes along with the object, 10 down to 9, and the text runs of 4 and 5 become
    // one.
    theParagraph.DeleteEmbedded(4, mySet, &myA);
    EXPECT_EQ(Runs(theParagraph), "[0,9)a");
    EXPECT_FALSE(mySet.Contains(theObject)) << "the object's styling went with its last run";
}

TEST(TextLine, IsValidOnlyWithItsTextInsideAndTheCRFlagOnALastLine)
{
    zLine theLine(0, 5);
    EXPECT_TRUE(theLine.IsValid());
    theLine.SetTextEnd(3);
    EXPECT_EQ(theLine.GetTextLength(), 3);
    EXPECT_EQ(theLine.GetTextEnd(), 3);
    theLine.myLineFlags = zLine::EndsWithCR;
    EXPECT_FALSE(theLine.IsValid());
    theLine.myLineFlags |= zLine::LastLine;
    EXPECT_TRUE(theLine.IsValid());
    // A text of 6 characters does not fit in a line of 5.
    theLine.myTextLength = 6;
    EXPECT_FALSE(theLine.IsValid());
}

} // namespace
