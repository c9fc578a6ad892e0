#pragma once
// zOIDObject: a zOID as a key of the class library's hashed collections, with a companion id that
// the key's users may carry along. Keys are equal when they name the same object, temporary ids
// translated, so they hash by the id they are known under in the end.

#include "platform/core/object.h"
#include "items/oid.h"

class zOIDObject : public cObject {
    OV_CLASS(zOIDObject, cObject)

    explicit zOIDObject(const zOID& theKey) : myKey(theKey) {}
    zOIDObject(const zOID& theKey, const zOID& theCompanion) : myKey(theKey), myCompanion(theCompanion) {}

    const zOID& GetzOID() const { return myKey; }
    const zOID& GetCompanion() const { return myCompanion; }

    // The two halves XOR-ed, of the translated id when the key is a temporary one that has been
    // translated.
    uint32_t Hash() const override;
    bool IsEqual(const cObject& theOther) const override;

private:
    zOID myKey;
    zOID myCompanion;
};
