// Keys, caret movement and the Edit commands of the plain text viewer. Shift and Control are read
// from the keyboard state as each key arrives; a read-only viewer scrolls where an editable one
// moves its caret.

#include "text/plain_text_viewer.h"

#include "platform/frame/error_message.h"
#include "platform/ui/command_status.h"
#include "platform/ui/cursor.h"
#include "platform/ui/pane.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/win_constants.h"
#include "text/text_dump.h"
#include "text/text_panorama.h"

namespace {

constexpr uint16_t kBackspace = 8, kTab = 9, kLineFeed = 10;
// A repaint at least every fifth typed character.
constexpr uint16_t kTypedBeforeRepaint = 5;

bool IsKeyDown(uint16_t theKey)
{
    // GetKeyState returns a signed 16-bit value whose high bit is set while the key is held, so a
    // held key reads as negative. The low toggle bit does not affect this test.
    return GetKeyState(theKey) < 0;
}

} // namespace

void zVWPlainText::MakeSureOfFocus()
{
    if (myPanorama && !myPanorama->HasFocus())
        myPanorama->TakeFocus();
}

void zVWPlainText::RepaintNow()
{
    if (myPanorama)
        myPanorama->Update();
}

// Tries the navigation keys first, then types a plain Tab, then offers the rest to the base class.
// If KeyHandled is already set on entry, the key is not acted on again: the bit is cleared and the
// answer is 1. Return, and Tab with Control or Alt, are not offered to the base class and answer
// 0.
int zVWPlainText::HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags)
{
    const bool theWasHandled = IsFlag(KeyHandled);
    myFlags &= uint16_t(~KeyHandled);
    int theResult = 1;
    if (!theWasHandled) {
        theResult = HandleNavigationKey(theKey);
        if (!theResult && theKey == VK_TAB && !IsKeyDown(VK_CONTROL) && !IsKeyDown(VK_MENU)) {
            // The window layer sends no character for the Tab key: it is typed here, and never
            // moves the focus to the next viewer.
            theResult = HandleChar(kTab, theRepeat, theFlags);
        } else if (!theResult && theKey != VK_TAB && theKey != VK_RETURN) {
            theResult = zVWCollection::HandleKey(theKey, theRepeat, theFlags);
        }
    }
    // The bit tells a caller of this key that it was taken; it must not outlive the key.
    myFlags &= uint16_t(~KeyHandled);
    // This comes after the Tab branch on purpose: HandleChar resets myLastKey to 0, and the key
    // itself must be what remains.
    myLastKey = theKey;
    return theResult;
}

// Sets KeyHandled before the switch and lets only the default case take it back, so a listed key
// counts as taken even when its move changed nothing. The results of the Move methods are not
// used.
int zVWPlainText::HandleNavigationKey(uint16_t theKey)
{
    myFlags |= KeyHandled;
    const bool theShift = IsKeyDown(VK_SHIFT), theControl = IsKeyDown(VK_CONTROL);
    switch (theKey) {
    case VK_PRIOR: MovePage(true, theShift, theControl); break;
    case VK_NEXT: MovePage(false, theShift, theControl); break;
    case VK_END: MoveHomeEnd(false, theShift, theControl); break;
    case VK_HOME: MoveHomeEnd(true, theShift, theControl); break;
    case VK_LEFT: MoveLeftRight(true, theShift, theControl); break;
    case VK_UP: MoveUpDown(true, theShift, theControl); break;
    case VK_RIGHT: MoveLeftRight(false, theShift, theControl); break;
    case VK_DOWN: MoveUpDown(false, theShift, theControl); break;
    // On a read-only text DeleteKey changes nothing but still answers 1, so the key goes no
    // further.
    case VK_DELETE:
        DeleteKey(true);
        ScrollToCaret();
        break;
    default: myFlags &= uint16_t(~KeyHandled); break;
    }
    if (!IsFlag(KeyHandled))
        return 0;
    MakeSureOfFocus();
    if (theKey == VK_DELETE)
        RepaintNow();
    return 1;
}

