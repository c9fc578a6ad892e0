#include "items/item_locker.h"

#include "store/object_cache.h"

zItemLocker::zItemLocker(const zOID& theID, uint16_t thePart)
{
    if (!theID.IsNull())
        Acquire(theID, thePart);
}

zItemLocker::zItemLocker(zCacheEntry* theEntry) { Take(theEntry); }

zItemLocker::zItemLocker(const zItemLocker& theOther) { Take(theOther.myEntry); }

zItemLocker& zItemLocker::operator=(const zItemLocker& theOther)
{
    if (this != &theOther) {
        zCacheEntry* entry = theOther.myEntry;
        Unlock();
        Take(entry);
    }
    return *this;
}

void zItemLocker::Lock(const zOID& theID, uint16_t thePart)
{
    Unlock();
    Acquire(theID, thePart);
}

void zItemLocker::Acquire(const zOID& theID, uint16_t thePart)
{
    zHashTable* table = zHashTable::GetTable();
    if (!table || theID.IsNull())
        return;
    Take(table->FindEntry(theID, thePart, false));
}

void zItemLocker::Take(zCacheEntry* theEntry)
{
    if (!theEntry)
        return;
    myObject = theEntry->Lock();
    myEntry = theEntry;
    // A part that could not be made resident leaves the locker empty, holding nothing.
    if (!myObject)
        Unlock();
}

void zItemLocker::Unlock()
{
    if (myEntry)
        myEntry->Unlock();
    myEntry = nullptr;
    myObject = nullptr;
}
