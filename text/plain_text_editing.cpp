// The editing primitives of the plain text viewer: a character typed or deleted, a range
// deleted, a scrap inserted. Each keeps the text store, the paragraphs and the lines in step
// and repaints only what moved; there is no undo.

#include "text/plain_text_viewer.h"

#include "platform/core/stream.h"
#include "text/text_panorama.h"
#include "text/text_scrap.h"

#include <algorithm>

void zVWPlainText::InsertIntoStore(uint32_t theOffset, std::string_view theBytes)
{
    myText.insert(theOffset, theBytes);
    if (!myTextStore)
        return;
    // Only the tail moves: it is written again from the insertion on. A stream writes only
    // within its length, so it grows first.
    myTextStore->SetLength(uint32_t(myText.size()));
    myTextStore->Seek(theOffset);
    uint32_t theCount = uint32_t(myText.size() - theOffset);
    myTextStore->Write(myText.data() + theOffset, theCount);
    myTextStore->Seek(0);
}

void zVWPlainText::RemoveFromStore(uint32_t theOffset, uint32_t theCount)
{
    myText.erase(theOffset, theCount);
    if (!myTextStore)
        return;
    myTextStore->Seek(theOffset);
    uint32_t theTail = uint32_t(myText.size() - theOffset);
    // The tail is written over the gap and the surplus then cut off: taking 2 characters at offset
    // 1 from "abcdef" gives "adefef" and, at length 4, "adef".
    myTextStore->Write(myText.data() + theOffset, theTail);
    myTextStore->SetLength(uint32_t(myText.size()));
    myTextStore->Seek(0);
}

void zVWPlainText::SetText(std::string_view theText)
{
    RemoveFromStore(0, uint32_t(myText.size()));
    InsertIntoStore(0, theText);
    // The two calls above change only the characters; paragraphs and lines still describe the old
    // text until this rebuild, so the caret is placed after it.
    RebuildLayout();
    SetCaretAtOffset(0);
    if (IsFlag(Selectable))
        ScrollToCaret();
}

void zVWPlainText::RepaintAfterEdit(int32_t theOldHeight, size_t theFirstLine, size_t theLastLine)
{
    if (!myPanorama)
        return;
    // An unchanged height is taken to mean that the lines below have not moved, so the changed
    // ones are enough. theOldHeight must therefore be read before the edit, and the new document
    // height set before this call.
    if (GetDocumentHeight() == theOldHeight) {
        InvalidateLines(theFirstLine, theLastLine);
        return;
    }
    // When the edit removed the last lines, theFirstLine can lie past the end; the repaint then
    // starts at the bottom of the document.
    myPanorama->InvalidateFrom(theFirstLine < myLines.size() ? LineTop(theFirstLine) : GetDocumentHeight());
}

void zVWPlainText::InsertInParagraph(size_t theParagraph, uint16_t theOffset, uint16_t theCount)
{
    // Characters typed in a chosen styling (the styled viewers' typing styling) get it.
    myParagraphs[theParagraph]->InsertText(theOffset, theCount, dynamic_cast<zTextStyling*>(GetBaseStyling()),
                                           myTextStyling.get());
}

// Answers what DeleteText answers. Callers that pass it to SetBaseStyling let text typed next take
// the styling of the text just deleted, through InsertInParagraph.
zStyling* zVWPlainText::DeleteInParagraph(size_t theParagraph, uint16_t theOffset, uint16_t theCount)
{
    return myParagraphs[theParagraph]->DeleteText(theOffset, theCount, GetStylingSet());
}

// Joins the paragraph with the one after it, which is destroyed. Only the paragraph list changes:
// the caller must add up the line counts and renew the start of the paragraph that now follows.
void zVWPlainText::JoinParagraphs(size_t theParagraph)
{
    if (theParagraph + 1 >= myParagraphs.size())
        return;
    myParagraphs[theParagraph]->Join(*myParagraphs[theParagraph + 1], GetStylingSet());
    myParagraphs.erase(myParagraphs.begin() + std::ptrdiff_t(theParagraph + 1));
}

