/*
 * Sends a mail message and clears up after it. Run starts the send and waits; OnWaitDone moves the
 * message on when the service took it and sets myIsSent, which IsSuccessCode requires. OnSucceeded
 * then deletes a message nobody needs, and SetStatus cancels the send of a task given up early.
 */
#include "tasks/send_mail_task.h"

#include "items/item_locker.h"
#include "items/registrar.h"
#include "messaging/mail_msg.h"
#include "protocol/waiter.h"
#include "tasks/new_object_p.h"

#include <string>

namespace {

std::string NameFor(const zOID& theMessage)
{
    zItemLocker locker(theMessage);
    auto* message = locker.GetPtrAs<zItem>();
    return "Send mail - " + (message ? message->GetTitle().Std() : std::string());
}

} // namespace

zSMSendMailTask::zSMSendMailTask(const zOID& theMessage) : zSMTask(NameFor(theMessage), theMessage, {false, true, true}) {}

zOID zSMSendMailTask::Create(const zOID& theMessage)
{
    return AddNewObject(std::make_unique<zSMSendMailTask>(theMessage));
}

void zSMSendMailTask::Run()
{
    // A repeated run must not count the success of the one before.
    myIsSent = false;
    zWaiter* waiter = nullptr;
    {
        zItemLocker locker(GetItemzOID());
        if (auto* message = locker.GetPtrAs<zMailMsg>()) {
            uint16_t status = 0;
            waiter = message->Send(zMailMsg::kTaskSend, status);
        }
    }
    if (waiter) {
        WaitFor(*waiter, kSendCode);
        return;
    }
    zSMTask::SetStatus(kFailed);
}

void zSMSendMailTask::OnWaitDone(uint16_t theCode, zWaiter* theWaiter)
{
    // Checked before the base class handles the end, since IsSuccessCode goes by myIsSent.
    if (GetStatus() == kRunning && theCode == kSendCode && theWaiter && !theWaiter->HasPending()
        && theWaiter->GetStatus() == 0 && !theWaiter->IsCancelled()) {
        zItemLocker locker(GetItemzOID());
        if (auto* message = locker.GetPtrAs<zMailMsg>()) {
            message->OnSent();
            myIsSent = true;
        }
    }
    zSMTask::OnWaitDone(theCode, theWaiter);
}

bool zSMSendMailTask::IsSuccessCode(uint16_t theCode, uint16_t) const
{
    // Code 0 alone is not enough: if the message was gone when the answer came, myIsSent stays
    // false.
    return theCode == 0 && myIsSent;
}

bool zSMSendMailTask::OnSucceeded()
{
    const zOID id = GetItemzOID();
    // A message that cannot be found counts as kept, so nothing is deleted.
    bool isKept = true;
    {
        zItemLocker locker(id);
        if (auto* message = locker.GetPtrAs<zMailMsg>())
            isKept = message->IsSavedCopy();
    }
    // Tested after the block above has released this method's own lock on the message.
    if (!isKept && !zRegistrar::FindWindow(id) && !id.IsInUse())
        id.DeleteFromStore(zOID::Removal::WithItem);
    return zSMTask::OnSucceeded();
}

void zSMSendMailTask::SetStatus(uint16_t theStatus)
{
    // A task that completed once keeps its message as it is.
    if (theStatus == kNew && !HasCompleted()) {
        zItemLocker locker(GetItemzOID());
        if (auto* message = locker.GetPtrAs<zMailMsg>())
            message->CancelSend(1);
    }
    zSMTask::SetStatus(theStatus);
}
