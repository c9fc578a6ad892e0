#pragma once
// zUploadWaiter: sends an item made or changed here to the service, one message at a time: the
// occasion of the upload first when it is an add to a folder (the parts follow its confirmation),
// then the item record, the secondary record, each pod with its pod parts, and the end of group;
// any other request (a mail message's send request) goes after the end of group. One upload or add
// at a time runs on a circuit: the waiter holds the item circuit's turn from its first step to the
// end of group. The service's answer to the end of group ends the wait: 0 makes every uploaded part
// count as the service's copy, 1002 means the service is still committing.
//
// zUploadDocumentWaiter first turns the files attached to a document made here into file pods.

#include "items/item_locker.h"
#include "items/oid.h"
#include "protocol/response_waiter.h"

#include <cstdint>
#include <memory>

class zCircuitKeeper;
class zPod;
class zServiceMessage;

class zUploadWaiter : public zResponseWaiter {
    OV_CLASS(zUploadWaiter, zResponseWaiter)

    static constexpr uint16_t kGroupPending = 1002;

    // Registers on the request's circuit and on the circuit of the item's catalog.
    zUploadWaiter(const zOID& theItem, std::unique_ptr<zServiceMessage> theRequest);
    // An upload that went away before the service answered its group asks the service to drop it.
    ~zUploadWaiter() override;

    void SendRequest() override;
    int TakeTurn() override;
    // The upload's step, each time a message sent with this waiter has been written.
    void Continue() override;

    const zOID& GetItem() const { return myItem; }
    uint16_t GetGroupNumber() const { return myGroupNumber; }
    bool IsGroupAnswered() const { return myGroupAnswered; }

protected:
    bool HandleResponse(zServiceMessage& theMessage) override;
    bool HasMoreToWait() const override { return !(myGroupAnswered && IsAnswered()); }
    // The plain upload's way once the request may go: ask for the item circuit's turn.
    void ProceedWithUpload();
    // The item's id, translated when the service has replaced a temporary one meanwhile.
    const zOID& CurrentItemID();

private:
    void SendEndOfGroup();
    void PassItemTurn();
    // Sends the pod in the part locker's first message or its next part; true while more follow.
    bool SendPodMessage(bool theFirst);
    // Goes on with the upload once thePod's compression has put its last block in.
    void ContinueAfterCompression(zPod& thePod);
    void MarkUploaded();

    zOID myItem;
    uint16_t myNextPart = 0;
    uint16_t myLastPart = 0;
    bool myPodInProgress = false;
    bool myTurnTaken = false;
    uint16_t myGroupNumber = 0;
    bool myGroupAnswered = false;
    zItemLocker myItemLocker;
    zItemLocker mySecondaryLocker;
    zItemLocker myPartLocker;
    zCircuitKeeper* myItemCircuit = nullptr;   // not owned
};

class zUploadDocumentWaiter : public zUploadWaiter {
    OV_CLASS(zUploadDocumentWaiter, zUploadWaiter)

    using zUploadWaiter::zUploadWaiter;

    // Imports the document's attached files into pods first, once: only for a document made here,
    // whose attachment list names files the user attached on this client.
    void SendRequest() override;

private:
    void PrepareAttachments();
};
