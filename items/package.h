#pragma once
// zPackage: a folder whose first child is its key item. The package presents itself through that
// item (its attributes, branches, whether it is dynamic or held) and passes its pruning and its
// protection to every child without the folder's step down. Class id 77, the folder's form.

#include "items/folder.h"

class zPackage : public zFolder {
    OV_CLASS(zPackage, zFolder)

    static constexpr uint16_t kPackageType = 77;
    static constexpr uint16_t kPackageIcon = 11373;

    zPackage(uint16_t theCatalog, bool theLocalOnly) : zFolder(theCatalog, theLocalOnly, kPackageType) {}
    explicit zPackage(const zOID& theID) : zFolder(theID, kPackageType) {}
    explicit zPackage(zDecompressor& theSource) : zFolder(theSource) {}

    static void RegisterClass();
    // The factory of class id 77, then "Key Item" (225).
    static void RegisterAttributes();
    static zOID CreateNew(Secondary theSecondary, uint16_t theCatalog, bool theLocalOnly);
    static zOID CreateWithzOID(Secondary theSecondary, const zOID& theID);

    uint32_t GetSize() const override { return sizeof(zPackage); }

    // The first child, or the null id.
    zOID GetKeyItem() const;
    // Puts theID in the first place of the list, in place of the key item there. The count
    // follows the list and both items learn of the change of parent.
    void SetKeyItem(const zOID& theID);

    zAttributeValue GetAttribute(uint16_t theID) override;
    zAttributeValue GetBranches() override;
    uint16_t GetIconID() const override { return kPackageIcon; }
    bool IsDynamic() const override;
    bool IsContentHeld() const override;
    void PruneContent() override;
    uint16_t GetProtectionStep() override { return 0; }
    uint16_t DoItemCommand(uint16_t theCode, uint16_t theMode, cObject* theState) override;
    bool CanEdit() const override { return false; }
    void OnRequestComplete(const zRequestContext& theContext) override;
    uint16_t CanAddChild(const zOID& theChild) override;
};
