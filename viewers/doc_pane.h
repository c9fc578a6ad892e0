#pragma once
// zDocPane: the pane of a top-level item viewer. A click is the library's first, then the
// viewer's selection once it is laid out.

#include "viewers/basic_pane.h"
#include "viewers/forward.h"

class zDocPane : public zBasicPane {
    OV_CLASS(zDocPane, zBasicPane)

    zDocPane(cView* theEnclosure, zVWView& theViewer, const cPaneGeometry& theGeometry);

    zVWView& GetViewer() const { return *myViewer; }
    int OnMouseDown(const cPoint& thePoint, uint16_t theFlags) override;

private:
    zVWView* myViewer;
};
