/*
 * Converts between a border's rectangle and the one inside it, inward in GetInnerRect and outward
 * in AddBorderToRect. With side widths both share one edge calculation, so they undo each other;
 * while all four are zero, the pane's own frame is painted and sets the outward thickness.
 */
#include "viewers/view_border.h"

#include "itemviewers/color_table.h"
#include "viewers/view_init.h"

namespace {

// The side widths narrow the inner rectangle, each edge by its width less one.
cRect MoveEdges(const cRect& theRect, int32_t theLeft, int32_t theTop, int32_t theRight, int32_t theBottom,
                int32_t theDirection)
{
    // Widths 5, 1, 0, 3 with direction 1 turn (0, 0, 100, 50) into (4, 0, 101, 48); direction -1
    // turns that back.
    return cRect(theRect.GetLeft() + theDirection * (theLeft - 1), theRect.GetTop() + theDirection * (theTop - 1),
                 theRect.GetRight() - theDirection * (theRight - 1), theRect.GetBottom() - theDirection * (theBottom - 1));
}

}   // namespace

zViewBorder::zViewBorder(cView* theParent, cBureaucrat* theOwner, int32_t theWidth, int32_t theHeight, int32_t theX,
                         int32_t theY, uint16_t theHorzSizing, uint16_t theVertSizing, int16_t theUnit,
                         uint8_t theColorIndex)
    : cPane(theParent, theX, theY, theWidth, theHeight, theUnit, theHorzSizing, theVertSizing, theOwner),
      myColorIndex(theColorIndex)
{
    // Without a colour table the background is left as it is, though the index is still kept.
    if (zColorTable* theTable = zViewInit::GetColorTable())
        SetBackground(theTable->GetColor(theColorIndex));
}

void zViewBorder::SetSideWidths(int32_t theLeft, int32_t theTop, int32_t theRight, int32_t theBottom)
{
    myLeft = theLeft;
    myTop = theTop;
    myRight = theRight;
    myBottom = theBottom;
    InvalidateAll();
}

cRect zViewBorder::GetInnerRect() const
{
    return MoveEdges(cPane::GetInnerRect(), myLeft, myTop, myRight, myBottom, 1);
}

void zViewBorder::PaintFrame(cDeviceContext& theDC)
{
    if (!HasSideWidths())
        cPane::PaintFrame(theDC);
}

cRect zViewBorder::AddBorderToRect(const cRect& theRect) const
{
    if (HasSideWidths())
        return MoveEdges(theRect, myLeft, myTop, myRight, myBottom, -1);
    cRect theOuter = theRect;
    // The qualified call measures the bare frame: the override moves the left edge out by one,
    // which would make the thickness one too small.
    const int32_t theThickness = cPane::GetInnerRect().GetLeft() - GetClientRect().GetLeft();
    theOuter.Inflate(theThickness, theThickness);
    return theOuter;
}
