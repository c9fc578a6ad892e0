/*
 * Makes sure the store has the desktop folder and four fixed folders beneath it. The desktop is
 * locked first, whether made or found, because each new child is appended to it while that lock
 * lasts. Folders already in the store are not touched, so a repeated call adds no duplicate
 * entries.
 */
#include "store/object_store.h"

#include "items/folder.h"
#include "items/folder_secondary.h"
#include "items/item_locker.h"

namespace {

struct tSystemFolder {
    const zOID* myID;
    const char* myTitle;
};

zFolder* MakeFolder(const zOID& theID, std::string_view theTitle, zItemLocker& theLocker)
{
    // A secondary record left behind by a folder that was deleted is kept.
    zFolder::CreateWithzOID(zItem::Secondary::Without, theID);
    if (!theID.IsInStore(kSecondaryIndex))
        zFolderSecondary::Create(theID);
    // The caller supplies the locker so that the folder stays locked after the return, while the
    // caller still works with the pointer.
    theLocker.Lock(theID, kPrimaryIndex);
    auto* folder = theLocker.GetPtrAs<zFolder>();
    if (folder)
        folder->SetTitle(theTitle);
    return folder;
}

} // namespace

void EnsureSystemFolders()
{
    zItemLocker desktop;
    if (!kDesktopzOID.IsInStore(kPrimaryIndex)) {
        if (zFolder* folder = MakeFolder(kDesktopzOID, "The Desktop", desktop))
            folder->SetStateFlags(zStorable::kConstructed, true);
    } else {
        desktop.Lock(kDesktopzOID, kPrimaryIndex);
    }
    const tSystemFolder children[] = {
        {&kTopzOID, "Home Base"},
        {&kBookDesignsFolderzOID, "Book Design Folder"},
        {&kGraphicsFolderzOID, "Graphics Folder"},
        {&kQueryManagersFolderzOID, "Query Manager Folder"},
    };
    for (const tSystemFolder& child : children) {
        if (child.myID->IsInStore(kPrimaryIndex))
            continue;
        // One locker per child, whereas the desktop's spans the whole loop.
        zItemLocker locker;
        zFolder* made = MakeFolder(*child.myID, child.myTitle, locker);
        if (auto* folder = desktop.GetPtrAs<zFolder>()) {
            folder->AppendChildEntry(*child.myID);
            // Both sides of the link, so the integrity check finds nothing to mend in a new store.
            if (made)
                made->AppendParentEntry(kDesktopzOID);
        }
    }
}
