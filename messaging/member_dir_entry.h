#pragma once
// zMemberDirEntry: an entry of the service's member directory, read-only here. Stored exactly in
// the person entry's form.

#include "messaging/person_info_entry.h"

class zMemberDirEntry : public zPersonInfoEntry {
    OV_CLASS(zMemberDirEntry, zPersonInfoEntry)

    static constexpr uint16_t kClassID = 63;
    // The member directory's catalog.
    static constexpr uint16_t kCatalog = 4113;

    explicit zMemberDirEntry(uint16_t theCatalog = kCatalog) : zPersonInfoEntry(theCatalog, false, kClassID) {}
    explicit zMemberDirEntry(zDecompressor& theSource) : zPersonInfoEntry(theSource) {}

    static void RegisterClass();
    // A new entry in the store; the service makes them, this client never does.
    static zOID Create(uint16_t theCatalog = kCatalog);

    uint32_t GetSize() const override { return sizeof(zMemberDirEntry); }
    uint16_t GetIconID() const override { return kEntryIcon; }
};
