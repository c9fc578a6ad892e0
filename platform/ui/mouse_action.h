#pragma once
// A mouse-tracking action: installed in a pane while a mouse button is held (a selection drag),
// it receives the pane's mouse events until the button is released; the pane then destroys it.
// Points are the pane's logical coordinates.

#include "platform/core/object.h"
#include "platform/core/point.h"
#include "platform/ui/forward.h"

#include <cstdint>

class cMouseAction : public cObject {
    OV_CLASS(cMouseAction, cObject)

    // theMode and theFlags are the two values its maker passes (0 and 1); kept for the subclass.
    explicit cMouseAction(cPane& thePane, uint16_t theMode = 0, uint16_t theFlags = 1);
    ~cMouseAction() override;
    cMouseAction(const cMouseAction&) = delete;
    cMouseAction& operator=(const cMouseAction&) = delete;

    cPane& GetPane() const { return myPane; }
    uint16_t GetMode() const { return myMode; }
    uint16_t GetFlags() const { return myFlags; }
    bool IsTracking() const { return myIsTracking; }

    // Called by the pane when it installs the action (the base captures the mouse).
    virtual void Start();
    // The drag is abandoned (another action, the pane going): the base releases the capture.
    virtual void Cancel();
    // Any other mouse message while tracking (message, MK_ flags, logical point); 0: not taken.
    virtual int OnEvent(uint16_t theMessage, uint16_t theFlags, const cPoint& thePoint);
    virtual void MouseMoved(int32_t theX, int32_t theY);
    // The button went up: the base ends the tracking and releases the capture.
    virtual void ButtonReleased(int32_t theX, int32_t theY);

private:
    cPane& myPane;
    uint16_t myMode;
    uint16_t myFlags;
    bool myIsTracking = false;
};
