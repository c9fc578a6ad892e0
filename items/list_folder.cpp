/*
 * Keeps a folder's child list and a parallel set of update subscriptions in step. AddItem creates
 * a subscription and hands it to AddChildWithSubscription, which adds the child first and records
 * the subscription id only once the base folder has accepted it; RemoveItem runs the other way and
 * ends by deleting the subscription with its task. Membership is judged from an item's own
 * parents, so it covers every list folder, while FindSubscription searches just this folder's ids.
 * PruneTree drops content and uses both the Subscribed flag and list membership to decide what
 * stays.
 */
#include "items/list_folder.h"

#include "items/db_constructors.h"
#include "items/inbox_folder.h"
#include "items/item_locker.h"
#include "items/item_p.h"
#include "items/item_walk_p.h"
#include "items/system_folder_creation_p.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/frame_log.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tasks/subscription.h"
#include "tasks/task_manager.h"

#include <string>
#include <vector>

namespace {

// An absent item has no parents to look at.
std::vector<zOID> ParentsOf(const zOID& theItem)
{
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    return item ? ParentIDsOf(*item) : std::vector<zOID>();
}

// A subscription and its task out of the store. A task that was never queued is in no list to
// be withdrawn from; it goes with its subscription rather than stay with nothing to name it.
void DeleteSubscription(const zOID& theSubscription)
{
    // The task id is copied out in an inner scope so that the subscription's lock is gone before
    // its record is deleted. The task goes first, since the subscription is what names it.
    zOID task;
    {
        zItemLocker locker(theSubscription);
        if (auto* subscription = locker.GetPtrAs<zSubscription>())
            task = subscription->GetTaskzOID();
    }
    if (!task.IsNull())
        task.DeletePartFromStore(kPrimaryIndex);
    theSubscription.DeletePartFromStore(kPrimaryIndex);
}

bool IsListFolder(const zOID& theID)
{
    zItemLocker locker(theID);
    return locker.GetPtrAs<zListFolder>() != nullptr;
}

} // namespace

zListFolder::zListFolder(const zOID& theID) : zFolder(theID, kClassID) { InitListFolder(); }

zListFolder::zListFolder() : zFolder(4101, true, kClassID) { InitListFolder(); }

// Reads in the order Linearize writes: the folder part, then the subscription list. InitListFolder
// is not run for a folder that is read back, only for a new one.
zListFolder::zListFolder(zDecompressor& theSource) : zFolder(theSource) { theSource.ReadzOIDList(mySubscriptions); }

void zListFolder::InitListFolder()
{
    SetExplicitProtectionFlag(true);
    SetDesignID(kFolderDesign);
}

void zListFolder::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zListFolder>, kClassID, zDBConstructors::Origin::StoreOnly);
}

zOID zListFolder::Create(const zOID& theID) { return AddSystemFolder(std::make_unique<zListFolder>(theID)); }

zOID zListFolder::CreateNew() { return AddSystemFolder(std::make_unique<zListFolder>()); }

void zListFolder::Linearize(zLinearizer& theLinearizer)
{
    zFolder::Linearize(theLinearizer);
    theLinearizer.WritezOIDList(mySubscriptions);
}

bool zListFolder::IsInListFolder(const zOID& theItem)
{
    for (const zOID& parent : ParentsOf(theItem))
        if (IsListFolder(parent))
            return true;
    return false;
}

// The ids here say nothing of their items, so each subscription is locked in turn and asked; one
// that is absent from the store is passed over. A child that is itself a list folder normally has
// no entry.
zOID zListFolder::FindSubscription(const zOID& theItem) const
{
    for (const zOID& id : mySubscriptions.GetIDs()) {
        zItemLocker locker(id);
        auto* subscription = locker.GetPtrAs<zSubscription>();
        if (subscription && subscription->GetItemzOID() == theItem)
            return id;
    }
    return zOID();
}

