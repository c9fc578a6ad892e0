/*
 * Splits a text into paragraphs and lines and converts between offsets, positions and points.
 * RebuildLayout gives paragraphs estimated lines and marks them NeedsBreaking; LayOutVisible and
 * LayOutThrough later replace the estimates with measured lines through BreakParagraphAt and
 * BreakLine, and RebreakFromLine repairs one paragraph from a given line on. The lines of all
 * paragraphs share one flat list, myLines, and a paragraph's share is found by summing
 * myLineCount, so line counts, heights and the document height have to change together. A
 * paragraph's myStart counts from the previous paragraph's start, a line's from its own
 * paragraph's start.
 */
#include "text/text_layout.h"

#include "platform/core/point.h"
#include "text/paragraph_styling.h"

#include <algorithm>

namespace {

uint8_t CharAt(std::string_view theText, int64_t theOffset)
{
    return static_cast<uint8_t>(theText[size_t(theOffset)]);
}

// Returns the first offset whose character passes theTest, or -1. theLimit is included in both
// directions, so a caller with an exclusive end passes end - 1. A forward search starting below 0
// begins at 0 and a backward one starting past the text begins at its last character; an empty
// text gives -1.
template <typename Test>
int64_t Search(std::string_view theText, int64_t theOffset, uint16_t theDirection, int64_t theLimit, Test theTest)
{
    const int64_t theSize = int64_t(theText.size());
    if (theDirection == zTextLayout::Forward) {
        for (int64_t theAt = std::max<int64_t>(theOffset, 0); theAt <= theLimit && theAt < theSize; ++theAt)
            if (theTest(CharAt(theText, theAt)))
                return theAt;
        return -1;
    }
    for (int64_t theAt = std::min(theOffset, theSize - 1); theAt >= theLimit && theAt >= 0; --theAt)
        if (theTest(CharAt(theText, theAt)))
            return theAt;
    return -1;
}

// The next word forward from theOffset before theHigh (theOffset is at least the low end):
// past the rest of a word and the blanks after it; the word ends before the next break
// character, or right after a character the layout can break after.
template <typename NextBreak>
bool NextWord(const zTextLayout& theLayout, int64_t theOffset, int64_t theHigh, int64_t& theStart, int64_t& theEnd,
              NextBreak theNextBreak)
{
    int64_t theAt = theOffset;
    if (!theLayout.IsBlankChar(uint32_t(theAt))) {
        // A character that can be broken after ends its word itself, so one step is enough; if it
        // is the last before theHigh, no word follows.
        if (theLayout.CanBreakAfter(uint32_t(theAt))) {
            if (theAt >= theHigh - 1)
                return false;
            ++theAt;
        } else if ((theAt = theNextBreak(theAt, theHigh - 1)) < 0) {
            return false;
        }
    }
    // In "ab cd" with theOffset 0 and theHigh 5, the break is the blank at 2, theStart becomes 3
    // and theEnd 4: both ends of the word are included.
    theStart = theLayout.SkipBlanks(theAt, zTextLayout::Forward, theHigh - 1);
    if (theStart < 0)
        return false;
    if (theLayout.CanBreakAfter(uint32_t(theStart))) {
        theEnd = theStart;
        return true;
    }
    // The search starts one past theStart so that the word has at least one character, even if
    // theStart itself is a break character.
    const int64_t theBreak = theNextBreak(theStart + 1, theHigh - 1);
    theEnd = theBreak < 0 ? theHigh - 1 : theBreak - 1;
    return true;
}

} // namespace

zTextLayout::~zTextLayout() = default;

std::unique_ptr<zParagraph> zTextLayout::NewParagraphObject(uint16_t theStart, uint16_t theLength)
{
    return std::make_unique<zParagraph>(theStart, theLength);
}

bool zTextLayout::IsInsertableChar(uint8_t theChar)
{
    return theChar == 13 || theChar == 9 || (theChar >= 32 && theChar <= 126) || (theChar >= 130 && theChar <= 140) ||
           (theChar >= 145 && theChar <= 156) || theChar >= 159;
}

// An offset at or past the end counts as not blank, and -1 cast to uint32_t lands there too, so
// callers can test a neighbour without checking the range first.
bool zTextLayout::IsBlankChar(uint32_t theOffset) const
{
    return theOffset < GetTextLength() && IsBlank(CharAt(GetCharacters(), theOffset));
}

bool zTextLayout::IsBreakChar(uint32_t theOffset) const
{
    return theOffset < GetTextLength() && IsBreak(CharAt(GetCharacters(), theOffset));
}

bool zTextLayout::IsCRAt(uint32_t theOffset) const
{
    return theOffset < GetTextLength() && GetCharacters()[theOffset] == 13;
}

int64_t zTextLayout::FindBlank(int64_t theOffset, uint16_t theDirection, int64_t theLimit) const
{
    return Search(GetCharacters(), theOffset, theDirection, theLimit, [](uint8_t c) { return IsBlank(c); });
}

int64_t zTextLayout::FindBreakChar(int64_t theOffset, uint16_t theDirection, int64_t theLimit) const
{
    return Search(GetCharacters(), theOffset, theDirection, theLimit, [](uint8_t c) { return IsBreak(c); });
}

int64_t zTextLayout::SkipBlanks(int64_t theOffset, uint16_t theDirection, int64_t theLimit) const
{
    return Search(GetCharacters(), theOffset, theDirection, theLimit, [](uint8_t c) { return !IsBlank(c); });
}

int64_t zTextLayout::SkipBreakChars(int64_t theOffset, uint16_t theDirection, int64_t theLimit) const
{
    return Search(GetCharacters(), theOffset, theDirection, theLimit, [](uint8_t c) { return !IsBreak(c); });
}

// theLow is included and theHigh is not; the word found comes back with both its ends included.
// From inside a word the answer is the next or previous word, not the one theOffset is in:
// backward from 7 in "ab cd ef" the break at 5 is found, and the word from 3 to 4 comes back.
// After a false result theStart and theEnd are not to be used.
bool zTextLayout::WordBounds(int64_t theOffset, int64_t theLow, int64_t theHigh, int64_t& theStart, int64_t& theEnd,
                             uint16_t theDirection) const
{
    if (theOffset < theLow || theOffset >= theHigh)
        return false;
    if (theDirection == Forward)
        return NextWord(*this, theOffset, theHigh, theStart, theEnd,
                        [this](int64_t theFrom, int64_t theLimit) { return FindBreakChar(theFrom, Forward, theLimit); });
    int64_t theAt = theOffset;
    if (!IsBlankChar(uint32_t(theAt)) && (theAt = FindBreakChar(theAt, Backward, theLow)) < 0)
        return false;
    theEnd = SkipBlanks(theAt, Backward, theLow);
    if (theEnd < 0)
        return false;
    const int64_t theBreak = FindBreakChar(theEnd - 1, Backward, theLow);
    theStart = theBreak < 0 ? theLow : theBreak + 1;
    return true;
}

