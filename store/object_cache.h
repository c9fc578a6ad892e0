#pragma once
// zHashTable: the object store's cache. Every object part the program touches has an entry, keyed by
// (zOID, part number): resident (the object in memory), not resident (the key and the record
// address), or a placeholder that a holder made for a part that does not exist yet. Lockers pin
// entries (the lock count), holders reference them (the reference count), usage numbers give a
// least-recently-used order. The store owns one table; a process-wide pointer reaches it.
//
// Counts are full-width integers, so no number of holders or lockers overflows into the state.

#include "platform/core/object.h"
#include "items/oid.h"
#include "store/forward.h"

#include <cstdint>
#include <memory>
#include <vector>

class zStorable;

class zCacheEntry {
public:
    // The state's top two bits in the stored form.
    enum State : uint8_t { NotResident = 0x00, Resident = 0x80, New = 0xC0 };

    zCacheEntry(zHashTable& theTable, const zOID& theID, uint16_t thePart);   // a placeholder
    zCacheEntry(zHashTable& theTable, std::unique_ptr<zStorable> theObject);  // resident
    ~zCacheEntry();
    zCacheEntry(const zCacheEntry&) = delete;
    zCacheEntry& operator=(const zCacheEntry&) = delete;

    State GetState() const { return myState; }
    bool IsNew() const { return myState == New; }
    bool IsResident() const { return myState == Resident; }
    // From the object when resident, else from the key.
    zOID GetzOID() const;
    uint16_t GetPart() const;
    zStorable* GetObject() const { return myObject.get(); }
    uint32_t GetRecordAddress() const { return myRecordAddress; }
    void SetRecordAddress(uint32_t theAddress) { myRecordAddress = theAddress; }
    uint32_t GetLockCount() const { return myLockCount; }
    void SetLockCount(uint32_t theCount) { myLockCount = theCount; }
    uint32_t GetReferenceCount() const { return myReferenceCount; }

    // Makes the object resident: 0 for a placeholder or a part that could not be read.
    int Load();
    // Load, stamp the object with the cache's usage number (advancing the number when the stamp
    // differs), one more lock; answers the object (null when there is none).
    zStorable* Lock();
    void Unlock();
    // One more holder; answers 1 when the entry is resident.
    int AddRef();
    // One holder less; a placeholder that nobody references any more leaves the cache (and this
    // entry is gone when Release returns).
    void Release();
    // Gives a placeholder its object; the entry becomes resident.
    void Attach(std::unique_ptr<zStorable> theObject);

private:
    friend class zHashTable;
    friend class zHashTableIter;

    zHashTable& myTable;
    zCacheEntry* myNext = nullptr;
    State myState;
    uint32_t myRecordAddress = 0;
    std::unique_ptr<zStorable> myObject;
    zSOID myKey;
    uint32_t myLockCount = 0;
    uint32_t myReferenceCount = 0;
};

class zHashTable : public cObject {
    OV_CLASS(zHashTable, cObject)

    static constexpr uint32_t kMinimumBuckets = 128;   // the bucket hash yields 0..127

    // theBucketCount ("HashTableSize") is taken as at least 128. Becomes the process-wide table.
    explicit zHashTable(uint32_t theBucketCount = kMinimumBuckets);
    // Destroys the entries still cached (the store empties the cache before it goes).
    ~zHashTable() override;
    zHashTable(const zHashTable&) = delete;
    zHashTable& operator=(const zHashTable&) = delete;

    // The store's table, or null while there is none.
    static zHashTable* GetTable();

    // The entry of a part, or null; a temporary id the translator has renumbered is searched for
    // again under its permanent id.
    zCacheEntry* FindCached(const zOID& theID, uint16_t thePart);
    // The entry made resident, or null when the part is neither cached nor stored.
    zCacheEntry* FindOrLoad(const zOID& theID, uint16_t thePart);
    // FindOrLoad; with theCreate a part that does not exist gets a placeholder entry. Without it a
    // placeholder is never answered.
    zCacheEntry* FindEntry(const zOID& theID, uint16_t thePart, bool theCreate);
    // Enters an object made in memory and locks its entry. Raises the program's error when its part
    // is cached already (the object is destroyed).
    zCacheEntry* AddNewObject(std::unique_ptr<zStorable> theObject);

    // Whether the part exists: cached and not a placeholder, or stored. Never the null id.
    bool IsInStore(const zOID& theID, uint16_t thePart);
    bool IsChanged(const zOID& theID, uint16_t thePart);
    // Locks on a resident entry, else 0; holders on any entry, else 0.
    uint32_t GetLockCount(const zOID& theID, uint16_t thePart);
    uint32_t GetState(const zOID& theID, uint16_t thePart);

    uint16_t GetUsageNumber() const { return myUsageNumber; }
    // The next usage number, for stamping.
    uint16_t AdvanceUsageNumber() { return ++myUsageNumber; }
    uint32_t GetObjectCount() const { return myObjectCount; }
    uint32_t GetBucketCount() const { return static_cast<uint32_t>(myBuckets.size()); }

    // Unlinks and destroys an entry.
    void Remove(zCacheEntry* theEntry);

private:
    friend class zHashTableIter;

    void Insert(zCacheEntry* theEntry);
    zCacheEntry*& BucketOf(const zOID& theID, uint16_t thePart);

    std::vector<zCacheEntry*> myBuckets;
    uint32_t myObjectCount = 0;
    uint16_t myUsageNumber = 0;
};

// Walks every entry of a table, bucket by bucket.
class zHashTableIter : public cObject {
    OV_CLASS(zHashTableIter, cObject)

    explicit zHashTableIter(zHashTable& theTable) : myTable(theTable) {}
    // The next entry, or null at the end.
    zCacheEntry* Next();
    // Removes the entry Next answered last; the walk goes on from the head of its bucket.
    void RemoveCurrent();

private:
    zHashTable& myTable;
    uint32_t myBucket = 0;
    zCacheEntry* myCurrent = nullptr;     // what Next answered last
    zCacheEntry* myCandidate = nullptr;   // what Next answers, unless it must move to a later bucket
    bool myStarted = false;
};
