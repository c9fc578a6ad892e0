#pragma once
// zResponseWaiter: one request, one answer. Start sends the request once no ids are being
// translated (a request held back goes out on a later Start, or when a new-id answer arrives);
// the answer with the request's number ends the wait, and a non-zero status in it is recorded and
// cancels the waiter. A confirmed add-to-folder request runs Continue, the next step of the
// subclasses.

#include "items/oid.h"
#include "protocol/waiter.h"

#include <memory>

class zServiceMessage;

class zResponseWaiter : public zWaiter {
    OV_CLASS(zResponseWaiter, zWaiter)

    // Registers on the request's circuit; without a request the waiter counts as answered.
    explicit zResponseWaiter(std::unique_ptr<zServiceMessage> theRequest);
    ~zResponseWaiter() override;

    // True when the request could go out now (no ids are being translated).
    void Start() override;
    bool StartRequest();
    virtual void SendRequest();

    // Takes theItem out of theFolder on the service; the started waiter, or null when the folder
    // or the item is local (the service knows nothing of it).
    static zResponseWaiter* RemoveFromFolderOnService(const zOID& theItem, const zOID& theFolder);

    zServiceMessage* GetRequest() const { return myRequest.get(); }
    bool IsSent() const { return mySent; }
    bool IsAnswered() const { return myAnswered; }
    bool IsStarted() const { return myStarted; }
    bool IsAddRequest() const;

protected:
    bool HandleResponse(zServiceMessage& theMessage) override;
    bool HasMoreToWait() const override { return !myAnswered; }
    void SetSent() { mySent = true; }

private:
    std::unique_ptr<zServiceMessage> myRequest;
    bool mySent = false;
    bool myAnswered;
    bool myStarted = false;
};

// zAddResponseWaiter: add-to-folder requests go out one at a time per circuit. A request for an
// item in the local store waits for the circuit's turn (and, while the item's id is temporary,
// for the id to be made permanent); one for an item that is not stored goes out at once. Leaving
// the circuit passes the turn on.
class zAddResponseWaiter : public zResponseWaiter {
    OV_CLASS(zAddResponseWaiter, zResponseWaiter)

    explicit zAddResponseWaiter(std::unique_ptr<zServiceMessage> theRequest) : zResponseWaiter(std::move(theRequest)) {}

    // Adds theItem to theFolder on the service, placed as zFolder::AddChild places it here; the
    // started waiter, or null for a local folder (the service knows nothing of it).
    static zAddResponseWaiter* AddToFolderOnService(const zOID& theItem, const zOID& theFolder, const zOID& thePosition);

    void SendRequest() override;
    int TakeTurn() override;

private:
    bool myWritten = false;
};
