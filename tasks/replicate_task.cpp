/*
 * Fetches one item and, for a library message wanted whole, sees its files saved before the task
 * ends. Run asks for the item and waits, finishes at once, or starts the save of a message that is
 * already here. OnWaitDone gets both the waiter's end and the message's save report; an arrival
 * starts the save and leaves the task running, and the report ends it. GetDownload decides in both
 * whether the message path applies, and myIsSavingInRun tells a report that comes inside Run from
 * a later one.
 */
#include "tasks/replicate_task.h"

#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "messaging/library_msg.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/waiter.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tasks/new_object_p.h"

// The name is a pattern whose argument GetDescription fills in. The item's own extent is always
// added to the flags: 0x0800 becomes 0x0840.
zSMReplicateTask::zSMReplicateTask(const zOID& theItem, uint16_t theFlags, uint16_t thePriority, bool theRepeating,
                                   uint16_t theSurcharge, int16_t theLevelCount)
    : zSMTask("%%1 ", theItem, {theRepeating, true, true}),
      myReplicatezOID(theItem),
      myReplicateFlags(uint16_t(theFlags | kItemExtent)),
      myPriority(thePriority),
      mySurcharge(theSurcharge),
      myLevelCount(theLevelCount)
{
}

zSMReplicateTask::zSMReplicateTask(zDecompressor& theSource) : zSMTask(theSource)
{
    theSource.ReadzOID(myReplicatezOID);
    myReplicateFlags = theSource.ReadUShort();
    myPriority = theSource.ReadUShort();
    // Records written before the surcharge was kept end here.
    if (theSource.GetVersion() >= 1)
        mySurcharge = theSource.ReadUShort();
    // The level count follows at the end of the record; older records end before it and bring
    // every level, as they always did.
    if (theSource.GetRemaining() >= 2)
        myLevelCount = int16_t(theSource.ReadUShort());
}

zOID zSMReplicateTask::Create(const zOID& theItem, uint16_t theFlags, uint16_t thePriority, bool theRepeating,
                              uint16_t theSurcharge, int16_t theLevelCount)
{
    return AddNewObject(
        std::make_unique<zSMReplicateTask>(theItem, theFlags, thePriority, theRepeating, theSurcharge, theLevelCount));
}

void zSMReplicateTask::Linearize(zLinearizer& theLinearizer)
{
    // The order must match the reading constructor. The level count stays last, because the reader
    // knows it only by the two bytes left over; -100 is written as 65436 and cast back on reading.
    zSMTask::Linearize(theLinearizer);
    theLinearizer.WritezOID(myReplicatezOID);
    theLinearizer.WriteUShort(myReplicateFlags);
    theLinearizer.WriteUShort(myPriority);
    theLinearizer.WriteUShort(mySurcharge);
    theLinearizer.WriteUShort(uint16_t(myLevelCount));
}

zLibraryMsg* zSMReplicateTask::GetDownload(zItemLocker& theLocker) const
{
    // Null also when the item is absent or no library message. The caller's locker holds the lock,
    // so the pointer is good only as long as that locker keeps it.
    if ((myReplicateFlags & kWholeContent) == 0)
        return nullptr;
    theLocker.Lock(myReplicatezOID, kPrimaryIndex);
    return theLocker.GetPtrAs<zLibraryMsg>();
}

void zSMReplicateTask::Run()
{
    {
        zItemLocker locker;
        if (zLibraryMsg* message = GetDownload(locker); message && message->TestFlag200()) {
            if (message->GetFilesPending() != 0) {
                OnWaitDone(kFailedInRun, nullptr);
                return;
            }
            // Marks left by an earlier save would otherwise describe the files of this new fetch.
            if (message->HasLibFlag(zLibraryMsg::kSaved | zLibraryMsg::kNotAllSaved)) {
                message->SetLibFlag(zLibraryMsg::kSaved, false);
                message->SetLibFlag(zLibraryMsg::kNotAllSaved, false);
            }
        }
    }
    zReplicateParameters parameters(myReplicateFlags, myPriority);
    if (mySurcharge != 0)
        parameters.SetSurcharge(mySurcharge);
    parameters.SetLevelCount(myLevelCount);
    uint16_t status = 0;
    zWaiter* waiter = zReplicateWaiter::ReplicateWithParameters(myReplicatezOID, parameters, myPriority, status);
    if (waiter) {
        WaitFor(*waiter, kWaitCode);
        return;
    }
    // A library message that is here whole already still has its files to save: the task ends
    // when the message reports the save, as after a fetch.
    zItemLocker locker;
    // Without a waiter the save starts only if the status is a success, the message wants its
    // files saved and no requested content is missing; otherwise the status ends the task.
    if (zLibraryMsg* message = GetDownload(locker);
        message && IsSuccessCode(status, 0) && message->HasLibFlag(zLibraryMsg::kSaveFiles)
        && message->GetMissingContent(myReplicateFlags) == 0) {
        // A save that ends at once (nothing to write) ends the task inside Run.
        myIsSavingInRun = true;
        // The message gets this task's id to report to. A report during the call finds the flag
        // set and becomes kDoneInRun or kFailedInRun.
        message->SaveDownloadedFiles(GetzOID());
        myIsSavingInRun = false;
        return;
    }
    FinishInRun(status);
}

