#pragma once
// A 32-bit integer as an object, to serve as a dictionary's key or value (attribute ids, key ids,
// command ids). Equal to another integer object of the same value; hashes to its value.

#include "platform/core/object.h"

#include <cstdint>

class cInteger : public cObject {
    OV_CLASS(cInteger, cObject)

    explicit cInteger(int32_t theValue = 0) : myValue(theValue) {}

    int32_t GetValue() const { return myValue; }
    void SetValue(int32_t theValue) { myValue = theValue; }

    bool IsEqual(const cObject& theOther) const override;
    // By value, signed; an object that is not an integer is ordered by the root's rule.
    int Compare(const cObject& theOther) const override;
    uint32_t Hash() const override { return static_cast<uint32_t>(myValue); }

private:
    int32_t myValue;
};
