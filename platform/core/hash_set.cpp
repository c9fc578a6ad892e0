#include "platform/core/hash_set.h"

#include "platform/core/set_iterator.h"

namespace {
using Probe = cHashBuckets::Probe;
} // namespace

cHashSet::cHashSet(uint32_t theBucketCount, Ownership theOwnership)
    : myBuckets(theBucketCount), myOwnership(theOwnership)
{
}

cHashSet::~cHashSet()
{
    RemoveAll();
}

bool cHashSet::Add(cObject* theMember)
{
    if (!theMember || Includes(*theMember))
        return false;
    myBuckets.Add({theMember->Hash(), theMember, 0, nullptr});
    return true;
}

bool cHashSet::Add(uint32_t theNumber)
{
    if (Includes(theNumber))
        return false;
    myBuckets.Add({theNumber, nullptr, theNumber, nullptr});
    return true;
}

cObject* cHashSet::Find(const cObject& theObject) const
{
    const auto* entry = myBuckets.Find(Probe::Of(theObject));
    return entry ? entry->myKey : nullptr;
}

bool cHashSet::Includes(uint32_t theNumber) const
{
    return myBuckets.Find(Probe::Of(theNumber)) != nullptr;
}

bool cHashSet::Remove(const cObject& theObject)
{
    // A member whose hash changed after it was added is no longer in the bucket its hash names:
    // then it is found by identity, so that it never stays behind to be deleted twice.
    cHashBuckets::Entry taken;
    if (!myBuckets.Take(Probe::Of(theObject), taken) && !myBuckets.TakeKeyObject(&theObject, taken))
        return false;
    if (IsOwner())
        delete taken.myKey;
    return true;
}

bool cHashSet::Remove(uint32_t theNumber)
{
    cHashBuckets::Entry taken;
    return myBuckets.Take(Probe::Of(theNumber), taken);
}

void cHashSet::RemoveAll()
{
    if (IsOwner())
        DeleteMembers();
    else
        myBuckets.TakeEverything();
}

void cHashSet::DeleteAll()
{
    DeleteMembers();
}

void cHashSet::DeleteMembers()
{
    // Emptied before the first delete, so that a member's destructor finds the set consistent.
    for (const auto& entry : myBuckets.TakeEverything())
        delete entry.myKey;
}

std::unique_ptr<cSetIterator> cHashSet::CreateIterator() const
{
    return std::make_unique<cSetIterator>(*this);
}

bool cHashSet::Holds(const cHashBuckets::Entry& theEntry) const
{
    return theEntry.myKey ? Includes(*theEntry.myKey) : Includes(theEntry.myNumber);
}

bool cHashSet::IsEqual(const cObject& theOther) const
{
    const auto* other = dynamic_cast<const cHashSet*>(&theOther);
    if (!other || other->Count() != Count())
        return false;
    if (other == this)
        return true;
    cHashBuckets::Position position;
    while (const auto* entry = myBuckets.Next(position))
        if (!other->Holds(*entry))
            return false;
    return true;
}

uint32_t cHashSet::Hash() const
{
    // A sum, so that the order in which members were added does not matter.
    uint32_t hash = Count();
    cHashBuckets::Position position;
    while (const auto* entry = myBuckets.Next(position))
        hash += entry->myHash;
    return hash;
}
