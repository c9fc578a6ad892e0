/*
 * Writes changed objects out through the cache: DoStep passes its bucket cursor on, and the result
 * picks an immediate next step or a wait.
 */
#include "store/write_through_chore.h"

#include "store/object_cache.h"
#include "store/object_store.h"
#include "store/object_store_settings.h"

namespace {

zWriteThroughChore* theRunning = nullptr;

} // namespace

zWriteThroughChore::zWriteThroughChore()
{
    myPriority = kPriority;
    theRunning = this;
}

zWriteThroughChore::~zWriteThroughChore()
{
    // A newer chore may have registered itself since; an older one must not clear that entry.
    if (theRunning == this)
        theRunning = nullptr;
}

zWriteThroughChore* zWriteThroughChore::GetRunning() { return theRunning; }

void zWriteThroughChore::DoStep(StepAnswer& theAnswer)
{
    // Set before the early return, so a missing or paused store gets the full delay too.
    theAnswer.myAnswer = Wait;
    theAnswer.myDelay = uint16_t(zObjectStoreSettings::Get().myWriteThroughDelay);
    // A paused store has written everything and closed its files; its cache waits for Resume.
    zObjectStore* store = zObjectStore::Get();
    if (!store || store->IsPaused())
        return;
    if (store->GetCache().WriteThroughStep(myBucket) != 0)
        theAnswer.myAnswer = Again;
}
