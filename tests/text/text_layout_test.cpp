#include "platform/core/point.h"
#include "tests/text/fixed_layout.h"
#include "text/paragraph_styling.h"
#include "text/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(TextLayout, ParagraphsEndAtEachCRWithNoEmptyOneAfterTheLast)
{
    struct Case {
        const char* myText;
        std::vector<uint16_t> myLengths;
        bool myLastEndsWithCR;
    };
    // The CR counts towards its paragraph's length, so ab, CR, cde gives 3 and 3. An empty text
    // still has one paragraph, of length 0, and two CRs alone give two paragraphs of length 1.
    const Case kCases[] = {{"", {0}, false}, {"ab\rcde", {3, 3}, false}, {"ab\rcde\r", {3, 4}, true}, {"\r\r", {1, 1}, true}};
    for (const Case& theCase : kCases) {
        SCOPED_TRACE(theCase.myText);
        cFixedLayout theLayout(theCase.myText);
        theLayout.Lay();
        std::vector<uint16_t> theLengths;
        for (const auto& theParagraph : theLayout.GetParagraphs())
            theLengths.push_back(theParagraph->myLength);
        EXPECT_EQ(theLengths, theCase.myLengths);
        EXPECT_EQ(theLayout.GetParagraphs().back()->IsEndFlagSet(), theCase.myLastEndsWithCR);
        EXPECT_TRUE(theLayout.IsConsistent());
        const zLine& theLast = *theLayout.LineAt(theLayout.GetLineCount() - 1);
        EXPECT_EQ((theLast.myLineFlags & zLine::EndsWithCR) != 0, theCase.myLastEndsWithCR);
        EXPECT_EQ(theLast.myHeight, 18);
    }
    cFixedLayout theTwo("ab\rcde");
    theTwo.Lay();
    EXPECT_EQ(theTwo.GetParagraphs()[1]->myStart, 3) << "a start is the length of the paragraph before";
    EXPECT_EQ(theTwo.ParagraphStart(1), 3u);
}

TEST(TextLayout, LinesBreakAtWordsAndKeepTheirTrailingBlanksOutOfSight)
{
    struct Case {
        const char* myName;
        const char* myText;
        int32_t myWidth;
        const char* myLines;
    };
    // At 7 pixels a character, 70 pixels hold exactly ten, so a line as wide as the limit still
    // fits. In the third case the first line takes aaaa and all five blanks but shows four
    // characters, and the second starts at offset 9.
    const Case kCases[] = {
        {"words wrap at the right edge", "aaaa bbbb cccc dddd\r", 70, "aaaa bbbb|cccc dddd|"},
        {"a word too long is cut inside", "abcdefghijklmnop\r", 70, "abcdefghij|klmnop|"},
        {"trailing blanks stay with their line", "aaaa     bbbb\r", 35, "aaaa|bbbb|"},
        {"a character wider than the line still makes a line", "abc\r", 5, "a|b|c|"},
        {"one line when it fits", "a b c\r", 70, "a b c|"},
        {"only blanks", "    \r", 70, "|"},
    };
    for (const Case& theCase : kCases) {
        SCOPED_TRACE(theCase.myName);
        cFixedLayout theLayout(theCase.myText, theCase.myWidth);
        theLayout.Lay();
        EXPECT_EQ(theLayout.Lines(), theCase.myLines);
        EXPECT_TRUE(theLayout.IsConsistent());
        for (size_t theLine = 0; theLine < theLayout.GetLineCount(); ++theLine) {
            // A line of one character may be wider than the limit, as in the case of width 5,
            // because a line has to take at least one character to advance.
            if (theLayout.LineAt(theLine)->GetTextLength() > 1) {
                EXPECT_LE(theLayout.LineAt(theLine)->myTextWidth, theCase.myWidth);
            }
        }
    }
}

