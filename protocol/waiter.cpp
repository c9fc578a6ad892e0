#include "protocol/waiter.h"

#include "protocol/circuit_keeper.h"
#include "protocol/circuit_manager.h"
#include "protocol/status_response.h"

zWaiter::~zWaiter()
{
    if (zCircuitManager* manager = zCircuitManager::Get())
        manager->RemoveWaiterEverywhere(this);
}

zCircuitKeeper* zWaiter::AddToCatalog(uint16_t theCatalog)
{
    zCircuitManager* manager = zCircuitManager::Get();
    myCircuit = manager ? manager->AddWaiterForCatalog(theCatalog, this) : nullptr;
    return myCircuit;
}

void zDumbWaiter::OnResponse(zServiceMessage& theMessage)
{
    auto* status = dynamic_cast<zStatusResponseSM*>(&theMessage);
    if (!status || !status->IsLocal())
        return;
    if (status->GetStatus() != zStatusResponseSM::kCircuitAborted && status->GetStatus() != zStatusResponseSM::kCircuitClosed)
        return;
    if (zCircuitKeeper* circuit = GetCircuit())
        circuit->RemoveWaiter(this);
    SetCircuit(nullptr);
}
