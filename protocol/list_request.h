#pragma once
// Requests for a folder's list of children (attribute 46): zListRequestSM asks for the whole list,
// zListDeltaRequestSR for the changes since a time, zNewMailMessageListRequestSR for the new mail
// of a mail folder (catalog 4097). Request code 5 at construction; the folder code sets the
// waiter's priority before sending.
//
// Fields after the header: folder zOID (8), attribute id (2) [, since: time (4)].

#include "items/oid.h"
#include "platform/frame/time_stamp.h"
#include "protocol/service_message.h"

#include <cstdint>

class zListRequestSM : public zServiceRequest {
    OV_CLASS(zListRequestSM, zServiceRequest)

    static constexpr uint16_t kClassID = kListRequestID;
    static constexpr uint16_t kRequestCode = 5;
    static constexpr uint16_t kChildrenAttribute = 46;

    zListRequestSM(const zOID& theFolder, uint16_t theAttribute);
    explicit zListRequestSM(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zListRequestSM); }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetCatalogID() const override { return myFolderzOID.GetType(); }

    const zOID& GetFolder() const { return myFolderzOID; }
    uint16_t GetAttribute() const { return myAttribute; }

private:
    zOID myFolderzOID;
    uint16_t myAttribute;
};

class zListDeltaRequestSR : public zListRequestSM {
    OV_CLASS(zListDeltaRequestSR, zListRequestSM)

    static constexpr uint16_t kClassID = kListDeltaRequestID;

    zListDeltaRequestSR(const zOID& theFolder, uint16_t theAttribute, uint32_t theSince);
    explicit zListDeltaRequestSR(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zListDeltaRequestSR); }
    void Linearize(zLinearizer& theLinearizer) override;

    const cTimeStamp& GetSince() const { return mySince; }

private:
    cTimeStamp mySince;
};

class zNewMailMessageListRequestSR : public zListDeltaRequestSR {
    OV_CLASS(zNewMailMessageListRequestSR, zListDeltaRequestSR)

    static constexpr uint16_t kClassID = kNewMailMessageListRequestID;

    zNewMailMessageListRequestSR(const zOID& theFolder, uint32_t theSince);
    explicit zNewMailMessageListRequestSR(zDecompressor& theSource) : zListDeltaRequestSR(theSource) {}

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zNewMailMessageListRequestSR); }
    uint16_t GetCatalogID() const override { return kMailCatalog; }
};