TEST(TextLayout, MarginsAlignmentAndTheNoBreakMode)
{
    cFixedLayout theIndented("    \r", 100);
    theIndented.myStyling.SetMargins(9, 9, 5);
    theIndented.Lay();
    EXPECT_EQ(theIndented.LineAt(0)->myTextLeft, 14) << "a blank paragraph starts at the margin plus the indent";

    cFixedLayout theCentred("abc\r", 100);
    theCentred.myStyling.SetAlignment(zParagraphStyling::Centre);
    theCentred.Lay();
    EXPECT_EQ(theCentred.LineAt(0)->myTextLeft, (100 - 21) / 2);

    // A line wider than the width gets no slack, rather than one that wraps round.
    cFixedLayout theRight("abcdefghij\r", 20);
    theRight.myStyling.SetAlignment(zParagraphStyling::Right);
    theRight.Lay();
    for (size_t theLine = 0; theLine < theRight.GetLineCount(); ++theLine)
        EXPECT_LE(theRight.LineAt(theLine)->myTextLeft, 20);

    cFixedLayout theTabbed("a\tb\r", 200);
    theTabbed.myStyling.SetAlignment(zParagraphStyling::Right);
    theTabbed.Lay();
    EXPECT_EQ(theTabbed.LineAt(0)->myTextLeft % 36, 0) << "a line with a TAB moves by whole stops";

    // Never broken, but measured: it has a height and can be hit.
    cFixedLayout theLong(std::string(300, 'x') + "\r", 70);
    theLong.myStyling.SetLineType(zParagraphStyling::NoBreak, 0xFFFF);
    theLong.Lay();
    EXPECT_EQ(theLong.GetLineCount(), 1u);
    EXPECT_EQ(theLong.GetParagraphs()[0]->myHeight, 18);
    EXPECT_EQ(theLong.LineAt(0)->myTextWidth, 2100);
    EXPECT_TRUE(theLong.IsConsistent());
}

TEST(TextLayout, AWindowNarrowerThanOneCharacterStillEstimatesAndBreaks)
{
    cFixedLayout theLayout("some words here\rand more\r", 10);
    theLayout.myStyling.SetMargins(9, 9, 0);   // the margins leave no width at all
    theLayout.Lay();
    // The width of 10 less two margins of 9 would be -8; it is held at 0, and the estimate at one
    // character, so that each line can still take something.
    EXPECT_EQ(theLayout.GetCharsPerLine(), 1);
    EXPECT_TRUE(theLayout.IsConsistent());
    EXPECT_EQ(theLayout.AvailableWidth(0, false), 0);
}

TEST(TextLayout, OnlyParagraphsThatArePaintedAreBroken)
{
    std::string theText;
    for (int theIndex = 0; theIndex < 50; ++theIndex)
        theText += "aaaa bbbb cccc dddd eeee\r";
    cFixedLayout theLayout(theText);
    // The estimate comes first: RebuildLayout() makes the lines without measuring, and paragraphs
    // stay marked NeedsBreaking until LayOutVisible() reaches them.
    theLayout.RecomputeWrapParameters();
    theLayout.RebuildLayout();
    EXPECT_EQ(theLayout.myMeasurements, 0) << "the estimate measures nothing";
    int32_t theTop = 0, theBottom = 0;
    EXPECT_TRUE(theLayout.LayOutVisible(40, theTop, theBottom));
    EXPECT_EQ(theTop, 0);
    EXPECT_FALSE(theLayout.GetParagraphs()[0]->myFlags & zParagraph::NeedsBreaking);
    EXPECT_TRUE(theLayout.GetParagraphs()[10]->myFlags & zParagraph::NeedsBreaking);
    EXPECT_TRUE(theLayout.IsConsistent());
    EXPECT_FALSE(theLayout.LayOutVisible(40, theTop, theBottom));
}

TEST(TextHitTest, OffsetsMapToTheLaterPlaceOnlyWhenAsked)
{
    cFixedLayout theLayout("aaaa bbbb cccc\rxy\r");   // lines "aaaa bbbb ", "cccc\r", "xy\r"
    theLayout.Lay();
    ASSERT_EQ(theLayout.Lines(), "aaaa bbbb|cccc|xy|");
    struct Case {
        uint32_t myOffset;
        bool myNext;
        int32_t myParagraph;
        uint16_t myInParagraph;
        int32_t myLine;
    };
    // The lines hold 10, 5 and 3 characters, so 10 and 15 each name two places, the end of one
    // line and the start of the next. Without the flag 15 is offset 15 of paragraph 0; with it,
    // offset 0 of paragraph 1. The end of the text, 18, has no later place.
    const Case kCases[] = {
        {0, true, 0, 0, 0},    {18, false, 1, 3, 2}, {18, true, 1, 3, 2},   // the ends, whatever the flag
        {15, false, 0, 15, 1}, {15, true, 1, 0, 2},                          // after a paragraph's CR
        {10, false, 0, 10, 0}, {10, true, 0, 10, 1},                         // at a soft line break
        {12, false, 0, 12, 1},
    };
    for (const Case& theCase : kCases) {
        SCOPED_TRACE(testing::Message() << theCase.myOffset << (theCase.myNext ? " next" : ""));
        zPosition thePosition;
        theLayout.OffsetToPosition(theCase.myOffset, thePosition, theCase.myNext);
        EXPECT_EQ(thePosition.myOffset, theCase.myOffset);
        EXPECT_EQ(thePosition.myParagraphIndex, theCase.myParagraph);
        EXPECT_EQ(thePosition.myOffsetInParagraph, theCase.myInParagraph);
        EXPECT_EQ(thePosition.myLineIndex, theCase.myLine);
    }
}

