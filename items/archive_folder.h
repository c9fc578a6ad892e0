#pragma once
// zArchiveFolder: "Archives", where Copy to Archives puts items. A service item is kept there as
// a committed local copy, so the archive holds it whatever the service does with the original.

#include "items/folder.h"

class zArchiveFolder : public zFolder {
    OV_CLASS(zArchiveFolder, zFolder)

    static constexpr uint16_t kClassID = 2180;
    static constexpr int32_t kMailBoxDesign = 24;

    explicit zArchiveFolder(const zOID& theID);
    zArchiveFolder();
    explicit zArchiveFolder(zDecompressor& theSource) : zFolder(theSource) {}

    static void RegisterClass();
    static zOID CreateWithzOID(const zOID& theID);
    // A new local archive folder (catalog 4101, local only).
    static zOID CreateNew();

    uint32_t GetSize() const override { return sizeof(zArchiveFolder); }
    // Adds theChild, or for a service item a local copy of it; false when the copy is not made.
    bool AddChild(const zOID& theChild, const zOID& thePosition, uint16_t theValue = 0) override;
};
