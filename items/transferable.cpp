/*
 * Turns an object into a wire message and hands it to the circuit that serves it. Send finds the
 * circuit, holds the queue, linearizes through the virtual Linearize and passes the buffer on. An
 * override calls the base Linearize first, as zStorable does, so that the codes lead the message.
 */
#include "items/transferable.h"

#include "platform/frame/kes_general.h"
#include "protocol/circuit_port.h"
#include "store/translating_linearizer.h"

#include <memory>

namespace {

// Keeps the queue from starting entries while a message is being linearized.
class cLinearizingBracket {
public:
    explicit cLinearizingBracket(zCircuitRouter& theRouter) : myRouter(theRouter) { myRouter.BeginLinearizing(); }
    // Runs on a throw too, so a failed Linearize does not leave the bracket open.
    ~cLinearizingBracket() { myRouter.EndLinearizing(); }
    cLinearizingBracket(const cLinearizingBracket&) = delete;
    cLinearizingBracket& operator=(const cLinearizingBracket&) = delete;

private:
    zCircuitRouter& myRouter;
};

} // namespace

void zTransferable::Send(zWaiter* theWaiter, uint16_t theAnswerExpected)
{
    zCircuitRouter* router = zCircuitRouter::Get();
    // Looked up first, so a missing circuit raises before the bracket opens or a byte is written.
    zCircuitPort* circuit = router ? GetCircuit(true) : nullptr;
    if (!circuit)
        throw xKesGeneral(kNotConnected, xKesGeneral::KeepRunning, "no circuit to send on");
    cLinearizingBracket bracket(*router);
    auto buffer = std::make_unique<zLinearizerForHost>(0, zLinearizer::WireForm, router->GetActiveContext());
    Linearize(*buffer);
    circuit->SendBuffer(std::move(buffer), GetRequestCode(), GetMessageNumber(), theAnswerExpected, theWaiter);
}

void zTransferable::Linearize(zLinearizer& theLinearizer)
{
    if (theLinearizer.WritesRequestCode())
        theLinearizer.WriteUShort(GetRequestCode());
    theLinearizer.WriteUShort(GetClassID());
}

zCircuitPort* zTransferable::GetCircuit(bool theOpen) const
{
    zCircuitRouter* router = zCircuitRouter::Get();
    if (!router)
        return nullptr;
    const uint16_t catalog = GetCatalogID();
    uint32_t id = GetCircuitID();
    if (id == 0)
        id = router->LookupCatalog(catalog);
    // The object's own circuit id wins, then the one the router keeps for the catalog; with
    // neither, the id is 0 and the catalog itself is the key.
    zCircuitPort* circuit = id != 0 ? router->FindCircuitByID(id) : router->FindCircuitByCatalog(catalog);
    if (!circuit && theOpen)
        circuit = id != 0 ? router->OpenCircuit(id) : router->OpenCircuitForCatalog(catalog);
    return circuit;
}

bool IsConnected()
{
    const zCircuitRouter* router = zCircuitRouter::Get();
    // Tells only that a router exists and is not closing, not that a circuit is open.
    return router && !router->IsClosing();
}

bool HasCircuitManager() { return zCircuitRouter::Get() != nullptr; }
