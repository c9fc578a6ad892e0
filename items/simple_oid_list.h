#pragma once
// zSimplezOIDList: the list of zOIDs that items keep for their children, with the flag word that
// says a temporary id may be in it, and zSimplezOIDListIterator, the richest iterator: it finds ids
// as the same object (temporary ids translated first), inserts, merges and places entries.
// Linearized as [flag word, store form only], 16-bit count, 8 bytes an id.

#include "platform/core/object.h"
#include "items/item_locker.h"
#include "items/oid.h"

#include <cstdint>
#include <memory>
#include <span>

class zSimplezOIDListIterator;

class zSimplezOIDList {
public:
    static constexpr uint32_t kMaxCount = 65535;

    explicit zSimplezOIDList(uint16_t theCapacity = 0);
    // Copies the count, the ids and the flag word: a copy that lost the flag would hide its
    // temporary ids from the translating writers.
    zSimplezOIDList(const zSimplezOIDList& theOther);
    zSimplezOIDList& operator=(const zSimplezOIDList& theOther);
    virtual ~zSimplezOIDList() = default;

    // An iterator that locks the owner while it lives, and one without an owner.
    virtual std::unique_ptr<zSimplezOIDListIterator> CreateIterator(const zOID& theOwner, uint16_t thePart);
    virtual std::unique_ptr<zSimplezOIDListIterator> NewIterator();
    virtual uint16_t GetCount() const { return myCount; }
    virtual bool IsFull() const { return myCount == myCapacity; }
    // Count and capacity 0, the array released, flag word 0.
    virtual void Clear();

    uint16_t GetFlags() const { return myFlags; }
    void SetFlags(uint16_t theFlags) { myFlags = theFlags; }
    uint16_t GetCapacity() const { return myCapacity; }
    // Grows the array to hold theCapacity ids, keeping them; never shrinks. Raises the program's
    // error beyond kMaxCount.
    void Reserve(uint32_t theCapacity);
    // Adds theDelta to the count, kept within 0 .. capacity.
    void AddToCount(int32_t theDelta);
    // Swaps arrays and capacities, takes the other's count and flag word, leaves them 0.
    void TakeContents(zSimplezOIDList& theOther);

    zOID* GetArray() { return myIDs.get(); }
    const zOID* GetArray() const { return myIDs.get(); }
    std::span<const zOID> GetIDs() const { return {myIDs.get(), myCount}; }
    const zOID& operator[](uint16_t theIndex) const { return myIDs[theIndex]; }
    // Appends at the end (as an iterator's Insert past the last id does).
    void Append(const zOID& theID);
    bool Contains(const zOID& theID) const;
    // When the list holds thePermanent, takes every theTemporary out: the two name one object once
    // the pair is known. Whether any went.
    bool DropRenamed(const zOID& theTemporary, const zOID& thePermanent);

private:
    uint16_t myFlags = 0;
    uint16_t myCapacity = 0;
    uint16_t myCount = 0;
    std::unique_ptr<zOID[]> myIDs;
};

class zOIDListIterator : public cObject {
    OV_CLASS(zOIDListIterator, cObject)

    virtual uint16_t GetCount() const = 0;
    virtual bool IsListFull() const = 0;
};

class zSimplezOIDListIterator : public zOIDListIterator {
    OV_CLASS(zSimplezOIDListIterator, zOIDListIterator)

    explicit zSimplezOIDListIterator(zSimplezOIDList& theList) : myList(theList) {}
    zSimplezOIDListIterator(zSimplezOIDList& theList, const zOID& theOwner, uint16_t thePart)
        : myOwner(theOwner, thePart), myList(theList) {}

    uint16_t GetCount() const override { return myList.GetCount(); }
    bool IsListFull() const override { return myList.IsFull(); }
    // False when done; otherwise whether the current id's object is in the local store.
    virtual bool IsCurrentAvailable() const;
    // The current id; only when not done.
    virtual zOID* GetCurrent() const { return myList.GetArray() + myIndex; }
    virtual void First() { myIndex = 0; }
    virtual void ToEnd() { myIndex = myList.GetCount(); }
    virtual void Next() { if (!IsDone()) ++myIndex; }
    // One back; from past the end to the last id, from the first to before it (done).
    virtual void Prev();
    virtual bool IsDone() const { return myIndex < 0 || myIndex >= int32_t(myList.GetCount()); }
    virtual void NextAvailable();
    virtual void PrevAvailable();
    virtual void LastAvailable();
    virtual void FirstAvailable();
    // Clamped to 0 .. count.
    virtual void SetPosition(int32_t theIndex);
    virtual int32_t GetIndex() const { return myIndex; }
    // Searches from the last id to the first for the same object; on success the position is
    // there and the answer true, otherwise the position is the first id.
    virtual bool Find(const zOID& theID);
    // Inserts at the position, which stays on the new id. The capacity grows to half again the
    // count plus one. A temporary id sets the list's flag word to 1.
    virtual void Insert(const zOID& theID);
    virtual void RemoveCurrent();
    // Removes theIDs from the list, then places them: at the end (no positions), or each at its
    // 1-based target position (a target of 0 counts as 1; one past the count as the end).
    virtual void PlaceEntries(std::span<const zOID> theIDs, std::span<const uint16_t> thePositions);
    virtual void TakeContents(zSimplezOIDListIterator& theOther) { myList.TakeContents(theOther.myList); }
    virtual zSimplezOIDList& GetList() const { return myList; }
    // Appends the ids of the other list that this one lacks, in their order.
    virtual void Merge(zSimplezOIDListIterator& theOther);
    // Removes every id of theOther that this list holds.
    virtual void RemoveAll(const zSimplezOIDList& theOther);
    virtual void ClearList() { myList.Clear(); myIndex = 0; }

private:
    zItemLocker myOwner;
    zSimplezOIDList& myList;
    int32_t myIndex = 0;
};
