#pragma once
// A resizable byte buffer that keeps its content when it grows.

#include "platform/core/object.h"

#include <cstdint>
#include <vector>

class cBuffer : public cObject {
    OV_CLASS(cBuffer, cObject)

    explicit cBuffer(uint32_t theSize = 0) : myBytes(theSize) {}

    uint32_t GetSize() const { return static_cast<uint32_t>(myBytes.size()); }
    // Keeps the first bytes; new bytes are zero. Raises xMemoryExhausted when the room cannot be had.
    void Resize(uint32_t theSize);
    char* GetData() { return myBytes.data(); }
    const char* GetData() const { return myBytes.data(); }

private:
    std::vector<char> myBytes;
};