// Here theEnd is one past the word, unlike in WordBounds: offset 4 in "ab cd" gives 3 and 5. On a
// break character or past the text both become -1.
bool zTextLayout::WordAt(uint32_t theOffset, int64_t& theStart, int64_t& theEnd) const
{
    if (theOffset >= GetTextLength() || IsBreakChar(theOffset)) {
        theStart = theEnd = -1;
        return false;
    }
    const int64_t theBefore = FindBreakChar(int64_t(theOffset) - 1, Backward, 0);
    const int64_t theAfter = FindBreakChar(theOffset, Forward, int64_t(GetTextLength()) - 1);
    theStart = theBefore < 0 ? 0 : theBefore + 1;
    theEnd = theAfter < 0 ? int64_t(GetTextLength()) : theAfter;
    return true;
}

// Forward goes to the start of the next word: from 0 in "ab cd" the break at 2 is found, then the
// blanks are skipped to 3. Backward goes to the start of the current word or, from there, to that
// of the word before. A false result leaves theOffset as it was, since either no word lies that
// way or the offset is already at the target.
bool zTextLayout::MoveByWord(uint32_t& theOffset, uint16_t theDirection) const
{
    const int64_t theLength = GetTextLength();
    int64_t theAt = theOffset;
    if (theAt < theLength && !IsBreakChar(uint32_t(theAt))) {
        if (theDirection == Forward) {
            theAt = FindBreakChar(theAt, Forward, theLength - 1);
            if (theAt < 0)
                return false;
        } else if (theAt > 0 && IsBreakChar(uint32_t(theAt - 1))) {
            // Already at a word's start: step onto the break before it and go on to the previous
            // word below.
            --theAt;
        } else {
            const int64_t theBreak = FindBreakChar(theAt - 1, Backward, 0);
            theAt = theBreak < 0 ? 0 : theBreak + 1;
            const bool theMoved = theAt != int64_t(theOffset);
            theOffset = uint32_t(theAt);
            return theMoved;
        }
    }
    if (theDirection == Forward) {
        if (CanBreakAfter(uint32_t(theAt)))
            ++theAt;
        theAt = SkipBlanks(theAt, Forward, theLength - 1);
        if (theAt < 0 || theAt >= theLength)
            return false;
    } else {
        if (CanBreakAfter(uint32_t(theAt)))
            --theAt;
        theAt = SkipBlanks(theAt - 1, Backward, 0);
        if (theAt < 0)
            return false;
        const int64_t theBreak = FindBreakChar(theAt, Backward, 0);
        theAt = theBreak < 0 ? 0 : theBreak + 1;
    }
    const bool theMoved = theAt != int64_t(theOffset);
    theOffset = uint32_t(theAt);
    return theMoved;
}

bool zTextLayout::HasNonBlank(size_t theParagraph) const
{
    const zParagraph* theEntry = ParagraphAt(theParagraph);
    return theEntry && HasNonBlankIn(ParagraphStart(theParagraph), theEntry->myLength);
}

bool zTextLayout::HasNonBlankIn(uint32_t theStart, uint16_t theLength) const
{
    return theLength > 0 && SkipBlanks(theStart, Forward, int64_t(theStart) + theLength - 1) >= 0;
}

void zTextLayout::BuildParagraphs()
{
    myParagraphs.clear();
    const std::string_view theText = GetCharacters();
    if (theText.empty()) {
        // An empty text still gets one paragraph, without a CR, so that RebuildLayout has
        // something to give a line and a height to.
        myParagraphs.push_back(NewParagraphObject(0, 0));
        myParagraphs.back()->SetEndFlag(false);
        return;
    }
    zParagraph::CutText(theText, myParagraphs,
                          [this](uint16_t theStart, uint16_t theLength) { return NewParagraphObject(theStart, theLength); });
}

void zTextLayout::RebuildLayout(bool theKeepParagraphs)
{
    // The flag stops a nested pass from changing myLines while an outer one is working on it; such
    // a call does nothing and is not repeated later.
    if (myLayoutInProgress)
        return;
    myLayoutInProgress = true;
    if (!theKeepParagraphs)
        BuildParagraphs();
    myLines.clear();
    int32_t theHeight = 0;
    for (size_t theIndex = 0; theIndex < myParagraphs.size(); ++theIndex) {
        EstimateLines(theIndex, myLines.size());
        theHeight += myParagraphs[theIndex]->myHeight;
    }
    SetDocumentHeight(theHeight);
    myLayoutInProgress = false;
}

// Cuts the paragraph into pieces of myCharsPerLine characters without measuring: 25 characters at
// 10 per line give lines of 10, 10 and 5 and three font line heights. An empty paragraph gets one
// line of length 0. The lines are inserted and none removed, so the paragraph must have no lines
// in the list yet. NeedsBreaking records that a measured break is still owed.
void zTextLayout::EstimateLines(size_t theParagraph, size_t theFirstLine)
{
    zParagraph& theEntry = *myParagraphs[theParagraph];
    const uint16_t theLineHeight = GetFontLineHeight();
    const zParagraphStyling* theStyling = GetParagraphStylingAt(theParagraph);
    // A paragraph that is never broken is one line; an estimate is at least one character, so
    // that the pieces always advance.
    const uint16_t thePiece = theStyling && theStyling->GetLineType() == zParagraphStyling::NoBreak
                                  ? std::max<uint16_t>(theEntry.myLength, 1)
                                  : std::max<uint16_t>(myCharsPerLine, 1);
    std::vector<std::unique_ptr<zLine>> theNew;
    for (uint32_t theAt = 0; theAt < theEntry.myLength || theNew.empty(); theAt += thePiece) {
        const auto theLength = uint16_t(std::min<uint32_t>(thePiece, theEntry.myLength - theAt));
        auto theLine = std::make_unique<zLine>(uint16_t(theAt), theLength);
        theLine->myHeight = theLineHeight;
        theNew.push_back(std::move(theLine));
        if (theEntry.myLength == 0)
            break;
    }
    theNew.front()->myLineFlags |= zLine::FirstLine;
    theNew.back()->myLineFlags |= zLine::LastLine | (theEntry.IsEndFlagSet() ? zLine::EndsWithCR : 0);
    theEntry.myLineCount = uint16_t(theNew.size());
    theEntry.myHeight = int32_t(theNew.size()) * theLineHeight;
    theEntry.myFlags |= zParagraph::NeedsBreaking;
    myLines.insert(myLines.begin() + std::ptrdiff_t(theFirstLine), std::make_move_iterator(theNew.begin()),
                   std::make_move_iterator(theNew.end()));
}

