#pragma once
// zHugeMemStream: a stream over one global memory block that grows as it is written, in steps
// of 16 bytes and at least by its growth step. The text engine hands plain text to the clipboard
// through it (write the text and its terminator, take the handle, keep the block) and reads a
// clipboard block by wrapping its handle.

#include "platform/core/global_memory.h"
#include "platform/core/stream.h"

#include <cstdint>
#include <memory>

class cMemoryBlock;

class zHugeMemStream : public cStream {
    OV_CLASS(zHugeMemStream, cStream)

    enum class KeepBlock : uint16_t { No = 0, Yes = 1 };

    // A new moveable block of theSize rounded up to a multiple of 16; raises xMemoryExhausted.
    zHugeMemStream(uint32_t theSize, uint32_t theGrowthStep, KeepBlock theKeep = KeepBlock::No);
    // Wraps an existing block: its whole size is the stream's length. The block is freed with the
    // stream unless theKeep says otherwise.
    zHugeMemStream(HGLOBAL theHandle, KeepBlock theKeep, uint32_t theGrowthStep);
    ~zHugeMemStream() override;

    // Cuts, or extends with zero bytes (growing the block).
    bool SetLength(uint32_t theLength) override;
    // A count of 0 answers true; a read at the end answers false.
    bool Read(void* theBuffer, uint32_t& theCount) override;
    // Writes all of theCount at the position, growing the block when needed; raises
    // xMemoryExhausted when it cannot (the stream keeps its block).
    bool Write(const void* theBuffer, uint32_t& theCount) override;

    // Copies theCount bytes inside the block from theFrom to theTo; false when either range lies
    // outside the block.
    virtual bool MoveBytes(uint32_t theTo, uint32_t theFrom, uint32_t theCount);
    // The block's bytes at theOffset; null past the capacity.
    virtual uint8_t* GetPointer(uint32_t theOffset) const;
    virtual HGLOBAL GetHandle() const { return myHandle; }
    // A new memory block of the stream's length holding a copy of the content.
    virtual std::unique_ptr<cMemoryBlock> CopyToBlock() const;
    // Makes room for theNeeded bytes: at least the capacity plus the growth step, rounded up to a
    // multiple of 16. Raises xMemoryExhausted and keeps the block when it cannot.
    virtual void Grow(uint32_t theNeeded);
    virtual uint32_t GetCapacity() const { return myCapacity; }

    void SetKeepBlock(KeepBlock theKeep) { myKeep = theKeep; }
    bool IsKeepingBlock() const { return myKeep == KeepBlock::Yes; }

private:
    void TakePointer();

    HGLOBAL myHandle = nullptr;
    KeepBlock myKeep;
    uint32_t myCapacity = 0;
    uint32_t myGrowthStep;
    uint8_t* myData = nullptr;
};
