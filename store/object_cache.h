#pragma once
// zHashTable: the object store's cache. Every object part the program touches has an entry, keyed by
// (zOID, part number): resident (the object in memory), not resident (the key and the record
// address), or a placeholder that a holder made for a part that does not exist yet. Lockers pin
// entries (the lock count), holders reference them (the reference count), usage numbers give a
// least-recently-used order. The store owns one table; a process-wide pointer reaches it. Parts
// that are not cached are looked up in the persistent store, and eviction writes changed objects
// back before it lets them go.
//
// Counts are full-width integers, so no number of holders or lockers overflows into the state.

#include "platform/core/object.h"
#include "items/oid.h"
#include "store/forward.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

class zOIDTranslator;
class zPersistentStore;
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

    // Makes the object resident from its record: 0 for a placeholder or a part that could not be
    // read.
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

    // Writes a resident object of the store (0x20) that has no record yet or is changed: 1 when
    // it wrote.
    int WriteBack();
    // 0 when not resident or the object defers its write-back; else WriteBack.
    int WriteBackIfNeeded();
    // Lets the object go (the entry keeps its key and address) when it is unlocked and was written
    // in this call; answers 1 when it went.
    int Unload();
    // A resident object with unsaved changes is replaced by a fresh copy of its record (locks and
    // holders stay with the entry; the old object's pointer is no longer valid). Answers 1 when
    // there was nothing to revert or a copy was read.
    int Revert();

private:
    friend class zHashTable;
    friend class zHashTableIter;

    void TakeObject(std::unique_ptr<zStorable> theObject);
    std::unique_ptr<zStorable> DropObject();

    zHashTable& myTable;
    zCacheEntry* myNext = nullptr;
    State myState;
    uint32_t myRecordAddress = 0;
    std::unique_ptr<zStorable> myObject;
    zSOID myKey;
    uint32_t myLockCount = 0;
    uint32_t myReferenceCount = 0;
    uint32_t myAccountedBytes = 0;
};

class zHashTable : public cObject {
    OV_CLASS(zHashTable, cObject)

    static constexpr uint32_t kMinimumBuckets = 128;   // the bucket hash yields 0..127

    // theBucketCount ("HashTableSize") is taken as at least 128. Becomes the process-wide table.
    explicit zHashTable(uint32_t theBucketCount = kMinimumBuckets);
    // Destroys the entries still cached without writing them (the store empties the cache first)
    // and the translator's entry.
    ~zHashTable() override;
    zHashTable(const zHashTable&) = delete;
    zHashTable& operator=(const zHashTable&) = delete;

    // The store's table, or null while there is none.
    static zHashTable* GetTable();

    // Where parts that are not cached are looked up and objects written; none for a cache without
    // a store (tests).
    void SetPersistentStore(zPersistentStore* theStore) { myStore = theStore; }
    zPersistentStore* GetPersistentStore() const { return myStore; }
    // Reads the translator from its record, or makes a new one; it lives in an entry of its own
    // that is never evicted. Answers it.
    zOIDTranslator* OpenTranslator();
    zOIDTranslator* GetTranslator() const;

    // The entry of a part, or null; a temporary id the translator has renumbered is searched for
    // again under its permanent id.
    zCacheEntry* FindCached(const zOID& theID, uint16_t thePart);
    // The entry made resident, or null when the part is neither cached nor stored.
    zCacheEntry* FindOrLoad(const zOID& theID, uint16_t thePart);
    // FindOrLoad; with theCreate a part that does not exist gets a placeholder entry. Without it a
    // placeholder is never answered.
    zCacheEntry* FindEntry(const zOID& theID, uint16_t thePart, bool theCreate);
    // Enters an object made in memory and locks its entry. Raises the program's error when its part
    // is cached or stored already (the object is destroyed).
    zCacheEntry* AddNewObject(std::unique_ptr<zStorable> theObject);
    // Enters an object from the service in place of the cached or stored copy of its part: 0 when
    // it was entered, 1 when it was discarded.
    int AddReceivedObject(std::unique_ptr<zStorable> theObject);
    // Removes the part from the cache and from the store.
    void DeletePart(const zOID& theID, uint16_t thePart);
    // Moves an entry to another id (a temporary id made permanent): the resident object takes the
    // id and is marked changed, or the key does. Answers the entry, null when there was none.
    zCacheEntry* RekeyEntry(const zOID& theOld, uint16_t thePart, const zOID& theNew);
    // An entry still keyed by a temporary id whose permanent id is known (a part that a holder of
    // the old id made after the item moved) moves to the permanent id, record and all, unless
    // that id has the part already. Its write-back calls this first, so that a record always
    // carries the id its key names.
    void MoveToPermanentzOID(zCacheEntry& theEntry);