uint16_t zTextLayout::LeftMargin(size_t theParagraph) const
{
    const zParagraphStyling* theStyling = GetParagraphStylingAt(theParagraph);
    return theStyling ? theStyling->GetLeftMargin() : 0;
}

// The width a line can fill, or 0 when the paragraph has no styling or a line type that does not
// wrap. With a document width of 500, margins of 10 each and a first indent of 20, the first line
// gets 460 and later ones 480; a negative indent widens the first line. A fixed wrap width is used
// as it stands, without taking off the margins.
uint16_t zTextLayout::AvailableWidth(size_t theParagraph, bool theFirstLine) const
{
    const zParagraphStyling* theStyling = GetParagraphStylingAt(theParagraph);
    if (!theStyling)
        return 0;
    switch (theStyling->GetLineType()) {
    case zParagraphStyling::WrapAtPane: {
        int32_t theSum = theStyling->GetLeftMargin() + theStyling->GetRightMargin();
        // The indent counts just for left-aligned paragraphs, as in StartX; the two have to agree,
        // or a first line would start at one place and be broken for another.
        if (theFirstLine && theStyling->GetAlignment() == zParagraphStyling::Left)
            theSum += theStyling->GetFirstIndent();
        const int32_t theWidth = GetDocumentWidth();
        return theSum < theWidth ? uint16_t(std::min<int32_t>(theWidth - theSum, 0xFFFF)) : 0;
    }
    case zParagraphStyling::WrapAtWidth:
        return theStyling->GetLineTypeValue();
    default:
        return 0;
    }
}

int32_t zTextLayout::StartX(size_t theParagraph, bool theFirstLine) const
{
    const zParagraphStyling* theStyling = GetParagraphStylingAt(theParagraph);
    if (!theStyling)
        return 0;
    int32_t theX = theStyling->GetLeftMargin();
    if (theFirstLine && theStyling->GetAlignment() == zParagraphStyling::Left)
        theX += theStyling->GetFirstIndent();
    // A negative first indent can reach past the margin, as 10 with -20 gives -10; the line then
    // starts at 0, since myTextLeft is stored unsigned.
    return std::max(theX, 0);
}

// The offsets are positions in the whole text and come out in ascending order, which the binary
// searches in BreakLine need.
zTextLayout::BreakIndex zTextLayout::IndexBreaks(uint32_t theStart, uint16_t theLength) const
{
    BreakIndex theBreaks;
    const std::string_view theText = GetCharacters().substr(theStart, theLength);
    for (size_t theAt = 0; theAt < theText.size(); ++theAt)
        if (IsBreak(uint8_t(theText[theAt])))
            theBreaks.push_back(theStart + uint32_t(theAt));
    return theBreaks;
}

