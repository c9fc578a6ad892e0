/*
 * Gives mouse drags their default course: starting marks the action as tracking and captures the
 * mouse for the pane, release and cancel undo both, and the event hooks do nothing.
 */
#include "platform/ui/mouse_action.h"

#include "platform/ui/pane.h"

cMouseAction::cMouseAction(cPane& thePane, uint16_t theMode, uint16_t theFlags)
    : myPane(thePane), myMode(theMode), myFlags(theFlags)
{
}

cMouseAction::~cMouseAction() = default;

void cMouseAction::Start()
{
    myIsTracking = true;
    myPane.SetCapture();
}

void cMouseAction::Cancel()
{
    myIsTracking = false;
    // When cPane::ReleaseCapture calls this, the capture is already gone.
    if (myPane.HasCapture())
        cPane::ReleaseCapture();
}

int cMouseAction::OnEvent(uint16_t theMessage, uint16_t theFlags, const cPoint& thePoint)
{
    (void)theMessage;
    (void)theFlags;
    (void)thePoint;
    return 0;
}

void cMouseAction::MouseMoved(int32_t theX, int32_t theY)
{
    (void)theX;
    (void)theY;
}

void cMouseAction::ButtonReleased(int32_t theX, int32_t theY)
{
    (void)theX;
    (void)theY;
    myIsTracking = false;
    if (myPane.HasCapture())
        cPane::ReleaseCapture();
}
