#pragma once
// A substring object for a range of another string: its own copy of those bytes, with every string
// operation, and the offset in the source it was taken from. The range is cut to the source.

#include "platform/core/string.h"

class cSubString : public cString {
    OV_CLASS(cSubString, cString)

    cSubString() : cString(kNoLimit) {}
    cSubString(std::string_view theSource, uint32_t theIndex, uint32_t theCount = kNoLimit);
    cSubString(const cString& theSource, uint32_t theIndex, uint32_t theCount = kNoLimit)
        : cSubString(theSource.View(), theIndex, theCount) {}
    cSubString(const cSubString& theOther) = default;
    cSubString& operator=(const cSubString& theOther) = default;

    uint32_t GetOffset() const { return myOffset; }    // where the range starts in the source

private:
    uint32_t myOffset = 0;
};
