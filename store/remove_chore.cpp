#include "store/remove_chore.h"

#include "items/item_locker.h"
#include "store/object_store.h"
#include "store/object_store_settings.h"
#include "store/to_be_deleted_list.h"

zRemoveChore::zRemoveChore()
{
    myPriority = kPriority;
    zToBeDeletedList::SetRemoveChoreExists(true);
}

zRemoveChore::~zRemoveChore() { zToBeDeletedList::SetRemoveChoreExists(false); }

void zRemoveChore::DoStep(StepAnswer& theAnswer)
{
    theAnswer.myAnswer = Again;
    zObjectStore* store = zObjectStore::Get();
    if (!store || store->IsPaused())
        return;
    zItemLocker locker(kRemoveListzOID, kPrimaryIndex);
    auto* list = locker.GetPtrAs<zToBeDeletedList>();
    if (!list) {
        theAnswer.myAnswer = Finished;
        return;
    }
    const uint16_t before = list->GetLocalDeletions().GetCount();
    if (list->RemoveSome(uint16_t(zObjectStoreSettings::Get().myNumToRemoveAtOneTime))) {
        theAnswer.myAnswer = Finished;
    } else if (list->GetLocalDeletions().GetCount() == before) {
        // Every entry left is in use or was fetched in this session: asking again at once would
        // keep the program busy until they are free.
        theAnswer.myAnswer = Wait;
        theAnswer.myDelay = kRetryDelay;
    }
}
