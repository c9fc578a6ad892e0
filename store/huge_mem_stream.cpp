/*
 * Keeps a stream's bytes in one moveable global block and reaches them through a pointer taken
 * after each allocation. Write and SetLength call Grow when the end passes the capacity; Grow
 * reallocates, and TakePointer then fetches the new address and the real size. Reads stop at the
 * stream's length, while MoveBytes and GetPointer are bounded by the capacity and so can reach
 * bytes behind the content.
 */
#include "store/huge_mem_stream.h"

#include "platform/core/library_errors.h"
#include "platform/core/memory_block.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kGranularity = 16;

// 17 becomes 32 and 16 stays 16. The sum is made in 64 bits, so 0xFFFFFFF1 rounds to 4 GB and
// raises instead of wrapping to 0.
uint32_t RoundUp(uint64_t theBytes)
{
    const uint64_t rounded = (theBytes + kGranularity - 1) & ~uint64_t(kGranularity - 1);
    if (rounded > UINT32_MAX)
        throw xMemoryExhausted(UINT32_MAX, "a memory stream cannot pass 4 GB");
    return uint32_t(rounded);
}

} // namespace

zHugeMemStream::zHugeMemStream(uint32_t theSize, uint32_t theGrowthStep, KeepBlock theKeep)
    : myKeep(theKeep), myGrowthStep(theGrowthStep)
{
    // A size of 0 still asks for 16 bytes, so the stream starts with a real block.
    myHandle = GlobalAlloc(GMEM_MOVEABLE, RoundUp(std::max<uint32_t>(theSize, 1)));
    TakePointer();
}

zHugeMemStream::zHugeMemStream(HGLOBAL theHandle, KeepBlock theKeep, uint32_t theGrowthStep)
    : myHandle(theHandle), myKeep(theKeep), myGrowthStep(theGrowthStep)
{
    TakePointer();
    myLength = myCapacity;
}

zHugeMemStream::~zHugeMemStream()
{
    if (myKeep == KeepBlock::No && myHandle)
        GlobalFree(myHandle);
}

void zHugeMemStream::TakePointer()
{
    // The pointer of a locked block stays valid after unlocking, until the block is reallocated.
    myData = static_cast<uint8_t*>(GlobalLock(myHandle));
    GlobalUnlock(myHandle);
    // A block that cannot be locked counts as capacity 0, which sends the first non-empty write to
    // Grow.
    myCapacity = myData ? GlobalSize(myHandle) : 0;
}

bool zHugeMemStream::SetLength(uint32_t theLength)
{
    if (theLength > myCapacity)
        Grow(theLength);
    // Bytes that were cut off earlier read as zero when the stream grows over them again.
    if (theLength > myLength)
        std::memset(myData + myLength, 0, theLength - myLength);
    return cStream::SetLength(theLength);
}

bool zHugeMemStream::Read(void* theBuffer, uint32_t& theCount)
{
    if (theCount == 0)
        return true;
    if (myPosition >= myLength) {
        theCount = 0;
        return false;
    }
    // The count goes in and out: with length 10 and position 8, asking for 5 gives 2 bytes and
    // true; the next read gives 0 and false.
    theCount = std::min(theCount, myLength - myPosition);
    std::memcpy(theBuffer, myData + myPosition, theCount);
    myPosition += theCount;
    return true;
}

bool zHugeMemStream::Write(const void* theBuffer, uint32_t& theCount)
{
    if (theCount == 0)
        return true;
    const uint64_t end = uint64_t(myPosition) + theCount;
    if (end > UINT32_MAX)
        throw xMemoryExhausted(UINT32_MAX, "a memory stream cannot pass 4 GB");
    // Growing can move the block, so myData may be used only after this.
    if (end > myCapacity)
        Grow(uint32_t(end));
    std::memcpy(myData + myPosition, theBuffer, theCount);
    myPosition = uint32_t(end);
    myLength = std::max(myLength, myPosition);
    return true;
}

bool zHugeMemStream::MoveBytes(uint32_t theTo, uint32_t theFrom, uint32_t theCount)
{
    if (uint64_t(theTo) + theCount > myCapacity || uint64_t(theFrom) + theCount > myCapacity)
        return false;
    // The two ranges may overlap, which memcpy does not allow.
    std::memmove(myData + theTo, myData + theFrom, theCount);
    return true;
}

uint8_t* zHugeMemStream::GetPointer(uint32_t theOffset) const
{
    return theOffset <= myCapacity ? myData + theOffset : nullptr;
}

std::unique_ptr<cMemoryBlock> zHugeMemStream::CopyToBlock() const
{
    auto block = cMemoryBlock::Create(myLength);
    if (myLength != 0) {
        std::memcpy(block->Lock(), myData, myLength);
        block->Unlock();
    }
    return block;
}

void zHugeMemStream::Grow(uint32_t theNeeded)
{
    uint64_t size = theNeeded;
    // With capacity 64 and step 256, a need of 65 gives 320 bytes; a need of 401 is more than a
    // step away and gives 416.
    if (theNeeded > myCapacity && theNeeded - myCapacity < myGrowthStep)
        size = uint64_t(myCapacity) + myGrowthStep;
    const uint32_t rounded = RoundUp(size);
    // A failed reallocation leaves the old block as it was, so pointer, capacity and content still
    // hold when this raises.
    if (!GlobalReAlloc(myHandle, rounded, 0))
        throw xMemoryExhausted(rounded, "the memory stream's block is gone");
    TakePointer();
}
