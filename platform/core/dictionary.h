#pragma once
// A hashed dictionary of associations from a key (a 32-bit number or an object) to a value object.
// Lookup goes by hash, then IsEqual (asked of the key looked up). One key may hold several
// associations. Iteration is bucket by bucket, each bucket in insertion order, so the order is
// fixed by the history of insertions and removals: command routing depends on it.
// Both names work: cDictionary is the base with Remove(mode), cHashDictionary the hashed one the
// system derives from; they behave alike.

#include "platform/core/object.h"
#include "platform/core/hash_buckets.h"

#include <cstdint>
#include <vector>

class cObjectList;

class cDictionary : public cObject {
    OV_CLASS(cDictionary, cObject)

    static constexpr uint32_t kDefaultBuckets = 17;

    // Remove's mode. The dictionary keeps the key objects it is given and deletes each one when its
    // association leaves, in every mode; bit 1 (value 2) deletes the value as well.
    enum RemoveMode : uint16_t { kDeleteKey = 1, kDeleteKeyAndValue = 3 };

    explicit cDictionary(uint32_t theBucketCount = kDefaultBuckets);
    // Deletes the keys still held; the values are the holder's (DeleteAll deletes them too).
    ~cDictionary() override;
    cDictionary(const cDictionary&) = delete;
    cDictionary& operator=(const cDictionary&) = delete;

    // Adds an association. The dictionary keeps theKey (never null). An equal key already there is
    // not replaced: both associations stay, and lookups find the one inserted first.
    void Insert(cObject* theKey, cObject* theValue);
    // The same under a hash the caller computed; lookups find it only when the key looked up
    // hashes to the same value.
    void Insert(cObject* theKey, cObject* theValue, uint32_t theHash);
    void Insert(uint32_t theNumber, cObject* theValue);

    // The value of the first association under the key; null when there is none.
    cObject* Find(const cObject& theKey) const;
    cObject* Find(uint32_t theNumber) const;
    // The key object that the dictionary keeps for the first association equal to theKey.
    cObject* FindKey(const cObject& theKey) const;
    bool IncludesKey(const cObject& theKey) const;
    bool IncludesKey(uint32_t theNumber) const;
    // Appends the values of every association under the key, in insertion order; answers how many.
    int32_t FindAll(const cObject& theKey, cObjectList& theValues) const;
    int32_t FindAll(uint32_t theNumber, cObjectList& theValues) const;

    // Removes the first association under the key; false when there is none.
    bool Remove(const cObject& theKey, uint16_t theMode = kDeleteKey);
    bool Remove(uint32_t theNumber, uint16_t theMode = kDeleteKey);
    // Removes the association under the key that holds this very value.
    bool RemoveAssociation(const cObject& theKey, const cObject* theValue, uint16_t theMode = kDeleteKey);
    bool RemoveAssociation(uint32_t theNumber, const cObject* theValue, uint16_t theMode = kDeleteKey);
    // Removes every association under the key; answers how many.
    int32_t RemoveAllOf(const cObject& theKey, uint16_t theMode = kDeleteKey);
    int32_t RemoveAllOf(uint32_t theNumber, uint16_t theMode = kDeleteKey);
    // Empties the dictionary, deleting the keys and leaving the values to the holder.
    void RemoveAll() { Empty(kDeleteKey); }
    // Empties the dictionary, deleting keys and values.
    void DeleteAll() { Empty(kDeleteKeyAndValue); }

    uint32_t Size() const { return myBuckets.GetSize(); }
    bool IsEmpty() const { return Size() == 0; }
    uint32_t GetBucketCount() const { return myBuckets.GetBucketCount(); }

private:
    friend class cDictionaryIterator;

    static void Release(const cHashBuckets::Entry& theEntry, uint16_t theMode);
    static void ReleaseAll(const std::vector<cHashBuckets::Entry>& theEntries, uint16_t theMode);
    bool RemoveFirst(const cHashBuckets::Probe& theProbe, uint16_t theMode);
    bool RemoveHolding(const cHashBuckets::Probe& theProbe, const cObject* theValue, uint16_t theMode);
    int32_t RemoveEvery(const cHashBuckets::Probe& theProbe, uint16_t theMode);
    int32_t AppendAll(const cHashBuckets::Probe& theProbe, cObjectList& theValues) const;
    void Empty(uint16_t theMode);

    cHashBuckets myBuckets;
};
