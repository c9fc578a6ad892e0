#pragma once
// zTransferable: the protocol of everything written to the store or exchanged with the service: its
// persistent class id, how it is linearized, which circuit it travels on, how it is sent and what
// it does when it arrives. Its linearized head is [request code, wire form with the priority tag]
// then the 16-bit class id.

#include "platform/core/object.h"
#include "items/forward.h"
#include "store/forward.h"

#include <cstdint>

class zTransferable : public cObject {
    OV_CLASS(zTransferable, cObject)

    static constexpr uint16_t kDefaultClassID = 133;
    static constexpr uint16_t kDefaultRequestCode = 4;
    // The program's message code for sending without a connection.
    static constexpr uint16_t kNotConnected = 13352;

    virtual uint32_t GetSize() const { return sizeof(zTransferable); }
    virtual uint16_t GetClassID() const { return kDefaultClassID; }
    // Linearizes the object in wire form and hands it to its circuit; theWaiter (or none) is told
    // when it was written. Raises the program's error kNotConnected without a circuit.
    virtual void Send(zWaiter* theWaiter, uint16_t theAnswerExpected);
    // Writes the request code (wire form with the priority tag) and the class id.
    virtual void Linearize(zLinearizer& theLinearizer);
    // The circuit of the object: by its circuit id, else by its catalog's circuit id, else by its
    // catalog; with theOpen set, one is opened when none is found. None without a circuit manager.
    zCircuitPort* GetCircuit(bool theOpen) const;
    // The arrival step that a received object runs on itself.
    virtual void HandleReceived() {}
    virtual uint16_t GetRequestCode() const { return kDefaultRequestCode; }
    virtual uint16_t GetCatalogID() const { return 0; }
    virtual uint32_t GetCircuitID() const { return 0; }
    virtual uint16_t GetMessageNumber() const { return 0; }
};

// True while the circuit manager exists and is not closing.
bool IsConnected();
// True while the circuit manager exists, closing or not.
bool HasCircuitManager();
