#include "protocol/catalog_id_waiter.h"

#include "platform/frame/error_message.h"
#include "protocol/application_id_mapping.h"
#include "protocol/circuit_keeper.h"
#include "protocol/circuit_manager.h"
#include "protocol/status_response.h"

zOODBCatIDWaiter::zOODBCatIDWaiter(uint16_t theCatalog, zCircuitKeeper* theNewCircuit)
    : myCatalog(theCatalog), myNewCircuit(theNewCircuit)
{
}

void zOODBCatIDWaiter::SendRequest()
{
    zOODBApplicationIDMappingSR request(myCatalog);
    myMessageNumber = request.GetMessageNumber();
    AddToCatalog(zServiceMessage::kHomeCatalog);
    request.Send(this, 1);
}

void zOODBCatIDWaiter::OnResponse(zServiceMessage& theMessage)
{
    if (myIsDone || theMessage.GetMessageNumber() != myMessageNumber || myMessageNumber == 0) {
        // A local status about the home circuit ends the wait as well: no answer can come.
        auto* status = dynamic_cast<zStatusResponseSM*>(&theMessage);
        if (!status || !status->IsLocal() || myIsDone)
            return;
    }
    myIsDone = true;
    zCircuitManager* manager = zCircuitManager::Get();
    bool isUnserved = false;
    if (auto* mapping = dynamic_cast<zOODBApplicationIDMappingSM*>(&theMessage)) {
        if (mapping->GetApplicationID() == 0) {
            cErrorMessage notice(kNoMappingNotice);
            isUnserved = true;
        } else if (manager && myNewCircuit) {
            manager->ApplyMapping(myNewCircuit, myCatalog, mapping->GetApplicationID());
        }
    } else {
        // The home circuit went (a local status): no mapping can come any more.
        isUnserved = true;
    }
    if (manager)
        manager->RequestAnswered(GetCircuit(), myMessageNumber, zOODBApplicationIDMappingSR::kRequestCode);
    // Nothing more comes for it: staying on the home circuit until the manager's next tick lets
    // it go would keep a closed home circuit, and so the line, for that long.
    if (zCircuitKeeper* home = GetCircuit())
        home->RemoveWaiter(this);
    SetCircuit(nullptr);
    // No circuit serves the catalog, or none can be asked: what waits on the circuit made for it
    // ends now rather than at that circuit's time-out, and the connection can end.
    if (isUnserved && manager && myNewCircuit && manager->HasCircuit(myNewCircuit)) {
        zCircuitKeeper* circuit = myNewCircuit;
        myNewCircuit = nullptr;
        circuit->NotifyLocalStatus(zStatusResponseSM::kCircuitAborted);
        circuit->Close(false);
    }
}
