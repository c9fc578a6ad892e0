/*
 * Samples memory step by step and turns the result into a state and an amount of cache eviction.
 * The constructor allocates the probe; DoStep then reads free space, the probe's discarded flag
 * and its place in the LRU order, renews the probe, and picks the state. Sampling has to come
 * first, because renewing the probe changes what it shows. Evictions go to the current object
 * store's cache and are skipped when there is no store.
 */
#include "store/store_tuner.h"

#include "platform/core/library_errors.h"
#include "platform/frame/error_message.h"
#include "store/object_cache.h"
#include "store/object_store.h"
#include "store/object_store_settings.h"

#include <algorithm>

namespace {

constexpr uint16_t kProbeFlags = GMEM_MOVEABLE | GMEM_DISCARDABLE;

zObjectStoreTuner* theRunning = nullptr;

zHashTable* Cache()
{
    zObjectStore* store = zObjectStore::Get();
    return store ? &store->GetCache() : nullptr;
}

void ShowLowMemory()
{
    cErrorMessage notice(zObjectStoreTuner::kLowMemoryNotice);
}

} // namespace

zObjectStoreTuner::zObjectStoreTuner()
    : myProbeBytes(uint32_t(zObjectStoreSettings::Get().myTunerAllocation) * 1024),
      myMinimumFreeBytes(uint32_t(zObjectStoreSettings::Get().myMinumFreeMemory) * 1024)
{
    myPriority = kPriority;
    theRunning = this;
    try {
        myProbe = GlobalAlloc(kProbeFlags, myProbeBytes);
    } catch (const xMemoryExhausted&) {
        myProbe = nullptr;
    }
    if (!myProbe)
        ShowLowMemory();
}

zObjectStoreTuner::~zObjectStoreTuner()
{
    if (myProbe)
        GlobalFree(myProbe);
    // A tuner constructed later has replaced this one here and must stay registered.
    if (theRunning == this)
        theRunning = nullptr;
}

zObjectStoreTuner* zObjectStoreTuner::GetRunning() { return theRunning; }

uint32_t zObjectStoreTuner::SumLruUpToProbe() const
{
    uint32_t sum = 0;
    GLOBALENTRY entry;
    // With blocks of 100 and 200 bytes older than a 50-byte probe the sum is 350. If the walk
    // never meets the probe, the sum covers the whole list.
    for (bool more = GlobalFirst(&entry, GLOBAL_LRU); more; more = GlobalNext(&entry, GLOBAL_LRU)) {
        sum += entry.dwBlockSize;
        if (entry.hBlock == myProbe)
            break;
    }
    return sum;
}

bool zObjectStoreTuner::ReviveProbe(bool theDiscarded)
{
    if (!theDiscarded)
        return true;
    try {
        // A discarded probe still has its handle and is reallocated through it; only a probe that
        // was never made is allocated from scratch.
        if (myProbe)
            return GlobalReAlloc(myProbe, myProbeBytes, kProbeFlags) != nullptr;
        myProbe = GlobalAlloc(kProbeFlags, myProbeBytes);
        return myProbe != nullptr;
    } catch (const xMemoryExhausted&) {
        return false;
    }
}

void zObjectStoreTuner::EnterLowMemory(uint16_t theEvictPercent)
{
    // Shown once on the way down, not at every step while memory stays low.
    if (myState != LowMemory)
        ShowLowMemory();
    myState = LowMemory;
    if (zHashTable* cache = Cache())
        cache->EvictPercent(theEvictPercent);
}

void zObjectStoreTuner::DoStep(StepAnswer& theAnswer)
{
    theAnswer.myAnswer = Again;
    const zObjectStoreSettings& settings = zObjectStoreSettings::Get();
    if (settings.myTunerEnabled == 0)
        return;
    if (settings.myTunerEnabled >= 2) {
        if (zHashTable* cache = Cache())
            cache->EvictUnreferenced(uint16_t(settings.myThresholdAtLowMemory));
        return;
    }

    const uint32_t free = GetFreeSpace(0);
    myLastFreeSpace = free;
    // No probe (it could not be made) counts as a discarded one.
    const bool discarded = !myProbe || (GlobalFlags(myProbe) & GMEM_DISCARDED) != 0;
    // Summed before GlobalLRUNewest moves the probe behind the other blocks, after which its
    // position would no longer tell its age.
    const uint32_t sum = myProbe ? SumLruUpToProbe() : 0;
    if (myProbe)
        GlobalLRUNewest(myProbe);
    myLargestFreeSpace = std::max(myLargestFreeSpace, free);
    myLargestLruTotal = std::max(myLargestLruTotal, sum);

    theAnswer.myAnswer = Wait;
    theAnswer.myDelay = kStepDelay;
    if (!ReviveProbe(discarded)) {
        EnterLowMemory(uint16_t(settings.myThresholdAtNewFailure));
        return;
    }
    if (free < myMinimumFreeBytes) {
        EnterLowMemory(uint16_t(settings.myThresholdAtLowMemory));
        return;
    }
    // The largest sum seen never shrinks, so this bound only rises. With a minimum of 100000 and a
    // largest sum of 300000, 200000 free bytes mean optimum usage and 400000 mean memory
    // available.
    if (free <= myLargestLruTotal) {
        myState = OptimumMemoryUsage;
        if (zHashTable* cache = Cache())
            cache->EvictUnreferenced(uint16_t(settings.myThresholdAtNormalMemUsage));
        return;
    }
    myState = MemoryAvailable;
}
