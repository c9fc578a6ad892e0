/*
 * Wraps a global memory handle, which the destructor frees only if it is owned and still attached.
 * A copy always owns its new block, whatever the ownership of the source.
 */
#include "platform/core/memory_block.h"

#include <cstring>

std::unique_ptr<cMemoryBlock> cMemoryBlock::Create(uint32_t theBytes)
{
    // The object first, so that the block always has an owner.
    auto block = std::make_unique<cMemoryBlock>(nullptr, Ownership::Owns);
    block->myHandle = GlobalAlloc(GMEM_MOVEABLE, theBytes);
    return block;
}

cMemoryBlock::cMemoryBlock(HGLOBAL theHandle, Ownership theOwnership)
    : myHandle(theHandle), myOwnership(theOwnership)
{
}

cMemoryBlock::~cMemoryBlock()
{
    if (myHandle && IsOwner())
        GlobalFree(myHandle);
}

std::unique_ptr<cMemoryBlock> cMemoryBlock::Copy() const
{
    uint32_t size = GetSize();
    auto copy = Create(size);
    // With size 0 there is nothing to lock or copy.
    if (size > 0) {
        // A moveable block has a fixed address only while locked, so both stay locked during the
        // memcpy.
        auto* from = static_cast<const uint8_t*>(GlobalLock(myHandle));
        void* to = copy->Lock();
        if (from && to)
            std::memcpy(to, from, size);
        copy->Unlock();
        GlobalUnlock(myHandle);
    }
    return copy;
}

void* cMemoryBlock::Lock()
{
    return GlobalLock(myHandle);
}

void cMemoryBlock::Unlock()
{
    GlobalUnlock(myHandle);
}

uint32_t cMemoryBlock::GetSize() const
{
    return GlobalSize(myHandle);
}

HGLOBAL cMemoryBlock::Detach()
{
    HGLOBAL handle = myHandle;
    // Cleared so that the destructor leaves the block to the caller.
    myHandle = nullptr;
    return handle;
}
