#pragma once
// zNullItem: an item that answers nothing, for where an item is required but none is meant: every
// attribute reads 0, it has no secondary record and no icon. Local only; its linear form is
// exactly the item's.

#include "items/item.h"

class zNullItem : public zItem {
    OV_CLASS(zNullItem, zItem)

    static constexpr uint16_t kClassID = 2176;

    // A new local-only item of catalog 0 without secondary record.
    zNullItem();
    explicit zNullItem(zDecompressor& theSource) : zItem(theSource) {}
    ~zNullItem() override;

    static void RegisterClass();
    // A null item in the store, creation finished; answers its id.
    static zOID Create();

    uint32_t GetSize() const override { return sizeof(zNullItem); }
    zAttributeValue GetAttribute(uint16_t) override { return 0; }
    uint16_t GetIconID() const override { return 0; }
    bool HasSecondary() const override { return false; }
};
