/*
 * Uploads one item into a folder on the service as a task that can be stored and read back. Run
 * either sends the add at once or, for a library message whose folder record is not here, waits
 * for that record; OnWaitDone then calls Run a second time. The end of the work is reported
 * through OnWaitDone too, with a code that depends on whether Run was called again. Outgoing Mail
 * is changed on creation, on success and on a return to the new status, so these three places must
 * agree on which items lie there.
 */
#include "tasks/upload_to_folder_task.h"

#include "bookdesign/edit_init.h"
#include "items/attribute_ids.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "messaging/library_msg.h"
#include "store/decompressor.h"
#include "protocol/waiter.h"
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

// The ids must be read in the order Linearize writes them, after the base class has read its own
// part.
zSMUploadToFolderTask::zSMUploadToFolderTask(zDecompressor& theSource) : zSMTask(theSource)
{
    theSource.ReadzOID(myChildzOID);
    theSource.ReadzOID(myFolderzOID);
    theSource.ReadzOID(myPositionzOID);
}

// Outgoing Mail is changed after the task exists, so a failed creation leaves no item lying there
// without a task to take it out.
zOID zSMUploadToFolderTask::Create(const zOID& theItem, const zOID& theFolder, const zOID& thePosition)
{
    const zOID made = AddNewObject(std::make_unique<zSMUploadToFolderTask>(theItem, theFolder, thePosition));
    // A library message files itself into Outgoing Mail when it is sent.
    if (!made.IsNull() && !IsLibraryMessage(theItem))
        ChangeOutgoingMail(theItem, true);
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

// Null stands for three cases: the folder cannot be locked, its secondary record is not here, or
// it has no upload folder attribute. Run fails the task on null, while OnSucceeded then files
// nothing locally.
zOID zSMUploadToFolderTask::GetUploadFolder() const
{
    zItemLocker locker(myFolderzOID);
    auto* folder = locker.GetPtrAs<zItem>();
    if (!folder || !myFolderzOID.IsAvailable(kSecondaryIndex))
        return zOID();
    const zOID* target = folder->GetAttribute(aidUploadFolder).GetPointer<zOID>();
    return target ? *target : zOID();
}

// The base class gets a different code when the task ends in a second run, since that run is
// started by OnWaitDone and not by the run loop.
void zSMUploadToFolderTask::Finish(bool theIsDone)
{
    if (myIsRunAgain)
        OnWaitDone(theIsDone ? kDoneLater : kFailedLater, nullptr);
    else
        OnWaitDone(theIsDone ? kDoneInRun : kFailedInRun, nullptr);
}

void zSMUploadToFolderTask::Run()
{
    zItemLocker locker(myChildzOID);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item) {
        Finish(false);
        return;
    }
    zOID target = myFolderzOID;
    if (IsLibraryUpload()) {
        zItemLocker folderLocker(myFolderzOID);
        auto* folder = folderLocker.GetPtrAs<zItem>();
        if (!folder) {
            Finish(false);
            return;
        }
        // The upload folder is an attribute read from this record, so the target cannot be known
        // before it arrives. The wait uses its own code so that OnWaitDone can tell it from the
        // wait for the upload itself.
        if (!myFolderzOID.IsAvailable(kSecondaryIndex)) {
            constexpr uint16_t kFolderRecord = 0x20C0;
            zWaiter* waiter = folder->Replicate(kFolderRecord, 0, 0);
            if (!waiter) {
                Finish(false);
                return;
            }
            WaitFor(*waiter, kFolderRecordCode);
            return;
        }
        target = GetUploadFolder();
        if (target.IsNull()) {
            Finish(false);
            return;
        }
    }
    // No waiter means there is nothing to wait for, and the task counts as done.
    zWaiter* waiter = item->SendAddToFolderNow(target, myPositionzOID);
    if (waiter)
        WaitFor(*waiter, 0);
    else
        Finish(true);
}

void zSMUploadToFolderTask::OnWaitDone(uint16_t theCode, zWaiter* theWaiter)
{
    // Codes of the upload and those sent by Finish go to the base class, as does a folder record
    // that arrives when the task is no longer running.
    if (theCode != kFolderRecordCode || GetStatus() != kRunning) {
        zSMTask::OnWaitDone(theCode, theWaiter);
        return;
    }
    // The waiter still has requests open; a later call will start the second run.
    if (theWaiter && theWaiter->HasPending())
        return;
    // The flag must cover the whole of Run, because Finish reads it from inside. It is cleared
    // afterwards so that a later ordinary run reports with the in-run codes.
    myIsRunAgain = true;
    Run();
    myIsRunAgain = false;
}

bool zSMUploadToFolderTask::OnSucceeded()
{
    zOID localTarget;
    if (IsLibraryUpload()) {
        zItemLocker locker(myChildzOID);
        if (auto* library = locker.GetPtrAs<zLibraryMsg>())
            library->OnUploadFinished(1);
        localTarget = GetUploadFolder();
    } else {
        zItemLocker locker(myChildzOID);
        if (auto* library = locker.GetPtrAs<zLibraryMsg>())
            library->OnUploadFinished(0);
        ChangeOutgoingMail(myChildzOID, false);
        localTarget = myFolderzOID;
    }
    // The local folder shows what the service took; a child it has already stays where it is.
    zItemLocker locker(localTarget);
    if (auto* folder = locker.GetPtrAs<zFolder>())
        folder->AddChild(myChildzOID, kNullzOID, 1);
    return zSMTask::OnSucceeded();
}

void zSMUploadToFolderTask::SetStatus(uint16_t theStatus)
{
    // This must come before the base call, which changes the status compared here. A task that is
    // already new passes through without touching Outgoing Mail again.
    if (theStatus == kNew && GetStatus() != kNew) {
        zItemLocker locker(myChildzOID);
        if (auto* library = locker.GetPtrAs<zLibraryMsg>())
            library->CancelSend(true);
        else
            ChangeOutgoingMail(myChildzOID, false);
    }
    zSMTask::SetStatus(theStatus);
}