// The new paragraph belongs to myParagraphs; the pointer is only for looking at it. Lines, line
// counts and the start of the paragraph after it are left to the caller.
zParagraph* zVWPlainText::SplitParagraph(size_t theParagraph, uint16_t theOffset)
{
    std::unique_ptr<zParagraph> theTail = myParagraphs[theParagraph]->Split(theOffset, GetStylingSet(), myTextStyling.get());
    zParagraph* theResult = theTail.get();
    myParagraphs.insert(myParagraphs.begin() + std::ptrdiff_t(theParagraph + 1), std::move(theTail));
    return theResult;
}

int zVWPlainText::InsertChar(uint8_t theChar)
{
    if (!IsInsertableChar(theChar) || !IsEditable())
        return 0;
    SetChanged(true);
    if (HasSelection())
        DeleteSelection();
    // Read after the selection is gone, since DeleteSelection repaints for itself; the comparison
    // in RepaintAfterEdit covers the typed character alone.
    const int32_t theOldHeight = GetDocumentHeight();
    const uint32_t theOffset = mySelectionStart.myOffset;
    zPosition thePosition;
    // The position is looked up while text, paragraphs and lines still agree, before the character
    // goes into the store.
    OffsetToPosition(theOffset, thePosition, true);
    const size_t theIndex = size_t(thePosition.myParagraphIndex);
    // A paragraph's length is 16-bit: a full one takes no more characters.
    if (theIndex >= myParagraphs.size() || myParagraphs[theIndex]->myLength >= kMaxParagraphLength)
        return 0;
    InsertIntoStore(theOffset, std::string_view(reinterpret_cast<const char*>(&theChar), 1));
    zParagraph& theParagraph = *myParagraphs[theIndex];
    const size_t theLine = size_t(thePosition.myLineIndex);
    InsertInParagraph(theIndex, thePosition.myOffsetInParagraph, 1);
    size_t theFirstChanged = theLine, theLastChanged = theLine;
    int32_t theHeight = 0;
    if (theChar != '\r') {
        // The caret's line takes the character first, so that the line lengths add up to the
        // paragraph's length again when the rebreak starts.
        myLines[theLine]->myLength = uint16_t(myLines[theLine]->myLength + 1);
        RebreakFromLine(theIndex, theLine, theFirstChanged, theLastChanged, theHeight);
    } else {
        // The CR ends the paragraph here: the caret's line ends with it, and the rest of the
        // paragraph's characters start the new one.
        const size_t theFirstLine = FirstLineOf(theIndex);
        // The old count is kept because both halves get new counts below. A count of 0 is treated
        // as one line.
        const uint16_t theOldCount = std::max<uint16_t>(theParagraph.myLineCount, 1);
        const uint16_t theSplit = uint16_t(thePosition.myOffsetInParagraph + 1);
        SplitParagraph(theIndex, theSplit);
        // The split cleared the head's mark or found none there, but the head now ends with the
        // typed CR.
        theParagraph.SetEndFlag(true);
        zParagraph& theNext = *myParagraphs[theIndex + 1];
        const uint16_t theHeadLines = uint16_t(theLine - theFirstLine + 1);
        zLine& theCaretLine = *myLines[theLine];
        // The line still has its old end, without the CR, hence the + 1. With a line from 0 to 10
        // and a CR typed at 4, theSplit is 5, the line keeps 5 characters and the rest is 6,
        // together the 11 there are now.
        const uint16_t theRest = uint16_t(theCaretLine.GetEnd() + 1 - theSplit);
        theCaretLine.myLength = uint16_t(theSplit - theCaretLine.myStart);
        theCaretLine.myTextLength = 0;
        auto theNewLine = std::make_unique<zLine>(0, theRest);
        theNewLine->myHeight = GetFontLineHeight();
        // From here on the old lines after the caret's line stand one index higher, which is why
        // the loop below starts at theLine + 2 and ends one later.
        myLines.insert(myLines.begin() + std::ptrdiff_t(theLine + 1), std::move(theNewLine));
        // The tail's later lines keep their places, counted from the new paragraph's start.
        for (size_t theAt = theLine + 2; theAt < theFirstLine + theOldCount + 1; ++theAt)
            myLines[theAt]->myStart = uint16_t(myLines[theAt]->myStart + 1 - theSplit);
        theParagraph.myLineCount = theHeadLines;
        // The + 1 is the line just inserted: of 3 old lines with the caret in the second, the head
        // keeps 2 and the new paragraph gets 2.
        theNext.myLineCount = uint16_t(theOldCount - theHeadLines + 1);
        theNext.myHeight = 0;
        for (size_t theAt = theLine + 1; theAt < theLine + 1 + theNext.myLineCount; ++theAt)
            theNext.myHeight += myLines[theAt]->myHeight;
        // The inserted line was never part of the old paragraph's height, so it is left out of
        // what is taken off: three lines of 15 with the caret in the second go from 45 to 30, not
        // to 15.
        theParagraph.myHeight -= theNext.myHeight - myLines[theLine + 1]->myHeight;
        size_t theFirst2, theLast2;
        int32_t theHeight2;
        RebreakFromLine(theIndex, theLine, theFirstChanged, theLastChanged, theHeight);
        // The first line is looked up anew, because the rebreak of the head may have changed the
        // number of lines before it.
        RebreakFromLine(theIndex + 1, FirstLineOf(theIndex + 1), theFirst2, theLast2, theHeight2);
        theLastChanged = std::max(theLastChanged, theLast2);
    }
    // A start is the length of the paragraph before, so only direct neighbours need renewing.
    // After a CR there are two: the new paragraph and the one behind it.
    if (theIndex + 1 < myParagraphs.size())
        myParagraphs[theIndex + 1]->myStart = myParagraphs[theIndex]->myLength;
    if (theIndex + 2 < myParagraphs.size())
        myParagraphs[theIndex + 2]->myStart = myParagraphs[theIndex + 1]->myLength;
    SetDocumentHeight(SumOfHeights());
    RepaintAfterEdit(theOldHeight, theFirstChanged, theLastChanged);
    SetCaretAtOffset(theOffset + 1);
    return 1;
}

