/*
 * Registers the entry class so stored entries can be read back, and puts new entries without a
 * secondary into the store.
 */
#include "messaging/member_dir_entry.h"

#include "items/db_constructors.h"

void zMemberDirEntry::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zMemberDirEntry>, kClassID, zDBConstructors::Origin::FromService);
}

zOID zMemberDirEntry::Create(uint16_t theCatalog)
{
    zItem* made = zItem::AddNew(std::make_unique<zMemberDirEntry>(theCatalog), zItem::Secondary::Without);
    const zOID id = made->GetzOID();
    made->PostCreate();
    return id;
}
