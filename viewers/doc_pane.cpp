/*
 * Passes a mouse press on to the viewer, while the answer returned stays the base pane's.
 */
#include "viewers/doc_pane.h"

#include "viewers/view.h"

zDocPane::zDocPane(cView* theEnclosure, zVWView& theViewer, const cPaneGeometry& theGeometry)
    : zBasicPane(theEnclosure, &theViewer, theGeometry), myViewer(&theViewer)
{
}

int zDocPane::OnMouseDown(const cPoint& thePoint, uint16_t theFlags)
{
    const int theAnswer = zBasicPane::OnMouseDown(thePoint, theFlags);
    // A press that comes before the viewer is laid out selects nothing here.
    if (myViewer->IsState(zVWView::VW_LAID_OUT_STATE))
        myViewer->SelectByClick(nullptr, nullptr, thePoint, thePoint, theFlags, nullptr);
    return theAnswer;
}
