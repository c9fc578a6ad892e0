#pragma once
// zWriteThroughChore: writes changed cached objects back to the record files in idle time, at
// most one object a step, walking the cache bucket by bucket, for as long as the program runs.

#include "platform/frame/chore.h"

#include <cstdint>

class zWriteThroughChore : public cChore {
    OV_CLASS(zWriteThroughChore, cChore)

    static constexpr uint16_t kPriority = 4;

    zWriteThroughChore();
    ~zWriteThroughChore() override;

    // Wrote an object: again at once. Nothing to write, or the store is paused or not open: wait
    // "WriteThroughDelay". Never finishes.
    void DoStep(StepAnswer& theAnswer) override;

    uint32_t GetBucket() const { return myBucket; }
    // The chore the scheduler runs now, or null.
    static zWriteThroughChore* GetRunning();

private:
    uint32_t myBucket = 0;
};
