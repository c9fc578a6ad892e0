#pragma once
// The requests with which the store's deletion list removes object parts from the service: an
// item, or one pod of it. Request code 3, on the circuit of the item's catalog. Fields after the
// header: zOID (8) [, part number (2)].

#include "items/oid.h"
#include "protocol/service_message.h"

#include <cstdint>

class zDeleteItemRequestSR : public zServiceRequest {
    OV_CLASS(zDeleteItemRequestSR, zServiceRequest)

    static constexpr uint16_t kClassID = kDeleteItemRequestID;
    static constexpr uint16_t kRequestCode = 3;

    explicit zDeleteItemRequestSR(const zOID& theItem) : zServiceRequest(kRequestCode), myzOID(theItem) {}
    explicit zDeleteItemRequestSR(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zDeleteItemRequestSR); }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetCatalogID() const override { return myzOID.GetType(); }
    const zOID& GetzOID() const { return myzOID; }

private:
    zOID myzOID;
};

class zDeletePodRequestSR : public zDeleteItemRequestSR {
    OV_CLASS(zDeletePodRequestSR, zDeleteItemRequestSR)

    static constexpr uint16_t kClassID = kDeletePodRequestID;

    zDeletePodRequestSR(const zOID& theItem, uint16_t thePart) : zDeleteItemRequestSR(theItem), myPart(thePart) {}
    explicit zDeletePodRequestSR(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zDeletePodRequestSR); }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetPartNumber() const { return myPart; }

private:
    uint16_t myPart;
};