// Finds where the line beginning at theLineStart ends. theLength counts every character the line
// owns, trailing blanks and CR included; theVisible leaves trailing blanks out. theX enters as the
// line's start and is changed for centred and right-aligned text. With characters 10 wide, a width
// of 75 and an estimate of 5, "aaa bbb ccc" gives the candidate "aaa bbb" (70); the next word
// makes 110 and is given back, so theLength is 8 and theVisible 7. At least one character must
// remain from theLineStart on.
void zTextLayout::BreakLine(size_t theParagraph, uint32_t theParagraphStart, uint16_t theLineStart, uint16_t theWidth,
                            const BreakIndex& theBreaks, int32_t& theX, uint16_t& theLength, uint16_t& theVisible,
                            uint16_t& theMeasured, uint16_t& theHeight, uint16_t& theAscent)
{
    const zParagraph& theEntry = *myParagraphs[theParagraph];
    const int64_t theA = int64_t(theParagraphStart) + theLineStart;
    const int64_t theEndOfParagraph = int64_t(theParagraphStart) + theEntry.myLength;
    const std::string_view theText = GetCharacters();
    const uint16_t theLeft = LeftMargin(theParagraph);
    const zPosition theStartPosition(uint32_t(theA), int32_t(theParagraph), theLineStart, 0);
    // theLast is included in the measured text. The call also fills theHeight and theAscent, which
    // an estimated width leaves as they were.
    auto theRealMeasure = [&](int64_t theLast) -> uint16_t {
        if (theLast < theA)
            return 0;
        return MeasureText(theStartPosition, theText.substr(size_t(theA), size_t(theLast - theA + 1)), theX, theLeft,
                           theHeight, theAscent);
    };
    // A character is a pixel wide at least: more characters than the width has pixels cannot
    // fit, and are not measured, or a long word would be measured to its end for every line
    // (and past 65,535 pixels its width would wrap round). Such a figure stands in for the
    // width until one is reported.
    bool theIsEstimate = false;
    auto theMeasure = [&](int64_t theLast) -> uint16_t {
        theIsEstimate = theLast - theA + 1 > theWidth;
        return theIsEstimate ? uint16_t(theWidth + 1) : theRealMeasure(theLast);
    };
    // The break characters searched through the paragraph's index: a scan would walk a long
    // word again for every line of it.
    auto theNextBreak = [&](int64_t theFrom, int64_t theLimit) -> int64_t {
        const auto theAt = std::lower_bound(theBreaks.begin(), theBreaks.end(), uint32_t(std::max<int64_t>(theFrom, 0)));
        return theAt != theBreaks.end() && int64_t(*theAt) <= theLimit ? int64_t(*theAt) : -1;
    };
    auto thePreviousBreak = [&](int64_t theFrom, int64_t theLimit) -> int64_t {
        if (theFrom < 0 || theFrom < theLimit)
            return -1;
        // upper_bound finds the first break after theFrom, so the one before it is the last at or
        // before theFrom: with breaks at 3 and 7, theFrom 6 gives 3.
        auto theAt = std::upper_bound(theBreaks.begin(), theBreaks.end(), uint32_t(theFrom));
        if (theAt == theBreaks.begin())
            return -1;
        --theAt;
        return int64_t(*theAt) >= theLimit ? int64_t(*theAt) : -1;
    };
    // WordBounds forward within the line's paragraph, through the index.
    auto theNextWordEnd = [&](int64_t theOffset, int64_t& theEnd) -> bool {
        int64_t theStart;
        return theOffset >= theA && theOffset < theEndOfParagraph &&
               NextWord(*this, theOffset, theEndOfParagraph, theStart, theEnd, theNextBreak);
    };

    // 1-2: a candidate of the estimated length, moved to a word boundary.
    const auto theCandidate = uint16_t(std::min<int64_t>(theEndOfParagraph - theA, std::max<uint16_t>(myCharsPerLine, 1)));
    int64_t theE = theA + theCandidate - 1;
    theVisible = theMeasured = theHeight = theAscent = 0;
    // A candidate ending in blanks is cut back to its last word; if it is blank throughout, it is
    // stretched forward over the next word instead.
    if (IsBlankChar(uint32_t(theE))) {
        const int64_t theNonBlank = SkipBlanks(theE, Backward, theA);
        int64_t theWordEnd;
        if (theNonBlank >= 0)
            theE = theNonBlank;
        else if (theNextWordEnd(theE, theWordEnd))
            theE = theWordEnd;
    } else if (!CanBreakAfter(uint32_t(theE))) {
        // The candidate ends inside a word: take the word to its end, or go to the paragraph's
        // last non-blank character when no break follows.
        const int64_t theBreak = theNextBreak(theE, theEndOfParagraph - 1);
        if (theBreak >= 0) {
            theE = theBreak - 1;
        } else {
            const int64_t theLast = SkipBlanks(theEndOfParagraph - 1, Backward, theA);
            theE = theLast >= 0 ? theLast : theEndOfParagraph - 1;
        }
    }
    // 3-4: measure, and take whole words while they fit.
    uint16_t theW = theMeasure(theE);
    // Growing stops once the width is reached or passed; the word that passes it is given back in
    // step 5.
    while (theW < theWidth && theE + 1 < theEndOfParagraph) {
        int64_t theWordEnd;
        if (!theNextWordEnd(theE + 1, theWordEnd))
            break;
        theE = theWordEnd;
        theW = theMeasure(theE);
    }
    // 5: give words back while the line is too wide; a word alone is cut character by character.
    bool theBlankLine = false;
    while (theW > theWidth && theE > theA) {
        // Searching from theE - 1 makes each round end on an earlier character, so the loop cannot
        // stall on a break at theE.
        const int64_t theBreak = thePreviousBreak(theE - 1, theA);
        if (theBreak < 0) {
            // A word wider than the line: the most characters that fit, found by halving, since
            // giving back one at a time measures a long word as often as it has characters.
            int64_t theLow = theA, theHigh = std::min<int64_t>(theE - 1, theA + theWidth);
            // theLow is the longest end known to fit, or the first character, which is taken even
            // if it does not. The middle is rounded up: with theLow 0 and theHigh 1 it is 1, where
            // rounding down would give 0 and repeat for ever.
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
            if (theNonBlank < 0) {
                // The line is the blanks before a word too wide for it; its width is the word's.
                if (theIsEstimate)
                    theW = theRealMeasure(theE);
                theIsEstimate = false;
                theLength = uint16_t(theBreak - theA + 1);
                theVisible = 0;
                theBlankLine = true;
                break;
            }
            theE = theNonBlank;
        }
        theW = theMeasure(theE);
    }
    // A line of one character wider than the width reports its own width.
    if (theIsEstimate)
        theW = theRealMeasure(theE);
    // 6: the line keeps its trailing blanks and, at the paragraph's end, the CR.
    if (!theBlankLine) {
        theVisible = uint16_t(std::max<int64_t>(theE - theA + 1, 0));
        // theNext is the next line's first character: for "aaa bbb ccc" with theE at 6 it is 8.
        // With nothing but blanks left, the line takes the rest of the paragraph.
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
        // With a tab in the line the shift is cut to whole tab intervals, because the tabs were
        // measured before it: a slack of 40 with an interval of 32 becomes 32.
        if (theText.substr(size_t(theA), theLength).find('\t') != std::string_view::npos)
            theSlack = uint16_t(theSlack - theSlack % myTabInterval);
        theX = theLeft + theSlack;
    }
    // 8-9
    while (theVisible > 0 && IsBlankChar(uint32_t(theA + theVisible - 1)))
        --theVisible;
    theMeasured = theW;
}

// Works out the paragraph's place by summing over those before it; a loop over many paragraphs
// keeps running sums and calls BreakParagraphAt directly.
void zTextLayout::BreakParagraph(size_t theParagraph)
{
    if (myLayoutInProgress || theParagraph >= myParagraphs.size())
        return;
    BreakParagraphAt(theParagraph, {ParagraphStart(theParagraph), FirstLineOf(theParagraph), ParagraphTop(theParagraph)});
}