int zVWPlainText::HandleChar(uint8_t theChar, uint16_t theRepeat, uint16_t theFlags)
{
    int theResult = 0;
    // A line feed is swallowed and reported as handled. Paragraphs here end in a carriage return
    // alone.
    if (theChar == kLineFeed) {
        myLastKey = 0;
        return 1;
    }
    if (theChar == kBackspace)
        theResult = DeleteKey(false);
    else if (IsEditable() && IsInsertableChar(theChar)) {
        // Typing replaces the selection, so it has to go before the character is inserted at the
        // caret.
        if (HasSelection())
            DeleteSelection();
        theResult = InsertChar(theChar);
    } else
        theResult = zVWCollection::HandleChar(theChar, theRepeat, theFlags);
    myLastKey = 0;
    if (theResult && IsEditable()) {
        MakeSureOfFocus();
        ScrollToCaret();
        if (theChar == kBackspace) {
            // A deletion shows at once, while typed characters are batched: the first four only
            // raise the count, the fifth repaints and sets it back to 0.
            RepaintNow();
        } else if (++myTypedCount >= kTypedBeforeRepaint) {
            RepaintNow();
            myTypedCount = 0;
        }
    }
    return theResult;
}

// Deletes the selection if there is one, otherwise the character after the caret (forward) or
// before it. It answers 1 in every case, also when there was nothing to delete.
int zVWPlainText::DeleteKey(bool theForward)
{
    if (!IsEditable())
        return 1;
    if (HasSelection()) {
        DeleteSelection();
        return 1;
    }
    zPosition theCaret;
    GetCaretPosition(theCaret);
    const uint32_t theOffset = theCaret.myOffset;
    uint32_t theLimit = GetTextLength();
    // The closing paragraph mark cannot be deleted.
    if (theLimit > 0 && myText.back() == '\r')
        --theLimit;
    // With "ab\r" the length is 3 and the limit 2: at offset 1 the "b" goes, at offset 2 nothing
    // does.
    if (theForward && theOffset < theLimit)
        DeleteCharAt(theOffset);
    else if (!theForward && theOffset > 0)
        DeleteCharAt(theOffset - 1);
    return 1;
}

// Works out a target offset and turns it into a position only if it differs from the caret.
// Without Shift, an existing selection just collapses to the side of the arrow and the caret goes
// no further.
int zVWPlainText::MoveLeftRight(bool theLeft, bool theShift, bool theControl)
{
    if (!IsEditable())
        return 1;
    if (HasSelection() && !theShift) {
        CollapseSelection(theLeft, true);
        return 1;
    }
    // Left starts from the selection's start and Right from its end, so with Shift the arrows
    // widen the selection at either side.
    uint32_t theOffset = theLeft ? mySelectionStart.myOffset : mySelectionEnd.myOffset;
    const uint32_t theLength = GetTextLength();
    const bool theEndsWithCR = theLength > 0 && myText.back() == '\r';
    if (theLeft) {
        if (theControl)
            MoveByWord(theOffset, Backward);
        else if (theOffset > 0)
            --theOffset;
    } else if (!theControl) {
        // The caret stops before a closing mark: in "ab\r" it goes from 1 to 2 and stays there.
        // Without a mark, as in "ab", it may go from 1 to 2, the full length.
        if (theOffset + 1 < theLength)
            ++theOffset;
        else if (theOffset + 1 == theLength && !theEndsWithCR)
            theOffset = theLength;
    } else if (!MoveByWord(theOffset, Forward)) {
        // There is no further word, so go to the end. With Shift the closing mark may be included
        // in the selection; a bare caret stays in front of it.
        theOffset = theLength;
        if (!theShift && theEndsWithCR)
            theOffset = theLength - 1;
    }
    zPosition theCaret;
    GetCaretPosition(theCaret);
    if (theOffset == theCaret.myOffset)
        return 1;
    zPosition thePosition;
    OffsetToPosition(theOffset, thePosition, true);
    if (theShift)
        ExtendSelectionTo(thePosition, true, theLeft);
    else
        SetCaret(thePosition);
    ScrollToCaret();
    return 1;
}