void zSMReplicateTask::OnWaitDone(uint16_t theCode, zWaiter* theWaiter)
{
    zItemLocker locker;
    if (GetDownload(locker)) {
        // A null waiter marks a call that no waiter made, such as the message's report. After Run
        // has returned, kFileWritten becomes kDoneLater and kFileNotWritten kFailedLater.
        if (!theWaiter && theCode == zLibraryMsg::kFileNotWritten) {
            theCode = myIsSavingInRun ? kFailedInRun : kFailedLater;
        } else if (!theWaiter && theCode == zLibraryMsg::kFileWritten) {
            theCode = myIsSavingInRun ? kDoneInRun : kDoneLater;
        } else if (theWaiter && GetStatus() == kRunning && !theWaiter->GetTarget() && !theWaiter->HasPending()
                   && !theWaiter->IsCancelled() && IsSuccessCode(theWaiter->GetStatus(), 0)) {
            // Arrived: the task goes on running until the message reports its save.
            locker.GetPtrAs<zLibraryMsg>()->SaveDownloadedFiles(GetzOID());
            return;
        }
    }
    zSMTask::OnWaitDone(theCode, theWaiter);
}

void zSMReplicateTask::SetStatus(uint16_t theStatus)
{
    // Back to kNew without ever having completed means the download was given up; a completed one
    // keeps its message in Downloads.
    if (theStatus == kNew && !HasCompleted()) {
        zItemLocker locker(myReplicatezOID);
        if (auto* message = locker.GetPtrAs<zLibraryMsg>()) {
            message->CancelPendingTask(true);
            zItemLocker downloads(kDownloadsFolderzOID);
            if (auto* folder = downloads.GetPtrAs<zFolder>()) {
                // Busy is cleared only if this call set it, so that an outer holder's state
                // survives.
                const bool isChanging = folder->SetBusy();
                folder->RemoveChild(myReplicatezOID);
                if (isChanging)
                    folder->ClearBusy();
            }
        }
    }
    zSMTask::SetStatus(theStatus);
}

cDynString zSMReplicateTask::GetDescription() const
{
    constexpr uint16_t kWords = 12840;
    constexpr uint16_t kUpdate = 0;
    constexpr uint16_t kUpdating = 2;
    constexpr uint16_t kDownload = 4;
    constexpr uint16_t kDownloading = 6;
    const bool isRunning = GetStatus() == kRunning;
    cDynString text = GetName();
    zItemLocker locker(myReplicatezOID);
    if (auto* item = locker.GetPtrAs<zItem>()) {
        const bool isDownload = (myReplicateFlags & kWholeContent) != 0 && dynamic_cast<zLibraryMsg*>(item);
        // A running download takes word 6, an idle one 4; other items take 2 while running and 0
        // otherwise.
        const uint16_t word = isDownload ? (isRunning ? kDownloading : kDownload) : (isRunning ? kUpdating : kUpdate);
        text.ReplaceArgument(1, cDynString::FromResource(kWords, word).View());
        const cDynString& title = item->GetTitle();
        text.Append(title.GetLength() != 0 ? "\"" + title.Std() + "\"" : std::string("\"No Title\""));
        return text;
    }
    text.ReplaceArgument(1, isRunning ? "Retrieving" : "Retrieve");
    text.Append("zOID ");
    text.Append(myReplicatezOID.FormatHex().View());
    return text;
}