// Replaces the paragraph's lines with measured ones. thePlace has to give the paragraph's text
// start, first line and top as they are now, since nothing here checks them.
void zTextLayout::BreakParagraphAt(size_t theParagraph, const Place& thePlace)
{
    if (myLayoutInProgress || theParagraph >= myParagraphs.size())
        return;
    myLayoutInProgress = true;
    WillBreakParagraph(theParagraph);
    zParagraph& theEntry = *myParagraphs[theParagraph];
    const uint32_t theStart = thePlace.myStart;
    const size_t theFirst = thePlace.myFirstLine;
    theEntry.myFlags &= uint16_t(~zParagraph::NeedsBreaking);
    // Read before theEntry.myHeight is replaced: with a document height of 300 and an old
    // paragraph height of 40 the others make 260, to which the new height is added at the end.
    const int32_t theOthers = GetDocumentHeight() - theEntry.myHeight;
    const uint16_t theCRFlag = theEntry.IsEndFlagSet() ? zLine::EndsWithCR : 0;

    std::vector<std::unique_ptr<zLine>> theNew;
    // Moving the line out leaves a null pointer in its slot until the splice, which
    // OffsetToPosition tests for. The paragraph's first zLine object survives the break and is
    // filled in again.
    auto theKept = std::move(myLines[theFirst]);
    theKept->myStart = 0;
    theKept->myLength = theKept->myTextLength = theEntry.myLength;
    theKept->myLineFlags = zLine::FirstLine;
    theNew.push_back(std::move(theKept));
    int32_t theSum = 0;
    const zParagraphStyling* theStyling = GetParagraphStylingAt(theParagraph);
    const bool theNoBreak = theStyling && theStyling->GetLineType() == zParagraphStyling::NoBreak;
    const zPosition thePosition(theStart, int32_t(theParagraph), 0, int32_t(theFirst));
    if (theNoBreak || !HasNonBlankIn(theStart, theEntry.myLength)) {
        // One line over the whole paragraph, measured so that it has a height and is seen.
        zLine& theLine = *theNew.front();
        uint16_t theHeight = 0, theAscent = 0;
        const int32_t theX = StartX(theParagraph, true);
        uint16_t theVisible = theNoBreak ? theEntry.myLength : 0;
        while (theVisible > 0 && IsBlankChar(theStart + theVisible - 1u))
            --theVisible;
        // An unbroken line is measured without its trailing blanks, at its real x. A blank
        // paragraph is measured whole at 0 just for its height and ascent, and its width and
        // visible length are stored as 0.
        const std::string_view theMeasured = GetCharacters().substr(theStart, theNoBreak ? theVisible : theEntry.myLength);
        const uint16_t theWidth = MeasureText(thePosition, theMeasured, theNoBreak ? theX : 0,
                                              theNoBreak ? LeftMargin(theParagraph) : 0, theHeight, theAscent);
        theLine.myTextLeft = uint16_t(theX);
        theLine.myHeight = theHeight;
        theLine.myAscent = theAscent;
        theLine.myTextLength = theVisible;
        theLine.myTextWidth = theNoBreak ? theWidth : 0;
        theSum = theHeight;
    } else {
        const BreakIndex theBreaks = IndexBreaks(theStart, theEntry.myLength);
        for (uint16_t theAt = 0; theAt < theEntry.myLength;) {
            // theNew already holds the kept line, so its size is 1 in the first round and in the
            // second; the test on theAt tells them apart.
            const bool theIsFirst = theNew.size() == 1 && theAt == 0;
            const uint16_t theWidth = AvailableWidth(theParagraph, theIsFirst);
            int32_t theX = StartX(theParagraph, theIsFirst);
            uint16_t theLength, theVisible, theMeasured, theHeight, theAscent;
            BreakLine(theParagraph, theStart, theAt, theWidth, theBreaks, theX, theLength, theVisible, theMeasured, theHeight,
                      theAscent);
            if (!theIsFirst)
                theNew.push_back(std::make_unique<zLine>(theAt, theLength));
            zLine& theLine = *theNew.back();
            theLine.myStart = theAt;
            theLine.myLength = theLength;
            theLine.myTextLength = theVisible;
            theLine.myTextWidth = theMeasured;
            theLine.myTextLeft = uint16_t(std::max(theX, 0));
            theLine.myHeight = theHeight;
            theLine.myAscent = theAscent;
            theSum += theHeight;
            theAt = uint16_t(theAt + theLength);
        }
    }
    theNew.back()->myLineFlags |= zLine::LastLine | theCRFlag;
    if (theNew.size() > 1)
        theNew.front()->myLineFlags &= uint16_t(~(zLine::LastLine | zLine::EndsWithCR));

    // One splice for the paragraph's lines, whatever their number was.
    const size_t theOldCount = std::max<size_t>(theEntry.myLineCount, 1);
    // Slots that both have are overwritten, then the surplus is inserted or the rest erased in one
    // step: 3 old and 5 new lines replace three and insert two, 3 old and 1 new replace one and
    // erase two.
    const size_t theCommon = std::min(theOldCount, theNew.size());
    for (size_t theIndex = 0; theIndex < theCommon; ++theIndex)
        myLines[theFirst + theIndex] = std::move(theNew[theIndex]);
    if (theNew.size() > theOldCount)
        myLines.insert(myLines.begin() + std::ptrdiff_t(theFirst + theOldCount),
                       std::make_move_iterator(theNew.begin() + std::ptrdiff_t(theOldCount)), std::make_move_iterator(theNew.end()));
    else if (theNew.size() < theOldCount)
        myLines.erase(myLines.begin() + std::ptrdiff_t(theFirst + theNew.size()), myLines.begin() + std::ptrdiff_t(theFirst + theOldCount));
    const int32_t theTop = thePlace.myTop;
    theEntry.myLineCount = uint16_t(theNew.size());
    theEntry.myHeight = theSum;
    SetDocumentHeight(theOthers + theSum);
    // The band is the paragraph's new extent. It is announced before the flag is cleared, so a
    // BreakParagraph or LayOutThrough call made in answer does nothing.
    InvalidateBand(theTop, theTop + theSum);
    myLayoutInProgress = false;
}

// Breaks the marked paragraphs that start above theBottom and leaves those further down with their
// estimates. theTop and theBandBottom enclose what was broken and are written only if something
// was. A break can change a height, and with it which paragraphs still start above theBottom, so
// the test uses the new sums.
bool zTextLayout::LayOutVisible(int32_t theBottom, int32_t& theTop, int32_t& theBandBottom)
{
    bool theAny = false;
    Place thePlace;
    for (size_t theIndex = 0; theIndex < myParagraphs.size() && thePlace.myTop < theBottom; ++theIndex) {
        // myStart is added before the break, the height and line count after it: the first belongs
        // to this paragraph's place, the others to the next one's, and breaking changes them.
        thePlace.myStart += myParagraphs[theIndex]->myStart;
        if (myParagraphs[theIndex]->myFlags & zParagraph::NeedsBreaking) {
            if (!theAny)
                theTop = thePlace.myTop;
            BreakParagraphAt(theIndex, thePlace);
            theAny = true;
            theBandBottom = thePlace.myTop + myParagraphs[theIndex]->myHeight;
        }
        thePlace.myTop += myParagraphs[theIndex]->myHeight;
        thePlace.myFirstLine += myParagraphs[theIndex]->myLineCount;
    }
    if (theAny)
        ResyncSelection();
    return theAny;
}

// Goes by paragraph number where LayOutVisible goes by height: theParagraph is included, and a
// number past the end means the whole text.
bool zTextLayout::LayOutThrough(size_t theParagraph)
{
    if (myLayoutInProgress)
        return false;
    bool theAny = false;
    // The sums run along: a paragraph's place costs nothing however far down it is.
    Place thePlace;
    for (size_t theIndex = 0; theIndex <= theParagraph && theIndex < myParagraphs.size(); ++theIndex) {
        thePlace.myStart += myParagraphs[theIndex]->myStart;
        if (myParagraphs[theIndex]->myFlags & zParagraph::NeedsBreaking) {
            BreakParagraphAt(theIndex, thePlace);
            theAny = true;
        }
        thePlace.myTop += myParagraphs[theIndex]->myHeight;
        thePlace.myFirstLine += myParagraphs[theIndex]->myLineCount;
    }
    if (theAny)
        ResyncSelection();
    return theAny;
}

