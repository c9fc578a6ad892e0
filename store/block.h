#pragma once
// zBlock: one block of a blocked stream's chain: a small data area that holds the stream's bytes
// from its start position on. zAcquireBlockPointer points into a block at a stream position, for
// one copy.

#include "platform/core/object.h"

#include <cstdint>
#include <memory>

class zBlock : public cObject {
    OV_CLASS(zBlock, cObject)

    // Start 0, nothing used, a zeroed data area of theCapacity bytes.
    explicit zBlock(uint16_t theCapacity);
    zBlock(const zBlock&) = delete;
    zBlock& operator=(const zBlock&) = delete;

    uint32_t GetStart() const { return myStart; }
    void SetStart(uint32_t theStart) { myStart = theStart; }
    uint16_t GetUsed() const { return myUsed; }
    uint16_t GetCapacity() const { return myCapacity; }
    uint16_t GetFree() const { return uint16_t(myCapacity - myUsed); }
    // The stream position just past the block's last byte.
    uint32_t GetEnd() const { return myStart + myUsed; }
    uint8_t* GetData() { return myData.get(); }
    const uint8_t* GetData() const { return myData.get(); }

    // The block now ends at stream position thePosition: within its capacity, and bytes that it
    // gains are zero.
    void SetEnd(uint32_t thePosition);
    // Moves the bytes from stream position theFrom up to the block's end so that they begin at
    // theTo, and ends the block where they now end: with theTo < theFrom this deletes
    // [theTo, theFrom), with theTo > theFrom it opens a zeroed gap (the caller makes sure the
    // capacity suffices).
    void MoveWithin(uint32_t theTo, uint32_t theFrom);

private:
    uint32_t myStart = 0;
    uint16_t myUsed = 0;
    uint16_t myCapacity;
    std::unique_ptr<uint8_t[]> myData;
};

class zAcquireBlockPointer {
public:
    zAcquireBlockPointer(zBlock& theBlock, uint32_t thePosition)
        : myBlock(theBlock), myPointer(theBlock.GetData() + (thePosition - theBlock.GetStart())) {}

    zBlock& GetBlock() const { return myBlock; }
    uint8_t* Get() const { return myPointer; }

private:
    zBlock& myBlock;
    uint8_t* myPointer;
};
