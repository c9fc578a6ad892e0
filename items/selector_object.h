#pragma once
// zSelectorObject: a 16-bit value as a key of the class library's collections.

#include "platform/core/object.h"

#include <cstdint>

class zSelectorObject : public cObject {
    OV_CLASS(zSelectorObject, cObject)

    explicit zSelectorObject(uint16_t theValue) : myValue(theValue) {}

    uint16_t GetValue() const { return myValue; }
    uint32_t Hash() const override { return myValue; }
    bool IsEqual(const cObject& theOther) const override
    {
        auto* other = dynamic_cast<const zSelectorObject*>(&theOther);
        return other && other->myValue == myValue;
    }

private:
    uint16_t myValue;
};
