#include "items/item_product_definition_folder.h"

#include "items/attribute_list.h"
#include "items/data_dictionary_p.h"
#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

namespace {

zItemProductDefinitionFolder& ProductOf(zStorable& o) { return static_cast<zItemProductDefinitionFolder&>(o); }

zAttributeValue GetCatalog(zStorable& o, uint16_t) { return ProductOf(o).GetTargetDBCatID(); }
void SetCatalog(zStorable& o, uint16_t, zAttributeValue v) { ProductOf(o).SetTargetDBCatID(v.GetUShort()); }
zAttributeValue GetProductFolder(zStorable& o, uint16_t) { return &ProductOf(o).GetActualProductFolder(); }
void SetProductFolder(zStorable& o, uint16_t, zAttributeValue v)
{
    const zOID* id = v.GetPointer<const zOID>();
    ProductOf(o).SetActualProductFolder(id ? *id : zOID());
}

const zAttributeList::Row kRows[] = {
    {218, "TargetDBCatID", zAttributeDescriptor::kInteger, zAttributeList::OnItem, GetCatalog, SetCatalog},
    {219, "ActualProductFolder", zAttributeDescriptor::kzOID, zAttributeList::OnItem, GetProductFolder,
     SetProductFolder},
};

} // namespace

zItemProductDefinitionFolder::zItemProductDefinitionFolder() : zFolder(4101, false, kClassID) {}

zItemProductDefinitionFolder::zItemProductDefinitionFolder(zDecompressor& theSource) : zFolder(theSource)
{
    myTargetDBCatID = theSource.ReadUShort();
    theSource.ReadzOID(myActualProductFolder);
}

void zItemProductDefinitionFolder::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zItemProductDefinitionFolder>, kClassID,
                          zDBConstructors::Origin::FromService);
    zAttributeList::RegisterRows(kRows, &IsAccessorClass<zItemProductDefinitionFolder>, nullptr);
}

zOID zItemProductDefinitionFolder::CreateNew()
{
    auto* product = static_cast<zItemProductDefinitionFolder*>(
        AddNew(std::make_unique<zItemProductDefinitionFolder>(), Secondary::With));
    const zOID id = product->GetzOID();
    product->MakeLists();
    product->PostCreate();
    return id;
}

void zItemProductDefinitionFolder::MakeLists()
{
    for (const char* name : {"Attribute Description Items", "Legal Book Designs", "Named Element Descriptions"}) {
        const zOID list = zFolder::CreateNew(Secondary::With, 4101, false);
        zItemLocker locker(list);
        if (auto* folder = locker.GetPtrAs<zItem>())
            SetTitleWhileBusy(*folder, name);
        AddChild(list, kEndPositionzOID, 1);
    }
}

void zItemProductDefinitionFolder::Linearize(zLinearizer& theLinearizer)
{
    zFolder::Linearize(theLinearizer);
    theLinearizer.WriteUShort(myTargetDBCatID);
    theLinearizer.WritezOID(myActualProductFolder);
}

zOID zItemProductDefinitionFolder::GetListAt(uint16_t theIndex) const
{
    const auto& ids = GetChildList().GetIDs();
    return theIndex < ids.size() ? ids[theIndex] : kNullzOID;
}

std::unique_ptr<zSimplezOIDListIterator> zItemProductDefinitionFolder::IterateList(const zOID& theList)
{
    zItemLocker locker(theList);
    auto* folder = locker.GetPtrAs<zFolder>();
    if (!folder)
        return nullptr;
    return std::unique_ptr<zSimplezOIDListIterator>(
        static_cast<zSimplezOIDListIterator*>(folder->GetChildren().GetPointer<cObject>()));
}

std::unique_ptr<zSimplezOIDListIterator> zItemProductDefinitionFolder::IterateAttributeDescriptions() const
{
    return IterateList(GetAttributeDescriptionList());
}

std::unique_ptr<zSimplezOIDListIterator> zItemProductDefinitionFolder::IterateNamedElements() const
{
    return IterateList(GetNamedElementList());
}

void zItemProductDefinitionFolder::SetTargetDBCatID(uint16_t theCatalog)
{
    SetStateFlags(kMarkChanged, true);
    myTargetDBCatID = theCatalog;
}

void zItemProductDefinitionFolder::SetActualProductFolder(const zOID& theFolder)
{
    SetStateFlags(kMarkChanged, true);
    myActualProductFolder = theFolder;
}
