/*
 * Counts one reference on a cache entry while the holder points at it: Share takes it, Release
 * gives it back, and assignment does both in a fixed order. A null id or a missing hash table
 * leaves the holder without an entry, which the getters answer with the null id and part 0.
 */
#include "items/holder.h"

#include "store/object_cache.h"

zHolder::zHolder(const zOID& theID, uint16_t thePart)
{
    if (!theID.IsNull())
        AttachEntry(theID, thePart);
}

zHolder::zHolder(const zHolder& theOther) : cObject(theOther) { Share(theOther.myEntry); }

zHolder& zHolder::operator=(const zHolder& theOther)
{
    if (this != &theOther) {
        zCacheEntry* entry = theOther.myEntry;
        // Reference the new entry first: releasing ours may remove a placeholder they share.
        if (entry)
            entry->AddRef();
        Release();
        myEntry = entry;
    }
    return *this;
}

void zHolder::Attach(const zOID& theID, uint16_t thePart)
{
    Release();
    AttachEntry(theID, thePart);
}

// Overwrites myEntry without releasing it, so the holder must be empty here; Attach calls Release
// first.
void zHolder::AttachEntry(const zOID& theID, uint16_t thePart)
{
    zHashTable* table = zHashTable::GetTable();
    if (!table || theID.IsNull())
        return;
    Share(table->FindEntry(theID, thePart, true));
}

void zHolder::Share(zCacheEntry* theEntry)
{
    myEntry = theEntry;
    if (myEntry)
        myEntry->AddRef();
}

void zHolder::Release()
{
    zCacheEntry* entry = myEntry;
    // Cleared before the entry is released, so a second Release finds nothing to give back.
    myEntry = nullptr;
    if (entry)
        entry->Release();
}

bool zHolder::IsNull() const { return !myEntry || myEntry->IsNew(); }

zOID zHolder::GetzOID() const { return myEntry ? myEntry->GetzOID() : kNullzOID; }

uint16_t zHolder::GetPart() const { return myEntry ? myEntry->GetPart() : 0; }

bool zHolder::IsEqual(const cObject& theOther) const
{
    auto* other = dynamic_cast<const zHolder*>(&theOther);
    if (!other)
        return false;
    // The part is left out: holders of parts 0 and 1 of one object are equal.
    zOID mine = GetzOID();
    zOID theirs = other->GetzOID();
    return mine.IsSameObject(theirs);
}
