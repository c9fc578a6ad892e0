#include "store/object_cache.h"

#include "platform/frame/kes_general.h"
#include "items/storable.h"
#include "store/decompressor.h"

#include <algorithm>
#include <string>

namespace {

zHashTable* theTable = nullptr;

} // namespace

zCacheEntry::zCacheEntry(zHashTable& theTable, const zOID& theID, uint16_t thePart)
    : myTable(theTable), myState(New), myKey{theID, thePart} {}

zCacheEntry::zCacheEntry(zHashTable& theTable, std::unique_ptr<zStorable> theObject)
    : myTable(theTable), myState(Resident), myKey{theObject->GetzOID(), theObject->GetPartNumber()}
{
    myObject = std::move(theObject);
}

zCacheEntry::~zCacheEntry() = default;

zOID zCacheEntry::GetzOID() const { return myObject ? myObject->GetzOID() : myKey.myzOID; }

uint16_t zCacheEntry::GetPart() const { return myObject ? myObject->GetPartNumber() : myKey.myPart; }

int zCacheEntry::Load()
{
    switch (myState) {
    case New:
        return 0;
    case Resident:
        return 1;
    default:
        // FIXME: read the object from its record (the persistent store's LoadAt) once the
        // persistent store exists; until then no entry is ever unloaded.
        return 0;
    }
}

zStorable* zCacheEntry::Lock()
{
    Load();
    if (myObject && myObject->GetUsageStamp() != myTable.GetUsageNumber())
        myObject->SetUsageStamp(myTable.AdvanceUsageNumber());
    ++myLockCount;
    return myObject.get();
}

void zCacheEntry::Unlock()
{
    if (myLockCount > 0)
        --myLockCount;
}

int zCacheEntry::AddRef()
{
    ++myReferenceCount;
    return IsResident() ? 1 : 0;
}

void zCacheEntry::Release()
{
    if (myReferenceCount > 0)
        --myReferenceCount;
    if (myReferenceCount == 0 && IsNew() && myLockCount == 0)
        myTable.Remove(this);
}

void zCacheEntry::Attach(std::unique_ptr<zStorable> theObject)
{
    myKey = {theObject->GetzOID(), theObject->GetPartNumber()};
    myObject = std::move(theObject);
    myState = Resident;
}

zHashTable::zHashTable(uint32_t theBucketCount)
    : myBuckets(std::max(theBucketCount, kMinimumBuckets), nullptr)
{
    theTable = this;
}

zHashTable::~zHashTable()
{
    for (zCacheEntry*& head : myBuckets) {
        while (head) {
            zCacheEntry* entry = head;
            head = entry->myNext;
            delete entry;
        }
    }
    if (theTable == this)
        theTable = nullptr;
}

zHashTable* zHashTable::GetTable() { return theTable; }

zCacheEntry*& zHashTable::BucketOf(const zOID& theID, uint16_t thePart)
{
    return myBuckets[theID.GetHashBucket(thePart)];
}

zCacheEntry* zHashTable::FindCached(const zOID& theID, uint16_t thePart)
{
    for (zCacheEntry* entry = BucketOf(theID, thePart); entry; entry = entry->myNext)
        if (entry->GetPart() == thePart && entry->GetzOID() == theID)
            return entry;
    if (theID.GetKind() == zOID::kTemporaryKind) {
        zOID permanent = theID;
        if (permanent.Translate())
            return FindCached(permanent, thePart);
    }
    return nullptr;
}

zCacheEntry* zHashTable::FindOrLoad(const zOID& theID, uint16_t thePart)
{
    zCacheEntry* entry = FindCached(theID, thePart);
    if (entry)
        entry->Load();
    // FIXME: without a cache entry, look the record up in the persistent store once it exists.
    return entry;
}

zCacheEntry* zHashTable::FindEntry(const zOID& theID, uint16_t thePart, bool theCreate)
{
    if (zCacheEntry* entry = FindOrLoad(theID, thePart))
        return (entry->IsNew() && !theCreate) ? nullptr : entry;
    if (!theCreate)
        return nullptr;
    auto* entry = new zCacheEntry(*this, theID, thePart);
    Insert(entry);
    return entry;
}

zCacheEntry* zHashTable::AddNewObject(std::unique_ptr<zStorable> theObject)
{
    const zOID id = theObject->GetzOID();
    const uint16_t part = theObject->GetPartNumber();
    if (zCacheEntry* existing = FindCached(id, part)) {
        // A placeholder that holders made takes the object; anything else is the caller's error.
        if (!existing->IsNew())
            throw xKesGeneral(zDecompressor::kMalformed, xKesGeneral::KeepRunning,
                              "object " + std::string(id.FormatHex().View()) + " part " + std::to_string(part) +
                                  " is cached already");
        existing->Attach(std::move(theObject));
        existing->Lock();
        return existing;
    }
    auto* entry = new zCacheEntry(*this, std::move(theObject));
    Insert(entry);
    entry->Lock();
    return entry;
}

bool zHashTable::IsInStore(const zOID& theID, uint16_t thePart)
{
    if (theID.IsNull())
        return false;
    zCacheEntry* entry = FindCached(theID, thePart);
    return entry && !entry->IsNew();
}

bool zHashTable::IsChanged(const zOID& theID, uint16_t thePart)
{
    zCacheEntry* entry = FindCached(theID, thePart);
    return entry && entry->IsResident() && entry->GetObject()->HasState(zStorable::kChanged);
}

uint32_t zHashTable::GetLockCount(const zOID& theID, uint16_t thePart)
{
    zCacheEntry* entry = FindCached(theID, thePart);
    return entry && entry->IsResident() ? entry->GetLockCount() : 0;
}

uint32_t zHashTable::GetState(const zOID& theID, uint16_t thePart)
{
    zCacheEntry* entry = FindCached(theID, thePart);
    return entry ? entry->GetReferenceCount() : 0;
}

void zHashTable::Insert(zCacheEntry* theEntry)
{
    zCacheEntry*& head = BucketOf(theEntry->GetzOID(), theEntry->GetPart());
    theEntry->myNext = head;
    head = theEntry;
    ++myObjectCount;
}

void zHashTable::Remove(zCacheEntry* theEntry)
{
    for (zCacheEntry** link = &BucketOf(theEntry->GetzOID(), theEntry->GetPart()); *link; link = &(*link)->myNext) {
        if (*link == theEntry) {
            *link = theEntry->myNext;
            --myObjectCount;
            delete theEntry;
            return;
        }
    }
}

zCacheEntry* zHashTableIter::Next()
{
    if (!myStarted) {
        myStarted = true;
        myCandidate = myTable.myBuckets[0];
    }
    while (!myCandidate && myBucket + 1 < myTable.myBuckets.size())
        myCandidate = myTable.myBuckets[++myBucket];
    myCurrent = myCandidate;
    if (myCurrent)
        myCandidate = myCurrent->myNext;
    return myCurrent;
}

void zHashTableIter::RemoveCurrent()
{
    if (!myCurrent)
        return;
    myTable.Remove(myCurrent);
    myCurrent = nullptr;
    myCandidate = myTable.myBuckets[myBucket];
}
