#pragma once
// zLocalOnlySystemFolder: the base of the system folders that live only in the local store and
// are never mirrored on the service (the address book, downloads, the mail boxes). A new one
// always gets a local-only id; adding to it queues no task for the service; its command lists
// never offer Cut, Copy, Delete, New Folder or Rename; it shows the ordinary folder icon. It has
// no class id of its own: its subclasses are stored under theirs.

#include "items/folder.h"

class zLocalOnlySystemFolder : public zFolder {
    OV_CLASS(zLocalOnlySystemFolder, zFolder)

    zLocalOnlySystemFolder(uint16_t theCatalog, uint16_t theItemType) : zFolder(theCatalog, true, theItemType) {}
    zLocalOnlySystemFolder(const zOID& theID, uint16_t theItemType) : zFolder(theID, theItemType) {}
    explicit zLocalOnlySystemFolder(zDecompressor& theSource) : zFolder(theSource) {}

    uint32_t GetSize() const override { return sizeof(zLocalOnlySystemFolder); }
    uint16_t GetIconID() const override { return kFolderIcon; }
    uint16_t DoItemCommand(uint16_t theCode, uint16_t theMode, cObject* theState) override;
    void FilterCommands(cObjectList& theCommands) override;
    void QueueAddItemTask(const zOID&, const zOID&) override {}
};
