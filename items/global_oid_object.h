#pragma once
// zGlobalzOIDObject: a zOID as a key of the class library's collections, compared bit for bit
// (the service layer's dictionaries of outstanding requests and replication contexts).

#include "platform/core/object.h"
#include "items/oid.h"

class zGlobalzOIDObject : public cObject {
    OV_CLASS(zGlobalzOIDObject, cObject)

    explicit zGlobalzOIDObject(const zOID& theID) : myzOID(theID) {}

    const zOID& GetzOID() const { return myzOID; }
    // The two halves XOR-ed.
    uint32_t Hash() const override { return myzOID.GetFirstHalf() ^ myzOID.GetSecondHalf(); }
    bool IsEqual(const cObject& theOther) const override
    {
        auto* other = dynamic_cast<const zGlobalzOIDObject*>(&theOther);
        return other && other->myzOID == myzOID;
    }

private:
    zOID myzOID;
};