TEST(TextHitTest, APointHitsTheCharacterBoundaryAtOrLeftOfIt)
{
    cFixedLayout theLayout("aaaa bbbb cccc\rxy\r");
    theLayout.Lay();
    struct Case {
        const char* myName;
        int32_t myX;
        int32_t myY;
        uint32_t myOffset;
        int32_t myTop;
    };
    // The character at offset 1 covers x from 7 to 13, so 9 and 12 both give 1: the hit is not
    // rounded to the nearer boundary. A y of 500 falls to the last line, whose top is 2 * 18 = 36.
    const Case kCases[] = {
        {"left half of a character", 9, 5, 1, 0},
        {"right half of a character", 12, 5, 1, 0},
        {"right of the text: before the CR", 69, 20, 14, 18},
        {"below the last line", 3, 500, 15, 36},
        {"left of everything", -5, 20, 10, 18},
    };
    for (const Case& theCase : kCases) {
        SCOPED_TRACE(theCase.myName);
        zPosition thePosition;
        int32_t theX = 0;
        EXPECT_EQ(theLayout.PointToPosition(cPoint(theCase.myX, theCase.myY), thePosition, theX), theCase.myTop);
        EXPECT_EQ(thePosition.myOffset, theCase.myOffset);
        cPoint thePoint;
        theLayout.PositionToPoint(thePosition, thePoint);
        EXPECT_EQ(thePoint.GetY(), theCase.myTop);
        EXPECT_EQ(thePoint.GetX(), theX);
    }
}

TEST(TextHitTest, WordsAreFoundAroundAnOffset)
{
    cFixedLayout theLayout("one  two three\r");
    int64_t theStart, theEnd;
    // The end is one past the word: two covers offsets 5 to 7, which gives 5 and 8. Offset 3 is a
    // blank, so there the search fails.
    EXPECT_TRUE(theLayout.WordAt(6, theStart, theEnd));
    EXPECT_EQ(theStart, 5);
    EXPECT_EQ(theEnd, 8);
    EXPECT_FALSE(theLayout.WordAt(3, theStart, theEnd));
    EXPECT_EQ(theStart, -1);
    uint32_t theOffset = 1;
    EXPECT_TRUE(theLayout.MoveByWord(theOffset, zTextLayout::Forward));
    EXPECT_EQ(theOffset, 5u);
    EXPECT_TRUE(theLayout.MoveByWord(theOffset, zTextLayout::Forward));
    EXPECT_EQ(theOffset, 9u);
    EXPECT_TRUE(theLayout.MoveByWord(theOffset, zTextLayout::Backward));
    EXPECT_EQ(theOffset, 5u);
    EXPECT_TRUE(zTextLayout::IsInsertableChar('a'));
    EXPECT_FALSE(zTextLayout::IsInsertableChar(1));
    EXPECT_FALSE(zTextLayout::IsInsertableChar(129));
    EXPECT_TRUE(zTextLayout::IsInsertableChar(160));
}

} // namespace

