#pragma once
// zBasicPane: the base of most viewer panes. It is the class library's pane with one hook more:
// drawing runs the pane's own background step first, so a subclass can draw under what the
// library draws.

#include "platform/ui/pane.h"

class zBasicPane : public cPane {
    OV_CLASS(zBasicPane, cPane)

    zBasicPane(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry)
        : cPane(theEnclosure, theSupervisor, theGeometry)
    {
    }

    void Draw(cDeviceContext& theDC, const cRect& theUpdateRect) override;

protected:
    // The background step of drawing; the base draws nothing.
    virtual void DrawBackground(cDeviceContext& theDC, const cRect& theUpdateRect)
    {
        (void)theDC;
        (void)theUpdateRect;
    }
};
