#pragma once
// zItemProductDefinitionFolder: an item type as one product (the "Universal" one, or a product
// folder of the service) has it. Its first three children are plain folders: the type's attribute
// description items, its legal book designs and its named element descriptions.
//
// Linear form (stored and transfer) after the folder part: the target catalog id (16), the
// actual product folder (zOID).

#include "items/folder.h"

#include <memory>

class zItemProductDefinitionFolder : public zFolder {
    OV_CLASS(zItemProductDefinitionFolder, zFolder)

    static constexpr uint16_t kClassID = 79;
    // The catalog id of every product definition the client makes.
    static constexpr uint16_t kUniversalCatalog = 4108;

    zItemProductDefinitionFolder();
    explicit zItemProductDefinitionFolder(zDecompressor& theSource);

    // Registers the factory of class id 79 and attributes 218 and 219.
    static void RegisterClass();
    // A new product definition in the store with its three lists, its creation finished; answers
    // its id.
    static zOID CreateNew();

    uint32_t GetSize() const override { return sizeof(zItemProductDefinitionFolder); }
    void Linearize(zLinearizer& theLinearizer) override;

    // The lists by position; the null id when the folder has too few children.
    zOID GetAttributeDescriptionList() const { return GetListAt(0); }
    zOID GetLegalBookDesignList() const { return GetListAt(1); }
    zOID GetNamedElementList() const { return GetListAt(2); }
    zOID GetFourthList() const { return GetListAt(3); }
    // New iterators over the children of the first and the third list (the caller owns them);
    // null when the list is not in the store.
    std::unique_ptr<zSimplezOIDListIterator> IterateAttributeDescriptions() const;
    std::unique_ptr<zSimplezOIDListIterator> IterateNamedElements() const;

    uint16_t GetTargetDBCatID() const { return myTargetDBCatID; }
    void SetTargetDBCatID(uint16_t theCatalog);
    const zOID& GetActualProductFolder() const { return myActualProductFolder; }
    void SetActualProductFolder(const zOID& theFolder);

private:
    zOID GetListAt(uint16_t theIndex) const;
    static std::unique_ptr<zSimplezOIDListIterator> IterateList(const zOID& theList);
    // Makes the three lists, each appended, so that they stand at their positions.
    void MakeLists();

    uint16_t myTargetDBCatID = 0;
    zOID myActualProductFolder;
};
