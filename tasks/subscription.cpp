/*
 * Queues a stored task into one shared task list on request and takes it out again. The task's own
 * status decides: kNew means it is in no list and may be queued, any other status means it can be
 * withdrawn. A subscription holds the task's id, not a pointer, so its methods lock the task anew
 * and treat an absent one as nothing to do. Schedule needs a list accepted by SetTaskList first.
 */
#include "tasks/subscription.h"

#include "items/db_constructors.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tasks/new_object_p.h"
#include "tasks/subscribe_task.h"
#include "tasks/task_manager.h"

namespace {

zOID theSubscriptionTaskList;

} // namespace

zSubscription::zSubscription() : zStorable(0, true) {}

zSubscription::zSubscription(zDecompressor& theSource) : zStorable(theSource)
{
    theSource.ReadzOID(myTaskzOID);
    // Read unsigned and cast back to signed, so a stored 0xFFFF returns as -1.
    myReserved = int16_t(theSource.ReadUShort());
}

zOID zSubscription::Create() { return AddNewObject(std::make_unique<zSubscription>()); }

const zOID& zSubscription::GetTaskList() { return theSubscriptionTaskList; }

bool zSubscription::SetTaskList(const zOID& theList)
{
    zItemLocker locker(theList);
    if (!locker.GetPtrAs<zSMTaskManager>())
        return false;
    theSubscriptionTaskList = theList;
    return true;
}

void zSubscription::Linearize(zLinearizer& theLinearizer)
{
    zStorable::Linearize(theLinearizer);
    theLinearizer.WritezOID(myTaskzOID);
    theLinearizer.WriteShort(myReserved);
}

zOID zSubscription::GetItemzOID() const
{
    zItemLocker locker(myTaskzOID);
    auto* task = locker.GetPtrAs<zSMTask>();
    // The task hands out a reference to its own id, so a copy is made while the lock is held.
    return task ? task->GetItemzOID() : zOID();
}

bool zSubscription::IsTaskCompleted() const
{
    zItemLocker locker(myTaskzOID);
    auto* task = locker.GetPtrAs<zSMTask>();
    return task && task->HasCompleted();
}

void zSubscription::SetTaskzOID(const zOID& theTask)
{
    myTaskzOID = theTask;
    SetStateFlags(kChanged, true);
}

bool zSubscription::Schedule(bool theRunNext)
{
    {
        // This block ends the task's lock before the list is locked and changed.
        zItemLocker locker(myTaskzOID);
        auto* task = locker.GetPtrAs<zSMTask>();
        if (!task || task->GetStatus() != zSMTask::kNew)
            return false;
    }
    zItemLocker list(theSubscriptionTaskList);
    auto* manager = list.GetPtrAs<zSMTaskManager>();
    if (!manager)
        return false;
    // The task stays in the store when it leaves the list: the subscription queues it again.
    manager->AddTask(myTaskzOID, theRunNext, false);
    return true;
}

bool zSubscription::Withdraw(bool theDeleteTask)
{
    zOID listID;
    {
        zItemLocker locker(myTaskzOID);
        auto* task = locker.GetPtrAs<zSMTask>();
        if (!task || task->GetStatus() == zSMTask::kNew)
            return false;
        // Copied out because the task is unlocked before its list is opened.
        listID = task->GetTaskList();
    }
    zItemLocker list(listID);
    auto* manager = list.GetPtrAs<zSMTaskManager>();
    if (!manager)
        return false;
    manager->RemoveTask(myTaskzOID);
    // Leaving the list may have taken the task out of the store; the id is then cleared so that it
    // names nothing.
    if (!myTaskzOID.IsAvailable()) {
        SetTaskzOID(zOID());
    } else if (theDeleteTask) {
        myTaskzOID.DeletePartFromStore(kPrimaryIndex);
        SetTaskzOID(zOID());
    }
    return true;
}

zUpdateSubscription::zUpdateSubscription(const zOID& theItem)
{
    // An item whose branches are kept updated too gives its task the priority 1.
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    const uint16_t branches = item && item->IsExplicitLevelB() ? 1 : 0;
    // Only the number is needed from here, so the item is released before its task is made.
    locker.Unlock();
    SetTaskzOID(zSMSubscribeTask::Create(theItem, kReplicateFlags, branches));
}

zOID zUpdateSubscription::Create(const zOID& theItem)
{
    return AddNewObject(std::make_unique<zUpdateSubscription>(theItem));
}

bool zUpdateSubscription::Schedule(bool theRunNext)
{
    const zOID item = GetItemzOID();
    if (item.IsNull())
        return false;
    {
        zItemLocker locker(item);
        auto* stored = locker.GetPtrAs<zItem>();
        // An item that is not in the store passes this test and is queued, as there is no content
        // to rely on.
        if (stored && !stored->IsDynamic() && stored->IsContentHeld())
            return false;
    }
    return zSubscription::Schedule(theRunNext);
}

void RegisterSubscriptionClasses()
{
    RegisterStorableClass(zReadTransferable<zSubscription>, zSubscription::kClassID);
    RegisterStorableClass(zReadTransferable<zUpdateSubscription>, zUpdateSubscription::kClassID);
    // When no task list can be had, the shared list id stays as it was.
    if (EnsureTaskList())
        zSubscription::SetTaskList(kTaskManagerzOID);
}