// Moves by geometry: the base position becomes a point, the point is shifted, and the position
// found there is the new one. A read-only viewer scrolls by a line instead.
int zVWPlainText::MoveUpDown(bool theUp, bool theShift, bool theControl)
{
    if (IsEditable() && HasSelection() && !theShift) {
        CollapseSelection(theUp, true);
        return 1;
    }
    if (!IsEditable()) {
        if (myPanorama)
            myPanorama->Scroll(SB_VERT, theUp ? SB_LINEUP : SB_LINEDOWN);
        return 1;
    }
    const zPosition theBase = theUp ? mySelectionStart : mySelectionEnd;
    const size_t theParagraph = size_t(theBase.myParagraphIndex);
    const size_t theLine = size_t(std::max(theBase.myLineIndex, 0));
    cPoint thePoint;
    PositionToPoint(theBase, thePoint);
    const cPoint theOld = thePoint;
    // Control and Up goes first to the start of the current paragraph, and only from there to the
    // start of the one before.
    if (theUp && theControl) {
        if (theBase.myOffsetInParagraph > 0)
            thePoint = cPoint(0, ParagraphTop(theParagraph));
        else if (theParagraph > 0)
            thePoint = cPoint(0, ParagraphTop(theParagraph - 1));
    } else if (theUp) {
        if (theLine > 0)
            thePoint = cPoint(thePoint.GetX(), thePoint.GetY() - GetLineHeight(theLine - 1));
    } else if (theControl) {
        if (theParagraph + 1 < myParagraphs.size())
            thePoint = cPoint(0, ParagraphTop(theParagraph + 1));
        else
            thePoint = cPoint(65535, thePoint.GetY());
    } else if (theLine + 1 < myLines.size()) {
        thePoint = cPoint(thePoint.GetX(), thePoint.GetY() + GetLineHeight(theLine));
    }
    // An unchanged point means there is no line or paragraph that way, so the caret and the scroll
    // position are left alone.
    if (thePoint == theOld)
        return 1;
    zPosition thePosition;
    PositionAtPoint(thePoint, thePosition);
    // The caret never stands after a paragraph mark.
    if (!theShift && thePosition.myOffsetInParagraph > 0 && IsCRAt(thePosition.myOffset - 1))
        OffsetToPosition(thePosition.myOffset - 1, thePosition, true);
    if (theShift)
        ExtendSelectionTo(thePosition, true, theUp);
    else
        SetCaret(thePosition);
    ScrollToCaret();
    return 1;
}

int zVWPlainText::MoveHomeEnd(bool theToStart, bool theShift, bool theControl)
{
    if (IsEditable() && HasSelection() && !theShift) {
        CollapseSelection(theToStart, true);
        return 1;
    }
    if (!IsEditable()) {
        if (myPanorama)
            myPanorama->Scroll(SB_VERT, theToStart ? SB_TOP : SB_BOTTOM);
        return 1;
    }
    zPosition theCaret;
    GetCaretPosition(theCaret);
    const uint32_t theLength = GetTextLength();
    uint32_t theOffset = theCaret.myOffset;
    bool theNextLine = theToStart;
    if (theControl) {
        // The end is one short of the length, in front of the closing mark: a length of 3 gives
        // offset 2. The test for 0 keeps the unsigned subtraction from wrapping.
        theOffset = theToStart ? 0 : (theLength > 0 ? theLength - 1 : 0);
    } else {
        zPosition theLineStart;
        PositionOfLine(size_t(std::max(theCaret.myLineIndex, 0)), theLineStart);
        theOffset = theLineStart.myOffset;
        if (!theToStart) {
            const zLine* theLine = LineAt(size_t(std::max(theCaret.myLineIndex, 0)));
            // A line that starts at 10 and is 6 long ends at 16. If its last character is a
            // paragraph mark, the caret goes to 15, before the mark.
            theOffset += theLine ? theLine->myLength : 0;
            if (theOffset > 0 && IsCRAt(theOffset - 1))
                --theOffset;
        }
    }
    if (theOffset == theCaret.myOffset)
        return 1;
    zPosition thePosition;
    // At a wrap one offset is both the end of a line and the start of the next, so the flag passed
    // here is true for Home and false for End.
    OffsetToPosition(theOffset, thePosition, theNextLine);
    if (theShift)
        ExtendSelectionTo(thePosition, true, theToStart);
    else
        SetCaret(thePosition);
    ScrollToCaret();
    return 1;
}