void zTextLayout::RecomputeWrapParameters()
{
    // An average width of 0 would divide by zero; an estimate of 0 would never advance.
    const uint16_t theAverage = std::max<uint16_t>(GetAverageCharWidth(), 1);
    // The estimate comes from the first paragraph's later lines: 480 wide with an average of 7
    // gives 68.
    myCharsPerLine = std::max<uint16_t>(uint16_t(AvailableWidth(0, false) / theAverage), 1);
    // One stop more than fits, so the last lies past the right edge: a width of 500 with an
    // interval of 32 gives 16 stops, from 32 to 512. myTabInterval must not be 0.
    const int32_t theCount = std::max<int32_t>(GetDocumentWidth(), 0) / myTabInterval + 1;
    myTabStops.resize(size_t(theCount));
    for (int32_t theIndex = 0; theIndex < theCount; ++theIndex)
        myTabStops[size_t(theIndex)] = (theIndex + 1) * myTabInterval;
    if (myIsUpdated)
        RewrapAll();
}

void zTextLayout::RewrapAll()
{
    for (auto& theParagraph : myParagraphs)
        theParagraph->myFlags |= zParagraph::NeedsBreaking;
    LayOutThrough(myParagraphs.empty() ? 0 : myParagraphs.size() - 1);
}

// The sum includes theParagraph's own myStart, since that is the distance from the paragraph
// before: for "ab", a CR and "cd" the second one's is 3. An index past the end gives the last
// paragraph's start.
uint32_t zTextLayout::ParagraphStart(size_t theParagraph) const
{
    uint32_t theStart = 0;
    for (size_t theIndex = 0; theIndex <= theParagraph && theIndex < myParagraphs.size(); ++theIndex)
        theStart += myParagraphs[theIndex]->myStart;
    return theStart;
}

size_t zTextLayout::FirstLineOf(size_t theParagraph) const
{
    size_t theLine = 0;
    for (size_t theIndex = 0; theIndex < theParagraph && theIndex < myParagraphs.size(); ++theIndex)
        theLine += myParagraphs[theIndex]->myLineCount;
    return theLine;
}

size_t zTextLayout::ParagraphOfLine(size_t theLine) const
{
    size_t theFirst = 0;
    for (size_t theIndex = 0; theIndex < myParagraphs.size(); ++theIndex) {
        theFirst += myParagraphs[theIndex]->myLineCount;
        if (theLine < theFirst)
            return theIndex;
    }
    return myParagraphs.empty() ? 0 : myParagraphs.size() - 1;
}

int32_t zTextLayout::SumOfHeights() const
{
    int32_t theSum = 0;
    for (const auto& theParagraph : myParagraphs)
        theSum += theParagraph->myHeight;
    return theSum;
}

// PointToPosition reads a line without checking that there is one, so an empty list is answered
// here.
void zTextLayout::PositionAtPoint(const cPoint& thePoint, zPosition& thePosition)
{
    if (myLines.empty()) {
        thePosition = zPosition();
        return;
    }
    int32_t theX = 0;
    PointToPosition(thePoint, thePosition, theX);
}

int32_t zTextLayout::ParagraphTop(size_t theParagraph) const
{
    int32_t theTop = 0;
    for (size_t theIndex = 0; theIndex < theParagraph && theIndex < myParagraphs.size(); ++theIndex)
        theTop += myParagraphs[theIndex]->myHeight;
    return theTop;
}

int32_t zTextLayout::LineTop(size_t theLine) const
{
    const size_t theParagraph = ParagraphOfLine(theLine);
    int32_t theTop = ParagraphTop(theParagraph);
    for (size_t theIndex = FirstLineOf(theParagraph); theIndex < theLine && theIndex < myLines.size(); ++theIndex)
        theTop += myLines[theIndex]->myHeight;
    return theTop;
}

int32_t zTextLayout::LineX(size_t theLine) const
{
    const zLine* theEntry = LineAt(theLine);
    return theEntry ? theEntry->myTextLeft : 0;
}

uint16_t zTextLayout::GetLineHeight(size_t theLine) const
{
    const zLine* theEntry = LineAt(theLine);
    return theEntry ? theEntry->myHeight : GetFontLineHeight();
}

void zTextLayout::OffsetToPosition(uint32_t theOffset, zPosition& thePosition, bool theNextLine) const
{
    if (theOffset == 0 || myParagraphs.empty()) {
        thePosition = zPosition(0, 0, 0, 0);
        return;
    }
    if (theOffset >= GetTextLength()) {
        const size_t theLast = myParagraphs.size() - 1;
        thePosition = zPosition(GetTextLength(), int32_t(theLast), myParagraphs[theLast]->myLength,
                                int32_t(myLines.empty() ? 0 : myLines.size() - 1));
        return;
    }
    uint32_t theStart = 0;
    size_t theLine = 0;
    size_t theIndex = 0;
    for (;; ++theIndex) {
        theStart += myParagraphs[theIndex]->myStart;
        // The test is >=, so an offset on a boundary stops at the earlier paragraph, and the step
        // after the loop chooses between the two.
        if (theStart + myParagraphs[theIndex]->myLength >= theOffset || theIndex + 1 == myParagraphs.size())
            break;
        theLine += myParagraphs[theIndex]->myLineCount;
    }
    const zParagraph& theEntry = *myParagraphs[theIndex];
    if (theOffset == theStart + theEntry.myLength) {
        if (theNextLine && theIndex + 1 < myParagraphs.size()) {
            thePosition = zPosition(theOffset, int32_t(theIndex + 1), 0, int32_t(theLine + theEntry.myLineCount));
            return;
        }
        thePosition = zPosition(theOffset, int32_t(theIndex), theEntry.myLength,
                                int32_t(theLine + std::max<uint16_t>(theEntry.myLineCount, 1) - 1));
        return;
    }
    // A paragraph being broken has lent its lines out: measuring its pieces needs the paragraph
    // and the offset in it, and the line stays the paragraph's first.
    const size_t theLastLine = std::min(theLine + std::max<uint16_t>(theEntry.myLineCount, 1) - 1, myLines.size());
    while (theLine < theLastLine && myLines[theLine]) {
        const uint32_t theLineEnd = theStart + myLines[theLine]->GetEnd();
        if (theLineEnd > theOffset || (theLineEnd == theOffset && !theNextLine))
            break;
        ++theLine;
    }
    thePosition = zPosition(theOffset, int32_t(theIndex), uint16_t(theOffset - theStart), int32_t(theLine));
}

// For an empty range the result is 0 and theHeight and theAscent are left untouched, so a caller
// that needs them has to pass at least one character.
uint16_t zTextLayout::MeasureRange(const zPosition& thePosition, uint32_t theEnd, int32_t theX, int32_t theTabOrigin,
                                   uint16_t& theHeight, uint16_t& theAscent)
{
    if (theEnd <= thePosition.myOffset)
        return 0;
    return MeasureText(thePosition, GetCharacters().substr(thePosition.myOffset, theEnd - thePosition.myOffset), theX,
                       theTabOrigin, theHeight, theAscent);
}

