#pragma once
// What a message needs of the connection: zCircuitPort is one circuit as a sender sees it, and
// zCircuitRouter is the circuit manager as a message sees it while finding its circuit. The
// circuits and the circuit manager implement them; the manager installs itself as the program's
// router while it exists, and without one no message can be sent.

#include "protocol/forward.h"
#include "store/forward.h"

#include <cstdint>
#include <memory>

class zLinearizerForHost;

class zCircuitPort {
public:
    virtual ~zCircuitPort() = default;

    // The circuit (application) id; 0 while the service has not yet said which circuit serves the
    // circuit's catalog.
    virtual uint32_t GetCircuitID() const = 0;
    // Takes one linearized message: the circuit's write entry owns theBuffer from here.
    // theRequestCode is the write's priority; theWaiter (or none) is told when it was written.
    virtual void SendBuffer(std::unique_ptr<zLinearizerForHost> theBuffer, uint16_t theRequestCode,
                            uint16_t theMessageNumber, uint16_t theAnswerExpected, zWaiter* theWaiter) = 0;
    // Takes the circuit down at once without a logout (a failure the service reported).
    virtual void Abort() = 0;
};

class zCircuitRouter {
public:
    virtual ~zCircuitRouter() = default;

    // The program's router, or null while not connected.
    static zCircuitRouter* Get();
    // Installs theRouter (null removes it); the circuit manager calls it when made and destroyed.
    static void Install(zCircuitRouter* theRouter);

    // True from the disconnect until the manager goes: no longer connected.
    virtual bool IsClosing() const = 0;
    // The circuit id that serves theCatalog, 0 when it must be asked of the service.
    virtual uint32_t LookupCatalog(uint16_t theCatalog) const = 0;
    // The first live circuit with the id, or serving the catalog; null when none.
    virtual zCircuitPort* FindCircuitByID(uint32_t theCircuitID) = 0;
    virtual zCircuitPort* FindCircuitByCatalog(uint16_t theCatalog) = 0;
    // A new circuit for a known id, made and opened.
    virtual zCircuitPort* OpenCircuit(uint32_t theCircuitID) = 0;
    // A new circuit for a catalog whose circuit id is not yet known; it asks the service for it and
    // holds the messages queued on it meanwhile.
    virtual zCircuitPort* OpenCircuitForCatalog(uint16_t theCatalog) = 0;
    // Hands theMessage to the waiters of every circuit but the one it arrived on.
    virtual void BroadcastToOtherCircuits(zServiceMessage& theMessage) = 0;

    // Bracket the linearizing of a message: no queue entry starts in between.
    virtual void BeginLinearizing() {}
    virtual void EndLinearizing() {}
    // The context value of the window the user is looking at, which the write queue prefers.
    virtual intptr_t GetActiveContext() const { return 0; }
};
