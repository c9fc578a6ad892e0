/*
 * Lays out a grid of equal cells on a scrolling panorama, converting between cell numbers and
 * document pixels. The count and size setters only store values; ApplySizes passes them to the
 * panorama, so it must follow any change. Painting goes from Draw, which picks the rows an update
 * rectangle touches, through DrawBand to DrawCell, where a subclass draws. One vertical scroll
 * unit is one row, so ScrollToRow can pass a row number straight on.
 */
#include "platform/ui/grid_pane.h"

#include "platform/ui/device_context.h"

#include <algorithm>

// Both sizes are kept at 1 or more because HitTest, Draw and GetVisibleRowCount divide by them.
cGridPane::cGridPane(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry, int32_t theStepX,
                     int32_t theStepY)
    : cPanorama(theEnclosure, theSupervisor, theGeometry, theStepX, theStepY),
      myColumnWidth(std::max(1, theStepX)), myRowHeight(std::max(1, theStepY))
{
}

cGridPane::~cGridPane() = default;

void cGridPane::SetRowCount(int32_t theCount)
{
    myRowCount = std::max(0, theCount);
}

void cGridPane::SetColumnCount(int32_t theCount)
{
    myColumnCount = std::max(0, theCount);
}

void cGridPane::SetColumnWidth(int32_t theWidth)
{
    myColumnWidth = std::max(1, theWidth);
}

void cGridPane::SetRowHeight(int32_t theHeight)
{
    myRowHeight = std::max(1, theHeight);
}

void cGridPane::ApplySizes()
{
    SetScrollUnits(myColumnWidth, myRowHeight);
    SetDocumentRect(1, cRect(0, 0, myColumnCount * myColumnWidth, myRowCount * myRowHeight));
}

cRect cGridPane::GetCellRect(int32_t theColumn, int32_t theRow) const
{
    return cRect(GetColumnPosition(theColumn), GetRowPosition(theRow), GetColumnPosition(theColumn + 1), GetRowPosition(theRow + 1));
}

bool cGridPane::HitTest(const cPoint& thePoint, int32_t* theColumn, int32_t* theRow) const
{
    // Integer division rounds towards zero, so without this test x = -5 would land in column 0.
    if (thePoint.GetX() < 0 || thePoint.GetY() < 0)
        return false;
    int32_t theFoundColumn = thePoint.GetX() / myColumnWidth;
    int32_t theFoundRow = thePoint.GetY() / myRowHeight;
    if (theFoundColumn >= myColumnCount || theFoundRow >= myRowCount)
        return false;
    if (theColumn)
        *theColumn = theFoundColumn;
    if (theRow)
        *theRow = theFoundRow;
    return true;
}

void cGridPane::DrawCell(cDeviceContext& theDC, int32_t theColumn, int32_t theRow)
{
    (void)theDC;
    (void)theColumn;
    (void)theRow;
}

void cGridPane::DrawBand(cDeviceContext& theDC, int32_t theFirst, int32_t theLast)
{
    // With no columns set, each row still gets one DrawCell call, for column 0.
    for (int32_t theRow = theFirst; theRow <= theLast; ++theRow)
        for (int32_t theColumn = 0; theColumn < std::max(1, myColumnCount); ++theColumn)
            DrawCell(theDC, theColumn, theRow);
}

void cGridPane::Draw(cDeviceContext& theDC, const cRect& theUpdateRect)
{
    if (myRowCount <= 0 || theUpdateRect.IsEmpty())
        return;
    // The bottom edge is exclusive, hence the - 1: with 16-pixel rows, an update from 20 to 48
    // draws rows 1 and 2. An update wholly below the last row leaves theFirst above theLast, so
    // nothing is drawn.
    int32_t theFirst = std::max(0, theUpdateRect.GetTop() / myRowHeight);
    int32_t theLast = std::min(myRowCount - 1, (theUpdateRect.GetBottom() - 1) / myRowHeight);
    if (theFirst <= theLast)
        DrawBand(theDC, theFirst, theLast);
}

void cGridPane::InvalidateCell(int32_t theColumn, int32_t theRow, bool theErase)
{
    Invalidate(GetCellRect(theColumn, theRow), theErase);
}

void cGridPane::InvalidateRows(int32_t theFirst, int32_t theLast, bool theErase)
{
    if (theLast < theFirst)
        return;
    // The strip spans the view's width, not just the columns, and theLast is inclusive, so it ends
    // where the next row starts.
    cRect theVisible = GetVisibleRect();
    Invalidate(cRect(theVisible.GetLeft(), GetRowPosition(theFirst), theVisible.GetRight(), GetRowPosition(theLast + 1)), theErase);
}

void cGridPane::Redraw(int theMode)
{
    InvalidateAll(true);
    if (theMode != 0)
        Update();
}

int cGridPane::ScrollToRow(int32_t theRow)
{
    return ScrollTo(SB_VERT, std::max(0, theRow));
}

int cGridPane::ScrollToEnd()
{
    return ScrollTo(SB_VERT, GetScrollRange(SB_VERT));
}

int32_t cGridPane::GetVisibleRowCount() const
{
    int32_t theHeight = GetClientRect().GetHeight();
    // Rounds up to count a partly shown row: 100 pixels of 16-pixel rows give 7, however few rows
    // the grid has.
    return (theHeight + myRowHeight - 1) / myRowHeight;
}

int cGridPane::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kCmdFirstRow:
        ScrollToRow(0);
        return 1;
    case kCmdLastRow:
        ScrollToEnd();
        return 1;
    default:
        return cPanorama::HandleCommand(theCommand, theArgument, theWord);
    }
}

int cGridPane::HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags)
{
    switch (theKey) {
    case VK_PRIOR:
        Scroll(SB_VERT, SB_PAGEUP);
        return 1;
    case VK_NEXT:
        Scroll(SB_VERT, SB_PAGEDOWN);
        return 1;
    default:
        return cPanorama::HandleKey(theKey, theRepeat, theFlags);
    }
}
