/*
 * Sets up a non-modifiable local system folder and extends the removal of a child, so that a
 * library message leaving it also drops its pending task.
 */
#include "items/downloads_folder.h"

#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "items/system_folder_creation_p.h"
#include "messaging/library_msg.h"

zDownloadsFolder::zDownloadsFolder(const zOID& theID, uint16_t theItemType) : zLocalOnlySystemFolder(theID, theItemType)
{
    SetModifiable(false);
}

void zDownloadsFolder::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zDownloadsFolder>, kClassID, zDBConstructors::Origin::StoreOnly);
}

zOID zDownloadsFolder::CreateWithzOID(const zOID& theID, uint16_t theItemType)
{
    return AddSystemFolder(std::make_unique<zDownloadsFolder>(theID, theItemType));
}

bool zDownloadsFolder::RemoveChild(const zOID& theChild)
{
    // The base goes first: an id that is not a child returns here with its task untouched.
    if (!zLocalOnlySystemFolder::RemoveChild(theChild))
        return false;
    zItemLocker locker(theChild);
    if (auto* library = locker.GetPtrAs<zLibraryMsg>(); library && library->HasPendingTask())
        library->CancelPendingTask(false);
    return true;
}
