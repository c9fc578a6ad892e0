/*
 * Checks the byte form of a styled text against two forms written out by hand, one plain and one
 * with stylings and an embedded object. The bytes go through cText into paragraphs and a styling
 * set, the model is compared, and writing it back must give the same bytes. A styling is referred
 * to by its number: 0 is the default, and the others are counted from 1 through the objects, the
 * paragraph stylings and the text stylings in turn. Later tests patch or cut the hand-made bytes,
 * so a change to either constant moves the offsets they use.
 */
#include "platform/frame/kes_general.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/text/linear_text_support.h"
#include "tests/text/text_model_support.h"
#include "text/embedded_styling.h"
#include "text/linear_text.h"
#include "text/paragraph_styling.h"
#include "text/styling_set.h"
#include "text/text_aggregate_paragraph.h"

#include <gtest/gtest.h>

namespace {

// "abc" in the default stylings, no closing CR.
const Bytes kPlainABC = {
    0x01, 0x00,                                      // version 1
    0x00, 0x00, 0x00, 0x00,                          // no embedded objects
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // no paragraph stylings, roots or based
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // no text stylings
    0x01, 0x00, 0x00, 0x00,                          // one paragraph
    0x03, 0xC0, 0x00, 0x00,                          // length 3, styling 0 (the default)
    0x03, 0x40, 0x00, 0x00,                          // run of 3, styling 0
    0x00, 0x00,                                      // no CR at the end
};

// Two paragraphs, "ab<object>c\r" and "xyz\r", with a named paragraph style, a named text style and
// a bold red styling based on it, and one embedded object.
const Bytes kStyled = {
    0x01, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x07, 0x00,              // embedded: object 7 (number 1)
    0x01, 0x00, 0x00, 0x00, 0x2C, 0x01,              // paragraph roots: style 300 (number 2)
    0x00, 0x00, 0x00, 0x00,                          // no based paragraph stylings
    0x01, 0x00, 0x00, 0x00, 0x2D, 0x01,              // text roots: style 301 (number 3)
    0x01, 0x00, 0x00, 0x00,                          // one based text styling (number 4):
    0x03, 0x00, 0x2D, 0x0E, 0x01, 0x00, 0x13,        //   on 3, family 45, 14 points, bold, red
    0x02, 0x00, 0x00, 0x00,                          // two paragraphs
    0x05, 0xC0, 0x02, 0x00,                          // length 5, styling 2
    0x02, 0x40, 0x03, 0x00,                          //   2 in style 301
    0x01, 0x40, 0x01, 0x00,                          //   the object
    0x02, 0x40, 0x04, 0x00,                          //   2 in the based styling
    0x03, 0x80,                                      // length 3, same styling, same run styling
    0x01, 0x00,                                      // ends with a CR
};

// Overwrites bytes in a copy, so the shared constants stay as they are, and never changes the
// length. theAt plus the new bytes must fit in the form, because std::copy does not extend it.
Bytes With(Bytes theBytes, size_t theAt, std::initializer_list<uint8_t> theNew)
{
    std::copy(theNew.begin(), theNew.end(), theBytes.begin() + std::ptrdiff_t(theAt));
    return theBytes;
}

TEST(LinearText, ReadsTheHandMadeStyledTextAndWritesTheSameBytes)
{
    cText theText;
    theText.Read(kStyled);
    ASSERT_EQ(theText.myParagraphs.size(), 2u);
    zTextAggregateParagraph& theFirst = theText.At(0);
    zTextAggregateParagraph& theSecond = theText.At(1);
    EXPECT_EQ(theFirst.myLength, 5);
    EXPECT_EQ(theSecond.myStart, 5) << "a paragraph's start is the length of the one before";
    EXPECT_EQ(theFirst.GetParagraphStyling()->GetStyleId(), 300);
    EXPECT_EQ(theSecond.GetParagraphStyling(), theFirst.GetParagraphStyling());
    // No names are given, so RunsOf shows a text styling by its style bits and the embedded object
    // as "?". The run lengths 2, 1 and 2 of the form become borders at 2, 3 and 5.
    EXPECT_EQ(RunsOf(theFirst, {}), "[0,2)bits0 [2,3)? [3,5)bits1");
    ASSERT_TRUE(theFirst.GetRun(1)->IsEmbedded());
    EXPECT_EQ(theFirst.GetRun(1)->GetEmbeddedStyling()->GetObjectIndex(), 7);
    const zTextStyling* theBold = theFirst.GetRun(2)->GetTextStyling();
    EXPECT_EQ(theBold->GetStyleId(), 301);
    EXPECT_EQ(theBold->GetBase(), theFirst.GetRun(0)->GetTextStyling());
    EXPECT_EQ(theBold->GetFamily(), 45);
    EXPECT_EQ(theBold->GetSize(), 14);
    EXPECT_EQ(theBold->GetColor(), 19);
    EXPECT_EQ(theSecond.GetRun(0)->myStyling, theBold) << "runs left out take the last run's styling";
    EXPECT_TRUE(theSecond.IsEndFlagSet());
    EXPECT_TRUE(theFirst.CheckRuns());
    EXPECT_TRUE(theSecond.CheckRuns());
    // Object 7, paragraph style 300, text style 301 and the bold styling based on it; the defaults
    // are not counted.
    EXPECT_EQ(theText.mySet.GetCount(), 4u);

    // The writer has to choose the short forms again, such as the lone word 0x8003 for the second
    // paragraph, whose stylings repeat the ones before it.
    EXPECT_EQ(theText.Write(), kStyled);
}

TEST(LinearText, WritesAPlainParagraphAsTheHandMadeForm)
{
    cText theText;
    theText.myParagraphs.push_back(
        std::make_unique<zTextAggregateParagraph>(0, 3, &theText.myDefaultParagraph, &theText.myDefaultText));
    // The hand-made form ends with a zero flag word, so the end flag must be off before writing.
    theText.myParagraphs[0]->SetEndFlag(false);
    EXPECT_EQ(theText.Write(), kPlainABC);

    cText theRead;
    theRead.Read(kPlainABC);
    ASSERT_EQ(theRead.myParagraphs.size(), 1u);
    EXPECT_EQ(theRead.At(0).myLength, 3);
    EXPECT_EQ(theRead.At(0).GetRun(0)->myStyling, &theRead.myDefaultText);
    EXPECT_FALSE(theRead.At(0).IsEndFlagSet());
}

TEST(LinearText, LongParagraphsTakeTheLongForm)
{
    struct Case {
        uint16_t myLength;
        Bytes myHeader;   // the bytes after the paragraph count
    };
    // The low 14 bits of a header or run word hold the length, and the two bits above are flags.
    // 16382 is 0x3FFE and still fits: with 0xC000 it gives the header 0xFFFE, with 0x4000 the run
    // 0x7FFE. 16383 is 0x3FFF and takes the long form, where the header starts with 0xFFFF and the
    // length follows in a word of its own.
    const Case kCases[] = {
        {16382, {0xFE, 0xFF, 0x00, 0x00, 0xFE, 0x7F, 0x00, 0x00}},
        {16383, {0xFF, 0xFF, 0x00, 0xC0, 0xFF, 0x3F, 0x00, 0x00, 0x00, 0x40, 0xFF, 0x3F, 0x00, 0x00}},
    };
    for (const Case& theCase : kCases) {
        SCOPED_TRACE(theCase.myLength);
        cText theText;
        theText.myParagraphs.push_back(std::make_unique<zTextAggregateParagraph>(0, theCase.myLength, &theText.myDefaultParagraph,
                                                                                 &theText.myDefaultText));
        const Bytes theBytes = theText.Write();
        // The first header is at 26, behind 2 bytes of version, five table counts of 4 bytes and
        // the paragraph count of 4. The last 2 bytes are the end flag.
        const Bytes theHeader(theBytes.begin() + 26, theBytes.end() - 2);
        EXPECT_EQ(theHeader, theCase.myHeader);
        cText theRead;
        theRead.Read(theBytes);
        EXPECT_EQ(theRead.At(0).myLength, theCase.myLength);
        EXPECT_TRUE(theRead.At(0).CheckRuns());
    }
}

TEST(LinearText, ALongTextIsStoredWholeInAnElementsContent)
{
    // 40,000 paragraphs, each written as its header word, pass the 64 KB of a store record; an
    // element's content has a 32-bit length and takes them.
    cText theText;
    for (int theIndex = 0; theIndex < 40000; ++theIndex) {
        // The first argument is the length of the paragraph before, and 0 for the first one.
        theText.myParagraphs.push_back(
            std::make_unique<zTextAggregateParagraph>(theIndex ? 6 : 0, 6, &theText.myDefaultParagraph, &theText.myDefaultText));
    }
    const Bytes theBytes = theText.Write();
    // 26 bytes come before the first paragraph, which takes 8 with its run; the other 39,999 take
    // 2 each and the end flag 2, so 80,034 in all.
    EXPECT_GT(theBytes.size(), 65535u);
    cText theRead;
    theRead.Read(theBytes);
    ASSERT_EQ(theRead.myParagraphs.size(), 40000u);
    EXPECT_EQ(theRead.At(39999).myLength, 6);
}

TEST(LinearText, NumbersRunOnAcrossTheTablesAndEmptyParagraphsAreLeftOut)
{
    cText theText;
    auto* theRoot = new zParagraphStyling(300);
    theText.mySet.Add(theRoot);
    zEmbeddedStyling* theObjects[2] = {new zEmbeddedStyling, new zEmbeddedStyling};
    theObjects[0]->SetObjectIndex(5);
    theObjects[1]->SetObjectIndex(6);
    // The middle paragraph has length 0. It must not reach the form, because the reader refuses an
    // empty paragraph.
    for (uint16_t theLength : {uint16_t(4), uint16_t(0), uint16_t(2)})
        theText.myParagraphs.push_back(std::make_unique<zTextAggregateParagraph>(0, theLength, theRoot, &theText.myDefaultText));
    theText.At(0).InsertEmbedded(1, theObjects[0], theText.mySet);
    theText.At(0).InsertEmbedded(2, theObjects[1], theText.mySet);
    const Bytes theBytes = theText.Write();
    // Objects 5 and 6 take the numbers 1 and 2, so the paragraph styling comes third.
    EXPECT_EQ(theRoot->GetTableIndex(), 3);
    // Byte 28 is the low byte of the paragraph count: before it are 2 bytes of version, 8 of
    // object table, 6 of paragraph roots and 12 for three empty counts.
    EXPECT_EQ(theBytes[28], 2) << "two paragraphs counted";

    cText theRead;
    theRead.Read(theBytes);
    ASSERT_EQ(theRead.myParagraphs.size(), 2u);
    EXPECT_EQ(RunsOf(theRead.At(0), {{&theRead.myDefaultText, "t"}}), "[0,1)t [1,2)? [2,3)? [3,4)t");
}

TEST(LinearText, MergingReusesEqualStylingsOfTheSet)
{
    cText theText;
    theText.Read(kStyled);
    zTextStyling* theBold = theText.At(0).GetRun(2)->GetTextStyling();
    // Taken after the first read, so the check below sees just the runs that the second read adds.
    const int32_t theCount = theBold->GetRefCount();
    zParagraphList theMore;
    zDecompressor theSource(kStyled.data(), uint32_t(kStyled.size()), 0);
    ReadLinearText(theSource, theMore, theText.mySet, true, &theText.myDefaultParagraph, &theText.myDefaultText);
    EXPECT_EQ(theText.mySet.GetCount(), 5u) << "only the embedded object is read anew";
    EXPECT_EQ(static_cast<zStyledParagraph&>(*theMore[1]).GetRun(0)->myStyling, theBold);
    // The form uses the bold styling twice, in the last run of the first paragraph and for the
    // whole of the second.
    EXPECT_EQ(theBold->GetRefCount(), theCount + 2);
    theMore.clear();
}

TEST(LinearText, ADamagedFormIsRefusedWithTheReadingError)
{
    struct Case {
        const char* myName;
        Bytes myBytes;
    };
    // Offsets count bytes in the untouched form. In kPlainABC the paragraph count is at 22, the
    // header at 26, the run at 30 and the end flag at 34. In kStyled the base number is at 28, the
    // paragraph count at 35, the first run at 43 and the second header at 55.
    const Case kCases[] = {
        {"version 2", With(kPlainABC, 0, {0x02})},
        {"no paragraphs", With(kPlainABC, 22, {0x00})},
        {"end flag 2", With(kPlainABC, 34, {0x02})},
        {"short run of length 0", With(kPlainABC, 30, {0x00, 0x40})},
        {"run past its paragraph", With(kPlainABC, 30, {0x04, 0x40})},
        {"empty paragraph", With(kPlainABC, 26, {0x00, 0xC0})},
        {"paragraph styling number of nothing", With(kPlainABC, 28, {0x09})},
        {"object run of length 2", With(kStyled, 47, {0x02, 0x40})},
        {"text run naming the object, length 2", With(kStyled, 45, {0x01, 0x00})},
        {"base numbered past the list", With(kStyled, 28, {0x09})},
        {"base of the wrong kind", With(kStyled, 28, {0x02})},
        {"table count past the end", With(kStyled, 2, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"paragraph count past the end", With(kStyled, 35, {0xFF, 0xFF, 0xFF, 0x0F})},
        {"header expected", With(kStyled, 55, {0x03, 0x00})},
    };
    for (const Case& theCase : kCases) {
        SCOPED_TRACE(theCase.myName);
        cText theText;
        try {
            theText.Read(theCase.myBytes);
            ADD_FAILURE() << "read";
        } catch (const xKesGeneral& theError) {
            EXPECT_EQ(theError.GetCode(), kLinearTextReadError);
        }
        // The error can come after some paragraphs were read, so whatever is left in the list must
        // still hold together.
        for (const auto& theParagraph : theText.myParagraphs) {
            auto& theStyled = static_cast<zStyledParagraph&>(*theParagraph);
            EXPECT_TRUE(theStyled.CheckRuns()) << "no run reaches past its paragraph";
        }
    }
}

TEST(LinearText, EveryCutOfTheFormIsRefused)
{
    // The longest cut keeps 58 of the 59 bytes and splits the closing flag word, so even the last
    // byte has to be demanded by the reader.
    for (size_t theLength = 0; theLength < kStyled.size(); ++theLength) {
        SCOPED_TRACE(theLength);
        cText theText;
        const Bytes theCut(kStyled.begin(), kStyled.begin() + std::ptrdiff_t(theLength));
        try {
            theText.Read(theCut);
            ADD_FAILURE() << "read";
        } catch (const xKesGeneral& theError) {
            EXPECT_EQ(theError.GetCode(), kLinearTextReadError);
        }
    }
}

TEST(LinearText, AParagraphWithoutStylingsOrAnEmptyRunIsNotWritten)
{
    cText theText;
    // A zParagraph is not a zTextAggregateParagraph, so At must not be used on this text.
    theText.myParagraphs.push_back(std::make_unique<zParagraph>(0, 3));
    try {
        theText.Write();
        ADD_FAILURE() << "written";
    } catch (const xKesGeneral& theError) {
        EXPECT_EQ(theError.GetCode(), kLinearTextWriteError);
    }
    // A text with no paragraphs is refused too, which matches the reader's refusal of a paragraph
    // count of 0.
    cText theEmpty;
    try {
        theEmpty.Write();
        ADD_FAILURE() << "written";
    } catch (const xKesGeneral& theError) {
        EXPECT_EQ(theError.GetCode(), kLinearTextWriteError);
    }
}

} // namespace
