#pragma once
// zObjectStoreTuner: watches free global memory in idle time and evicts cached objects when it
// runs low. A small discardable probe block is the canary: the heap drops discardable blocks
// oldest first when memory is short, so a discarded probe means memory is scarce, and the
// discardable bytes up to the probe in the LRU order tell how much could still be dropped.
// Free memory is the global memory budget less what global blocks and the cache hold.

#include "platform/core/global_memory.h"
#include "platform/frame/chore.h"

#include <cstdint>

class zObjectStoreTuner : public cChore {
    OV_CLASS(zObjectStoreTuner, cChore)

    static constexpr uint16_t kPriority = 7;
    static constexpr uint16_t kLowMemoryNotice = 13167;
    static constexpr uint16_t kStepDelay = 1;

    enum State : uint16_t { MemoryAvailable = 0, OptimumMemoryUsage = 1, LowMemory = 2 };

    // Allocates the probe block ("TunerAllocation" KiB); when it cannot, shows notice 13167 and
    // works without one.
    zObjectStoreTuner();
    ~zObjectStoreTuner() override;   // frees the probe block

    // "TunerEnabled" 0: nothing; 2 or more: evicts unreferenced objects every step; otherwise
    // watches the probe and the free memory against "MinumFreeMemory" KiB.
    void DoStep(StepAnswer& theAnswer) override;

    State GetState() const { return myState; }
    HGLOBAL GetProbe() const { return myProbe; }
    uint32_t GetLargestLruTotal() const { return myLargestLruTotal; }
    uint32_t GetLargestFreeSpace() const { return myLargestFreeSpace; }
    uint32_t GetLastFreeSpace() const { return myLastFreeSpace; }
    uint32_t GetProbeBytes() const { return myProbeBytes; }
    uint32_t GetMinimumFreeBytes() const { return myMinimumFreeBytes; }

    // The tuner the scheduler runs now, or null.
    static zObjectStoreTuner* GetRunning();

private:
    // The discardable bytes from the oldest block up to and including the probe.
    uint32_t SumLruUpToProbe() const;
    // Whether the probe is there again (reallocated when it was discarded).
    bool ReviveProbe(bool theDiscarded);
    void EnterLowMemory(uint16_t theEvictPercent);

    HGLOBAL myProbe = nullptr;
    uint32_t myLargestLruTotal = 0;
    uint32_t myLargestFreeSpace = 0;
    uint32_t myLastFreeSpace = 0;
    State myState = MemoryAvailable;
    uint32_t myProbeBytes;
    uint32_t myMinimumFreeBytes;
};
