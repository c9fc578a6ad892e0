/*
 * Keeps an array of 8-byte object ids with a count and a capacity of its own, and edits it through
 * an iterator that holds an index into it. Growth and the temporary-id flag are handled in the
 * iterator's Insert, which Append, Merge and PlaceEntries go through. Room must be reserved before
 * the count rises, because the count is clamped to the capacity. The index is not adjusted when
 * the list is changed elsewhere.
 */
#include "items/simple_oid_list.h"

#include "items/list_errors_p.h"

#include <algorithm>
#include <cstring>

zSimplezOIDList::zSimplezOIDList(uint16_t theCapacity) { Reserve(theCapacity); }

zSimplezOIDList::zSimplezOIDList(const zSimplezOIDList& theOther) { *this = theOther; }

zSimplezOIDList& zSimplezOIDList::operator=(const zSimplezOIDList& theOther)
{
    if (this == &theOther)
        return *this;
    // With the count at 0, Reserve has no old ids to carry over into a new array.
    myCount = 0;
    Reserve(theOther.myCount);
    if (theOther.myCount != 0)
        std::memcpy(myIDs.get(), theOther.myIDs.get(), 8 * size_t(theOther.myCount));
    myCount = theOther.myCount;
    myFlags = theOther.myFlags;
    return *this;
}

std::unique_ptr<zSimplezOIDListIterator> zSimplezOIDList::CreateIterator(const zOID& theOwner, uint16_t thePart)
{
    return std::make_unique<zSimplezOIDListIterator>(*this, theOwner, thePart);
}

std::unique_ptr<zSimplezOIDListIterator> zSimplezOIDList::NewIterator()
{
    return std::make_unique<zSimplezOIDListIterator>(*this);
}

void zSimplezOIDList::Clear()
{
    myIDs.reset();
    myCapacity = 0;
    myCount = 0;
    myFlags = 0;
}

void zSimplezOIDList::Reserve(uint32_t theCapacity)
{
    if (theCapacity <= myCapacity)
        return;
    if (theCapacity > kMaxCount)
        RaiseListTooLong(theCapacity);
    // The new array is made before the old one goes, so a failed allocation leaves the list as it
    // was.
    auto ids = std::make_unique<zOID[]>(theCapacity);
    if (myCount != 0)
        std::memcpy(ids.get(), myIDs.get(), 8 * size_t(myCount));
    myIDs = std::move(ids);
    myCapacity = static_cast<uint16_t>(theCapacity);
}

void zSimplezOIDList::AddToCount(int32_t theDelta)
{
    // Summed in 32 bits, so -1 on an empty list gives 0 and not 65535.
    myCount = static_cast<uint16_t>(std::clamp<int32_t>(int32_t(myCount) + theDelta, 0, myCapacity));
}

void zSimplezOIDList::TakeContents(zSimplezOIDList& theOther)
{
    if (this == &theOther)
        return;
    std::swap(myIDs, theOther.myIDs);
    std::swap(myCapacity, theOther.myCapacity);
    myCount = theOther.myCount;
    myFlags = theOther.myFlags;
    theOther.myCount = 0;
    theOther.myFlags = 0;
}

void zSimplezOIDList::Append(const zOID& theID)
{
    zSimplezOIDListIterator at(*this);
    at.ToEnd();
    at.Insert(theID);
}

bool zSimplezOIDList::Contains(const zOID& theID) const
{
    return std::find(myIDs.get(), myIDs.get() + myCount, theID) != myIDs.get() + myCount;
}

bool zSimplezOIDList::DropRenamed(const zOID& theTemporary, const zOID& thePermanent)
{
    if (theTemporary == thePermanent || !Contains(thePermanent))
        return false;
    // The rest keep their order: with T temporary and P permanent, [T, P, T, Q] becomes [P, Q] and
    // dropped is 2.
    zOID* const end = std::remove(myIDs.get(), myIDs.get() + myCount, theTemporary);
    const auto dropped = uint16_t(myIDs.get() + myCount - end);
    myCount = uint16_t(myCount - dropped);
    return dropped != 0;
}

bool zSimplezOIDListIterator::IsCurrentAvailable() const
{
    return !IsDone() && GetCurrent()->IsAvailable();
}

void zSimplezOIDListIterator::Prev()
{
    // The list may have shrunk since the index was set: index 5 with 3 ids left becomes 3, then 2.
    if (myIndex > int32_t(myList.GetCount()))
        myIndex = myList.GetCount();
    if (myIndex >= 0)
        --myIndex;
}

void zSimplezOIDListIterator::NextAvailable()
{
    Next();
    while (!IsDone() && !IsCurrentAvailable())
        Next();
}

