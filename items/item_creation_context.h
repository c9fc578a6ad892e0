#pragma once
// zItemCreationContext: while a new item is being made for a folder, records which folder (and
// where in it) the item is meant for, so that code meeting the item can tell it is still being
// created. The live contexts are kept in one process-wide collection; Find answers the null entry
// (three null ids, released) for an item that has none.
//
//     zItemCreationContext::Guard context(zItemCreationContext::Begin(item, folder, position));
//     ...  // the context is released when the guard goes

#include "platform/core/object.h"
#include "items/oid.h"

#include <cstdint>

class zItemCreationContext : public cObject {
    OV_CLASS(zItemCreationContext, cObject)

    // Releases a context when it goes.
    class Guard {
    public:
        explicit Guard(zItemCreationContext& theContext) : myContext(&theContext) {}
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { myContext->Release(); }
        zItemCreationContext& operator*() const { return *myContext; }
        zItemCreationContext* operator->() const { return myContext; }

    private:
        zItemCreationContext* myContext;
    };

    // A live context in the collection. When the folder is in the store, the item (when present)
    // adopts the folder's product (zItem::AdoptProduct).
    static zItemCreationContext& Begin(const zOID& theItem, const zOID& theFolder, const zOID& thePosition);
    // The static null entry.
    static zItemCreationContext& GetNullEntry();

    ~zItemCreationContext() override;
    zItemCreationContext(const zItemCreationContext&) = delete;
    zItemCreationContext& operator=(const zItemCreationContext&) = delete;

    const zOID& GetItem() const { return myItem; }
    const zOID& GetFolder() const { return myFolder; }
    const zOID& GetPosition() const { return myPosition; }
    bool IsReleased() const { return myReleased != 0; }
    bool IsNullEntry() const { return this == &GetNullEntry(); }

    // Nothing for the null entry; otherwise marks the context released and destroys it (the
    // context is gone when this returns).
    void Release();

private:
    friend class zItemCreationContextCollection;
    zItemCreationContext(const zOID& theItem, const zOID& theFolder, const zOID& thePosition, uint16_t theReleased);

    zOID myItem;
    zOID myFolder;
    zOID myPosition;
    uint16_t myReleased;
};

// The live contexts, in the order they began. The collection owns them until they are released.
class zItemCreationContextCollection {
public:
    // The first context whose item is the same object as theItem (temporary ids compared after
    // translation); the null entry when there is none. Never null.
    static zItemCreationContext& Find(const zOID& theItem);
    static uint32_t GetCount();
    // Whether theItem is still being created.
    static bool IsBeingCreated(const zOID& theItem) { return !Find(theItem).IsNullEntry(); }
};
