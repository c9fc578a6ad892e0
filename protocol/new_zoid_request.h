#pragma once
// zNewzOIDRequestSR asks the service for the permanent id of an object made on the client under a
// temporary (kind-4) id; zNewzOIDResponseSM is the answer. Fields after the header: request, the
// type word of the temporary id (the 8-byte id itself is not sent) and the object's class id;
// answer, the new zOID. The answer comes only from the service: its own linearized form is the
// message part alone, and the service writes the id after it.
//
// Every request sent is kept in one program-wide pending list until its answer arrives or the
// session ends. An answer is matched to the pending request with its message number that went out
// on the circuit the answer came on: numbers are per circuit at the service, so a number alone
// could hand one object's permanent id to another and corrupt every reference to it. The match
// therefore runs on arrival, once the answer knows its circuit, not in the reading constructor.

#include "items/oid.h"
#include "protocol/service_message.h"

#include <cstdint>

class zNewzOIDRequestSR : public zServiceRequest {
    OV_CLASS(zNewzOIDRequestSR, zServiceRequest)

    static constexpr uint16_t kClassID = kNewzOIDRequestID;
    static constexpr uint16_t kRequestCode = 6;

    zNewzOIDRequestSR(const zOID& theTemporary, uint16_t theObjectClassID);
    zNewzOIDRequestSR(const zNewzOIDRequestSR& theOther) = default;
    // The service end's reader: the temporary id holds only its type word.
    explicit zNewzOIDRequestSR(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zNewzOIDRequestSR); }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetCatalogID() const override { return myTemporaryzOID.GetType(); }
    // Sends, then keeps a copy in the pending list with the circuit it went out on.
    void Send(zWaiter* theWaiter, uint16_t theAnswerExpected) override;

    const zOID& GetTemporaryzOID() const { return myTemporaryzOID; }
    uint16_t GetObjectClassID() const { return myObjectClassID; }

    // The pending list: dropped when the connection goes down.
    static void ClearPending();
    static bool HasPending();
    static size_t GetPendingCount();

private:
    zOID myTemporaryzOID;
    uint16_t myObjectClassID;
};

class zNewzOIDResponseSM : public zServiceMessage {
    OV_CLASS(zNewzOIDResponseSM, zServiceMessage)

    static constexpr uint16_t kClassID = kNewzOIDResponseID;

    // Made locally as the answer that arrived on theCircuitID: matched at once.
    zNewzOIDResponseSM(uint16_t theMessageNumber, const zOID& theID, uint32_t theCircuitID);
    explicit zNewzOIDResponseSM(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zNewzOIDResponseSM); }
    // Matches the pending request of the circuit it arrived on; when none is pending any more, the
    // other circuits' waiters see the answer too.
    void HandleReceived() override;

    const zOID& GetzOID() const { return myzOID; }

private:
    zOID myzOID;
};

// Takes the pending request that has the answer's message number and went out on theCircuitID (its
// low 16 bits, as an arrival knows it) out of the list and tells the store's translator the
// permanent id; answers whether one matched.
bool MatchPendingNewzOID(const zNewzOIDResponseSM& theResponse, uint32_t theCircuitID);