namespace {

// Types theInsert at theAt as the editing code does: the text, the paragraph and the line that
// holds the place grow, the later lines of the paragraph move.
size_t TypeInto(cFixedLayout& theLayout, uint32_t theAt, const std::string& theInsert)
{
    zPosition thePosition;
    theLayout.OffsetToPosition(theAt, thePosition, false);
    theLayout.myText.insert(theAt, theInsert);
    const auto theCount = uint16_t(theInsert.size());
    zParagraph& theParagraph = *theLayout.ParagraphAt(size_t(thePosition.myParagraphIndex));
    theParagraph.InsertText(thePosition.myOffsetInParagraph, theCount);
    // Starts are relative to the paragraph before, so only the next one changes, and it is set
    // after InsertText() has lengthened this paragraph.
    if (zParagraph* theNext = theLayout.ParagraphAt(size_t(thePosition.myParagraphIndex) + 1))
        theNext->myStart = theParagraph.myLength;
    const size_t theFirst = theLayout.FirstLineOf(size_t(thePosition.myParagraphIndex));
    const size_t theLine = size_t(thePosition.myLineIndex);
    theLayout.LineAt(theLine)->myLength = uint16_t(theLayout.LineAt(theLine)->myLength + theCount);
    // Line starts count from the paragraph's start, so the lines after the edited one move by
    // theCount, and the loop stops at this paragraph's last line.
    for (size_t theAfter = theLine + 1; theAfter < theFirst + theParagraph.myLineCount; ++theAfter)
        theLayout.LineAt(theAfter)->myStart = uint16_t(theLayout.LineAt(theAfter)->myStart + theCount);
    return theLine;
}

TEST(TextLayout, RebreakingAfterAnEditGivesTheLinesOfAFreshLayout)
{
    struct Case {
        const char* myName;
        uint32_t myAt;
        const char* myInsert;
    };
    const Case kCases[] = {
        {"a word grows onto the next line", 3, "xxxx"},
        {"a blank lets a word move up", 9, " "},
        {"a long word pushes lines down", 21, "yyyyyyyyyyyyyyyyyyyy"},
        {"typing on the last line", 40, "z"},
        {"nothing moves", 1, "q"},
    };
    const std::string theText = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii\rnext\r";
    for (const Case& theCase : kCases) {
        SCOPED_TRACE(theCase.myName);
        cFixedLayout theLayout(theText);
        theLayout.Lay();
        const size_t theLine = TypeInto(theLayout, theCase.myAt, theCase.myInsert);
        size_t theFirst = 0, theLast = 0;
        int32_t theHeight = 0;
        // Breaking starts at the edited line, yet theHeight must come back as the height of the
        // complete paragraph, not of the changed lines alone.
        theLayout.RebreakFromLine(0, theLine, theFirst, theLast, theHeight);
        EXPECT_LE(theFirst, theLast);

        cFixedLayout theFresh(theLayout.myText);
        theFresh.Lay();
        EXPECT_EQ(theLayout.Lines(), theFresh.Lines());
        EXPECT_EQ(theHeight, theFresh.GetParagraphs()[0]->myHeight);
        EXPECT_TRUE(theLayout.IsConsistent());
    }
}

// The line breaking as it was before it stopped at what the width can hold: it scanned and
// measured to the end of a long word for every line. The lines of today's breaking must be the
// same wherever that one measured no width past 65,535 pixels.
class cReferenceLayout : public cFixedLayout {
public:
    using cFixedLayout::cFixedLayout;

    // Narrow and wide characters, and a hook that lets a line end after a hyphen.
    uint16_t MeasureText(const zPosition&, std::string_view theText, int32_t theX, int32_t theTabOrigin, uint16_t& theHeight,
                         uint16_t& theAscent) override
    {
        // The position starts at theX and not at 0, since a TAB goes to the next stop counted from
        // theTabOrigin. With origin 0, a TAB at 7 goes to (0 + 1) * 36 = 36, and one at 36 goes on
        // to 72, so a TAB is at least one pixel wide.
        int32_t theAt = theX;
        for (char theChar : theText)
            theAt = theChar == '\t' ? theTabOrigin + ((theAt - theTabOrigin) / 36 + 1) * 36
                                    : theAt + (theChar == 'i' ? 2 : theChar == 'm' ? 11 : 7);
        theHeight = 18;
        theAscent = 14;
        return uint16_t(theAt - theX);
    }
    bool CanBreakAfter(uint32_t theOffset) const override { return theOffset < myText.size() && myText[theOffset] == '-'; }

