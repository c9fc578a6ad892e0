/*
 * Carries a task from its start to a booked end. Run starts a replication and registers the task
 * with the waiter; deliveries come back through OnWaiterNotify to OnWaitDone, which sets status
 * and error, calls OnSucceeded or OnFailed, asks for a commit and tells the list. Work that ends
 * inside Run books its status there and leaves the rest to the run loop. The status must be
 * kRunning before Run starts, since OnWaitDone ignores a task in any other.
 */
#include "tasks/task.h"

#include "items/db_constructors.h"
#include "items/transferable.h"
#include "protocol/circuit_manager.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/waiter_notifyee.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tasks/add_item_task.h"
#include "tasks/check_mail_task.h"
#include "tasks/remove_item_task.h"
#include "tasks/send_mail_task.h"
#include "tasks/replicate_task.h"
#include "tasks/subscribe_task.h"
#include "tasks/task_manager.h"
#include "tasks/post_note_task.h"
#include "tasks/upload_to_folder_task.h"
#include "tasks/yield_task.h"

namespace {

uint16_t FlagsOf(zSMTask::Options theOptions)
{
    // Repeating and deletable together give 0x0003. kHasCompleted is never set here; MarkCompleted
    // adds it later.
    return uint16_t((theOptions.myRepeating ? zSMTask::kRepeating : 0) | (theOptions.myDeletable ? zSMTask::kDeletable : 0)
                    | (theOptions.myInterruptible ? zSMTask::kInterruptible : 0));
}

} // namespace

zSMTask::zSMTask(std::string_view theName, const zOID& theItem, Options theOptions)
    : zStorable(0, true), myName(theName), myFlags(FlagsOf(theOptions)), myItemzOID(theItem)
{
}

zSMTask::zSMTask(const zOID& theID, std::string_view theName, const zOID& theItem, Options theOptions)
    : zStorable(theID), myName(theName), myFlags(FlagsOf(theOptions)), myItemzOID(theItem)
{
}

zSMTask::zSMTask(zDecompressor& theSource) : zStorable(theSource)
{
    // The fields are read in the order Linearize writes them; a change to one needs the same
    // change to the other. The status is taken as stored, kRunning included.
    theSource.ReadString(myName);
    myFlags = theSource.ReadUShort();
    myStatus = theSource.ReadUShort();
    theSource.ReadzOID(myItemzOID);
    theSource.ReadzOID(myTaskListzOID);
    myErrorCode = theSource.ReadUShort();
}

void zSMTask::Linearize(zLinearizer& theLinearizer)
{
    zStorable::Linearize(theLinearizer);
    theLinearizer.WriteString(myName.View());
    theLinearizer.WriteUShort(myFlags);
    theLinearizer.WriteUShort(myStatus);
    theLinearizer.WritezOID(myItemzOID);
    theLinearizer.WritezOID(myTaskListzOID);
    theLinearizer.WriteUShort(myErrorCode);
}

void zSMTask::SetName(std::string_view theName)
{
    myName = cDynString(theName);
    SetStateFlags(kChanged, true);
}

void zSMTask::SetStatus(uint16_t theStatus)
{
    myStatus = theStatus;
    SetStateFlags(kChanged, true);
}

bool zSMTask::SetRepeating(bool theOn)
{
    // Only the repeat bit moves: 0x0006 becomes 0x0007 when switched on and 0x0006 again when
    // switched off. An unchanged value does not mark the task changed.
    const uint16_t flags = theOn ? uint16_t(myFlags | kRepeating) : uint16_t(myFlags & ~kRepeating);
    if (flags != myFlags) {
        myFlags = flags;
        SetStateFlags(kChanged, true);
    }
    return theOn;
}

void zSMTask::MarkCompleted()
{
    if (HasCompleted())
        return;
    myFlags = uint16_t(myFlags | kHasCompleted);
    SetStateFlags(kChanged, true);
}

bool zSMTask::SetTaskList(const zOID& theList)
{
    // To move from list A to list B the task must be freed with the null id first: while A holds
    // it, asking for B answers false and asking for A answers true.
    if (!myTaskListzOID.IsNull() && !theList.IsNull())
        return myTaskListzOID == theList;
    if (myTaskListzOID != theList) {
        myTaskListzOID = theList;
        SetStateFlags(kChanged, true);
    }
    return true;
}

void zSMTask::SetErrorCode(uint16_t theCode)
{
    if (myErrorCode == theCode)
        return;
    myErrorCode = theCode;
    SetStateFlags(kChanged, true);
}

bool zSMTask::Interrupt()
{
    if (myStatus != kRunning)
        return true;
    if ((myFlags & kInterruptible) == 0)
        return false;
    // The stored error is 1 while OnFailed receives 1000, so an override can tell a stop from a
    // failed answer. Nothing is posted to the list here, unlike an end through a waiter, and a
    // late delivery finds the task no longer running.
    SetStatus(kFailed);
    SetErrorCode(1);
    OnFailed(1000);
    return true;
}

void zSMTask::Run()
{
    uint16_t status = 0;
    // Without a waiter, status holds the reason no wait was started, which may still count as
    // success.
    zWaiter* waiter = zReplicateWaiter::ReplicateWithParameters(myItemzOID, zReplicateParameters(0x0FC0, 0), 0, status);
    if (waiter)
        WaitFor(*waiter, 0);
    else
        FinishInRun(status);
}