void zListFolder::AddItem(const zOID& theItem)
{
    if (theItem.IsNull())
        return;
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return;
    item->SetSubscribed(true);
    zOID subscription;
    if (!IsInListFolder(theItem)) {
        subscription = zUpdateSubscription::Create(theItem);
        // The null position puts the item at the front, matching AddSubscription, which also
        // inserts at the front.
        if (!AddChildWithSubscription(theItem, kNullzOID, subscription)) {
            // Not kept (a full list, a cycle): nothing is kept updated outside the list.
            if (!subscription.IsNull())
                DeleteSubscription(subscription);
            return;
        }
    } else {
        // Already in a list folder, so no second subscription is made. The id stays null when that
        // folder is another one, because only this folder's list is searched.
        subscription = FindSubscription(theItem);
    }
    if (!zInboxFolder::IsInInboxFolder(theItem)) {
        zItemLocker inbox(kInboxFolderzOID);
        // That add comes back here, finds the item in both folders and only schedules; a user
        // who declines the surcharge leaves the item here without an inbox folder.
        if (auto* folder = inbox.GetPtrAs<zInboxFolder>())
            folder->AddChild(theItem, kEndPositionzOID, 1);
    }
    zItemLocker held(subscription);
    auto* update = held.GetPtrAs<zUpdateSubscription>();
    if (update && update->Schedule(false))
        return;
    zItemLocker tasks(kTaskManagerzOID);
    if (auto* manager = tasks.GetPtrAs<zSMTaskManager>())
        manager->UpdateDisplay(true);
}

void zListFolder::RemoveItem(const zOID& theItem)
{
    if (!IsInListFolder(theItem))
        return;
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return;
    item->SetSubscribed(false);
    // Must come before RemoveChild, which takes the id out of mySubscriptions; afterwards the
    // search would find nothing and the subscription would stay in the store.
    const zOID subscription = FindSubscription(theItem);
    zItemLocker held(subscription);
    RemoveChild(theItem);
    // ParentsOf answers a copy, so taking the item out of an inbox folder does not disturb the
    // loop.
    for (const zOID& parent : ParentsOf(theItem)) {
        zItemLocker folder(parent);
        if (auto* inbox = folder.GetPtrAs<zInboxFolder>())
            inbox->RemoveChild(theItem);
    }
    auto* withdrawn = held.GetPtrAs<zSubscription>();
    if (!withdrawn)
        return;
    withdrawn->Withdraw(true);
    // Our lock is given up before the record is deleted; DeleteSubscription takes its own to read
    // the task id.
    held.Unlock();
    DeleteSubscription(subscription);
}

bool zListFolder::AddChild(const zOID& theChild, const zOID& thePosition, uint16_t)
{
    return AddChildWithSubscription(theChild, thePosition, zOID());
}

bool zListFolder::AddChildWithSubscription(const zOID& theChild, const zOID& thePosition, const zOID& theSubscription)
{
    if (theChild.IsNull() || IsInListFolder(theChild))
        return false;
    // Decided before the add: a child refused afterwards would already have this folder as its
    // parent, and taking it out again could leave it in no folder.
    const bool isListFolder = IsListFolder(theChild);
    // AddChild and AddChildren pass a null subscription, so through them only list folders get
    // past this test.
    if (!isListFolder && theSubscription.IsNull())
        return false;
    if (!zFolder::AddChild(theChild, thePosition, 1))
        return false;
    return isListFolder || AddSubscription(theSubscription);
}

bool zListFolder::RemoveChild(const zOID& theChild) { return RemoveChildAndSubscription(theChild); }

bool zListFolder::RemoveChildAndSubscription(const zOID& theChild)
{
    const bool isListFolder = IsListFolder(theChild);
    // A null id from here, when the child is no list folder, makes RemoveSubscription answer false
    // below and leads to the log line, not to a failed removal.
    const zOID subscription = isListFolder ? zOID() : FindSubscription(theChild);
    if (!zFolder::RemoveChild(theChild))
        return false;
    if (isListFolder)
        return true;
    // The child is out all the same: that is what the caller asked for.
    if (!RemoveSubscription(subscription))
        if (cFrameLog* log = GetFrameLog())
            log->LogLine("The List: no subscription for the child it gave up, " + std::string(theChild.FormatHex().View()));
    return true;
}

