/*
 * Creates and registers the archive folder and decides how a child enters it. AddChild files
 * ordinary items directly, while service and temporary ones are first duplicated under this folder
 * and committed, and then the copy's id is filed.
 */
#include "items/archive_folder.h"

#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "items/system_folder_creation_p.h"

zArchiveFolder::zArchiveFolder(const zOID& theID) : zFolder(theID, kClassID) { SetDesignID(kMailBoxDesign); }

zArchiveFolder::zArchiveFolder() : zFolder(4101, true, kClassID) { SetDesignID(kMailBoxDesign); }

void zArchiveFolder::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zArchiveFolder>, kClassID, zDBConstructors::Origin::StoreOnly);
}

zOID zArchiveFolder::CreateWithzOID(const zOID& theID) { return AddSystemFolder(std::make_unique<zArchiveFolder>(theID)); }

zOID zArchiveFolder::CreateNew() { return AddSystemFolder(std::make_unique<zArchiveFolder>()); }

bool zArchiveFolder::AddChild(const zOID& theChild, const zOID& thePosition, uint16_t theValue)
{
    const uint16_t kind = theChild.GetKind();
    if (kind != zOID::kServiceKind && kind != zOID::kTemporaryKind)
        return zFolder::AddChild(theChild, thePosition, theValue);
    zOID copy;
    {
        zItemLocker locker(theChild);
        auto* item = locker.GetPtrAs<zItem>();
        if (!item)
            return false;
        // The inner scope ends the lock on the original before the copy is locked; only the copy's
        // id is carried out.
        item->Duplicate(copy, GetzOID(), kEndPositionzOID, true, zFolder::kNoDepthLimit);
    }
    zItemLocker locker(copy);
    auto* made = copy.IsNull() ? nullptr : locker.GetPtrAs<zItem>();
    if (!made)
        return false;
    // The mark is cleared below only if this call set it, so one that was already there survives
    // the commit.
    const bool marked = made->SetBusy();
    made->Commit(kSystemTaskManagerzOID);
    if (marked)
        made->ClearBusy();
    locker.Unlock();
    return zFolder::AddChild(copy, thePosition, theValue);
}
