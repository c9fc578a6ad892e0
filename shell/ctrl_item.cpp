#include "shell/ctrl_item.h"

#include "documents/oid_object.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "shell/command_dict.h"

namespace {

constexpr uint16_t kInnermostFirst = zCommandDict::InnermostFirst;

// The note viewer's registrations keep the item-level handlers from filing a note.
const zControllerCommand kRegistrations[] = {
    {zCtrlItem::kCopyToArchives, zCommandDict::ItemTarget, kInnermostFirst, zCtrlItem::OnCopyToArchives},
    {zCtrlItem::kCopyToArchives, zCtrlItem::kNoteViewerType, kInnermostFirst, zCtrlItem::OnNoteCommand},
    {zCtrlItem::kAddToCustom, zCommandDict::ItemTarget, kInnermostFirst, zCtrlItem::OnAddToCustom},
    {zCtrlItem::kAddToCustom, zCtrlItem::kNoteViewerType, kInnermostFirst, zCtrlItem::OnNoteCommand},
};

}   // namespace

zCtrlItem::zCtrlItem(cBureaucrat* theApplication) : zCommandController(theApplication, kRegistrations) {}

// An item that is not in the local store is neither offered nor filed.
uint16_t zCtrlItem::FileItem(cObject* theTarget, uint16_t theItemCommand, uint16_t theQuery, uint16_t* theOut)
{
    const auto* theID = dynamic_cast<const zOIDObject*>(theTarget);
    zItemLocker theLocker(theID ? theID->GetzOID() : kNullzOID);
    auto* theItem = theLocker.GetPtrAs<zItem>();
    if (theQuery == 1) {
        *theOut = theItem ? theItem->DoItemCommand(theItemCommand, 1, nullptr) : 0;
        return *theOut != 0 ? 1 : 0;
    }
    // Only what the item allows is filed, whichever road the command came by.
    if (theItem && theItem->DoItemCommand(theItemCommand, 1, nullptr) != 0)
        theItem->DoItemCommand(theItemCommand, 0, nullptr);
    return 1;
}

uint16_t zCtrlItem::OnCopyToArchives(cObject* theTarget, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    return FileItem(theTarget, kArchiveItem, theQuery, theOut);
}

uint16_t zCtrlItem::OnAddToCustom(cObject* theTarget, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    return FileItem(theTarget, kCustomItem, theQuery, theOut);
}

uint16_t zCtrlItem::OnNoteCommand(cObject*, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    if (theQuery == 1)
        *theOut = 1;
    return zCommandDict::kNotHandled;
}