void zSMTask::FinishInRun(uint16_t theStatus)
{
    // A success status such as 33 is not kept: kDoneInRun makes OnWaitDone store error 0.
    if (IsSuccessCode(theStatus, 0)) {
        OnWaitDone(kDoneInRun, nullptr);
        return;
    }
    // Not connected, or discontinued: the reason is the task's error, not a success.
    SetErrorCode(theStatus);
    // This path does not go through OnWaitDone, because kFailedInRun would record error 1 and lose
    // theStatus.
    SetStatus(kFailed);
    OnFailed(theStatus);
}

void zSMTask::WaitFor(zWaiter& theWaiter, uint16_t theCode)
{
    // The notifyee names the task by id. With kAlways each delivery arrives, so OnWaitDone has to
    // sort out the ones that are not the end.
    theWaiter.AddStorableNotifyee(GetzOID(), kPrimaryIndex, theCode, zWaiterNotifyee::kAlways);
}

void zSMTask::WaitForOrEnd(zWaiter* theWaiter, uint16_t theCode, uint16_t theEnd)
{
    if (theWaiter)
        WaitFor(*theWaiter, theCode);
    else
        OnWaitDone(theEnd, nullptr);
}

uint16_t zSMTask::OnWaiterNotify(uint16_t theValue, zWaiter* theWaiter)
{
    OnWaitDone(theValue, theWaiter);
    return theValue;
}

void zSMTask::OnWaitDone(uint16_t theCode, zWaiter* theWaiter)
{
    // Only a running task has an end to book: a late answer to one that was stopped, queued
    // again or taken out of its list changes nothing.
    if (myStatus != kRunning)
        return;
    // A follower hands its wait on; its target's end is the one that counts.
    const bool isOwnWaiter = theWaiter && !theWaiter->GetTarget();
    uint16_t error = 0;
    // The completion codes count only without a waiter; when there is one, its own status decides,
    // whatever number theCode is.
    if (!theWaiter && (theCode == kDoneInRun || theCode == kDoneLater)) {
        error = 0;
    } else if (!theWaiter && (theCode == kFailedInRun || theCode == kFailedLater)) {
        error = 1;
    } else if (isOwnWaiter) {
        // More deliveries are to come, so the task stays running until the last one.
        if (theWaiter->HasPending())
            return;
        error = theWaiter->GetStatus();
    } else {
        // A follower's delivery, or an unknown code without a waiter, leaves the task running.
        return;
    }
    if (IsSuccessCode(error, 0)) {
        // Status and error are stored before the hooks run, so a hook can replace them, as the
        // subscribe task does with kDropped.
        SetStatus(kCompleted);
        SetErrorCode(0);
        OnSucceeded();
    } else {
        SetErrorCode(error);
        SetStatus(kFailed);
        OnFailed(error);
    }
    // What the service answered (a message delivered and filed as sent, an item filed) goes to
    // disk from the next turn of the message loop.
    zSMTaskManager::CommitSoon();
    // Inside Run the run loop sees the new status itself.
    if ((isOwnWaiter || theCode == kDoneLater || theCode == kFailedLater) && !myTaskListzOID.IsNull())
        zSMTaskManager::PostTaskFinished(myTaskListzOID, GetzOID());
}

void zSMTask::ForgetWaiters()
{
    // Without a connection the circuit manager is not asked at all.
    if (!IsConnected())
        return;
    if (zCircuitManager* manager = zCircuitManager::Get())
        manager->ForgetStorable(GetzOID());
}

bool zSMTask::OnSucceeded()
{
    ForgetWaiters();
    return true;
}

bool zSMTask::OnFailed(uint16_t)
{
    ForgetWaiters();
    return true;
}

bool zSMTask::IsSuccessCode(uint16_t theCode, uint16_t) const
{
    // FinishInRun and OnWaitDone both judge by this, so an override changes what counts as success
    // for either kind of end.
    return theCode == 0 || theCode == 33 || theCode == 37 || theCode == 1002 || theCode == 1005;
}

void RegisterTaskClasses()
{
    // The class id in a stored object selects its reader: 2097 gives a zSMSubscribeTask. A new
    // task class needs its line here to be read back.
    RegisterStorableClass(zReadTransferable<zSMTask>, zSMTask::kClassID);
    RegisterStorableClass(zReadTransferable<zSMCheckMailTask>, zSMCheckMailTask::kClassID);
    RegisterStorableClass(zReadTransferable<zSMSubscribeTask>, zSMSubscribeTask::kClassID);
    RegisterStorableClass(zReadTransferable<zSMUploadToFolderTask>, zSMUploadToFolderTask::kClassID);
    RegisterStorableClass(zReadTransferable<zSMPostNoteTask>, zSMPostNoteTask::kClassID);
    RegisterStorableClass(zReadTransferable<zSMReplicateTask>, zSMReplicateTask::kClassID);
    RegisterStorableClass(zReadTransferable<zSMAddItemTask>, zSMAddItemTask::kClassID);
    RegisterStorableClass(zReadTransferable<zSMRemoveItemTask>, zSMRemoveItemTask::kClassID);
    RegisterStorableClass(zReadTransferable<zSMYieldTask>, zSMYieldTask::kClassID);
    RegisterStorableClass(zReadTransferable<zSMSendMailTask>, zSMSendMailTask::kClassID);
}
