#pragma once
// zSMSendMailTask: sends one mail message through the service: the message's upload, with the
// send request after it. Accepted, the message moves on (Sent Mail or out of Outgoing Mail) and,
// unless a copy is kept or it is still shown or used, is deleted; given up before it ever
// completed, the message goes back to Drafts. Stored in the task's form.

#include "tasks/task.h"

class zSMSendMailTask : public zSMTask {
    OV_CLASS(zSMSendMailTask, zSMTask)

    static constexpr uint16_t kClassID = 2104;
    // The code the task waits under: the Send command's.
    static constexpr uint16_t kSendCode = 8477;

    explicit zSMSendMailTask(const zOID& theMessage);
    explicit zSMSendMailTask(zDecompressor& theSource) : zSMTask(theSource) {}

    // A new task for theMessage in the store, "Send mail - " and its title; the null id when it
    // could not be made.
    static zOID Create(const zOID& theMessage);

    uint32_t GetSize() const override { return sizeof(zSMSendMailTask); }
    uint16_t GetClassID() const override { return kClassID; }
    zOID GetTargetzOID() const override { return GetItemzOID(); }

    void Run() override;
    // The message moves on only when the service accepted it: the waiter has nothing pending and
    // both the upload and the send answered 0.
    void OnWaitDone(uint16_t theCode, zWaiter* theWaiter) override;
    // Only an accepted send counts as done, so a message the service did not take is never lost.
    bool IsSuccessCode(uint16_t theCode, uint16_t theFlag) const override;
    bool OnSucceeded() override;
    void SetStatus(uint16_t theStatus) override;

private:
    // Set when the message was moved on in this run; never stored.
    bool myIsSent = false;
};
