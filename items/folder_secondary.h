#pragma once
// zFolderSecondary: a folder's secondary record, stored as part 1 under the folder's zOID. It adds
// nothing to the item's record but its own class id (68), under which the service sends the
// secondary records of folders; records of folders stored before they had it (id 133) still read.

#include "items/item_secondary.h"

class zFolderSecondary : public zItemSecondary {
    OV_CLASS(zFolderSecondary, zItemSecondary)

    static constexpr uint16_t kClassID = 68;

    using zItemSecondary::zItemSecondary;

    // Registers the reading constructor under 68, for the store and for arrivals from the service.
    static void RegisterClass();
    // A new record for theFolder in the store, its creation lock released; answers the folder's id.
    static zOID Create(const zOID& theFolder);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zFolderSecondary); }
};