bool zListFolder::AddChildren(bool theSameClass, const zOID& thePosition, const zSimplezOIDList& theIDs)
{
    const std::vector<zOID> ids(theIDs.GetIDs().begin(), theIDs.GetIDs().end());
    if (theSameClass) {
        if (thePosition.IsNull())
            return false;
        // -1 means no present object has been met yet. Classes 75, absent, 75 pass; 75, 78 answer
        // false before anything has been added.
        int32_t firstClass = -1;
        for (const zOID& id : ids) {
            zItemLocker locker(id);
            auto* object = locker.GetPtr();
            if (!object)
                continue;
            if (firstClass < 0)
                firstClass = object->GetClassID();
            else if (object->GetClassID() != firstClass)
                return false;
        }
    }
    // thePosition served only for the check above. Each id goes in at the front, so list folders
    // A, B end up as B, A; a refused id is skipped and the answer is still true.
    for (const zOID& id : ids)
        AddChildWithSubscription(id, kNullzOID, zOID());
    return true;
}

void zListFolder::PruneChildren()
{
    ForEachPresentChild([](zItem& theChild) { theChild.PruneContent(); });
}

bool zListFolder::PruneTree(const zOID& theA, const zOID& theB)
{
    zItemLocker lockerA(theA);
    zItemLocker lockerB(theB);
    auto* a = lockerA.GetPtrAs<zItem>();
    auto* b = lockerB.GetPtrAs<zItem>();
    const bool aSubscribed = a && a->IsSubscribed();
    // theA is pruned as a whole only if it is present and unsubscribed and theB is neither local
    // nor in a list folder. A local theB always falls through to the walk over its children, which
    // the recursion below relies on.
    if (a && !aSubscribed && !IsInListFolder(theB) && theB.GetKind() != zOID::kLocalKind) {
        a->PruneContent();
        return true;
    }
    // Local folders can hold each other; each is walked once on a path.
    static zItemWalk::Path thePath;
    const zItemWalk visit(thePath, theB);
    if (!b || !visit)
        return true;
    for (const zOID& id : b->GetChildIDs()) {
        if (id.GetKind() == zOID::kLocalKind) {
            PruneTree(theA, id);
            continue;
        }
        zItemLocker locker(id);
        auto* child = locker.GetPtrAs<zItem>();
        // Whatever is subscribed or lies in a list folder keeps its content.
        if (!child || child->IsSubscribed() || IsInListFolder(id))
            continue;
        // False also when theA is absent, so that case takes the marking branch.
        if (aSubscribed) {
            child->PruneContent();
        } else {
            // Marked for the moment so that its own walk does not prune what it holds.
            child->SetSubscribed(true);
            child->PruneContent();
            // Clearing restores the earlier state, since the test above let only unsubscribed
            // children through. Without it the child would count as kept from then on.
            child->SetSubscribed(false);
        }
    }
    return true;
}

bool zListFolder::AddSubscription(const zOID& theSubscription)
{
    if (theSubscription.IsNull())
        return false;
    zSimplezOIDListIterator it(mySubscriptions);
    // Inserting at the first position keeps the newest subscription at the head.
    it.First();
    it.Insert(theSubscription);
    // The list is part of the stored form, so a change to it must flag the folder as changed.
    SetStateFlags(kChanged, true);
    return true;
}

bool zListFolder::RemoveSubscription(const zOID& theSubscription)
{
    if (theSubscription.IsNull())
        return false;
    zSimplezOIDListIterator it(mySubscriptions);
    if (!it.Find(theSubscription))
        return false;
    it.RemoveCurrent();
    SetStateFlags(kChanged, true);
    return true;
}
