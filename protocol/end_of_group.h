#pragma once
// zEndOfGroupSM: closes a group of upload messages on the circuit of its catalog. Nothing follows
// the header. Received, its catalog is the circuit it arrived on.

#include "protocol/service_message.h"

#include <cstdint>

class zEndOfGroupSM : public zServiceRequest {
    OV_CLASS(zEndOfGroupSM, zServiceRequest)

    static constexpr uint16_t kClassID = kEndOfGroupID;
    static constexpr uint16_t kRequestCode = 4;

    explicit zEndOfGroupSM(uint16_t theCatalog);
    explicit zEndOfGroupSM(zDecompressor& theSource) : zServiceRequest(theSource) {}

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zEndOfGroupSM); }
};
