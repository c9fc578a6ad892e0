/*
 * Shows the column titles by having the grid's row viewer draw a header row that this strip owns,
 * so titles and rows share one drawing path.
 */
#include "browsers/column_header.h"

#include "browsers/browser_row.h"
#include "browsers/grid_row_viewer.h"

zColumnHeader::zColumnHeader(cView* theEnclosure, cBureaucrat* theSupervisor, zGridRowViewer* theViewer,
                             const cPaneGeometry& theGeometry)
    : cPanorama(theEnclosure, theSupervisor, theGeometry, kHorizontalStep, 1), myViewer(theViewer),
      myHeaderRow(std::make_unique<zBrowserRow>())
{
    SetScrollStep(SB_HORZ, kHorizontalStep);
    SyncExtent();
}

// Without a viewer the width is 0. The document is set only when it differs.
void zColumnHeader::SyncExtent()
{
    const int32_t width = myViewer ? myViewer->GetRowWidth() : 0;
    if (GetDocumentRect() != cRect(0, 0, width, 1))
        SetDocumentRect(1, cRect(0, 0, width, 1));
}

zColumnHeader::~zColumnHeader() = default;

void zColumnHeader::Draw(cDeviceContext& theDC, const cRect& theUpdateRect)
{
    (void)theUpdateRect;
    if (!myHeaderRow || !myViewer)
        return;
    // With rows 600 wide and a visible right edge at 800, the row is drawn 800 wide, filling the
    // strip.
    const cRect visible = GetVisibleRect();
    // The row is drawn from the document's left edge, so that scrolling shows its other part.
    myViewer->DrawRow(theDC, *myHeaderRow, cRect(0, 0, std::max(myViewer->GetRowWidth(), visible.GetRight()), visible.GetHeight()));
}