// The point is at the top of the line named by myLineIndex, which is not worked out again from
// myOffset; at an offset two lines share, the caret stays on the line the position was made for.
void zTextLayout::PositionToPoint(const zPosition& thePosition, cPoint& thePoint)
{
    const size_t theLine = size_t(std::max(thePosition.myLineIndex, 0));
    const zLine* theEntry = LineAt(theLine);
    const int32_t theX = LineX(theLine);
    int32_t theWidth = 0;
    if (theEntry) {
        const uint32_t theLineStart = ParagraphStart(size_t(thePosition.myParagraphIndex)) + theEntry->myStart;
        zPosition theStart(theLineStart, thePosition.myParagraphIndex, theEntry->myStart, thePosition.myLineIndex);
        uint16_t theHeight, theAscent;
        theWidth = MeasureRange(theStart, thePosition.myOffset, theX, LeftMargin(size_t(thePosition.myParagraphIndex)),
                                theHeight, theAscent);
    }
    thePoint = cPoint(theX + theWidth, LineTop(theLine));
}

// thePosition gets the paragraph's start and first line, and the result is the paragraph's top. A
// point below the text goes to the last paragraph, one above it to the first.
int32_t zTextLayout::PointToParagraph(const cPoint& thePoint, zPosition& thePosition) const
{
    int32_t theTop = 0;
    uint32_t theStart = 0;
    size_t theLine = 0;
    size_t theIndex = 0;
    for (; theIndex < myParagraphs.size(); ++theIndex) {
        theStart += myParagraphs[theIndex]->myStart;
        if (theTop + myParagraphs[theIndex]->myHeight > thePoint.GetY() || theIndex + 1 == myParagraphs.size())
            break;
        theTop += myParagraphs[theIndex]->myHeight;
        theLine += myParagraphs[theIndex]->myLineCount;
    }
    thePosition = zPosition(theStart, int32_t(std::min(theIndex, myParagraphs.size() - 1)), 0, int32_t(theLine));
    return theTop;
}

int32_t zTextLayout::PointToLine(const cPoint& thePoint, zPosition& thePosition) const
{
    int32_t theTop = PointToParagraph(thePoint, thePosition);
    const uint32_t theParagraphStart = thePosition.myOffset;
    size_t theLine = size_t(thePosition.myLineIndex);
    while (theLine + 1 < myLines.size() && theTop + myLines[theLine]->myHeight <= thePoint.GetY()) {
        theTop += myLines[theLine]->myHeight;
        ++theLine;
    }
    const size_t theParagraph = ParagraphOfLine(theLine);
    const uint32_t theStart = theParagraph == size_t(thePosition.myParagraphIndex) ? theParagraphStart : ParagraphStart(theParagraph);
    thePosition = zPosition(theStart + myLines[theLine]->myStart, int32_t(theParagraph), myLines[theLine]->myStart,
                            int32_t(theLine));
    return theTop;
}

// Gives the last offset on the line whose width does not pass the point, starting from a guess by
// average width. With characters and average 10 wide and theDX 27, the guess is 2 characters (20),
// growing gives 3 (30) and shrinking returns to 2, so theX is 20. theX is measured from the line's
// left edge, and the result is the line's top. The line list must not be empty.
int32_t zTextLayout::PointToPosition(const cPoint& thePoint, zPosition& thePosition, int32_t& theX)
{
    const int32_t theDocumentHeight = std::max(GetDocumentHeight(), 1);
    const cPoint theClamped(std::clamp(thePoint.GetX(), 0, std::max(GetDocumentWidth() - 1, 0)),
                            std::clamp(thePoint.GetY(), 0, theDocumentHeight - 1));
    const int32_t theTop = PointToLine(theClamped, thePosition);
    const size_t theLine = size_t(thePosition.myLineIndex);
    const zLine& theEntry = *myLines[theLine];
    const int32_t theDX = std::max(theClamped.GetX() - LineX(theLine), 0);
    const uint32_t theL = thePosition.myOffset;
    uint32_t theE = theL + theEntry.myLength;
    // The caret never goes after a paragraph's CR on its own line.
    if ((theEntry.myLineFlags & zLine::EndsWithCR) && theE > theL)
        --theE;
    const uint16_t theAverage = std::max<uint16_t>(GetAverageCharWidth(), 1);
    uint32_t theC = theL + std::min<uint32_t>(uint32_t(theDX / theAverage), theE - theL);
    const int32_t theTabOrigin = LeftMargin(size_t(thePosition.myParagraphIndex));
    uint16_t theHeight, theAscent;
    // Measures from thePosition, which still holds the line's start; for that reason it is moved
    // to the found offset only after both loops.
    auto theWidth = [&] { return int32_t(MeasureRange(thePosition, theC, LineX(theLine), theTabOrigin, theHeight, theAscent)); };
    int32_t theW = theWidth();
    while (theW < theDX && theC < theE) {
        ++theC;
        theW = theWidth();
    }
    while (theW > theDX && theC > theL) {
        --theC;
        theW = theWidth();
    }
    theX = theW;
    thePosition.myOffsetInParagraph = uint16_t(thePosition.myOffsetInParagraph + (theC - theL));
    thePosition.myOffset = theC;
    return theTop;
}

void zTextLayout::PositionOfLine(size_t theLine, zPosition& thePosition) const
{
    const size_t theParagraph = ParagraphOfLine(theLine);
    const zLine* theEntry = LineAt(theLine);
    const uint16_t theStart = theEntry ? theEntry->myStart : 0;
    thePosition = zPosition(ParagraphStart(theParagraph) + theStart, int32_t(theParagraph), theStart, int32_t(theLine));
}

void zTextLayout::PositionOfParagraph(size_t theParagraph, zPosition& thePosition) const
{
    // A paragraph's start is also the end of the one before; true asks for the later of the two.
    OffsetToPosition(ParagraphStart(theParagraph), thePosition, true);
}

