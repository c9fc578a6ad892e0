/*
 * Creates a folder's secondary record under the folder's own zOID, unlocking it at once, and
 * registers its reader.
 */
#include "items/folder_secondary.h"

#include "items/db_constructors.h"

void zFolderSecondary::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zFolderSecondary>, kClassID, zDBConstructors::Origin::FromService);
}

zOID zFolderSecondary::Create(const zOID& theFolder)
{
    AddToStore(std::make_unique<zFolderSecondary>(theFolder))->Unlock();
    return theFolder;
}