void zVWPlainText::DeleteCharAt(uint32_t theOffset)
{
    if (theOffset >= myText.size())
        return;
    SetChanged(true);
    const bool theWasCR = myText[theOffset] == '\r';
    const int32_t theOldHeight = GetDocumentHeight();
    zPosition thePosition;
    // Like the test for the CR, this has to come before the character leaves the store.
    OffsetToPosition(theOffset, thePosition, true);
    RemoveFromStore(theOffset, 1);
    const size_t theIndex = size_t(thePosition.myParagraphIndex);
    size_t theLine = size_t(thePosition.myLineIndex);
    zParagraph& theParagraph = *myParagraphs[theIndex];
    size_t theFirstChanged = theLine, theLastChanged = theLine;
    // Kept for the repaint below, when the line itself may be gone.
    const int32_t theLineTop = LineTop(theLine);
    if (theParagraph.myLength == 1) {
        // The paragraph was its mark alone: it goes with its line.
        myLines.erase(myLines.begin() + std::ptrdiff_t(theLine));
        myParagraphs.erase(myParagraphs.begin() + std::ptrdiff_t(theIndex));
        if (theIndex < myParagraphs.size())
            myParagraphs[theIndex]->myStart = theIndex == 0 ? 0 : myParagraphs[theIndex - 1]->myLength;
        SetDocumentHeight(SumOfHeights());
        if (myPanorama)
            myPanorama->InvalidateFrom(theLineTop);
        SetCaretAtOffset(theOffset);
        return;
    } else {
        SetBaseStyling(DeleteInParagraph(theIndex, thePosition.myOffsetInParagraph, 1));
        if (theWasCR && theIndex + 1 < myParagraphs.size()) {
            // The next paragraph's lines follow on, counted from this paragraph's start.
            const uint16_t theShift = theParagraph.myLength;
            // Lines and shift are taken before the join, which destroys the next paragraph and
            // lengthens this one. With "ab" left of "ab" and its CR, the shift is 2, so the next
            // paragraph's first line then starts at 2.
            const size_t theNextFirst = FirstLineOf(theIndex + 1);
            const uint16_t theNextLines = std::max<uint16_t>(myParagraphs[theIndex + 1]->myLineCount, 1);
            for (size_t theAt = theNextFirst; theAt < theNextFirst + theNextLines; ++theAt) {
                myLines[theAt]->myStart = uint16_t(myLines[theAt]->myStart + theShift);
                // The joined paragraph has one first line, and that is the head's own.
                myLines[theAt]->myLineFlags &= uint16_t(~zLine::FirstLine);
            }
            JoinParagraphs(theIndex);
            theParagraph.myLineCount = uint16_t(theParagraph.myLineCount + theNextLines);
        }
        // After a join this is the paragraph behind the joined one, otherwise the same neighbour
        // as before; either way its start follows the new length.
        if (theIndex + 1 < myParagraphs.size())
            myParagraphs[theIndex + 1]->myStart = theParagraph.myLength;
        zLine& theCaretLine = *myLines[theLine];
        theCaretLine.myLength = uint16_t(theCaretLine.myLength - 1);
        theCaretLine.myTextLength = 0;
        // A line left empty (its only character deleted) merges into the one before.
        if (theCaretLine.myLength == 0 && theLine > FirstLineOf(theIndex)) {
            myLines.erase(myLines.begin() + std::ptrdiff_t(theLine));
            theParagraph.myLineCount = uint16_t(theParagraph.myLineCount - 1);
            --theLine;
        }
        int32_t theHeight = 0;
        RebreakFromLine(theIndex, theLine, theFirstChanged, theLastChanged, theHeight);
    }
    SetDocumentHeight(SumOfHeights());
    RepaintAfterEdit(theOldHeight, theFirstChanged, theLastChanged);
    SetCaretAtOffset(theOffset);
}

