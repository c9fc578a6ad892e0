#pragma once
// zCustomFolder: "Custom", the folder of the user's custom directory; it is never offered Add to
// Custom Directory itself.

#include "items/folder.h"

class zCustomFolder : public zFolder {
    OV_CLASS(zCustomFolder, zFolder)

    static constexpr uint16_t kClassID = 2182;
    static constexpr int32_t kMailBoxDesign = 24;
    static constexpr int32_t kCustomFolderDesign = 35;
    static constexpr uint16_t kAddToCustomDirectory = 108;

    explicit zCustomFolder(const zOID& theID);
    zCustomFolder();
    explicit zCustomFolder(zDecompressor& theSource) : zFolder(theSource) {}

    static void RegisterClass();
    static zOID CreateWithzOID(const zOID& theID);
    static zOID CreateNew();

    uint32_t GetSize() const override { return sizeof(zCustomFolder); }
    uint16_t DoItemCommand(uint16_t theCode, uint16_t theMode, cObject* theState) override;
};
