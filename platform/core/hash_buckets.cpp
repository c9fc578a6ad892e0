/*
 * Entries sit in a fixed array of vectors, where the hash modulo the bucket count picks the
 * vector, so a lookup by probe scans one bucket only. The single removals share TakeFirst, which
 * keeps mySize in step with the vectors. Removed entries are handed back to the caller, as nothing
 * here deletes a key or value. Adding does not look for duplicates: a caller that wants unique
 * keys must search first.
 */
#include "platform/core/hash_buckets.h"

#include <algorithm>

// At least one bucket, because BucketOf takes the hash modulo the bucket count.
cHashBuckets::cHashBuckets(uint32_t theBucketCount) : myBuckets(std::max<uint32_t>(theBucketCount, 1))
{
}

bool cHashBuckets::Matches(const Entry& theEntry, const Probe& theProbe)
{
    // Different hashes can share a bucket: with 17 buckets, 3 and 20 both land in bucket 3. This
    // test parts them without calling IsEqual.
    if (theEntry.myHash != theProbe.myHash)
        return false;
    // A number never matches an object entry, even one whose hash equals that number.
    if (!theProbe.myKey)
        return !theEntry.myKey && theEntry.myNumber == theProbe.myNumber;
    return theEntry.myKey && theProbe.myKey->IsEqual(*theEntry.myKey);
}

template <class Predicate>
bool cHashBuckets::TakeFirst(std::vector<Entry>& theBucket, Predicate thePredicate, Entry& theTaken)
{
    auto found = std::find_if(theBucket.begin(), theBucket.end(), thePredicate);
    if (found == theBucket.end())
        return false;
    // Copied out first, since erase invalidates the iterator; the later entries move up and keep
    // their order.
    theTaken = *found;
    theBucket.erase(found);
    --mySize;
    return true;
}

void cHashBuckets::Add(const Entry& theEntry)
{
    BucketOf(theEntry.myHash).push_back(theEntry);
    ++mySize;
}

const cHashBuckets::Entry* cHashBuckets::Find(const Probe& theProbe) const
{
    for (const Entry& entry : BucketOf(theProbe.myHash))
        if (Matches(entry, theProbe))
            return &entry;
    return nullptr;
}

void cHashBuckets::FindAll(const Probe& theProbe, std::vector<Entry>& theFound) const
{
    for (const Entry& entry : BucketOf(theProbe.myHash))
        if (Matches(entry, theProbe))
            theFound.push_back(entry);
}

bool cHashBuckets::Take(const Probe& theProbe, Entry& theTaken)
{
    return TakeFirst(BucketOf(theProbe.myHash), [&](const Entry& e) { return Matches(e, theProbe); }, theTaken);
}

bool cHashBuckets::TakeWithValue(const Probe& theProbe, const cObject* theValue, Entry& theTaken)
{
    return TakeFirst(BucketOf(theProbe.myHash),
                     [&](const Entry& e) { return e.myValue == theValue && Matches(e, theProbe); }, theTaken);
}

bool cHashBuckets::TakeKeyObject(const cObject* theKey, Entry& theTaken)
{
    // Every bucket is searched by pointer, so neither Hash nor IsEqual is called on the key.
    for (auto& bucket : myBuckets)
        if (TakeFirst(bucket, [&](const Entry& e) { return e.myKey == theKey; }, theTaken))
            return true;
    return false;
}

std::vector<cHashBuckets::Entry> cHashBuckets::TakeAll(const Probe& theProbe)
{
    std::vector<Entry> taken;
    auto& bucket = BucketOf(theProbe.myHash);
    // Stable, so both the entries that stay and those moved to the tail keep insertion order.
    auto kept = std::stable_partition(bucket.begin(), bucket.end(), [&](const Entry& e) { return !Matches(e, theProbe); });
    taken.assign(kept, bucket.end());
    bucket.erase(kept, bucket.end());
    mySize -= static_cast<uint32_t>(taken.size());
    return taken;
}

std::vector<cHashBuckets::Entry> cHashBuckets::TakeEverything()
{
    std::vector<Entry> taken;
    taken.reserve(mySize);
    for (auto& bucket : myBuckets) {
        taken.insert(taken.end(), bucket.begin(), bucket.end());
        bucket.clear();
    }
    mySize = 0;
    return taken;
}

const cHashBuckets::Entry* cHashBuckets::Next(Position& thePosition) const
{
    while (thePosition.myBucket < myBuckets.size()) {
        const auto& bucket = myBuckets[thePosition.myBucket];
        if (thePosition.myIndex < bucket.size())
            return &bucket[thePosition.myIndex++];
        ++thePosition.myBucket;
        thePosition.myIndex = 0;
    }
    return nullptr;
}

bool cHashBuckets::Walk::Step(const cHashBuckets& theBuckets)
{
    // Once done, a walk stays done even if entries are added, until Reset.
    const Entry* next = myIsDone ? nullptr : theBuckets.Next(myPosition);
    myHasCurrent = next != nullptr;
    myIsDone = !myHasCurrent;
    myCurrent = next ? *next : Entry();
    return myHasCurrent;
}
