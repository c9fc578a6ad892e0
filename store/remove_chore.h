#pragma once
// zRemoveChore: works off the deletion list's local deletions a few at a time in idle time, and
// ends when they are gone. At most one exists; the deletion list starts it.

#include "platform/frame/chore.h"

#include <cstdint>

class zRemoveChore : public cChore {
    OV_CLASS(zRemoveChore, cChore)

    static constexpr uint16_t kPriority = 5;
    // In delay units (10 ms): how long a step that could take nothing waits before the next.
    static constexpr uint16_t kRetryDelay = 100;

    zRemoveChore();             // notes in the deletion list that a removal chore exists
    ~zRemoveChore() override;   // and that it is gone

    // Paused store: again, without work. Otherwise "NumToRemoveAtOneTime" removals; finished when
    // no local deletion is left (or there is no deletion list); a wait of kRetryDelay when none of
    // them could be taken.
    void DoStep(StepAnswer& theAnswer) override;
};
