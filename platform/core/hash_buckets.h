#pragma once
// The buckets that cDictionary and cHashSet keep their entries in: the system uses those two.
// Entries are keyed by a 32-bit number or by an object and kept in insertion order within their
// bucket, so a walk (bucket by bucket, each in insertion order) visits them in an order that
// depends only on the history of insertions and removals.

#include "platform/core/object.h"

#include <cstdint>
#include <vector>

class cHashBuckets {
public:
    struct Entry {
        uint32_t myHash = 0;
        cObject* myKey = nullptr;     // null when the key is a number
        uint32_t myNumber = 0;        // the key when myKey is null
        cObject* myValue = nullptr;
    };

    // What an entry is looked up by: a number, or an object under its hash (found by IsEqual,
    // asked of the probe object).
    struct Probe {
        static Probe Of(uint32_t theNumber) { return {theNumber, nullptr, theNumber}; }
        static Probe Of(const cObject& theKey) { return {theKey.Hash(), &theKey, 0}; }
        uint32_t myHash;
        const cObject* myKey;
        uint32_t myNumber;
    };

    // A place in a walk: the bucket and the index within it of the next entry to visit.
    struct Position {
        uint32_t myBucket = 0;
        uint32_t myIndex = 0;
    };

    // A walk in iteration order that keeps a copy of the entry it stands on, for the iterators.
    class Walk {
    public:
        // Moves to the next entry; false, with no current entry, at the end.
        bool Step(const cHashBuckets& theBuckets);
        void Reset() { *this = Walk(); }
        const Entry& GetCurrent() const { return myCurrent; }
        bool HasCurrent() const { return myHasCurrent; }
        bool IsDone() const { return myIsDone; }

    private:
        Position myPosition;
        Entry myCurrent;
        bool myHasCurrent = false;
        bool myIsDone = false;
    };

    explicit cHashBuckets(uint32_t theBucketCount);

    uint32_t GetBucketCount() const { return static_cast<uint32_t>(myBuckets.size()); }
    uint32_t GetSize() const { return mySize; }

    void Add(const Entry& theEntry);
    // The first entry that matches, in walk order within the probe's bucket; null when none does.
    // The pointer is good until the next change.
    const Entry* Find(const Probe& theProbe) const;
    // Appends every matching entry, in insertion order.
    void FindAll(const Probe& theProbe, std::vector<Entry>& theFound) const;
    // Takes out the first matching entry (and, when theValue is given, holding that very value).
    bool Take(const Probe& theProbe, Entry& theTaken);
    bool TakeWithValue(const Probe& theProbe, const cObject* theValue, Entry& theTaken);
    // Takes out the entry whose key is this very object, wherever it is: it is found even when its
    // hash has changed since it was added.
    bool TakeKeyObject(const cObject* theKey, Entry& theTaken);
    // Takes out every matching entry, in insertion order.
    std::vector<Entry> TakeAll(const Probe& theProbe);
    // Empties the buckets and answers every entry in walk order.
    std::vector<Entry> TakeEverything();

    // The entry at thePosition and moves past it; null at the end of the walk. Bounds are checked
    // at every step, so a walk over buckets that change meanwhile may miss or repeat an entry but
    // never reads outside them.
    const Entry* Next(Position& thePosition) const;

private:
    static bool Matches(const Entry& theEntry, const Probe& theProbe);
    template <class Predicate>
    bool TakeFirst(std::vector<Entry>& theBucket, Predicate thePredicate, Entry& theTaken);
    std::vector<Entry>& BucketOf(uint32_t theHash) { return myBuckets[theHash % myBuckets.size()]; }
    const std::vector<Entry>& BucketOf(uint32_t theHash) const { return myBuckets[theHash % myBuckets.size()]; }

    std::vector<std::vector<Entry>> myBuckets;
    uint32_t mySize = 0;
};
