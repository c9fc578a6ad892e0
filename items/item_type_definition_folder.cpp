/*
 * A folder that carries a 16-bit transfer type and finds, among its children, the definition for a
 * given product folder. The type is reachable as attribute 217, whose row calls the two accessors
 * at the top. RegisterClass has to run before stored or arriving folders can be read or that
 * attribute used.
 */
#include "items/item_type_definition_folder.h"

#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "items/item_product_definition_folder.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

namespace {

zAttributeValue GetTargetType(zStorable& o, uint16_t)
{
    // The cast is unchecked and relies on the IsAccessorClass test registered with the rows.
    return static_cast<zItemTypeDefinitionFolder&>(o).GetTargetTransferType();
}
void SetTargetType(zStorable& o, uint16_t, zAttributeValue v)
{
    static_cast<zItemTypeDefinitionFolder&>(o).SetTargetTransferType(v.GetUShort());
}

const zAttributeList::Row kRows[] = {
    {217, "TargetTransferType", zAttributeDescriptor::kInteger, zAttributeList::OnItem, GetTargetType, SetTargetType},
};

} // namespace

zItemTypeDefinitionFolder::zItemTypeDefinitionFolder() : zFolder(4101, false, kClassID) {}

// The base reads its part first, so Linearize must write the type after the folder's fields.
zItemTypeDefinitionFolder::zItemTypeDefinitionFolder(zDecompressor& theSource)
    : zFolder(theSource), myTargetTransferType(theSource.ReadUShort())
{
}

void zItemTypeDefinitionFolder::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zItemTypeDefinitionFolder>, kClassID, zDBConstructors::Origin::FromService);
    zAttributeList::RegisterRows(kRows, &IsAccessorClass<zItemTypeDefinitionFolder>, nullptr);
}

zOID zItemTypeDefinitionFolder::CreateNew()
{
    zItem* folder = AddNew(std::make_unique<zItemTypeDefinitionFolder>(), Secondary::With);
    const zOID id = folder->GetzOID();
    folder->PostCreate();
    return id;
}

void zItemTypeDefinitionFolder::Linearize(zLinearizer& theLinearizer)
{
    zFolder::Linearize(theLinearizer);
    theLinearizer.WriteUShort(myTargetTransferType);
}

void zItemTypeDefinitionFolder::SetTargetTransferType(uint16_t theType)
{
    SetStateFlags(kMarkChanged, true);
    myTargetTransferType = theType;
}

// Locks one child at a time and answers the first match. Children that are absent or of another
// class are skipped, so a null answer can also mean that the definition is not in the store yet.
zOID zItemTypeDefinitionFolder::FindProductDefinition(const zOID& theProductFolder)
{
    for (const zOID& child : GetChildIDs()) {
        zItemLocker locker(child);
        auto* product = locker.GetPtrAs<zItemProductDefinitionFolder>();
        if (product && product->GetActualProductFolder() == theProductFolder)
            return child;
    }
    return kNullzOID;
}
