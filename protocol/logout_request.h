#pragma once
// zLogoutRequestSR: sent when a circuit closes, so the service ends that circuit's session. Nothing
// follows the header. It names its circuit as both circuit id and catalog, so it goes out on
// exactly that circuit (a catalog lookup alone could map a small circuit id to another circuit).

#include "protocol/service_message.h"

class zLogoutRequestSR : public zServiceRequest {
    OV_CLASS(zLogoutRequestSR, zServiceRequest)

    static constexpr uint16_t kClassID = kLogoutRequestID;
    static constexpr uint16_t kRequestCode = 0;

    explicit zLogoutRequestSR(uint32_t theCircuitID);
    // The service end's reader: the circuit is the one the request arrived on (its catalog id).
    explicit zLogoutRequestSR(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zLogoutRequestSR); }
    uint16_t GetCatalogID() const override { return uint16_t(myCircuitID ? myCircuitID : zServiceMessage::GetCatalogID()); }
    uint32_t GetCircuitID() const override { return myCircuitID; }

private:
    uint32_t myCircuitID;
};
