#pragma once
// A half-open range of characters, from its start up to but not including start + length. Runs,
// lines and paragraphs are ranges; each fixes what its start counts from. Both fields are 16-bit
// as a paragraph is: a range past 65535 characters is invalid, never wrapped silently.

#include "platform/core/object.h"

#include <cstdint>

class zRange : public cObject {
    OV_CLASS(zRange, cObject)

    zRange(uint16_t theStart, uint16_t theLength) : myStart(theStart), myLength(theLength) {}

    uint16_t GetStart() const { return myStart; }
    uint16_t GetLength() const { return myLength; }
    // Length := end - start (16-bit); answers the start.
    uint16_t SetEnd(uint16_t theEnd)
    {
        myLength = uint16_t(theEnd - myStart);
        return myStart;
    }
    uint16_t GetEnd() const { return uint16_t(myStart + myLength); }
    virtual bool IsValid() const { return 65535 - myLength >= myStart; }

    // Read and written directly by the layout, editing and linear-form code.
    uint16_t myStart;
    uint16_t myLength;
};