// Breaks the paragraph's lines again after an edit and stops early once a line keeps both its
// start and its length, since what follows would break as before. theFirstChanged and
// theLastChanged are indices into the whole line list, and theHeight is the paragraph's height.
// Unlike BreakParagraphAt it calls no InvalidateBand; the caller gets the range of lines instead.
void zTextLayout::RebreakFromLine(size_t theParagraph, size_t theLine, size_t& theFirstChanged, size_t& theLastChanged,
                                  int32_t& theHeight)
{
    zParagraph& theEntry = *myParagraphs[theParagraph];
    const zParagraphStyling* theStyling = GetParagraphStylingAt(theParagraph);
    theFirstChanged = theLastChanged = theLine;
    theHeight = theEntry.myHeight;
    if (theStyling && theStyling->GetLineType() == zParagraphStyling::NoBreak)
        return;
    WillBreakParagraph(theParagraph);
    theEntry.myFlags &= uint16_t(~zParagraph::NeedsBreaking);
    const size_t theFirstLine = FirstLineOf(theParagraph);
    size_t theLastLine = theFirstLine + std::max<uint16_t>(theEntry.myLineCount, 1) - 1;
    const uint32_t theStart = ParagraphStart(theParagraph);
    const uint16_t theCRFlag = theEntry.IsEndFlagSet() ? zLine::EndsWithCR : 0;
    // An edit can pull a word back onto the line before.
    size_t theIndex = theLine > theFirstLine ? theLine - 1 : theLine;
    bool theChanged = false;
    // The start a line had before this pass moved it.
    uint16_t theOldStart = myLines[theIndex]->myStart;
    const BreakIndex theBreaks = IndexBreaks(theStart, theEntry.myLength);
    for (;; ++theIndex) {
        // The reference is to the zLine object, not to its slot, so it stays valid when the
        // inserts and erases below move the pointers.
        zLine& theCurrent = *myLines[theIndex];
        const uint16_t theOldLength = theCurrent.myLength;
        const bool theIsFirst = theIndex == theFirstLine;
        int32_t theX = StartX(theParagraph, theIsFirst);
        uint16_t theLength, theVisible, theMeasured, theLineHeight, theAscent;
        BreakLine(theParagraph, theStart, theCurrent.myStart, AvailableWidth(theParagraph, theIsFirst), theBreaks, theX,
                  theLength, theVisible, theMeasured, theLineHeight, theAscent);
        theCurrent.myLength = theLength;
        theCurrent.myTextLength = theVisible;
        theCurrent.myTextWidth = theMeasured;
        theCurrent.myTextLeft = uint16_t(std::max(theX, 0));
        theCurrent.myHeight = theLineHeight;
        theCurrent.myAscent = theAscent;
        const bool theEndsParagraph = theCurrent.GetEnd() >= theEntry.myLength;
        // FirstLine is the one flag carried over; the end flags are worked out anew, because the
        // line that ended the paragraph may no longer do so.
        theCurrent.myLineFlags = uint16_t((theCurrent.myLineFlags & zLine::FirstLine) |
                                          (theEndsParagraph ? zLine::LastLine | theCRFlag : 0));
        theLastChanged = theIndex;
        if (theEndsParagraph) {
            // What followed is now on this line.
            if (theIndex < theLastLine) {
                myLines.erase(myLines.begin() + std::ptrdiff_t(theIndex + 1), myLines.begin() + std::ptrdiff_t(theLastLine + 1));
                theChanged = true;
            }
            if (theLength != theOldLength && !theChanged) {
                theFirstChanged = theIndex;
                theChanged = true;
            }
            theLastLine = theIndex;
            break;
        }
        const uint16_t theEnd = theCurrent.GetEnd();
        if (theLength == theOldLength) {
            // A line before theLine that comes out the same proves nothing about the edited one,
            // hence theIndex >= theLine. A line that kept its length but moved its start ends
            // elsewhere, so the next one has to be broken too.
            if (theIndex >= theLine && theOldStart == theCurrent.myStart)
                break;   // the rest of the paragraph is still valid
        } else {
            if (!theChanged)
                theFirstChanged = theIndex;
            theChanged = true;
        }
        if (theIndex == theLastLine) {
            theOldStart = theEnd;
            // The paragraph's characters after this line need a line of their own.
            myLines.insert(myLines.begin() + std::ptrdiff_t(theIndex + 1),
                           std::make_unique<zLine>(theEnd, uint16_t(theEntry.myLength - theEnd)));
            myLines[theIndex + 1]->myHeight = GetFontLineHeight();
            ++theLastLine;
            continue;
        }
        // The next line starts where this one ends and keeps its own end; lines swallowed whole go.
        const uint32_t theNextEnd = myLines[theIndex + 1]->GetEnd();
        size_t theNext = theIndex + 1;
        uint32_t theNextLineEnd = theNextEnd;
        // Swallowed lines go one at a time, but the paragraph's last line is kept even when
        // nothing of it is left; its length is worked out in the next round.
        while (theNextLineEnd <= theEnd && theNext < theLastLine) {
            myLines.erase(myLines.begin() + std::ptrdiff_t(theNext));
            --theLastLine;
            theNextLineEnd = myLines[theNext]->GetEnd();
        }
        zLine& theFollowing = *myLines[theNext];
        // With theEnd 12, a line from 10 to 20 becomes one from 12 with length 8. Taking the
        // larger end keeps the subtraction from wrapping when the line ended before theEnd.
        const uint32_t theFollowingEnd = std::max<uint32_t>(theFollowing.GetEnd(), theEnd);
        theOldStart = theFollowing.myStart;
        theFollowing.myStart = theEnd;
        theFollowing.myLength = uint16_t(theFollowingEnd - theEnd);
        theFollowing.myTextLength = std::min(theFollowing.myTextLength, theFollowing.myLength);
    }
    if (!theChanged)
        theFirstChanged = theLastChanged = theLine;
    // The lines after the last one broken keep their lengths; an edit before them moved their starts.
    for (size_t theAt = theFirstLine + 1; theAt <= theLastLine; ++theAt) {
        const uint16_t theEnd = myLines[theAt - 1]->GetEnd();
        if (myLines[theAt]->myStart != theEnd) {
            myLines[theAt]->myStart = theEnd;
            theLastChanged = std::max(theLastChanged, theAt);
        }
    }
    const int32_t theOldHeight = theEntry.myHeight;
    theEntry.myLineCount = uint16_t(theLastLine - theFirstLine + 1);
    theHeight = 0;
    for (size_t theAt = theFirstLine; theAt <= theLastLine; ++theAt)
        theHeight += myLines[theAt]->myHeight;
    // The first line may lie outside the lines broken above, so its flags are put right here.
    if (theLastLine > theFirstLine)
        myLines[theFirstLine]->myLineFlags &= uint16_t(~(zLine::LastLine | zLine::EndsWithCR));
    myLines[theFirstLine]->myLineFlags |= zLine::FirstLine;
    theEntry.myHeight = theHeight;
    // The document height changes by this paragraph's difference alone: 300 with an old height of
    // 40 and a new one of 60 becomes 320.
    SetDocumentHeight(GetDocumentHeight() - theOldHeight + theHeight);
}
