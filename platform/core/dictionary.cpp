/*
 * Maps numbers or key objects to value objects, leaving storage and search to cHashBuckets and
 * handling here what is deleted and when. The public methods come in pairs, one for objects and
 * one for numbers; each makes a Probe, and both then share one private helper or bucket call.
 * Every removal first takes its entries out of the buckets and then passes them to ReleaseAll, the
 * one place that deletes keys and values. Keep that order, since a destructor may call back into
 * the dictionary.
 */
#include "platform/core/dictionary.h"

#include "platform/core/object_list.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace {

using Probe = cHashBuckets::Probe;

// A null key ends the program at once, because an entry without a key object is how number keys
// are stored.
[[noreturn]] void NullKeyInserted()
{
    std::fprintf(stderr, "%s:%d: a dictionary key object may not be null\n", __FILE__, __LINE__);
    std::abort();
}

} // namespace

cDictionary::cDictionary(uint32_t theBucketCount) : myBuckets(theBucketCount)
{
}

cDictionary::~cDictionary()
{
    Empty(kDeleteKey);
}

void cDictionary::Insert(cObject* theKey, cObject* theValue)
{
    // Has to come before the call to Hash, which needs an object.
    if (!theKey)
        NullKeyInserted();
    Insert(theKey, theValue, theKey->Hash());
}

void cDictionary::Insert(cObject* theKey, cObject* theValue, uint32_t theHash)
{
    if (!theKey)
        NullKeyInserted();
    myBuckets.Add({theHash, theKey, 0, theValue});
}

void cDictionary::Insert(uint32_t theNumber, cObject* theValue)
{
    // The number serves as its own hash, and the null key leaves no key object to delete later.
    myBuckets.Add({theNumber, nullptr, theNumber, theValue});
}

cObject* cDictionary::Find(const cObject& theKey) const
{
    const auto* entry = myBuckets.Find(Probe::Of(theKey));
    // An association stored with a null value answers null as well; IncludesKey tells that apart
    // from a missing key.
    return entry ? entry->myValue : nullptr;
}

cObject* cDictionary::Find(uint32_t theNumber) const
{
    const auto* entry = myBuckets.Find(Probe::Of(theNumber));
    return entry ? entry->myValue : nullptr;
}

cObject* cDictionary::FindKey(const cObject& theKey) const
{
    const auto* entry = myBuckets.Find(Probe::Of(theKey));
    // The object still belongs to the dictionary and dies when its association is removed.
    return entry ? entry->myKey : nullptr;
}

bool cDictionary::IncludesKey(const cObject& theKey) const
{
    return myBuckets.Find(Probe::Of(theKey)) != nullptr;
}

bool cDictionary::IncludesKey(uint32_t theNumber) const
{
    return myBuckets.Find(Probe::Of(theNumber)) != nullptr;
}

int32_t cDictionary::FindAll(const cObject& theKey, cObjectList& theValues) const
{
    return AppendAll(Probe::Of(theKey), theValues);
}

int32_t cDictionary::FindAll(uint32_t theNumber, cObjectList& theValues) const
{
    return AppendAll(Probe::Of(theNumber), theValues);
}

bool cDictionary::Remove(const cObject& theKey, uint16_t theMode)
{
    return RemoveFirst(Probe::Of(theKey), theMode);
}

bool cDictionary::Remove(uint32_t theNumber, uint16_t theMode)
{
    return RemoveFirst(Probe::Of(theNumber), theMode);
}

bool cDictionary::RemoveAssociation(const cObject& theKey, const cObject* theValue, uint16_t theMode)
{
    return RemoveHolding(Probe::Of(theKey), theValue, theMode);
}

bool cDictionary::RemoveAssociation(uint32_t theNumber, const cObject* theValue, uint16_t theMode)
{
    return RemoveHolding(Probe::Of(theNumber), theValue, theMode);
}

int32_t cDictionary::RemoveAllOf(const cObject& theKey, uint16_t theMode)
{
    return RemoveEvery(Probe::Of(theKey), theMode);
}

int32_t cDictionary::RemoveAllOf(uint32_t theNumber, uint16_t theMode)
{
    return RemoveEvery(Probe::Of(theNumber), theMode);
}

void cDictionary::Release(const cHashBuckets::Entry& theEntry, uint16_t theMode)
{
    ReleaseAll({theEntry}, theMode);
}

bool cDictionary::RemoveFirst(const cHashBuckets::Probe& theProbe, uint16_t theMode)
{
    cHashBuckets::Entry taken;
    // The search is finished before anything is deleted, so a caller may pass the very key that
    // FindKey returned.
    if (!myBuckets.Take(theProbe, taken))
        return false;
    Release(taken, theMode);
    return true;
}

bool cDictionary::RemoveHolding(const cHashBuckets::Probe& theProbe, const cObject* theValue, uint16_t theMode)
{
    cHashBuckets::Entry taken;
    if (!myBuckets.TakeWithValue(theProbe, theValue, taken))
        return false;
    Release(taken, theMode);
    return true;
}

int32_t cDictionary::RemoveEvery(const cHashBuckets::Probe& theProbe, uint16_t theMode)
{
    // Taken out first, then released: the probe may be one of the keys deleted.
    auto taken = myBuckets.TakeAll(theProbe);
    ReleaseAll(taken, theMode);
    // The count is still good after the release: the vector holds pointers, and only the objects
    // behind them are gone.
    return static_cast<int32_t>(taken.size());
}

void cDictionary::ReleaseAll(const std::vector<cHashBuckets::Entry>& theEntries, uint16_t theMode)
{
    // An object held twice (one value under two keys, a key that is its own value) is deleted once.
    std::unordered_set<const cObject*> deleted;
    for (const auto& entry : theEntries) {
        // Bit 1 decides about the value: mode 3 deletes it, mode 1 does not. The set compares
        // addresses alone, so looking up an object already deleted does not touch it.
        if ((theMode & 2) && entry.myValue && deleted.insert(entry.myValue).second)
            delete entry.myValue;
        // Number entries have a null key, for which delete does nothing.
        if (deleted.insert(entry.myKey).second)
            delete entry.myKey;
    }
}

int32_t cDictionary::AppendAll(const cHashBuckets::Probe& theProbe, cObjectList& theValues) const
{
    std::vector<cHashBuckets::Entry> found;
    myBuckets.FindAll(theProbe, found);
    // Values are added to whatever theValues already holds, and the answer counts just those found
    // here.
    for (const auto& entry : found)
        theValues.Add(entry.myValue);
    return static_cast<int32_t>(found.size());
}

void cDictionary::Empty(uint16_t theMode)
{
    // Emptied before anything is deleted, so that a destructor that looks into the dictionary
    // finds it consistent.
    ReleaseAll(myBuckets.TakeEverything(), theMode);
}
