/*
 * Ties an item's subscribed mark to its task: the mark is taken off when the task goes back to
 * status new, unless a one-shot task had completed.
 */
#include "tasks/subscribe_task.h"

#include "items/item.h"
#include "items/item_locker.h"
#include "tasks/new_object_p.h"

zOID zSMSubscribeTask::Create(const zOID& theItem, uint16_t theFlags, uint16_t thePriority)
{
    return AddNewObject(std::make_unique<zSMSubscribeTask>(theItem, theFlags, thePriority));
}

void zSMSubscribeTask::SetStatus(uint16_t theStatus)
{
    // The old status and the repeat test are read before the base call overwrites the status.
    const uint16_t old = GetStatus();
    const bool isLeaving = theStatus == kNew && old != kNew;
    const bool wasOneShotDone = old == kCompleted && !IsRepeating();
    zSMReplicateTask::SetStatus(theStatus);
    if (!isLeaving || wasOneShotDone)
        return;
    zItemLocker locker(GetReplicatezOID());
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return;
    // Busy is cleared only when this call set it.
    const bool isMadeBusy = item->SetBusy();
    item->SetSubscribed(false);
    if (isMadeBusy)
        item->ClearBusy();
}

bool zSMSubscribeTask::IsRepeating() const
{
    zItemLocker locker(GetReplicatezOID());
    auto* item = locker.GetPtrAs<zItem>();
    return item && item->IsDynamic();
}

bool zSMSubscribeTask::OnFailed(uint16_t theCode)
{
    // OnWaitDone has stored kFailed by now; kDropped replaces it.
    if (theCode == kDiscontinued)
        zSMTask::SetStatus(kDropped);
    return zSMReplicateTask::OnFailed(theCode);
}
