#pragma once
// zColumnHeader: the one-row strip above a browser grid in which the viewer draws the header row
// (the column titles, the same cells as a row template). It scrolls sideways with the grid, in the
// grid's 20-pixel steps, and never up or down.

#include "platform/ui/panorama.h"

#include <memory>

class zBrowserRow;
class zGridRowViewer;

class zColumnHeader : public cPanorama {
    OV_CLASS(zColumnHeader, cPanorama)

    static constexpr int32_t kHorizontalStep = 20;

    zColumnHeader(cView* theEnclosure, cBureaucrat* theSupervisor, zGridRowViewer* theViewer, const cPaneGeometry& theGeometry);
    ~zColumnHeader() override;

    bool HasHeaderRow() const { return myHeaderRow != nullptr; }
    zBrowserRow* GetHeaderRow() const { return myHeaderRow.get(); }
    void Draw(cDeviceContext& theDC, const cRect& theUpdateRect) override;
    // The header's document is as wide as the viewer's rows, so that it scrolls as far as the grid.
    void SyncExtent();

private:
    zGridRowViewer* myViewer;   // not owned
    std::unique_ptr<zBrowserRow> myHeaderRow;
};
