#pragma once
// The question which circuit (application id) serves a database catalog, and its answer.
// zOODBApplicationIDMappingSR always goes on the home circuit 4101; fields after the header: the
// catalog id (2). zOODBApplicationIDMappingSM answers: catalog id (2), application id (2 on the
// wire, 32 bits in memory; 0 = no circuit serves it).

#include "protocol/service_message.h"

#include <cstdint>

class zOODBApplicationIDMappingSR : public zServiceRequest {
    OV_CLASS(zOODBApplicationIDMappingSR, zServiceRequest)

    static constexpr uint16_t kClassID = kApplicationIDMappingRequestID;
    static constexpr uint16_t kRequestCode = 7;

    explicit zOODBApplicationIDMappingSR(uint16_t theCatalog);
    explicit zOODBApplicationIDMappingSR(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zOODBApplicationIDMappingSR); }
    void Linearize(zLinearizer& theLinearizer) override;
    uint32_t GetCircuitID() const override { return kHomeCatalog; }

    // The catalog asked about.
    uint16_t GetRequestedCatalog() const { return myCatalog; }

private:
    uint16_t myCatalog;
};

class zOODBApplicationIDMappingSM : public zServiceMessage {
    OV_CLASS(zOODBApplicationIDMappingSM, zServiceMessage)

    static constexpr uint16_t kClassID = kApplicationIDMappingResponseID;

    // The answer to request theMessageNumber, as the service end builds it.
    zOODBApplicationIDMappingSM(uint16_t theMessageNumber, uint16_t theCatalog, uint32_t theApplicationID);
    explicit zOODBApplicationIDMappingSM(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zOODBApplicationIDMappingSM); }
    // The message part, the catalog and the low 16 bits of the application id.
    void Linearize(zLinearizer& theLinearizer) override;
    uint32_t GetCircuitID() const override { return myApplicationID; }

    uint16_t GetRequestedCatalog() const { return myCatalog; }
    uint32_t GetApplicationID() const { return myApplicationID; }

private:
    uint16_t myCatalog;
    uint32_t myApplicationID;
};
