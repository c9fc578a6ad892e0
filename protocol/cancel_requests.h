#pragma once
// zCancelRequestsSR: withdraws requests at the service, on the circuit given. Fields after the
// header: mode word (2; 0x8000 the listed requests, 0x2000 an upload group), the message numbers
// (ushort list) and the request codes they went out with (ushort list). The lists are the
// caller's; the service end's reader owns the ones it reads.

#include "items/simple_list.h"
#include "protocol/service_message.h"

#include <cstdint>
#include <memory>

class zCancelRequestsSR : public zServiceRequest {
    OV_CLASS(zCancelRequestsSR, zServiceRequest)

    static constexpr uint16_t kClassID = kCancelRequestsID;
    static constexpr uint16_t kRequestCode = 7;
    enum Mode : uint16_t { kCancelListed = 0x8000, kCancelUploadGroup = 0x2000 };

    zCancelRequestsSR(uint32_t theCircuitID, const ListOfUSHORT* theNumbers, const ListOfUSHORT* thePriorities);
    explicit zCancelRequestsSR(zDecompressor& theSource);
    ~zCancelRequestsSR() override;

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zCancelRequestsSR); }
    void Linearize(zLinearizer& theLinearizer) override;
    uint32_t GetCircuitID() const override { return myCircuitID; }

    uint16_t GetMode() const { return myMode; }
    void SetMode(uint16_t theMode) { myMode = theMode; }
    // Empty lists stand in for missing ones.
    const ListOfUSHORT& GetNumbers() const;
    const ListOfUSHORT& GetPriorities() const;

private:
    uint32_t myCircuitID;
    uint16_t myMode = kCancelListed;
    const ListOfUSHORT* myNumbers;
    const ListOfUSHORT* myPriorities;
    std::unique_ptr<ListOfUSHORT> myReadNumbers;
    std::unique_ptr<ListOfUSHORT> myReadPriorities;
};
