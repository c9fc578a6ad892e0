#pragma once
// zBrowserMultiScrollPane: the scroll pane that holds a browser grid under its column header.
// Its bars move every pane it holds together: the grid both ways, the header only sideways, so
// the titles stay above their columns. The first pane added (the grid) is the one the bars show.

#include "platform/ui/scroller_pane.h"

class zBrowserMultiScrollPane : public cScrollerPane {
    OV_CLASS(zBrowserMultiScrollPane, cScrollerPane)

    using cScrollerPane::cScrollerPane;

    // A column header follows the horizontal bar only; any other pane both bars.
    void AddPane(cPanorama* thePanorama) override;
    // Every pane follows at once: the header sideways, the others both ways.
    void ScrollPanes(int32_t theHorizontal, int32_t theVertical) override;
};
