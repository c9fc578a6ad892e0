// The selection of the plain text viewer: two positions ordered by offset and the end the caret
// stands at, the operations that set, extend and collapse them, and the mouse presses that start
// a drag. The caret shows only while nothing is selected.

#include "text/plain_text_viewer.h"

#include "platform/ui/system_metrics.h"
#include "platform/ui/win_constants.h"
#include "text/select_text.h"
#include "text/text_panorama.h"

#include <algorithm>

namespace {

bool IsKeyDown(uint16_t theKey)
{
    // GetKeyState follows the messages the thread has already taken from its queue, so it gives
    // the key's state as of the event being handled, not as of this instant.
    return GetKeyState(theKey) < 0;
}

// The midpoint of a selection, rounded down: positions at or before it move the start.
uint32_t Midpoint(const zPosition& theStart, const zPosition& theEnd)
{
    // Halving the difference rather than the sum avoids overflow with large offsets. A selection
    // from 10 to 15 gives 10 + 5 / 2 = 12.
    return theStart.myOffset + (theEnd.myOffset - theStart.myOffset) / 2;
}

} // namespace

void zVWPlainText::GetCaretPosition(zPosition& thePosition) const
{
    thePosition = myCaretAtStart ? mySelectionStart : mySelectionEnd;
}

// Both offsets are written even when the answer is false; they are then equal and give the caret.
bool zVWPlainText::GetSelectionOffsets(uint32_t& theStart, uint32_t& theEnd) const
{
    theStart = mySelectionStart.myOffset;
    theEnd = mySelectionEnd.myOffset;
    return HasSelection();
}

void zVWPlainText::GetSelection(zPosition& theStart, zPosition& theEnd) const
{
    theStart = mySelectionStart;
    theEnd = mySelectionEnd;
}

// Puts the two ends in order, shows or hides the caret, repaints if asked, and reports the change.
// It does nothing unless the viewer is selectable.
void zVWPlainText::SetSelection(const zPosition& theA, const zPosition& theB, bool theRepaint, bool theCaretAtStart)
{
    if (!IsFlag(Selectable))
        return;
    const bool theWasSelected = HasSelection();
    const zPosition theOldStart = mySelectionStart, theOldEnd = mySelectionEnd;
    const size_t theLastLine = myLines.empty() ? 0 : myLines.size() - 1;
    const size_t theOldFirst = size_t(std::max(theOldStart.myLineIndex, 0));
    // The old end may lie on a line that no longer exists after the text got shorter, so it is
    // limited to the last line.
    const size_t theOldLast = std::min(size_t(std::max(theOldEnd.myLineIndex, 0)), theLastLine);
    if (theA == theB) {
        mySelectionStart = mySelectionEnd = theA;
    } else if (theA <= theB) {
        mySelectionStart = theA;
        mySelectionEnd = theB;
    } else {
        mySelectionStart = theB;
        mySelectionEnd = theA;
    }
    // Set before the early return below, so the caret can change ends even when the range stays
    // the same.
    myCaretAtStart = theCaretAtStart ? 1 : 0;
    if (myPanorama) {
        if (HasSelection()) {
            myPanorama->ShowCaret(false);
        } else {
            myPanorama->UpdateCaret();
            myPanorama->ShowCaret(true);
        }
    }
    if (theRepaint)
        InvalidateLines(std::min(theOldFirst, size_t(std::max(mySelectionStart.myLineIndex, 0))),
                        std::max(theOldLast, size_t(std::max(mySelectionEnd.myLineIndex, 0))));
    if (mySelectionStart == theOldStart && mySelectionEnd == theOldEnd)
        return;
    // The counter and the state change only between empty and not empty. Extending a selection
    // must not count it twice, or the later decrement would not balance.
    if (!theWasSelected && HasSelection()) {
        IncrementSelection();
        SetState(VW_SELECTED_STATE, true);
    } else if (theWasSelected && !HasSelection()) {
        DecrementSelection();
        SetState(VW_SELECTED_STATE, false);
    }
    SelectionChanged();
}