void zSimplezOIDListIterator::PrevAvailable()
{
    Prev();
    while (!IsDone() && !IsCurrentAvailable())
        Prev();
}

void zSimplezOIDListIterator::LastAvailable()
{
    ToEnd();
    PrevAvailable();
}

void zSimplezOIDListIterator::FirstAvailable()
{
    First();
    // NextAvailable steps before it looks, so the first id needs its own test.
    if (!IsDone() && !IsCurrentAvailable())
        NextAvailable();
}

void zSimplezOIDListIterator::SetPosition(int32_t theIndex)
{
    myIndex = std::clamp<int32_t>(theIndex, 0, myList.GetCount());
}

bool zSimplezOIDListIterator::Find(const zOID& theID)
{
    First();
    zOID wanted = theID;
    for (int32_t i = int32_t(myList.GetCount()) - 1; i >= 0; --i) {
        if (myList.GetArray()[i].IsSameObject(wanted)) {
            myIndex = i;
            return true;
        }
    }
    return false;
}

void zSimplezOIDListIterator::Insert(const zOID& theID)
{
    // An index of -1, before the first id, inserts at the front.
    const int32_t index = std::clamp<int32_t>(myIndex, 0, myList.GetCount());
    const uint32_t count = myList.GetCount();
    if (count == zSimplezOIDList::kMaxCount)
        RaiseListTooLong(count + 1);
    // From empty, single inserts grow the capacity to 1, 2, 4, 7, 11.
    if (count == myList.GetCapacity())
        myList.Reserve(std::min<uint32_t>(count + count / 2 + 1, zSimplezOIDList::kMaxCount));
    zOID* at = myList.GetArray() + index;
    std::memmove(at + 1, at, 8 * size_t(count - index));
    *at = theID;
    myList.AddToCount(1);
    myIndex = index;
    if (theID.GetKind() == zOID::kTemporaryKind)
        myList.SetFlags(1);
}

void zSimplezOIDListIterator::RemoveCurrent()
{
    if (IsDone())
        return;
    zOID* at = myList.GetArray() + myIndex;
    // The index now names the id that followed, so a loop that removes must not also step on.
    std::memmove(at, at + 1, 8 * size_t(myList.GetCount() - myIndex - 1));
    myList.AddToCount(-1);
}

void zSimplezOIDListIterator::Merge(zSimplezOIDListIterator& theOther)
{
    if (&theOther.myList == &myList)
        return;
    // The sum counts shared ids too, so two lists that total more than 65535 raise before an id is
    // added.
    myList.Reserve(uint32_t(myList.GetCount()) + theOther.myList.GetCount());
    for (uint16_t i = 0; i < theOther.myList.GetCount(); ++i) {
        const zOID id = theOther.myList.GetArray()[i];
        if (!Find(id)) {
            ToEnd();
            Insert(id);
        }
    }
}

void zSimplezOIDListIterator::RemoveAll(const zSimplezOIDList& theOther)
{
    // A copy: theOther may be this very list.
    const zSimplezOIDList others(theOther);
    for (const zOID& id : others.GetIDs())
        if (Find(id))
            RemoveCurrent();
}

void zSimplezOIDListIterator::PlaceEntries(std::span<const zOID> theIDs, std::span<const uint16_t> thePositions)
{
    zSimplezOIDList change;
    change.Reserve(static_cast<uint32_t>(theIDs.size()));
    for (const zOID& id : theIDs) {
        zSimplezOIDListIterator at(change);
        at.ToEnd();
        at.Insert(id);
    }
    RemoveAll(change);
    myList.Reserve(std::min<size_t>(size_t(myList.GetCount()) + theIDs.size(), zSimplezOIDList::kMaxCount));
    // RemoveAll takes out one match per entry; this pass takes a second where the list held an id
    // twice. theIDs is read again here and below, so it must not view this list's own array.
    for (const zOID& id : theIDs)
        if (Find(id))
            RemoveCurrent();
    if (thePositions.empty()) {
        zSimplezOIDListIterator others(change);
        Merge(others);
        return;
    }
    // Each target counts in the list as it stands after the earlier inserts: placing D, E at 1, 3
    // in [A, B, C, D] leaves [A, B, C], then gives [D, A, B, C] and [D, A, E, B, C].
    for (size_t i = 0; i < theIDs.size(); ++i) {
        // Target positions count from 1; a target of 0 is taken as 1.
        const uint32_t target = i < thePositions.size() ? std::max<uint16_t>(thePositions[i], 1) : 0;
        // A 0 marks an id without a position, since given targets are at least 1.
        if (target == 0 || myList.GetCount() < target - 1)
            ToEnd();
        else
            SetPosition(int32_t(target) - 1);
        Insert(theIDs[i]);
    }
}
