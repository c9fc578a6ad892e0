#pragma once
// zDownloadsFolder: Downloads, where library messages wait while their files are fetched. A
// message taken out of it gives up its pending download. Not modifiable; local only.

#include "items/local_only_system_folder.h"

class zDownloadsFolder : public zLocalOnlySystemFolder {
    OV_CLASS(zDownloadsFolder, zLocalOnlySystemFolder)

    static constexpr uint16_t kClassID = 2177;

    zDownloadsFolder(const zOID& theID, uint16_t theItemType);
    explicit zDownloadsFolder(zDecompressor& theSource) : zLocalOnlySystemFolder(theSource) {}

    static void RegisterClass();
    static zOID CreateWithzOID(const zOID& theID, uint16_t theItemType = kClassID);

    uint32_t GetSize() const override { return sizeof(zDownloadsFolder); }
    // Only a library message has a download to give up; any other child just leaves.
    bool RemoveChild(const zOID& theChild) override;
};