int zVWPlainText::MovePage(bool theUp, bool theShift, bool theControl)
{
    (void)theControl;
    if (IsEditable() && HasSelection() && !theShift) {
        CollapseSelection(theUp, true);
        return 1;
    }
    if (!myPanorama)
        return 0;
    const cRect theBefore = myPanorama->GetVisibleRect();
    myPanorama->Scroll(SB_VERT, theUp ? SB_PAGEUP : SB_PAGEDOWN);
    // Comparing the visible area before and after tells whether there was anywhere left to scroll.
    // At the top or bottom the caret stays put and the answer is 0.
    const bool theScrolled = !(myPanorama->GetVisibleRect() == theBefore);
    if (!theScrolled || !IsEditable())
        return theScrolled ? 1 : 0;
    zPosition theTop;
    FirstFullyVisibleLine(theTop);
    cPoint theStartPoint, theTopPoint;
    PositionToPoint(mySelectionStart, theStartPoint);
    PositionToPoint(theTop, theTopPoint);
    zPosition thePosition;
    // The caret keeps the horizontal place of the selection's start and takes the height of the
    // first fully visible line.
    PositionAtPoint(cPoint(theStartPoint.GetX(), theTopPoint.GetY()), thePosition);
    if (theShift)
        ExtendSelectionTo(thePosition, true, theUp);
    else
        SetCaret(thePosition);
    return 1;
}

int zVWPlainText::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case ID_CMD_VALIDATE_VIEWER:
        // CheckConsistency reports a failure itself, so only success is announced here.
        if (CheckConsistency()) {
            cErrorMessage theNotice(kValidatedNotice);
            if (IsTextDumpOn())
                DumpIndent();
        }
        return 1;
    case ID_CMD_SELECT_ALL:
        if (IsFlag(Selectable))
            SelectAll();
        return 1;
    case ID_CMD_CUT:
        Cut();
        return 1;
    case ID_CMD_DELETE:
        DeleteSelection();
        ScrollToCaret();
        return 1;
    case ID_CMD_PASTE:
        if (IsEditable() && CanPasteAny()) {
            // The paste of a long text takes a while: the busy cursor, and no clicks meanwhile.
            cWaitCursor theBusy;
            if (myPanorama)
                myPanorama->SetCapture();
            // The capture has to be released on both ways out. If an exception skipped the
            // release, the panorama would go on receiving the mouse input.
            try {
                Paste();
            } catch (...) {
                cPane::ReleaseCapture();
                throw;
            }
            cPane::ReleaseCapture();
        }
        return 1;
    default:
        return zVWCollection::HandleCommand(theCommand, theArgument, theWord);
    }
}

// The base class goes first, and this method only enables commands on top of that. Select All and
// Paste use the same conditions as HandleCommand.
void zVWPlainText::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    zVWCollection::UpdateCommandState(theStatus, theWord);
    theStatus.Enable(ID_CMD_VALIDATE_VIEWER);
    if (IsFlag(Selectable))
        theStatus.Enable(ID_CMD_SELECT_ALL);
    if (IsEditable() && HasSelection()) {
        theStatus.Enable(ID_CMD_CUT);
        theStatus.Enable(ID_CMD_DELETE);
    }
    if (IsEditable() && CanPasteAny())
        theStatus.Enable(ID_CMD_PASTE);
}
