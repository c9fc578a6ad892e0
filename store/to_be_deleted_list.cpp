#include "store/to_be_deleted_list.h"

#include "items/db_constructors.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "protocol/replicate_waiter.h"
#include "store/global_data.h"

#include <string>

namespace {

zToBeDeletedList::ChoreStarter theRemoveChoreStarter;
zToBeDeletedList::CompactionStarter theCompactionStarter;
bool theRemoveChoreExists = false;

constexpr uint16_t kManyPending = 500;
constexpr uint16_t kTooManyPending = 2500;

// What the removal of one entry does with its item.
enum class Removal { Wait, DropEntry, Purge };

// An absent item, one that still has children, or one that a folder holds again (an item moved:
// taken out of its last folder, then filed anew) leaves the list without a purge: the children,
// or the folder, keep it. Otherwise it is purged once nothing locks or holds the parts the
// options would take, and not while a connection is up in the session that last refreshed it.
Removal JudgeRemoval(const zOID& theID, uint16_t theOptions)
{
    uint16_t session = 0;
    {
        zItemLocker locker(theID, kPrimaryIndex);
        if (!locker)
            return Removal::DropEntry;
        if (auto* item = locker.GetPtrAs<zItem>()) {
            if (item->GetChildCount() != 0 || item->IsInAnyFolder())
                return Removal::DropEntry;
            session = item->GetSessionNumber();
        }
    }
    // A locked secondary record is never deleted under its locker, whatever the options ask about.
    if (theID.IsInUse(theOptions) || theID.GetLockCount(kSecondaryIndex) != 0)
        return Removal::Wait;
    if (IsConnected() && session == zGlobalData::GetConnectionCounter())
        return Removal::Wait;
    return Removal::Purge;
}

} // namespace

void zToBeDeletedList::SetRemoveChoreStarter(ChoreStarter theStarter) { theRemoveChoreStarter = std::move(theStarter); }

void zToBeDeletedList::SetCompactionStarter(CompactionStarter theStarter) { theCompactionStarter = std::move(theStarter); }

void zToBeDeletedList::SetRemoveChoreExists(bool theExists) { theRemoveChoreExists = theExists; }

bool zToBeDeletedList::RemoveChoreExists() { return theRemoveChoreExists; }

zToBeDeletedList::zToBeDeletedList() : zStorable(kRemoveListzOID) {}

zToBeDeletedList::zToBeDeletedList(zDecompressor& theSource) : zStorable(theSource)
{
    theSource.ReadValueList(myServiceDeletions);
    theSource.ReadValueList(myLocalDeletions);
    const uint32_t count = theSource.ReadULong();
    if (count > theSource.GetRemaining() / 4)
        zDecompressor::RaiseMalformed("the deletion list names " + std::to_string(count) + " files");
    for (uint32_t i = 0; i < count; ++i)
        myFilesToCompact.insert(theSource.ReadULong());
}

void zToBeDeletedList::Register() { RegisterStorableClass(zReadTransferable<zToBeDeletedList>, kClassID); }

zOID zToBeDeletedList::Create()
{
    zStorable* made = AddToStore(std::make_unique<zToBeDeletedList>());
    made->Unlock();
    return made->GetzOID();
}

void zToBeDeletedList::Linearize(zLinearizer& theLinearizer)
{
    zStorable::Linearize(theLinearizer);
    theLinearizer.WriteValueList(myServiceDeletions);
    theLinearizer.WriteValueList(myLocalDeletions);
    theLinearizer.WriteULong(uint32_t(myFilesToCompact.size()));
    for (uint32_t number : myFilesToCompact)
        theLinearizer.WriteULong(number);
}

bool zToBeDeletedList::Add(const zOID& theID, uint16_t theOptions)
{
    if (theID.IsNull() || theID == kDesktopzOID)
        return false;
    MarkChanged();
    myLocalDeletions.Append({theID, theOptions});
    EnsureRemoveChore();
    return true;
}

bool zToBeDeletedList::Forget(const zOID& theID, uint16_t theOptions)
{
    const int32_t at = myLocalDeletions.IndexOf({theID, theOptions});
    if (at < 0)
        return false;
    myLocalDeletions.RemoveAt(uint16_t(at));
    MarkChanged();
    return true;
}

void zToBeDeletedList::EnsureRemoveChore()
{
    if (!theRemoveChoreExists && myLocalDeletions.GetCount() != 0 && theRemoveChoreStarter)
        theRemoveChoreStarter();
}

bool zToBeDeletedList::TakeOne()
{
    for (int32_t i = int32_t(myLocalDeletions.GetCount()) - 1; i >= 0; --i) {
        const zSOID entry = myLocalDeletions.Get(uint16_t(i));
        const Removal removal = JudgeRemoval(entry.myzOID, entry.myPart);
        if (removal == Removal::Wait)
            continue;
        myLocalDeletions.RemoveAt(uint16_t(i));
        MarkChanged();
        if (removal == Removal::Purge)
            entry.myzOID.PurgeContent(entry.myPart);
        return true;
    }
    return false;
}

bool zToBeDeletedList::RemoveSome(uint16_t theCount)
{
    // A fetch under way may be filling an item that waits here (a new search's results folder):
    // nothing goes until the fetches have ended.
    if (IsConnected() && zReplicateWaiter::GetLiveCount() != 0)
        return myLocalDeletions.GetCount() == 0;
    uint32_t passes = theCount;
    if (myLocalDeletions.GetCount() > kManyPending)
        passes = uint16_t((myLocalDeletions.GetCount() - 400) / 10);
    // Each pass takes one entry; a pass that finds none it may take ends the step.
    for (uint32_t pass = 0; pass < passes || myLocalDeletions.GetCount() > kTooManyPending; ++pass)
        if (!TakeOne())
            break;
    return myLocalDeletions.GetCount() == 0;
}

void zToBeDeletedList::AddCompactFile(uint32_t theFileNumber)
{
    if (!myFilesToCompact.insert(theFileNumber).second)
        return;
    if (theCompactionStarter)
        theCompactionStarter(theFileNumber);
    MarkChanged();
}

void zToBeDeletedList::RemoveCompactFile(uint32_t theFileNumber)
{
    if (myFilesToCompact.erase(theFileNumber))
        MarkChanged();
}

void zToBeDeletedList::RestartCompactions()
{
    if (!theCompactionStarter)
        return;
    for (uint32_t number : myFilesToCompact)
        theCompactionStarter(number);
}

void zToBeDeletedList::AddServiceDeletion(const zOID& theID, uint16_t thePart)
{
    MarkChanged();
    const zSOID entry{theID, thePart};
    myServiceDeletions.InsertAt(0, &entry);
}
