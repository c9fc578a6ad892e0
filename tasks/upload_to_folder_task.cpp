#include "tasks/upload_to_folder_task.h"

#include "bookdesign/edit_init.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "messaging/library_msg.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tasks/folder_task_p.h"
#include "tasks/new_object_p.h"

namespace {

std::string UploadName(const zOID& theItem, const zOID& theFolder)
{
    std::string name = "Upload " + TitleOf(theItem);
    if (theFolder.IsAvailable())
        name += " to " + TitleOf(theFolder);
    return name;
}

bool IsLibraryMessage(const zOID& theItem)
{
    zItemLocker locker(theItem);
    return locker.GetPtrAs<zLibraryMsg>() != nullptr;
}

void ChangeOutgoingMail(const zOID& theItem, bool theAdd)
{
    zItemLocker locker(kMailOutgoingFolderzOID);
    auto* outgoing = locker.GetPtrAs<zFolder>();
    if (!outgoing)
        return;
    if (theAdd)
        outgoing->AddChild(theItem, kNullzOID, 1);
    else
        outgoing->RemoveChild(theItem);
}

} // namespace

zSMUploadToFolderTask::zSMUploadToFolderTask(const zOID& theItem, const zOID& theFolder, const zOID& thePosition)
    : zSMTask(UploadName(theItem, theFolder), theItem, {false, true, true}),
      myChildzOID(theItem),
      myFolderzOID(theFolder),
      myPositionzOID(thePosition)
{
}

zSMUploadToFolderTask::zSMUploadToFolderTask(zDecompressor& theSource) : zSMTask(theSource)
{
    theSource.ReadzOID(myChildzOID);
    theSource.ReadzOID(myFolderzOID);
    theSource.ReadzOID(myPositionzOID);
}

zOID zSMUploadToFolderTask::Create(const zOID& theItem, const zOID& theFolder, const zOID& thePosition)
{
    return Enter(std::make_unique<zSMUploadToFolderTask>(theItem, theFolder, thePosition));
}

zOID zSMUploadToFolderTask::Enter(std::unique_ptr<zSMUploadToFolderTask> theTask)
{
    const zOID item = theTask->GetChildzOID();
    const zOID made = AddNewObject(std::move(theTask));
    // A library message files itself into Outgoing Mail when it is sent.
    if (!made.IsNull() && !IsLibraryMessage(item))
        ChangeOutgoingMail(item, true);
    return made;
}

void zSMUploadToFolderTask::Linearize(zLinearizer& theLinearizer)
{
    zSMTask::Linearize(theLinearizer);
    theLinearizer.WritezOID(myChildzOID);
    theLinearizer.WritezOID(myFolderzOID);
    theLinearizer.WritezOID(myPositionzOID);
}

bool zSMUploadToFolderTask::IsLibraryUpload() const
{
    return zEditInit::GetEditorialModeFlag() == 0 && IsLibraryMessage(myChildzOID);
}

bool zSMUploadToFolderTask::IsRunnable() const { return !IsLibraryUpload(); }

void zSMUploadToFolderTask::Run()
{
    zItemLocker locker(myChildzOID);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item) {
        OnWaitDone(kFailedInRun, nullptr);
        return;
    }
    WaitForOrEnd(item->SendAddToFolderNow(myFolderzOID, myPositionzOID), 0, kDoneInRun);
}

bool zSMUploadToFolderTask::OnSucceeded()
{
    ChangeOutgoingMail(myChildzOID, false);
    // The local folder shows what the service took; a child it has already stays where it is.
    zItemLocker locker(myFolderzOID);
    if (auto* folder = locker.GetPtrAs<zFolder>())
        folder->AddChild(myChildzOID, kNullzOID, 1);
    return zSMTask::OnSucceeded();
}

void zSMUploadToFolderTask::SetStatus(uint16_t theStatus)
{
    if (theStatus == kNew && GetStatus() != kNew) {
        zItemLocker locker(myChildzOID);
        if (auto* library = locker.GetPtrAs<zLibraryMsg>())
            library->CancelSend(true);
        else
            ChangeOutgoingMail(myChildzOID, false);
    }
    zSMTask::SetStatus(theStatus);
}
