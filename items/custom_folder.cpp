/*
 * Defines a system folder class that can be made under a given id or a new one, and that answers
 * one command itself. The two constructors set different designs: 35 for a given id, 24 for a new
 * one.
 */
#include "items/custom_folder.h"

#include "items/db_constructors.h"
#include "items/system_folder_creation_p.h"

zCustomFolder::zCustomFolder(const zOID& theID) : zFolder(theID, kClassID) { SetDesignID(kCustomFolderDesign); }

zCustomFolder::zCustomFolder() : zFolder(4101, true, kClassID) { SetDesignID(kMailBoxDesign); }

void zCustomFolder::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zCustomFolder>, kClassID, zDBConstructors::Origin::StoreOnly);
}

zOID zCustomFolder::CreateWithzOID(const zOID& theID) { return AddSystemFolder(std::make_unique<zCustomFolder>(theID)); }

zOID zCustomFolder::CreateNew() { return AddSystemFolder(std::make_unique<zCustomFolder>()); }

uint16_t zCustomFolder::DoItemCommand(uint16_t theCode, uint16_t theMode, cObject* theState)
{
    // Only mode 1 of this command is answered with 0 here; its other modes still go to zFolder.
    if (theCode == kAddToCustomDirectory && theMode == 1)
        return 0;
    return zFolder::DoItemCommand(theCode, theMode, theState);
}
