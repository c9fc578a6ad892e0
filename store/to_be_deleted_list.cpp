#include "store/to_be_deleted_list.h"

#include "items/db_constructors.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/object_cache.h"

#include <string>

namespace {

zToBeDeletedList::ChoreStarter theRemoveChoreStarter;
zToBeDeletedList::CompactionStarter theCompactionStarter;
zToBeDeletedList::RemovalTest theRemovalTest;
zToBeDeletedList::Purger thePurger;
bool theRemoveChoreExists = false;

constexpr uint16_t kManyPending = 500;
constexpr uint16_t kTooManyPending = 2500;

// An item may go when nothing locks or holds it (the item model installs its fuller test).
bool MayRemove(const zOID& theID, uint16_t theOptions)
{
    return theRemovalTest ? theRemovalTest(theID, theOptions) : !theID.IsInUse(theOptions);
}

void Purge(const zOID& theID, uint16_t theOptions)
{
    if (thePurger) {
        thePurger(theID, theOptions);
        return;
    }
    // Without the item model's purge: the secondary record and the item itself.
    if (zHashTable* table = zHashTable::GetTable()) {
        table->DeletePart(theID, kSecondaryIndex);
        table->DeletePart(theID, kPrimaryIndex);
    }
}

} // namespace

void zToBeDeletedList::SetRemoveChoreStarter(ChoreStarter theStarter) { theRemoveChoreStarter = std::move(theStarter); }

void zToBeDeletedList::SetCompactionStarter(CompactionStarter theStarter) { theCompactionStarter = std::move(theStarter); }

void zToBeDeletedList::SetRemoveChoreExists(bool theExists) { theRemoveChoreExists = theExists; }

bool zToBeDeletedList::RemoveChoreExists() { return theRemoveChoreExists; }

void zToBeDeletedList::SetRemovalHooks(RemovalTest theTest, Purger thePurger)
{
    theRemovalTest = std::move(theTest);
    ::thePurger = std::move(thePurger);
}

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

void zToBeDeletedList::EnsureRemoveChore()
{
    if (!theRemoveChoreExists && myLocalDeletions.GetCount() != 0 && theRemoveChoreStarter)
        theRemoveChoreStarter();
}

bool zToBeDeletedList::TakeOne()
{
    for (int32_t i = int32_t(myLocalDeletions.GetCount()) - 1; i >= 0; --i) {
        const zSOID entry = myLocalDeletions.Get(uint16_t(i));
        const bool stored = entry.myzOID.IsInStore(kPrimaryIndex);
        if (stored && !MayRemove(entry.myzOID, entry.myPart))
            continue;
        myLocalDeletions.RemoveAt(uint16_t(i));
        MarkChanged();
        if (stored)
            Purge(entry.myzOID, entry.myPart);
        return true;
    }
    return false;
}

bool zToBeDeletedList::RemoveSome(uint16_t theCount)
{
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
