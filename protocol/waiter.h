#pragma once
// zWaiter: something that expects arrivals on a circuit. A waiter registers itself on the
// circuit of its catalog; the circuit offers it every object (zOID and part number) and every
// message that arrives there, tells it when a message it sent has been written, lets it hold the
// circuit's turn, and refreshes its time stamp at every tick the circuit passes. A waiter leaves
// every circuit when it is destroyed. Delivery, followers, notifyees and the kinds of waiters
// build on this base.

#include "items/oid.h"
#include "platform/core/object.h"
#include "platform/frame/time_stamp.h"
#include "protocol/forward.h"

#include <cstdint>

class cBureaucrat;

class zWaiter : public cObject {
    OV_CLASS(zWaiter, cObject)

    zWaiter() = default;
    ~zWaiter() override;
    zWaiter(const zWaiter&) = delete;
    zWaiter& operator=(const zWaiter&) = delete;

    // Arrivals on the circuit.
    virtual void OnItemArrived(const zOID& theID, uint16_t thePartNumber) { (void)theID; (void)thePartNumber; }
    virtual void OnResponse(zServiceMessage& theMessage) { (void)theMessage; }
    // A message this waiter sent has been written.
    virtual void Continue() {}
    // The circuit offers its turn; non-zero keeps it.
    virtual int TakeTurn() { return 1; }
    virtual void ForgetBureaucrat(cBureaucrat* theBureaucrat) { (void)theBureaucrat; }
    virtual void ForgetStorable(const zOID& theID) { (void)theID; }

    zCircuitKeeper* GetCircuit() const { return myCircuit; }
    void SetCircuit(zCircuitKeeper* theCircuit) { myCircuit = theCircuit; }
    const cTimeStamp& GetTimeStamp() const { return myTimeStamp; }
    void SetTimeStamp(const cTimeStamp& theStamp) { myTimeStamp = theStamp; }

    // Registers on the circuit of theCatalog through the circuit manager (opening it when needed).
    zCircuitKeeper* AddToCatalog(uint16_t theCatalog);

private:
    zCircuitKeeper* myCircuit = nullptr;   // not owned
    cTimeStamp myTimeStamp = cTimeStamp::Now();
};

// A waiter that expects nothing: registered on the home circuit, it keeps that circuit from ever
// counting as idle. When the circuit fails or closes it lets go, so that the circuit can go.
class zDumbWaiter : public zWaiter {
    OV_CLASS(zDumbWaiter, zWaiter)
    void OnResponse(zServiceMessage& theMessage) override;
};
