#pragma once
// zStatusResponseSM: how the service ends a request, and how the client's own circuit code tells
// its waiters that a circuit failed (1003) or closed (1004). Fields after the header: the status as
// 32 bits (zero-extended), the zOID it is about (the null id when none).
//
// The status is 16 bits in memory. A wire value above 65535 cannot be a code of ours; it reads as
// kRefused rather than its low 16 bits, which could alias it to success or "up to date".

#include "items/oid.h"
#include "protocol/service_message.h"

#include <cstdint>

class zStatusResponseSM : public zServiceMessage {
    OV_CLASS(zStatusResponseSM, zServiceMessage)

    static constexpr uint16_t kClassID = kStatusResponseID;
    enum Status : uint16_t {
        kSuccess = 0,
        kNonexistentItem = 14,
        kNonexistentFolder = 15,
        kReadPermissions = 31,
        kItemUnavailable = 34,
        kUpToDate = 37,
        kInvalidRequest = 38,
        kNotSupported = 39,
        kRefused = 40,
        kIncompleteArrival = 42,
        kWellKnownContext = 43,
        kGroupNotFinished = 1002,
        kCircuitAborted = 1003,
        kCircuitClosed = 1004,
    };

    // Made by the client for its own waiters: numbered 65535 (after drawing one number, as every
    // message does), no zOID unless given.
    explicit zStatusResponseSM(uint16_t theStatus);
    zStatusResponseSM(uint16_t theStatus, const zOID& theID);
    // The answer to a given message, as the service end builds it.
    static zStatusResponseSM MakeAnswer(uint16_t theMessageNumber, uint16_t theStatus, const zOID& theID);
    explicit zStatusResponseSM(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zStatusResponseSM); }
    void Linearize(zLinearizer& theLinearizer) override;
    // A 1003 from the service aborts the circuit it arrived on.
    void HandleReceived() override;

    uint16_t GetStatus() const { return myStatus; }
    const zOID& GetzOID() const { return myzOID; }
    bool IsLocal() const { return GetMessageNumber() == kLocalStatusNumber; }

private:
    zStatusResponseSM(uint16_t theMessageNumber, uint16_t theStatus, const zOID& theID, bool);

    uint16_t myStatus;
    zOID myzOID;
};
