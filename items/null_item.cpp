/*
 * Builds null items: Create hands ownership to AddNew, then works through the returned pointer,
 * finishing with PostCreate before it reads the id.
 */
#include "items/null_item.h"

#include "items/db_constructors.h"

zNullItem::zNullItem() : zItem(0, true, kClassID) {}

zNullItem::~zNullItem() = default;

void zNullItem::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zNullItem>, kClassID, zDBConstructors::Origin::StoreOnly);
}

zOID zNullItem::Create()
{
    zItem* item = AddNew(std::make_unique<zNullItem>(), Secondary::Without);
    item->PostCreate();
    return item->GetzOID();
}