    // Whether the part exists: cached and not a placeholder, or stored. Never the null id.
    bool IsInStore(const zOID& theID, uint16_t thePart);
    bool IsChanged(const zOID& theID, uint16_t thePart);
    // The item (part 0) is resident and defers its write-back.
    bool IsFlaggedItem(const zOID& theID);
    // Locks on a resident entry, else 0; holders on any entry, else 0.
    uint32_t GetLockCount(const zOID& theID, uint16_t thePart);
    uint32_t GetState(const zOID& theID, uint16_t thePart);
    void SetAddress(const zOID& theID, uint16_t thePart, uint32_t theAddress);
    // Loads the part (it must exist) and sets its lock count.
    void SetLockCount(const zOID& theID, uint16_t thePart, uint32_t theCount);
    void ClearLockCounts();
    // 1 when the part is not resident, else the entry's answer.
    int WriteBack(const zOID& theID, uint16_t thePart);
    int RevertPart(const zOID& theID, uint16_t thePart);
    int WriteBackEntry(zCacheEntry& theEntry) { return theEntry.WriteBack(); }
    // Whether any resident object has changes not written yet.
    bool HasChangedObjects() const;
    // The parts that somebody locks now.
    std::vector<zSOID> GetLockedParts() const;
    // Writes every resident object that is changed or has no record yet, an item's other parts
    // before the item; false when one defers its write-back and so stays unwritten.
    bool WriteBackChanged();

    // A new version of theID replaces the stored one: theParts (its stored secondary and pods)
    // stay on disk but are hidden from every lookup, and their cached copies go, until the new
    // version is written whole, with their removal, in one change (WriteVersion). Until then no
    // part of theID is written alone or evicted. With WaitsForParts the item's write-back waits
    // until every hidden part that the new item still has has come anew, whole; otherwise it
    // writes the version whenever it is written. False, and nothing changes, when a part to hide
    // is locked or held.
    enum class Arrival { WaitsForParts, Complete };
    bool BeginReplacement(const zOID& theID, const std::vector<uint16_t>& theParts, Arrival theArrival);
    bool IsReplacing(const zOID& theID) const { return !myReplacements.empty() && myReplacements.count(theID) != 0; }
    // Writes theID's cached parts that have no record or are changed, and removes its hidden
    // parts, in one change; ends its replacement. Answers the number of parts written.
    uint32_t WriteVersion(const zOID& theID);
    // The new version goes unwritten (what of it nobody locks or holds): the stored one, whole,
    // is seen again.
    void AbandonReplacement(const zOID& theID);

    // Eviction by age: the mark moves theAgePercent of the way from the mark to the usage number;
    // unlocked entries older than it go (referenced ones only when they were written back now).
    void EvictPercent(uint16_t theAgePercent);
    // Only entries nobody locks or references; when there is none, EvictPercent. Nothing at all
    // while "ThresholdAtLowMemory" is 0.
    void EvictUnreferenced(uint16_t theAgePercent);
    // One write-through step from theBucket: at most "NumToWriteThroughAtOneTime" entries visited,
    // at most one written; theBucket moves on, and past the last bucket the translator is written
    // too. Answers the number written.
    uint32_t WriteThroughStep(uint32_t& theBucket);
    // Writes every object back, lets go of every entry that nobody locks, then writes the
    // translator back.
    void FlushAll();

    uint16_t GetUsageNumber() const { return myUsageNumber; }
    // The next usage number, for stamping.
    uint16_t AdvanceUsageNumber() { return ++myUsageNumber; }
    uint16_t GetEvictionMark() const { return myEvictionMark; }
    uint32_t GetObjectCount() const { return myObjectCount; }
    uint32_t GetResidentCount() const;
    uint32_t GetBucketCount() const { return static_cast<uint32_t>(myBuckets.size()); }

    // Unlinks and destroys an entry, writing it back first.
    void Remove(zCacheEntry* theEntry);

private:
    friend class zCacheEntry;
    friend class zHashTableIter;

    void Insert(zCacheEntry* theEntry);
    void Unlink(zCacheEntry* theEntry);
    zCacheEntry*& BucketOf(const zOID& theID, uint16_t thePart);
    std::vector<zCacheEntry*> Snapshot() const;
    bool IsLive(const zCacheEntry* theEntry) const { return myLive.count(theEntry) != 0; }
    void AdvanceMark(uint16_t thePercent);
    bool IsYoung(const zCacheEntry& theEntry) const;
    bool IsHidden(const zOID& theID, uint16_t thePart) const;
    // Whether theID's new version may be written: no pod of it is still arriving and, where it
    // waits for its parts, each hidden part that its item still has has a new copy.
    bool IsVersionWhole(const zOID& theID);
    // The stored pod's own file goes (its record stays for the caller to remove).
    void ReleaseStoredPodFile(const zOID& theID, uint16_t thePart);

    struct tReplacement {
        std::vector<uint16_t> myHidden;
        bool myWaitsForParts = false;
    };

    std::vector<zCacheEntry*> myBuckets;
    std::unordered_set<const zCacheEntry*> myLive;
    std::unique_ptr<zCacheEntry> myTranslatorEntry;
    std::map<zOID, tReplacement> myReplacements;
    zPersistentStore* myStore = nullptr;
    uint32_t myObjectCount = 0;
    uint16_t myUsageNumber = 0;
    uint16_t myEvictionMark = 0;
    bool myEvicting = false;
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
