/*
 * Checks how a text scrap is split into paragraphs at each "\r", how these are copied into an
 * existing list, and how long the longest paragraph gets when the scrap is inserted into text.
 */
#include "text/text_scrap.h"


#include <gtest/gtest.h>

namespace {

TEST(TextScrap, ParagraphsEndAfterEachMarkAndCopyWhole)
{
    zTextScrap theScrap(512);
    theScrap.SetCharacters("one\r\rtwo");
    theScrap.BuildParagraphs();
    ASSERT_EQ(theScrap.GetParagraphs().size(), 3u);
    EXPECT_EQ(theScrap.ParagraphAt(0)->myLength, 4);
    EXPECT_EQ(theScrap.ParagraphAt(1)->myLength, 1);
    EXPECT_EQ(theScrap.ParagraphAt(2)->myLength, 3);
    EXPECT_EQ(theScrap.ParagraphAt(2)->myStart, 1) << "a start is the length of the paragraph before";
    EXPECT_FALSE(theScrap.ParagraphAt(2)->IsEndFlagSet());

    zParagraphList theList;
    // The nine-character paragraph is already in the list; the copies go in after index 0, and
    // theIndex moves on to the last copy, 3.
    theList.push_back(std::make_unique<zParagraph>(0, 9));
    int32_t theIndex = 0;
    theScrap.CopyParagraphsTo(theList, theIndex, nullptr);
    ASSERT_EQ(theList.size(), 4u);
    EXPECT_EQ(theIndex, 3);
    EXPECT_EQ(theList[0]->myLength, 9);
    EXPECT_EQ(theList[1]->myLength, 4);
    EXPECT_TRUE(theList[1]->IsEndFlagSet());
    EXPECT_EQ(theList[3]->myLength, 3);
}

TEST(TextScrap, TheLongestParagraphCountsWhatItIsInsertedBetween)
{
    struct Case { const char* myCharacters; uint32_t myHead, myTail, myLongest; };
    // The first sum is 10 + 3 + 5. In the second, 10 + 3 beats 2 + 5. In the third, the inner
    // "cdefgh\r" with 7 beats the head's 1 + 3 and the tail's 0 + 1.
    const Case kCases[] = {
        {"abc", 10, 5, 18},       // one piece joins head and tail
        {"ab\rcd", 10, 5, 13},    // the head takes "ab\r", the tail "cd"
        {"ab\rcdefgh\r", 1, 1, 7},
    };
    for (const Case& theCase : kCases) {
        SCOPED_TRACE(theCase.myCharacters);
        zTextScrap theScrap;
        theScrap.SetCharacters(theCase.myCharacters);
        EXPECT_EQ(theScrap.LongestParagraphBetween(theCase.myHead, theCase.myTail), theCase.myLongest);
    }
}

}   // namespace