// Deletes in a fixed order: positions, then paragraphs, then the text, then starts and heights,
// and last the layout. Whether the text may be edited is not asked here; DeleteSelection asks it
// before calling.
void zVWPlainText::DeleteRange(uint32_t theOffset, uint32_t theCount)
{
    if (theCount == 0 || theOffset >= myText.size())
        return;
    // Clamped by subtracting, so that a huge theCount cannot overflow in a sum with theOffset.
    theCount = std::min<uint32_t>(theCount, uint32_t(myText.size()) - theOffset);
    SetChanged(true);
    zPosition theFirst, theLast;
    OffsetToPosition(theOffset, theFirst, true);
    OffsetToPosition(theOffset + theCount, theLast, true);
    size_t theIndex = size_t(theFirst.myParagraphIndex);
    const size_t theLastIndex = size_t(theLast.myParagraphIndex);
    if (theIndex == theLastIndex) {
        SetBaseStyling(DeleteInParagraph(theIndex, theFirst.myOffsetInParagraph, uint16_t(theCount)));
    } else {
        // The paragraphs wholly inside the range go with their lines.
        for (size_t theGone = theIndex + 1; theGone < theLastIndex; ++theGone) {
            // The paragraph to remove is at theIndex + 1 each time, because every erase moves the
            // next one there; theGone only counts. For a range from paragraph 2 to 5, index 3 is
            // erased twice.
            const size_t theFirstLine = FirstLineOf(theIndex + 1);
            const uint16_t theLines = std::max<uint16_t>(myParagraphs[theIndex + 1]->myLineCount, 1);
            myLines.erase(myLines.begin() + std::ptrdiff_t(theFirstLine), myLines.begin() + std::ptrdiff_t(theFirstLine + theLines));
            DeleteInParagraph(theIndex + 1, 0, myParagraphs[theIndex + 1]->myLength);
            myParagraphs.erase(myParagraphs.begin() + std::ptrdiff_t(theIndex + 1));
        }
        zParagraph& theHead = *myParagraphs[theIndex];
        // Only this answer is kept, as it belongs to the first deleted characters. The head loses
        // its mark with the rest of its text, so the last paragraph has to be joined to it.
        SetBaseStyling(DeleteInParagraph(theIndex, theFirst.myOffsetInParagraph,
                                         uint16_t(theHead.myLength - theFirst.myOffsetInParagraph)));
        if (theLast.myOffsetInParagraph > 0)
            DeleteInParagraph(theIndex + 1, 0, theLast.myOffsetInParagraph);
        // Counted before the join destroys the last paragraph; its lines stay in myLines and pass
        // to the head.
        const uint16_t theTailLines = std::max<uint16_t>(myParagraphs[theIndex + 1]->myLineCount, 1);
        JoinParagraphs(theIndex);
        theHead.myLineCount = uint16_t(std::max<uint16_t>(theHead.myLineCount, 1) + theTailLines);
    }
    RemoveFromStore(theOffset, theCount);
    for (size_t theAt = 1; theAt < myParagraphs.size(); ++theAt)
        myParagraphs[theAt]->myStart = myParagraphs[theAt - 1]->myLength;
    // The paragraph is laid out again from its lines; BreakParagraph keeps the first and replaces
    // the rest, so the heights of the lines it drops must not count.
    const size_t theFirstLine = FirstLineOf(theIndex);
    const uint16_t theLines = std::max<uint16_t>(myParagraphs[theIndex]->myLineCount, 1);
    int32_t theHeight = 0;
    for (size_t theAt = theFirstLine; theAt < theFirstLine + theLines && theAt < myLines.size(); ++theAt)
        theHeight += myLines[theAt]->myHeight;
    myParagraphs[theIndex]->myHeight = theHeight;
    SetDocumentHeight(SumOfHeights());
    // The last remaining paragraph is kept even when empty, so the list does not run out.
    if (myParagraphs[theIndex]->myLength == 0 && myParagraphs.size() > 1) {
        // Nothing is left of the paragraph (a read-only text without a closing mark).
        myLines.erase(myLines.begin() + std::ptrdiff_t(theFirstLine), myLines.begin() + std::ptrdiff_t(theFirstLine + theLines));
        myParagraphs.erase(myParagraphs.begin() + std::ptrdiff_t(theIndex));
        for (size_t theAt = 1; theAt < myParagraphs.size(); ++theAt)
            myParagraphs[theAt]->myStart = myParagraphs[theAt - 1]->myLength;
        // The loop begins at the second paragraph. If the first one was erased, its successor
        // still has the old length as its start.
        if (!myParagraphs.empty())
            myParagraphs[0]->myStart = 0;
        SetDocumentHeight(SumOfHeights());
    } else {
        BreakParagraph(theIndex);
    }
    // If the erased paragraph was the last, theIndex is one past the end, and the repaint starts
    // at the paragraph before it.
    if (myPanorama)
        myPanorama->InvalidateFrom(ParagraphTop(std::min(theIndex, myParagraphs.size() - 1)));
    SetCaretAtOffset(theOffset);
}