// Collapses any selection through SetSelection first, so that the counter and state are put right,
// and only then writes both ends directly. That last step sends no SelectionChanged.
void zVWPlainText::SetCaret(const zPosition& thePosition)
{
    if (!IsFlag(Selectable))
        return;
    DeselectAll();
    myCaretAtStart = 1;
    mySelectionStart = mySelectionEnd = thePosition;
    if (myPanorama)
        myPanorama->UpdateCaret();
}

void zVWPlainText::SetCaretAtOffset(uint32_t theOffset)
{
    zPosition thePosition;
    OffsetToPosition(theOffset, thePosition, true);
    SetCaret(thePosition);
}

void zVWPlainText::CollapseSelection(bool theToStart, bool theClearOthers)
{
    if (!HasSelection())
        return;
    // A copy is needed: SetSelection takes references and writes to these very members.
    const zPosition thePosition = theToStart ? mySelectionStart : mySelectionEnd;
    SetSelection(thePosition, thePosition, true, true);
    RepaintNow();
    if (theClearOthers)
        ClearSelection();
}

void zVWPlainText::DeselectAll()
{
    CollapseSelection(true, false);
}

// Leaves out the closing mark, so "ab\r" is selected from 0 to 2. The line repaint is turned off
// because the whole pane is invalidated instead.
void zVWPlainText::SelectAll()
{
    uint32_t theEnd = GetTextLength();
    if (theEnd > 0 && myText[theEnd - 1] == '\r')
        --theEnd;
    zPosition theLast;
    OffsetToPosition(theEnd, theLast, false);
    SetSelection(zPosition(0, 0, 0, 0), theLast, false, true);
    if (myPanorama)
        myPanorama->InvalidateAll(true);
}

// Moves whichever end is nearer. With 10 to 20 selected the midpoint is 15: position 15 gives 15
// to 20, and 16 gives 10 to 16. The members are passed by reference, which works because the
// midpoint test keeps the two ends in order and SetSelection never has to swap them.
void zVWPlainText::ExtendSelectionTo(const zPosition& thePosition, bool theRepaint, bool theCaretAtStart)
{
    if (thePosition.myOffset <= Midpoint(mySelectionStart, mySelectionEnd))
        SetSelection(thePosition, mySelectionEnd, theRepaint, theCaretAtStart);
    else
        SetSelection(mySelectionStart, thePosition, theRepaint, theCaretAtStart);
}

void zVWPlainText::SelectWordAt(const zPosition& thePosition, bool theRepaint)
{
    int64_t theStart = 0, theEnd = 0;
    if (!WordAt(thePosition.myOffset, theStart, theEnd))
        return;
    zPosition theFirst, theLast;
    OffsetToPosition(uint32_t(theStart), theFirst, true);
    OffsetToPosition(uint32_t(theEnd), theLast, false);
    SetSelection(theFirst, theLast, theRepaint, true);
}

// With 10 to 20 selected, a word at 4 to 8 gives 4 to 20 and one at 22 to 26 gives 10 to 26. A
// word inside shrinks the selection from the nearer side: 11 to 14 gives 11 to 20, and 16 to 19
// gives 10 to 19.
void zVWPlainText::ExtendSelectionByWord(const zPosition& thePosition, bool theRepaint, bool theCaretAtStart)
{
    if (!HasSelection()) {
        SelectWordAt(thePosition, theRepaint);
        return;
    }
    int64_t theStart = 0, theEnd = 0;
    if (!WordAt(thePosition.myOffset, theStart, theEnd))
        return;
    zPosition theWordStart, theWordEnd;
    OffsetToPosition(uint32_t(theStart), theWordStart, true);
    OffsetToPosition(uint32_t(theEnd), theWordEnd, false);
    if (theWordEnd <= mySelectionStart)
        SetSelection(theWordStart, mySelectionEnd, theRepaint, theCaretAtStart);
    else if (theWordStart >= mySelectionEnd)
        SetSelection(mySelectionStart, theWordEnd, theRepaint, theCaretAtStart);
    else if (theWordStart.myOffset <= Midpoint(mySelectionStart, mySelectionEnd))
        SetSelection(theWordStart, mySelectionEnd, theRepaint, theCaretAtStart);
    else
        SetSelection(mySelectionStart, theWordEnd, theRepaint, theCaretAtStart);
}

