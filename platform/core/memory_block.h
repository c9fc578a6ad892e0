#pragma once
// A memory-block object: holds one global memory block, for instance a clipboard block while it
// is read, or a copy of a stream's content. It frees the block when it owns it.

#include "platform/core/global_memory.h"
#include "platform/core/object.h"

#include <cstdint>
#include <memory>

class cMemoryBlock : public cObject {
    OV_CLASS(cMemoryBlock, cObject)

    enum class Ownership : uint8_t { Owns, Borrows };

    // A new moveable block of theBytes (zeroed); raises xMemoryExhausted.
    static std::unique_ptr<cMemoryBlock> Create(uint32_t theBytes);
    // Holds an existing block; a borrowed one stays when this object goes.
    cMemoryBlock(HGLOBAL theHandle, Ownership theOwnership);
    ~cMemoryBlock() override;
    cMemoryBlock(const cMemoryBlock&) = delete;
    cMemoryBlock& operator=(const cMemoryBlock&) = delete;

    // A new owned block of the same size with a copy of the bytes; raises xMemoryExhausted.
    std::unique_ptr<cMemoryBlock> Copy() const;

    void* Lock();     // null when the block was discarded or there is none
    void Unlock();    // a locked pointer stays valid after unlocking
    uint32_t GetSize() const;   // the block's size, in steps of 16
    HGLOBAL GetHandle() const { return myHandle; }
    bool IsOwner() const { return myOwnership == Ownership::Owns; }
    // Gives the block up: it outlives this object, which holds nothing afterwards.
    HGLOBAL Detach();

private:
    HGLOBAL myHandle;
    Ownership myOwnership;
};
