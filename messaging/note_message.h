#pragma once
// zNoteMessage: a note of a discussion. The mail boxes only ask whether an item is one (notes
// never enter a mail box); the discussion behaviour comes with the messaging classes.

#include "items/item.h"

class zNoteMessage : public zItem {
    OV_CLASS(zNoteMessage, zItem)

    static constexpr uint16_t kClassID = 59;

    zNoteMessage(uint16_t theCatalog, bool theLocalOnly) : zItem(theCatalog, theLocalOnly, kClassID) {}
    explicit zNoteMessage(zDecompressor& theSource) : zItem(theSource) {}

    // Registers the factory of class id 59.
    static void RegisterClass();

    uint32_t GetSize() const override { return sizeof(zNoteMessage); }
};
