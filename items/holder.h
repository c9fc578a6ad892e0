#pragma once
// zHolder: a long-lived reference to an object part's cache entry that does not lock the object, so
// a window, a waiter or a viewer can remember an object by its id, even before it exists locally,
// and see when it arrives. The object itself may leave memory and come back meanwhile.
// zItemHolder and zFolderHolder are the holders item and folder code use.

#include "platform/core/object.h"
#include "items/oid.h"
#include "store/forward.h"

#include <cstdint>

class zHolder : public cObject {
    OV_CLASS(zHolder, cObject)

    zHolder() = default;
    // No entry for the null id; otherwise AttachEntry.
    zHolder(const zOID& theID, uint16_t thePart = kPrimaryIndex);
    zHolder(const zHolder& theOther);
    zHolder& operator=(const zHolder& theOther);
    ~zHolder() override { Release(); }

    // Release, then AttachEntry.
    void Attach(const zOID& theID, uint16_t thePart = kPrimaryIndex);
    // The part's entry, a placeholder when the part is neither cached nor stored, referenced once.
    void AttachEntry(const zOID& theID, uint16_t thePart);
    // One reference off the entry (a placeholder nobody holds leaves the cache).
    void Release();

    // True when there is no entry or it is still a placeholder: the object has not arrived.
    bool IsNull() const;
    // The null id / part 0 when there is no entry.
    zOID GetzOID() const;
    uint16_t GetPart() const;
    zCacheEntry* GetEntry() const { return myEntry; }

    // Holders of the same object are equal (temporary ids are translated first); a holder never
    // equals another kind of object. Every holder hashes to 0.
    bool IsEqual(const cObject& theOther) const override;
    uint32_t Hash() const override { return 0; }

private:
    void Share(zCacheEntry* theEntry);

    zCacheEntry* myEntry = nullptr;
};

class zItemHolder : public zHolder {
    OV_CLASS(zItemHolder, zHolder)
    using zHolder::zHolder;
};

class zFolderHolder : public zHolder {
    OV_CLASS(zFolderHolder, zHolder)
    using zHolder::zHolder;
};
