#pragma once
// zOODBCatIDWaiter: waits for the service to say which circuit serves a catalog, for the circuit
// that was opened for that catalog without an id. It sends the mapping request on the home
// circuit; the answer gives the new circuit its id (or merges it into the circuit that has the id
// already). A mapping of 0 is reported with notice 13298; the waiters of the new circuit are then
// told 1003 and the circuit closes.

#include "protocol/waiter.h"

#include <cstdint>

class zCircuitKeeper;

class zOODBCatIDWaiter : public zWaiter {
    OV_CLASS(zOODBCatIDWaiter, zWaiter)

    static constexpr uint16_t kNoMappingNotice = 13298;

    zOODBCatIDWaiter(uint16_t theCatalog, zCircuitKeeper* theNewCircuit);

    // Sends the request; the waiter registers on the home circuit.
    void SendRequest();
    void OnResponse(zServiceMessage& theMessage) override;

    bool IsDone() const { return myIsDone; }
    uint16_t GetCatalog() const { return myCatalog; }
    zCircuitKeeper* GetNewCircuit() const { return myNewCircuit; }
    void ForgetNewCircuit() { myNewCircuit = nullptr; }

private:
    uint16_t myCatalog;
    zCircuitKeeper* myNewCircuit;
    uint16_t myMessageNumber = 0;
    bool myIsDone = false;
};
