#pragma once
// zItemTypeDefinitionFolder: the data dictionary's entry for one item type; its title is the
// type's display name and its children are the type's product definitions.
//
// Linear form (stored and transfer) after the folder part: the target transfer type (16).

#include "items/folder.h"

class zItemTypeDefinitionFolder : public zFolder {
    OV_CLASS(zItemTypeDefinitionFolder, zFolder)

    static constexpr uint16_t kClassID = 78;

    zItemTypeDefinitionFolder();
    explicit zItemTypeDefinitionFolder(zDecompressor& theSource);

    // Registers the factory of class id 78 and attribute 217.
    static void RegisterClass();
    // A new type definition in the store (catalog 4101, with its secondary record), its creation
    // finished; answers its id.
    static zOID CreateNew();

    uint32_t GetSize() const override { return sizeof(zItemTypeDefinitionFolder); }
    void Linearize(zLinearizer& theLinearizer) override;

    uint16_t GetTargetTransferType() const { return myTargetTransferType; }
    void SetTargetTransferType(uint16_t theType);
    // The first product definition present whose actual product folder is theProductFolder; the
    // null id when none.
    zOID FindProductDefinition(const zOID& theProductFolder);

private:
    uint16_t myTargetTransferType = 0;
};
