#pragma once
// zItemLocker: keeps one object part locked in the store's cache, and so in memory, for as long as
// the locker lives. Its pointer is null when the part is neither cached nor stored; a locker
// creates nothing. A plain value of two pointers: copies hold a lock each.

#include "items/forward.h"
#include "items/oid.h"
#include "store/forward.h"

#include <cstdint>

class zItemLocker {
public:
    zItemLocker() = default;
    // Empty for the null id; otherwise Acquire.
    zItemLocker(const zOID& theID, uint16_t thePart = kPrimaryIndex);
    // Takes one more lock on the entry.
    explicit zItemLocker(zCacheEntry* theEntry);
    zItemLocker(const zItemLocker& theOther);
    zItemLocker& operator=(const zItemLocker& theOther);
    ~zItemLocker() { Unlock(); }

    // Unlock, then Acquire.
    void Lock(const zOID& theID, uint16_t thePart = kPrimaryIndex);
    // Finds the part's entry without creating one and locks it: the object is loaded when needed
    // and stamped with the cache's usage number.
    void Acquire(const zOID& theID, uint16_t thePart);
    // Takes the lock off; the locker is empty afterwards.
    void Unlock();

    zStorable* GetPtr() const { return myObject; }
    // The object as a T, or null when absent or of another class.
    template <class T>
    T* GetPtrAs() const { return dynamic_cast<T*>(myObject); }
    zCacheEntry* GetEntry() const { return myEntry; }
    explicit operator bool() const { return myObject != nullptr; }

private:
    void Take(zCacheEntry* theEntry);

    zStorable* myObject = nullptr;
    zCacheEntry* myEntry = nullptr;
};
