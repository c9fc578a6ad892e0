#include "shell/ctrl_item.h"

#include "documents/oid_object.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/frame_app.h"
#include "shell/command_dict.h"

namespace {

zCtrlItem* theController = nullptr;

struct cRegistration {
    uint16_t myCommand;
    uint16_t myTargetType;
    zCommandHandlerValue::FunctionHandler myHandler;
};

// The note viewer's registrations keep the item-level handlers from filing a note.
const cRegistration kRegistrations[] = {
    {zCtrlItem::kCopyToArchives, zCommandDict::ItemTarget, zCtrlItem::OnCopyToArchives},
    {zCtrlItem::kCopyToArchives, zCtrlItem::kNoteViewerType, zCtrlItem::OnNoteCommand},
    {zCtrlItem::kAddToCustom, zCommandDict::ItemTarget, zCtrlItem::OnAddToCustom},
    {zCtrlItem::kAddToCustom, zCtrlItem::kNoteViewerType, zCtrlItem::OnNoteCommand},
};

}   // namespace

void zCtrlItem::Create()
{
    if (!theController)
        new zCtrlItem(GetApplication());
}

void zCtrlItem::Destroy()
{
    delete theController;
    theController = nullptr;
}

zCtrlItem* zCtrlItem::Get()
{
    return theController;
}

zCtrlItem::zCtrlItem(cBureaucrat* theApplication) : cBureaucrat(theApplication)
{
    theController = this;
    // Every construction registers: the destructor takes the commands away, so a controller
    // made again after one went must put them back.
    RegisterCommands();
}

zCtrlItem::~zCtrlItem()
{
    UnregisterCommands();
    if (theController == this)
        theController = nullptr;
}

void zCtrlItem::RegisterCommands()
{
    for (const cRegistration& r : kRegistrations)
        zCommandDict::RegisterFunction(r.myCommand, r.myHandler, r.myTargetType, zCommandDict::InnermostFirst, 0);
}

void zCtrlItem::UnregisterCommands()
{
    for (const cRegistration& r : kRegistrations)
        zCommandDict::Unregister(r.myCommand, r.myTargetType);
}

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
    if (theItem)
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