    struct Line {
        uint16_t myStart, myLength, myVisible, myWidth, myLeft, myHeight;
        friend bool operator==(const Line&, const Line&) = default;
    };
    // The lines of every paragraph as the reference breaks them, and as they stand now.
    std::vector<Line> ReferenceLines()
    {
        std::vector<Line> theLines;
        for (size_t theParagraph = 0; theParagraph < GetParagraphs().size(); ++theParagraph) {
            const zParagraph& theEntry = *GetParagraphs()[theParagraph];
            // The entry is the laid line itself, so for a paragraph without a visible character
            // the later comparison tests little more than that it has one line.
            if (!HasNonBlank(theParagraph)) {
                theLines.push_back(Laid()[FirstLineOf(theParagraph)]);   // no breaking at all
                continue;
            }
            // The loop ends because ReferenceBreakLine() returns a length of at least 1 and at
            // most what is left of the paragraph.
            for (uint16_t theAt = 0; theAt < theEntry.myLength;) {
                const bool theIsFirst = theAt == 0;
                // theX goes in as the line's start, which depends on whether it is the first line,
                // and comes back moved when the line is centred or right-aligned.
                int32_t theX = StartX(theParagraph, theIsFirst);
                uint16_t theLength, theVisible, theMeasured, theHeight, theAscent;
                ReferenceBreakLine(theParagraph, ParagraphStart(theParagraph), theAt, AvailableWidth(theParagraph, theIsFirst),
                                   theX, theLength, theVisible, theMeasured, theHeight, theAscent);
                // A negative indent can put the start left of 0; it is held at 0 before it goes
                // into an unsigned field.
                theLines.push_back({theAt, theLength, theVisible, theMeasured, uint16_t(std::max(theX, 0)), theHeight});
                theAt = uint16_t(theAt + theLength);
            }
        }
        return theLines;
    }
    std::vector<Line> Laid() const
    {
        std::vector<Line> theLines;
        for (size_t theLine = 0; theLine < GetLineCount(); ++theLine) {
            const zLine& l = *LineAt(theLine);
            theLines.push_back({l.myStart, l.myLength, l.myTextLength, l.myTextWidth, l.myTextLeft, l.myHeight});
        }
        return theLines;
    }

