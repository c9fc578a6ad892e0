#include "items/list_folder.h"

#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

zListFolder::zListFolder(const zOID& theID) : zFolder(theID, kClassID)
{
    SetExplicitProtectionFlag(true);
    SetDesignID(kFolderDesign);
}

zListFolder::zListFolder(zDecompressor& theSource) : zFolder(theSource) { theSource.ReadzOIDList(mySubscriptions); }

void zListFolder::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zListFolder>, kClassID, zDBConstructors::Origin::StoreOnly);
}

zOID zListFolder::Create(const zOID& theID)
{
    zItem* folder = AddNew(std::make_unique<zListFolder>(theID), Secondary::With);
    folder->PostCreate();
    return theID;
}

void zListFolder::Linearize(zLinearizer& theLinearizer)
{
    zFolder::Linearize(theLinearizer);
    theLinearizer.WritezOIDList(mySubscriptions);
}

void zListFolder::AddItem(const zOID& theItem)
{
    if (theItem.IsNull())
        return;
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return;
    item->SetSubscribed(true);
    if (HasChild(theItem))
        return;
    AddChild(theItem, kNullzOID);
}

void zListFolder::RemoveItem(const zOID& theItem)
{
    if (!HasChild(theItem))
        return;
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return;
    item->SetSubscribed(false);
    RemoveChild(theItem);
    item->RemoveParent(GetzOID());
}
