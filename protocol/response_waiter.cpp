/*
 * Sends one request and follows it to the answer that carries its message number. The constructor
 * joins the circuit, StartRequest sends or holds back, and HandleResponse both restarts a held
 * request and ends the wait. For add requests of stored items sending splits in two: SendRequest
 * marks the request sent and asks for a turn, and TakeTurn writes it, so being sent and being
 * written are separate states.
 */
#include "protocol/response_waiter.h"

#include "items/item_locker.h"
#include "protocol/circuit_keeper.h"
#include "protocol/folder_request.h"
#include "protocol/new_zoid_request.h"
#include "protocol/send_mail_request.h"
#include "protocol/status_response.h"
#include "store/object_store.h"

zResponseWaiter::zResponseWaiter(std::unique_ptr<zServiceMessage> theRequest)
    : myRequest(std::move(theRequest)), myAnswered(myRequest == nullptr)
{
    if (!myRequest)
        return;
    if (auto* circuit = dynamic_cast<zCircuitKeeper*>(myRequest->GetCircuit(true))) {
        circuit->AddWaiter(this);
        KeepCircuit(circuit);
    }
}

zResponseWaiter::~zResponseWaiter() = default;

void zResponseWaiter::Start()
{
    StartRequest();
}

bool zResponseWaiter::StartRequest()
{
    // Set even when the request is held back, since HandleResponse restarts only a waiter that was
    // started.
    myStarted = true;
    zObjectStore* store = zObjectStore::Get();
    const bool ok = !store || store->CanTranslatezOIDs();
    if (ok && !mySent)
        SendRequest();
    return ok;
}

void zResponseWaiter::SendRequest()
{
    // Set before Send, so a Start that comes in during the send does not send again.
    mySent = true;
    if (myRequest)
        myRequest->Send(nullptr, 0);
}

bool zResponseWaiter::IsAddRequest() const
{
    return myRequest && (myRequest->GetClassID() == zAddItemToFolderSR::kClassID
                         || myRequest->GetClassID() == zAddItemToFolderAtPositionSR::kClassID);
}

bool zResponseWaiter::HandleResponse(zServiceMessage& theMessage)
{
    if (theMessage.GetClassID() == zNewzOIDResponseSM::kClassID) {
        // The id the request holds is translated at its answer: the translator may let the pair go
        // before the request does.
        if (auto* send = dynamic_cast<zSendMailMsgSM*>(myRequest.get()))
            send->TranslateMessage();
        else if (IsAddRequest())
            static_cast<zAddItemToFolderSR&>(*myRequest).TranslateIds();
        if (myStarted)
            Start();
    }
    if (myRequest && theMessage.GetMessageNumber() == myRequest->GetMessageNumber()
        && theMessage.GetMessageNumber() != zServiceMessage::kLocalStatusNumber) {
        myAnswered = true;
        // An answer that is not a status response also ends the wait, with no status recorded and
        // no next step.
        if (auto* status = dynamic_cast<zStatusResponseSM*>(&theMessage)) {
            if (status->GetStatus() != 0) {
                SetStatus(status->GetStatus());
                Cancel();
            } else if (IsAddRequest()) {
                Continue();
            }
        }
        return true;
    }
    return HandleLocalStatus(theMessage);
}

void zAddResponseWaiter::SendRequest()
{
    SetSent();
    auto* add = dynamic_cast<zAddItemToFolderSR*>(GetRequest());
    // The temporary locker only tests that the item is stored and lets go at once; an item that is
    // not stored skips the turns.
    if (!add || !zItemLocker(add->GetItem())) {
        zResponseWaiter::SendRequest();
        return;
    }
    // Marked sent but not written, the request can still go out in a later TakeTurn.
    if (add->GetItem().GetKind() != zOID::kServiceKind)
        return;
    if (zCircuitKeeper* circuit = GetCircuit())
        circuit->TakeTurn(this);
    else
        TakeTurn();   // a circuit that keeps no turns
}

int zAddResponseWaiter::TakeTurn()
{
    // The turn goes round every waiter of the circuit: a request goes out once.
    if (!IsSent() || myWritten)
        return 0;
    myWritten = true;
    // The qualified call writes the request; a virtual one would land in the override above and
    // ask for a turn again.
    zResponseWaiter::SendRequest();
    return 1;
}

zResponseWaiter* zResponseWaiter::RemoveFromFolderOnService(const zOID& theItem, const zOID& theFolder)
{
    if (theFolder.GetKind() == zOID::kLocalKind || theItem.GetKind() == zOID::kLocalKind)
        return nullptr;
    auto waiter = std::make_unique<zResponseWaiter>(std::make_unique<zRemoveItemFromFolderSR>(theItem, theFolder));
    waiter->Start();
    return waiter.release();
}

zAddResponseWaiter* zAddResponseWaiter::AddToFolderOnService(const zOID& theItem, const zOID& theFolder,
                                                             const zOID& thePosition)
{
    // Only the folder is tested, unlike in a removal: an item with a temporary id may wait for its
    // permanent one.
    if (theFolder.GetKind() == zOID::kLocalKind)
        return nullptr;
    auto waiter = std::make_unique<zAddResponseWaiter>(zAddItemToFolderAtPositionSR::MakeAdd(theItem, theFolder, thePosition));
    waiter->Start();
    // It lives on its circuit from here on and goes when answered.
    return waiter.release();
}
