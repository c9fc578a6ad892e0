#pragma once
// A draw object: attached to a pane while it lives, it is told each time the pane has drawn, so
// that it can draw over the pane or have something else drawn again.

#include "platform/core/object.h"
#include "platform/core/rect.h"
#include "platform/ui/forward.h"

#include <cstdint>

class cDrawObject : public cObject {
    OV_CLASS(cDrawObject, cObject)

    explicit cDrawObject(cPane& thePane);
    ~cDrawObject() override;
    cDrawObject(const cDrawObject&) = delete;
    cDrawObject& operator=(const cDrawObject&) = delete;

    // Null once the pane is gone.
    cPane* GetPane() const;
    // After the pane drew theUpdate (its logical coordinates) in theDC.
    virtual void PaneDrawn(cDeviceContext& theDC, const cRect& theUpdate) { (void)theDC; (void)theUpdate; }

private:
    friend class cPane;
    void PaneGone() { myPaneHandle = 0; }

    uint16_t myPaneHandle;
};