    // Breaks one line: it guesses an end, widens it by whole words until the width is reached,
    // then gives words back until the text fits. theLength counts the trailing blanks and the CR,
    // theVisible leaves them out, and theMeasured is in pixels. The paragraph must have a
    // character left at theLineStart.
    void ReferenceBreakLine(size_t theParagraph, uint32_t theParagraphStart, uint16_t theLineStart, uint16_t theWidth,
                            int32_t& theX, uint16_t& theLength, uint16_t& theVisible, uint16_t& theMeasured,
                            uint16_t& theHeight, uint16_t& theAscent)
    {
        const zParagraph& theEntry = *myParagraphs[theParagraph];
        // theA is the line's first character and theE, below, its last one, both as offsets in the
        // whole text. They are signed because the searches report failure with a negative number.
        const int64_t theA = int64_t(theParagraphStart) + theLineStart;
        const int64_t theEndOfParagraph = int64_t(theParagraphStart) + theEntry.myLength;
        const std::string_view theText = GetCharacters();
        const uint16_t theLeft = LeftMargin(theParagraph);
        const zPosition theStartPosition(uint32_t(theA), int32_t(theParagraph), theLineStart, 0);
        // theLast is inclusive. A call that measures also sets theHeight and theAscent, so they
        // are those of the last text measured.
        auto theMeasure = [&](int64_t theLast) -> uint16_t {
            if (theLast < theA)
                return 0;
            return MeasureText(theStartPosition, theText.substr(size_t(theA), size_t(theLast - theA + 1)), theX, theLeft,
                               theHeight, theAscent);
        };

        // 1-2: a candidate of the estimated length, moved to a word boundary.
        const auto theCandidate = uint16_t(std::min<int64_t>(theEndOfParagraph - theA, std::max<uint16_t>(myCharsPerLine, 1)));
        int64_t theE = theA + theCandidate - 1;
        theVisible = theMeasured = theHeight = theAscent = 0;
        if (IsBlankChar(uint32_t(theE))) {
            // The guess ended on a blank: go back to the last visible character. With only blanks
            // since theA, go forward to the end of the next word, so that the line is tried with a
            // word in it.
            const int64_t theNonBlank = SkipBlanks(theE, Backward, theA);
            int64_t theWordStart, theWordEnd;
            if (theNonBlank >= 0)
                theE = theNonBlank;
            else if (WordBounds(theE, theA, theEndOfParagraph, theWordStart, theWordEnd, Forward))
                theE = theWordEnd;
        } else if (!CanBreakAfter(uint32_t(theE))) {
            // The guess cut a word: go on to its end, one before the next break character, or to
            // the paragraph's last non-blank when there is none. In "aaaa bbbb cccc dddd" a guess
            // ending at 11 moves to 13.
            const int64_t theBreak = FindBreakChar(theE, Forward, theEndOfParagraph - 1);
            if (theBreak >= 0) {
                theE = theBreak - 1;
            } else {
                const int64_t theLast = SkipBlanks(theEndOfParagraph - 1, Backward, theA);
                theE = theLast >= 0 ? theLast : theEndOfParagraph - 1;
            }
        }
        // 3-4: measure, and take whole words while they fit.
        uint16_t theW = theMeasure(theE);
        // The word that goes past the width is kept here and taken off again in step 5. An exact
        // fit stops the loop, as one more character could not fit.
        while (theW < theWidth && theE + 1 < theEndOfParagraph) {
            int64_t theWordStart, theWordEnd;
            if (!WordBounds(theE + 1, theA, theEndOfParagraph, theWordStart, theWordEnd, Forward))
                break;
            theE = theWordEnd;
            theW = theMeasure(theE);
        }
        // 5: give words back while the line is too wide; a word alone is cut character by character.
        bool theBlankLine = false;
        while (theW > theWidth && theE > theA) {
            // The search starts one before theE, so each round shortens the line and the loop
            // ends; theE > theA keeps one character even when it is too wide.
            const int64_t theBreak = FindBreakChar(theE - 1, Backward, theA);
            if (theBreak < 0) {
                // A word wider than the line: the most characters that fit, found by halving, since
                // giving back one at a time measures a long word as often as it has characters.
                // A character is at least a pixel wide: no more than the width's worth can fit.
                int64_t theLow = theA, theHigh = std::min<int64_t>(theE - 1, theA + theWidth);
                // theLow is the last character known to fit, or the line's first, which is taken
                // in any case. The middle is rounded up so that theLow moves even when only two
                // are left. Sixteen characters of 7 pixels at width 70: theHigh is 14, the middles
                // are 7, 11, 9 and 10, and theLow ends at 9, ten characters.
                while (theLow < theHigh) {
                    const int64_t theMiddle = theLow + (theHigh - theLow + 1) / 2;
                    if (theMeasure(theMiddle) <= theWidth)
                        theLow = theMiddle;
                    else
                        theHigh = theMiddle - 1;
                }
                theE = theLow;
            } else {
                const int64_t theNonBlank = SkipBlanks(theBreak, Backward, theA);
                // Only blanks stand before a word that is too wide: they become a line of their
                // own and the word starts the next one. Leaving the loop skips the measuring, so
                // theW stays above theWidth and step 7 adds no slack.
                if (theNonBlank < 0) {
                    theLength = uint16_t(theBreak - theA + 1);
                    theVisible = 0;
                    theBlankLine = true;
                    break;
                }
                theE = theNonBlank;
            }
            theW = theMeasure(theE);
        }
        // 6: the line keeps its trailing blanks and, at the paragraph's end, the CR.
        if (!theBlankLine) {
            theVisible = uint16_t(std::max<int64_t>(theE - theA + 1, 0));
            // For aaaa, five blanks and bbbb at width 35, theE is 3 and theVisible 4; the next
            // non-blank is at 9, so theLength is 9 and the next line starts with bbbb. When only
            // blanks and the CR remain, the line takes all of them.
            const int64_t theNext = SkipBlanks(theE + 1, Forward, theEndOfParagraph - 1);
            theLength = uint16_t((theNext < 0 ? theEndOfParagraph : theNext) - theA);
        }
        // A line always advances.
        theLength = uint16_t(std::clamp<int64_t>(theLength, 1, theEndOfParagraph - theA));
        theVisible = std::min(theVisible, theLength);
        // 7: centred and right-aligned lines; a line wider than the width gets no slack.
        const zParagraphStyling* theStyling = GetParagraphStylingAt(theParagraph);
        const uint16_t theAlignment = theStyling ? theStyling->GetAlignment() : uint16_t(zParagraphStyling::Left);
        if (theAlignment == zParagraphStyling::Centre || theAlignment == zParagraphStyling::Right) {
            uint16_t theSlack = theW < theWidth ? uint16_t(theWidth - theW) : 0;
            if (theAlignment == zParagraphStyling::Centre)
                theSlack = uint16_t(theSlack >> 1);
            // Moving the text by whole tab intervals keeps its TABs on the stops, which are
            // counted from theLeft. For a, TAB, b at width 200 with stops every 36 pixels, the
            // text is 43 wide, the slack 157, and taking off 157 % 36 = 13 leaves 144, four stops.
            if (theText.substr(size_t(theA), theLength).find('\t') != std::string_view::npos)
                theSlack = uint16_t(theSlack - theSlack % myTabInterval);
            theX = theLeft + theSlack;
        }
        // 8-9
        while (theVisible > 0 && IsBlankChar(uint32_t(theA + theVisible - 1)))
            --theVisible;
        theMeasured = theW;
    }
};

TEST(TextLayout, LinesBreakAsTheyDidBeforeBreakingStoppedAtWhatTheWidthHolds)
{
    // Words of every length up to well past a line, blank runs, TABs, hyphens, object
    // placeholders, in paragraphs short enough that no width wraps round.
    std::mt19937 theRandom(40);
    // There are 21 letters, as the % 21 below expects, which leaves out the closing null. The
    // widest, m, stands twice and so comes up more often.
    const char kLetters[] = "abcdeimmnopqrstuvwxyz";
    std::string theText;
    for (int theParagraph = 0; theParagraph < 60; ++theParagraph) {
        const size_t theLength = theRandom() % 900;
        std::string theLine;
        while (theLine.size() < theLength) {
            switch (theRandom() % 12) {
            case 0: theLine += std::string(1 + theRandom() % 9, ' '); break;
            case 1: theLine += '\t'; break;
            case 2: theLine += '-'; break;
            case 3: theLine += '\1'; break;
            case 4: theLine += std::string(40 + theRandom() % 200, kLetters[theRandom() % 21]); break;
            default:
                for (size_t n = 1 + theRandom() % 12; n > 0; --n)
                    theLine += kLetters[theRandom() % 21];
                theLine += ' ';
            }
        }
        // Every seventh string has no CR and runs on into the next, so the 60 strings make 52
        // paragraphs.
        theText += theLine + (theParagraph % 7 == 6 ? "" : "\r");
    }
    struct Case {
        const char* myName;
        int32_t myWidth;
        uint16_t myAlignment;
        uint8_t myLeft, myRight;
        int8_t myIndent;
    };
    // At width 5 no letter fits but i, which is 2 wide; 10 less margins of 9 and 9 leaves 0. Both
    // cases need the rule that a line takes at least one character.
    const Case kCases[] = {
        {"narrower than a character", 5, zParagraphStyling::Left, 0, 0, 0},
        {"no width at all", 10, zParagraphStyling::Left, 9, 9, 0},
        {"a narrow pane", 60, zParagraphStyling::Left, 0, 0, 0},
        {"a pane with margins and an indent", 300, zParagraphStyling::Left, 9, 12, 20},
        {"centred", 170, zParagraphStyling::Centre, 4, 4, 0},
        {"right-aligned", 650, zParagraphStyling::Right, 0, 0, -5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        cReferenceLayout theLayout(theText, c.myWidth);
        theLayout.myStyling.SetAlignment(c.myAlignment);
        theLayout.myStyling.SetMargins(c.myLeft, c.myRight, c.myIndent);
        theLayout.Lay();
        EXPECT_TRUE(theLayout.IsConsistent());
        const auto theReference = theLayout.ReferenceLines();
        const auto theLaid = theLayout.Laid();
        // The counts are compared first because the loop below indexes both vectors by the length
        // of one.
        ASSERT_EQ(theReference.size(), theLaid.size());
        for (size_t theLine = 0; theLine < theLaid.size(); ++theLine) {
            const auto& r = theReference[theLine];
            const auto& l = theLaid[theLine];
            ASSERT_TRUE(r == l) << "line " << theLine << ": start " << r.myStart << "/" << l.myStart << ", length "
                                << r.myLength << "/" << l.myLength << ", visible " << r.myVisible << "/" << l.myVisible
                                << ", width " << r.myWidth << "/" << l.myWidth << ", left " << r.myLeft << "/" << l.myLeft;
        }
    }
}

} // namespace
