/*
 * Turns a mouse drag into a selection in the pane's text layout, from a fixed anchor to an end
 * that follows the pointer. Moves and the release both go through Track, which finds the position
 * under the point, stores it, sets the selection and redraws what changed. The panorama is looked
 * up anew at each step, and the text is left alone when the pane is not a panorama or has no
 * layout.
 */
#include "text/select_text.h"

#include "platform/core/point.h"
#include "text/text_layout.h"
#include "text/text_panorama.h"

zSelectText::zSelectText(cPane& thePane, const zPosition& theCurrentEnd, const zPosition& theAnchor, uint16_t theMode)
    : cMouseAction(thePane, 0, 1), mySelectMode(theMode), myCurrentEnd(theCurrentEnd), myAnchor(theAnchor)
{
    if (zTextPanorama* thePanorama = GetTextPanorama())
        thePanorama->ShowCaret(false);
}

zSelectText::~zSelectText()
{
    if (zTextPanorama* thePanorama = GetTextPanorama())
        thePanorama->ShowCaret(true);
}

zTextPanorama* zSelectText::GetTextPanorama() const
{
    return dynamic_cast<zTextPanorama*>(&GetPane());
}

void zSelectText::ApplySelection()
{
    zTextPanorama* thePanorama = GetTextPanorama();
    if (thePanorama && thePanorama->GetLayout())
        thePanorama->GetLayout()->SetSelection(myAnchor, myCurrentEnd, false, true);
}

void zSelectText::Track(int32_t theX, int32_t theY)
{
    zTextPanorama* thePanorama = GetTextPanorama();
    if (!thePanorama || !thePanorama->GetLayout())
        return;
    zTextLayout& theLayout = *thePanorama->GetLayout();
    zPosition thePosition;
    theLayout.PositionAtPoint(cPoint(theX, theY), thePosition);
    // Equality ignores the line, so going between the two lines of a soft break counts as no move.
    if (thePosition == myCurrentEnd)
        return;
    const zPosition theOld = myCurrentEnd;
    myCurrentEnd = thePosition;
    ApplySelection();
    // With the anchor at 3 and the end going from 10 to 14, only 10 to 14 is redrawn.
    theLayout.RedrawRange(theOld, thePosition);
}

void zSelectText::Start()
{
    cMouseAction::Start();
    ApplySelection();
    if (zTextPanorama* thePanorama = GetTextPanorama(); thePanorama && thePanorama->GetLayout())
        thePanorama->GetLayout()->RedrawRange(myAnchor, myCurrentEnd);
}

void zSelectText::Cancel()
{
    cMouseAction::Cancel();
    zTextPanorama* thePanorama = GetTextPanorama();
    if (!thePanorama || !thePanorama->GetLayout())
        return;
    // Anchor to anchor empties the selection; myCurrentEnd keeps its value so that the next call
    // can redraw the stretch that was selected.
    thePanorama->GetLayout()->SetSelection(myAnchor, myAnchor, true, true);
    thePanorama->GetLayout()->RedrawRange(myAnchor, myCurrentEnd);
}

void zSelectText::MouseMoved(int32_t theX, int32_t theY)
{
    cMouseAction::MouseMoved(theX, theY);
    Track(theX, theY);
}

void zSelectText::ButtonReleased(int32_t theX, int32_t theY)
{
    cMouseAction::ButtonReleased(theX, theY);
    Track(theX, theY);
    // Track returns early when the end has not moved, so the final selection is set here in either
    // case.
    ApplySelection();
}
