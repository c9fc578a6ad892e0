#include "items/transferable.h"

#include "platform/frame/kes_general.h"
#include "store/linearizer.h"

namespace {

// Made when the first connection comes up; the service layer owns it.
zCircuitManager* theCircuitManager = nullptr;

} // namespace

void zTransferable::Send(zWaiter*, uint16_t)
{
    // FIXME: linearize into a zLinearizerForHost and hand it to the circuit's SendBuffer once the
    // circuits exist; until then there is never a circuit to send on.
    if (!GetCircuit(true))
        throw xKesGeneral(kNotConnected, xKesGeneral::KeepRunning, "no circuit to send on");
}

void zTransferable::Linearize(zLinearizer& theLinearizer)
{
    if (theLinearizer.WritesRequestCode())
        theLinearizer.WriteUShort(GetRequestCode());
    theLinearizer.WriteUShort(GetClassID());
}

zCircuitKeeper* zTransferable::GetCircuit(bool) const
{
    // FIXME: find (or open) the circuit of the object's circuit id or catalog through the circuit
    // manager once it exists.
    return nullptr;
}

bool IsConnected() { return theCircuitManager != nullptr; }

zCircuitManager* GetCircuitManager() { return theCircuitManager; }
