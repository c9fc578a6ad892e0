#pragma once
// A timer of the class library: made with an owner window and an interval, it calls Fire after
// every interval until it is deleted, and never after. It may delete itself inside Fire; it goes
// on firing while a modal loop runs (also one started from its own Fire). An exception escaping
// Fire reaches the run loop. The default Fire calls Tick and answers 1, so program classes keep
// whichever name they use.

#include "platform/core/object.h"
#include "platform/ui/forward.h"

#include <cstdint>

class cTimer : public cObject {
    OV_CLASS(cTimer, cObject)

    cTimer(cView* theOwner, uint32_t theIntervalMs);
    ~cTimer() override;
    cTimer(const cTimer&) = delete;
    cTimer& operator=(const cTimer&) = delete;

    virtual int Fire() { Tick(); return 1; }
    virtual void Tick() {}

    cView* GetOwner() const;   // null once the owner window is gone
    uint32_t GetIntervalMs() const { return myIntervalMs; }
    // A new interval, counted from now.
    void SetInterval(uint32_t theIntervalMs);
    // Stops and starts the firing without deleting the timer.
    void Stop();
    void Start();
    bool IsRunning() const { return myIsRunning; }

private:
    uint16_t myOwnerHandle;
    uint32_t myIntervalMs;
    uint32_t myTimerId = 0;   // the application's timer entry
    bool myIsRunning = false;
};
