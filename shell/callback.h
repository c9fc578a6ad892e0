#pragma once
// The program's callback base: whoever asks for something that ends later (a connection attempt)
// hands one of these and is told the outcome by its code.

#include "platform/core/object.h"

#include <cstdint>

class zCallback : public cObject {
    OV_CLASS(zCallback, cObject)

    virtual void Touch() {}
    virtual void Invoke(uint16_t theCode) = 0;
};
