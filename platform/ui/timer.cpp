/*
 * Ties a timer object to an entry in the current application's peer, with myIsRunning guarding
 * Start and Stop so that a repeated call does nothing.
 */
#include "platform/ui/timer.h"

#include "platform/ui/application.h"
#include "platform/ui/application_peer.h"
#include "platform/ui/verify_p.h"
#include "platform/ui/view.h"

cTimer::cTimer(cView* theOwner, uint32_t theIntervalMs)
    : myOwnerHandle(theOwner ? theOwner->GetHandle() : 0), myIntervalMs(theIntervalMs)
{
    Start();
}

cTimer::~cTimer()
{
    Stop();
}

cView* cTimer::GetOwner() const
{
    // The owner is kept as a handle, not a pointer, so the lookup is made anew on each call.
    return cView::FromHandle(myOwnerHandle);
}

void cTimer::SetInterval(uint32_t theIntervalMs)
{
    // A stopped timer only stores the interval; the next Start passes it on.
    myIntervalMs = theIntervalMs;
    if (myIsRunning)
        if (cApplication* theApplication = cApplication::GetCurrent())
            theApplication->GetPeer().RescheduleTimer(myTimerId, theIntervalMs);
}

void cTimer::Stop()
{
    if (!myIsRunning)
        return;
    myIsRunning = false;
    if (cApplication* theApplication = cApplication::GetCurrent())
        theApplication->GetPeer().RemoveTimer(myTimerId);
}

void cTimer::Start()
{
    if (myIsRunning)
        return;
    cApplication* theApplication = cApplication::GetCurrent();
    UI_VERIFY(theApplication != nullptr);   // timers run in an application's loop
    // A timer of a window dies with the window (the loop removes it with the window's timers).
    myTimerId = theApplication->GetPeer().AddTimer(this, myOwnerHandle, 0, myIntervalMs);
    myIsRunning = true;
}
