// zItem: ending an edit (commit, revert) and copying an item under new ids.

#include "items/item.h"

#include "platform/ui/cursor.h"
#include "items/folder.h"
#include "items/item_creation_context.h"
#include "items/item_locker.h"
#include "items/item_p.h"
#include "store/object_cache.h"
#include "store/oid_pair.h"
#include "store/to_be_deleted_list.h"

#include <vector>

namespace {

// Runs theStep on a container that is itself still being created, under its busy mark.
template <class Step>
void OnNewContainer(zItem* theContainer, Step theStep)
{
    if (!theContainer || !zItemCreationContextCollection::IsBeingCreated(theContainer->GetzOID()))
        return;
    const bool setBusy = theContainer->SetBusy();
    theStep(*theContainer);
    if (setBusy)
        theContainer->ClearBusy();
}

} // namespace

uint16_t zItem::Commit(const zOID& theTaskList)
{
    zItemCreationContext& context = zItemCreationContextCollection::Find(GetzOID());
    const bool live = !context.IsNullEntry();
    const zOID folder = context.GetFolder();
    const zOID position = context.GetPosition();
    const zOID id = GetzOID();
    {
        zItemLocker container(folder);
        auto* containerItem = container.GetPtrAs<zItem>();
        OnNewContainer(containerItem, [&](zItem& theContainer) { theContainer.Commit(theTaskList); });
        if (auto* parent = container.GetPtrAs<zFolder>(); parent && !HasParents())
            parent->AdoptChild(id, position);
    }
    const bool forService = live ? IsServiceOrTemporary(id) && IsServiceOrTemporary(folder) : IsServiceOrTemporary(id);
    if (forService && !theTaskList.IsNull())
        QueueUpload(folder, position, theTaskList);

    // The other parts first and the item last: a write that fails part-way leaves the stored item
    // as it was committed before, still naming the parts it named then.
    zHashTable* table = zHashTable::GetTable();
    if (table) {
        for (uint16_t part = GetLastPart(); part > kPrimaryIndex; --part)
            table->WriteBack(id, part);
        // The edit ends here, so a busy mark does not hold the item back from its own commit.
        const bool wasBusy = IsBusy();
        ClearBusy();
        try {
            table->WriteBack(id, kPrimaryIndex);
        } catch (...) {
            if (wasBusy)
                SetBusy();
            throw;
        }
        if (wasBusy)
            SetBusy();
    }
    // A service item committed without a task list keeps its context for a later commit that
    // queues the upload.
    if (!(live && forService && theTaskList.IsNull()))
        context.Release();
    return 1;
}

bool zItem::IsStored() const
{
    // One that came from the service counts as stored before its record is written.
    if (HasState(kFromService))
        return true;
    if (!HasState(kHasRecord) || HasParents())
        return HasState(kHasRecord);
    // Made for a service folder that does not hold it yet: a commit without a task list would
    // file it there unposted, which only its own send may do.
    const zOID id = GetzOID();
    const zItemCreationContext& context = zItemCreationContextCollection::Find(id);
    return context.IsNullEntry() || !(IsServiceOrTemporary(id) && IsServiceOrTemporary(context.GetFolder()));
}

uint16_t zItem::Revert(bool theRemoveFromContainer)
{
    const zOID id = GetzOID();
    zItemCreationContext& context = zItemCreationContextCollection::Find(id);
    if (!context.IsNullEntry()) {
        zItemLocker container(context.GetFolder());
        if (auto* folder = container.GetPtrAs<zFolder>(); folder && theRemoveFromContainer)
            if (folder->RemoveChild(id))
                RemoveParent(folder->GetzOID());
        OnNewContainer(container.GetPtrAs<zItem>(), [&](zItem& theContainer) { theContainer.Revert(theRemoveFromContainer); });
        if (!HasParents()) {
            // The new item belongs nowhere: it goes.
            zItemLocker list(kRemoveListzOID);
            if (auto* deletions = list.GetPtrAs<zToBeDeletedList>())
                deletions->Add(id, 0);
            context.Release();
            return 0;
        }
    }
    // Revert in place. The reverted parts are fresh objects: this one may be gone after RevertPart,
    // so everything needed afterwards is copied first.
    const ListOfzOID parents = myParents;
    const bool wasBusy = IsBusy();
    if (zHashTable* table = zHashTable::GetTable()) {
        table->RevertPart(id, kSecondaryIndex);
        table->RevertPart(id, kPrimaryIndex);
    }
    zItemLocker fresh(id);
    if (auto* item = fresh.GetPtrAs<zItem>()) {
        item->myParents = parents;
        // The fresh copy keeps the busy mark of the edit that is still under way: a mark set here
        // would pin it with nobody left to clear it.
        if (wasBusy)
            item->SetBusy();
    }
    return 1;
}

void zItem::Duplicate(zOID& theCopy, const zOID& theContainer, const zOID& thePosition, bool theLocalOnly,
                      uint16_t theDepth)
{
    if (!theLocalOnly)
        theDepth = 0;
    {
        cWaitCursor wait;
        zOIDPairCollection pairs;
        MapNewIDs(pairs, theLocalOnly);
        CloneInto(theCopy, pairs, theDepth, zOID());
    }
    const zOID target = theContainer.IsNull() ? GetFirstParent() : theContainer;
    if (!theCopy.IsNull())
        zItemCreationContext::Begin(theCopy, target, thePosition);
}

void zItem::MapNewIDs(zOIDPairCollection& thePairs, bool theLocalOnly)
{
    thePairs.AddPair(GetzOID(), zOID::NewLocalzOID(GetzOID().GetDBCatID(), theLocalOnly));
}

void zItem::CloneInto(zOID& theCopy, zOIDPairCollection& thePairs, uint16_t, const zOID& theContainer)
{
    theCopy = zOID();
    if (GetMissingContent(0x2C0) != 0)
        return;
    const zOID copy = zOIDPair::FindInList(thePairs, GetzOID()).GetSecond();
    if (copy.IsNull())
        return;
    if (!copy.IsInStore()) {
        CloneAs(copy, &thePairs);
        for (uint16_t part = kSecondaryIndex; part <= GetLastPart(); ++part) {
            zItemLocker source(GetzOID(), part);
            if (zStorable* stored = source.GetPtr())
                stored->CloneAs(copy, &thePairs);
        }
    }
    if (!theContainer.IsNull()) {
        zItemLocker container(theContainer);
        if (auto* folder = container.GetPtrAs<zFolder>()) {
            folder->AppendChildEntry(copy);
            zItemLocker made(copy);
            if (auto* item = made.GetPtrAs<zItem>())
                item->AddParent(theContainer);
        }
    }
    theCopy = copy;
}