int zVWPlainText::DeleteSelection()
{
    if (!IsEditable() || !HasSelection())
        return 0;
    // Offset and count are read first, because collapsing the selection overwrites them. The
    // collapse comes before the deletion so that no selection spans text that is gone.
    const uint32_t theOffset = mySelectionStart.myOffset;
    const uint32_t theCount = mySelectionEnd.myOffset - theOffset;
    CollapseSelection(true, true);
    DeleteRange(theOffset, theCount);
    return 1;
}

int zVWPlainText::InsertScrap(zTextScrap& theScrap)
{
    const std::string& theCharacters = theScrap.GetCharacters();
    if (theCharacters.empty() || !IsEditable())
        return 0;
    SetChanged(true);
    if (HasSelection())
        DeleteSelection();
    // Must follow DeleteSelection, which may just have set the base styling from the deleted text.
    SetBaseStyling(nullptr);
    const uint32_t theOffset = mySelectionStart.myOffset;
    zPosition thePosition;
    OffsetToPosition(theOffset, thePosition, true);
    const size_t theIndex = size_t(thePosition.myParagraphIndex);
    InsertIntoStore(theOffset, theCharacters);
    const auto theCount = uint32_t(theCharacters.size());

    // The caret's paragraph gives up its lines and is cut in two at the caret; the scrap's
    // paragraphs go between the head and the tail.
    const size_t theFirstLine = FirstLineOf(theIndex);
    const uint16_t theLines = std::max<uint16_t>(myParagraphs[theIndex]->myLineCount, 1);
    myLines.erase(myLines.begin() + std::ptrdiff_t(theFirstLine), myLines.begin() + std::ptrdiff_t(theFirstLine + theLines));
    myParagraphs[theIndex]->myLineCount = 0;
    SplitParagraph(theIndex, thePosition.myOffsetInParagraph);
    zParagraphList theCopies;
    int32_t theAt = -1;
    theScrap.CopyParagraphsTo(theCopies, theAt, myTextStyling.get());
    const size_t theInserted = theCopies.size();
    for (size_t theCopy = 0; theCopy < theInserted; ++theCopy)
        myParagraphs.insert(myParagraphs.begin() + std::ptrdiff_t(theIndex + 1 + theCopy), std::move(theCopies[theCopy]));
    // With the caret in paragraph 2 and three copies, the tail is at 6; joining the head makes it
    // 5, and joining the last copy makes it 4. A single copy without a mark ends up in one
    // paragraph with head and tail.
    size_t theTail = theIndex + 1 + theInserted;
    // The head takes the first copy unless it ends with its mark; the last copy takes the tail
    // unless it does (a scrap that ends with CR leaves the tail a paragraph of its own).
    if (!myParagraphs[theIndex]->IsEndFlagSet()) {
        JoinParagraphs(theIndex);
        --theTail;
    }
    if (theTail > theIndex && !myParagraphs[theTail - 1]->IsEndFlagSet()) {
        JoinParagraphs(theTail - 1);
        --theTail;
    }
    // A paragraph left empty by the cut (a head at the paragraph's start, a tail at its end) goes.
    size_t theLastTouched = std::min(theTail, myParagraphs.size() - 1);
    // Runs from the last touched paragraph down to theIndex, so an erase does not shift those
    // still to be looked at. One paragraph always stays.
    for (size_t theAt2 = theLastTouched + 1; theAt2-- > theIndex;)
        if (myParagraphs[theAt2]->myLength == 0 && myParagraphs.size() > 1) {
            myParagraphs.erase(myParagraphs.begin() + std::ptrdiff_t(theAt2));
            if (theLastTouched > theIndex)
                --theLastTouched;
        }
    theLastTouched = std::min(theLastTouched, myParagraphs.size() - 1);
    myParagraphs[0]->myStart = 0;
    for (size_t theAt2 = 1; theAt2 < myParagraphs.size(); ++theAt2)
        myParagraphs[theAt2]->myStart = myParagraphs[theAt2 - 1]->myLength;
    size_t theLine = theFirstLine;
    for (size_t theAt2 = theIndex; theAt2 <= theLastTouched; ++theAt2) {
        // theLine moves on by each paragraph's new line count, so the next paragraph's lines
        // follow directly behind.
        EstimateLines(theAt2, theLine);
        theLine += myParagraphs[theAt2]->myLineCount;
    }
    myLayoutInProgress = true;
    SetDocumentHeight(SumOfHeights());
    myLayoutInProgress = false;
    LayOutThrough(theLastTouched);
    if (myPanorama)
        myPanorama->InvalidateFrom(ParagraphTop(theIndex));

    uint32_t theCaret = theOffset + theCount;
    // Behind a CR that ends the whole text there is no paragraph for the caret to stand in, so it
    // goes before the mark: "ab" with "c" and a CR inserted at 2 has size 4, and the caret goes to
    // 3.
    if (theCaret == myText.size() && theCaret > 0 && myText[theCaret - 1] == '\r')
        --theCaret;
    SetCaretAtOffset(theCaret);
    return 1;
}