// Two null pointers select everything, and a single null is ignored. Equal points place the caret
// in an editable text and change nothing in a read-only one.
void zVWPlainText::SelectPoints(const cPoint* theA, const cPoint* theB)
{
    if (!theA && !theB) {
        SelectAll();
        return;
    }
    if (!theA || !theB)
        return;
    zPosition theFirst;
    PositionAtPoint(*theA, theFirst);
    if (*theA == *theB) {
        if (IsEditable()) {
            DeselectAll();
            SetCaret(theFirst);
        }
        return;
    }
    zPosition theSecond;
    PositionAtPoint(*theB, theSecond);
    SetSelection(theSecond, theFirst, false, true);
    RedrawRange(theFirst, theSecond);
}

// Keeps the offsets and recomputes the line and paragraph indexes, so it must run after each new
// layout. No change is reported, because the selected range is the same.
void zVWPlainText::ResyncSelection()
{
    if (!IsFlag(Selectable))
        return;
    zPosition theStart, theEnd;
    OffsetToPosition(mySelectionStart.myOffset, theStart, true);
    // An empty selection needs identical ends. Looked up separately with different flags, one
    // offset at a wrap could give two positions.
    if (mySelectionEnd.myOffset == mySelectionStart.myOffset)
        theEnd = theStart;
    else
        OffsetToPosition(mySelectionEnd.myOffset, theEnd, false);
    mySelectionStart = theStart;
    mySelectionEnd = theEnd;
    if (myPanorama && !IsState(VW_BEING_DESTROYED_STATE))
        myPanorama->UpdateCaret();
}

int zVWPlainText::MouseDown(const cPoint& thePoint, uint16_t theFlags)
{
    // A viewer inside another's pane offers the press to its enclosure first; one with its own
    // scroller keeps it.
    if (!myScroller && GetEnclosure()) {
        int theSelect = 0;
        if (int theAnswer = GetEnclosure()->SelectByClick(this, this, thePoint, thePoint, theFlags, &theSelect))
            return theAnswer;
    }
    if (!IsFlag(Selectable))
        return 0;
    if (!IsShownSelected())
        ClearSelection();
    zPosition thePosition;
    PositionAtPoint(thePoint, thePosition);
    const bool theShift = (theFlags & MK_SHIFT) != 0 || IsKeyDown(VK_SHIFT);
    const bool theControl = (theFlags & MK_CONTROL) != 0 || IsKeyDown(VK_CONTROL);
    // Shift extends the selection, and Shift with Control takes the press without changing
    // anything. In a read-only viewer with nothing selected there is nothing to extend, so it
    // continues as a plain press.
    if (theShift && (IsEditable() || HasSelection())) {
        if (!theControl)
            ExtendSelectionTo(thePosition, true, thePosition <= mySelectionStart);
        return 1;
    }
    if (HasSelection())
        CollapseSelection(true, true);
    // With Control the press only drops the selection: it sets no caret and starts no drag.
    if (!theControl) {
        SetCaret(thePosition);
        if (myPanorama)
            myPanorama->BeginDragSelection(thePosition, thePosition, 0);
    }
    return 1;
}

// Selects the word under the point, or with Shift extends the selection by it. With Control it
// does nothing.
void zVWPlainText::DoubleClick(const cPoint& thePoint, uint16_t theFlags)
{
    if (!IsFlag(Selectable))
        return;
    if ((theFlags & MK_CONTROL) || IsKeyDown(VK_CONTROL))
        return;
    zPosition thePosition;
    PositionAtPoint(thePoint, thePosition);
    if ((theFlags & MK_SHIFT) || IsKeyDown(VK_SHIFT)) {
        ExtendSelectionByWord(thePosition, true, true);
        return;
    }
    if (HasSelection())
        CollapseSelection(true, true);
    SelectWordAt(thePosition, true);
}
