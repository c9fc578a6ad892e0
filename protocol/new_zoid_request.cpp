/*
 * Sends requests for permanent ids and brings the answers back to the objects that wait for them.
 * Send leaves a copy of the request in the pending list; an arriving answer goes from
 * HandleReceived to MatchPendingNewzOID, which removes the copy, gives back its awaiting slot and
 * passes both ids to the translator. The list is shared by all circuits, so a message number alone
 * does not identify an entry.
 */
#include "protocol/new_zoid_request.h"

#include "protocol/circuit_keeper.h"
#include "protocol/circuit_manager.h"
#include "protocol/circuit_port.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/object_store.h"
#include "store/oid_translator.h"

#include <memory>
#include <vector>

namespace {

struct cPendingRequest {
    // An own copy, so the entry does not depend on how long the sent message lives.
    std::unique_ptr<zNewzOIDRequestSR> myRequest;
    // 0 while the circuit waited for the service to name it; its catalog's circuit then counts.
    uint32_t myCircuitID;
};

std::vector<cPendingRequest>& ThePending()
{
    static std::vector<cPendingRequest> thePending;
    return thePending;
}

uint32_t CircuitOf(const cPendingRequest& thePending)
{
    // A circuit not known at sending is looked up anew on each call, so the entry can match once
    // the router knows the catalog. Without a router the result is 0.
    if (thePending.myCircuitID != 0)
        return thePending.myCircuitID;
    const zCircuitRouter* router = zCircuitRouter::Get();
    return router ? router->LookupCatalog(thePending.myRequest->GetCatalogID()) : 0;
}

} // namespace

zNewzOIDRequestSR::zNewzOIDRequestSR(const zOID& theTemporary, uint16_t theObjectClassID)
    : zServiceRequest(kRequestCode), myTemporaryzOID(theTemporary), myObjectClassID(theObjectClassID)
{
}

zNewzOIDRequestSR::zNewzOIDRequestSR(zDecompressor& theSource) : zServiceRequest(theSource)
{
    // Only the type word travels, so the rest of the id is filled with 0. The service end can't
    // tell the temporary id from this alone.
    myTemporaryzOID = zOID(0u, theSource.ReadUShort());
    myObjectClassID = theSource.ReadUShort();
}

void zNewzOIDRequestSR::Linearize(zLinearizer& theLinearizer)
{
    zServiceRequest::Linearize(theLinearizer);
    theLinearizer.WriteUShort(myTemporaryzOID.GetType());
    theLinearizer.WriteUShort(myObjectClassID);
}

void zNewzOIDRequestSR::Send(zWaiter* theWaiter, uint16_t theAnswerExpected)
{
    zServiceRequest::Send(theWaiter, theAnswerExpected);
    const zCircuitPort* circuit = GetCircuit(false);
    ThePending().push_back({std::make_unique<zNewzOIDRequestSR>(*this), circuit ? circuit->GetCircuitID() : 0});
}

void zNewzOIDRequestSR::ClearPending() { ThePending().clear(); }

bool zNewzOIDRequestSR::HasPending() { return !ThePending().empty(); }

size_t zNewzOIDRequestSR::GetPendingCount() { return ThePending().size(); }

bool MatchPendingNewzOID(const zNewzOIDResponseSM& theResponse, uint32_t theCircuitID)
{
    auto& pending = ThePending();
    for (auto entry = pending.begin(); entry != pending.end(); ++entry) {
        // Both ids are cut to 16 bits, since an arrival knows its circuit only by catalog id:
        // 0x10005 matches 0x0005.
        if (entry->myRequest->GetMessageNumber() != theResponse.GetMessageNumber() || uint16_t(CircuitOf(*entry)) != uint16_t(theCircuitID))
            continue;
        // Taken in full before the entry is erased, because the manager is asked for the circuit
        // by this id below.
        const uint32_t circuitID = CircuitOf(*entry);
        // Moving the request out keeps it alive past the erase, which destroys the entry. The
        // erase also ends the use of the iterator, so the loop must return and not go on.
        std::unique_ptr<zNewzOIDRequestSR> request = std::move(entry->myRequest);
        pending.erase(entry);
        // The request went out expecting an answer, so its number holds a slot of the circuit's
        // awaiting table: a slot never given back would stop the circuit's writes once the
        // request's level is full.
        if (zCircuitManager* manager = zCircuitManager::Get())
            manager->RequestAnswered(manager->FindCircuitByIDAny(circuitID, true), request->GetMessageNumber(),
                                     request->GetRequestCode());
        if (zObjectStore* store = zObjectStore::Get())
            if (zOIDTranslator* translator = store->GetTranslator())
                translator->ApplyNewzOID(request->GetTemporaryzOID(), theResponse.GetzOID());
        return true;
    }
    // A repeated answer, or one that comes after ClearPending, ends here and changes no id.
    return false;
}

zNewzOIDResponseSM::zNewzOIDResponseSM(uint16_t theMessageNumber, const zOID& theID, uint32_t theCircuitID)
    : zServiceMessage(theMessageNumber), myzOID(theID)
{
    MatchPendingNewzOID(*this, theCircuitID);
}

zNewzOIDResponseSM::zNewzOIDResponseSM(zDecompressor& theSource) : zServiceMessage(theSource)
{
    theSource.ReadzOID(myzOID);
}

void zNewzOIDResponseSM::HandleReceived()
{
    zServiceMessage::HandleReceived();
    // The result is not used: the broadcast below depends only on the list being empty, so an
    // answer that matched nothing is passed on too, and a matched one is not while other requests
    // are pending.
    MatchPendingNewzOID(*this, GetCatalogID());
    if (!zNewzOIDRequestSR::HasPending())
        if (zCircuitRouter* router = zCircuitRouter::Get())
            router->BroadcastToOtherCircuits(*this);
}
