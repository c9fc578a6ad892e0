/*
 * Presents a global memory block as a stream, with the length in use kept apart from the capacity,
 * which is the block's rounded size. Going past the capacity leads to Reserve in a growable stream
 * and to a short write or a refusal otherwise. The stream frees its block unless Detach has handed
 * it over, and it fetches the block's address for each access because Reserve may move the bytes.
 */
#include "platform/core/global_memory_stream.h"

#include "platform/core/library_errors.h"

#include <algorithm>
#include <cstring>

std::unique_ptr<cGlobalMemoryStream> cGlobalMemoryStream::Create(uint32_t theBytes, uint16_t theGrowth)
{
    // The stream first, so that the block always has an owner.
    auto stream = std::make_unique<cGlobalMemoryStream>(nullptr, theGrowth);
    // Set after construction, so the length stays 0: asking for 100 bytes gives an empty stream
    // with a capacity of 112.
    stream->myHandle = GlobalAlloc(GMEM_MOVEABLE, theBytes);
    return stream;
}

cGlobalMemoryStream::cGlobalMemoryStream(HGLOBAL theHandle, uint16_t theGrowth)
    : myHandle(theHandle), myGrowth(theGrowth)
{
    // A block passed in counts as full up to its rounded size.
    myLength = GlobalSize(myHandle);
}

cGlobalMemoryStream::~cGlobalMemoryStream()
{
    if (myHandle)
        GlobalFree(myHandle);
}

bool cGlobalMemoryStream::SetLength(uint32_t theLength)
{
    if (theLength > GetCapacity()) {
        if (myGrowth != Growable)
            return false;
        Reserve(theLength);
    }
    return cStream::SetLength(theLength);
}

bool cGlobalMemoryStream::Read(void* theBuffer, uint32_t& theCount)
{
    uint32_t wanted = theCount;
    // The position may lie past the end, where the subtraction would wrap.
    uint32_t available = myLength > myPosition ? myLength - myPosition : 0;
    theCount = std::min(wanted, available);
    if (theCount > 0)
        std::memcpy(theBuffer, Bytes() + myPosition, theCount);
    myPosition += theCount;
    // A short read succeeds; only getting nothing when something was wanted fails.
    return theCount > 0 || wanted == 0;
}

bool cGlobalMemoryStream::Write(const void* theBuffer, uint32_t& theCount)
{
    if (theCount == 0)
        return true;
    // Cut so that the end still fits in 32 bits.
    uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(theCount, 0xFFFFFFFFu - myPosition));
    uint64_t end = uint64_t(myPosition) + count;
    // A stream that cannot grow takes what fits: at position 100 of 112, a write of 20 stores 12
    // and still succeeds.
    if (end > GetCapacity()) {
        if (myGrowth == Growable)
            Reserve(static_cast<uint32_t>(end));
        else
            count = GetCapacity() > myPosition ? GetCapacity() - myPosition : 0;
    }
    theCount = count;
    if (count == 0)
        return false;
    std::memcpy(Bytes() + myPosition, theBuffer, count);
    myPosition += count;
    myLength = std::max(myLength, myPosition);
    return true;
}

uint32_t cGlobalMemoryStream::GetCapacity() const
{
    return GlobalSize(myHandle);
}

HGLOBAL cGlobalMemoryStream::Detach()
{
    // A growable stream can be written again afterwards; Reserve then allocates a new block.
    HGLOBAL handle = myHandle;
    myHandle = nullptr;
    myLength = 0;
    myPosition = 0;
    return handle;
}

void cGlobalMemoryStream::Reserve(uint32_t theBytes)
{
    // Growing by half at least keeps a long run of small writes from reallocating each time.
    uint32_t capacity = GetCapacity();
    // With a capacity of 112 and 120 bytes needed, the target is 168, which the heap rounds to
    // 176.
    uint64_t target = std::max<uint64_t>(theBytes, uint64_t(capacity) + capacity / 2);
    target = std::min<uint64_t>(target, 0xFFFFFFF0u);
    if (target < theBytes)
        throw xMemoryExhausted(theBytes);
    if (!myHandle)
        myHandle = GlobalAlloc(GMEM_MOVEABLE, static_cast<uint32_t>(target));
    else if (!GlobalReAlloc(myHandle, static_cast<uint32_t>(target), 0))
        throw xMemoryExhausted(theBytes);
}

uint8_t* cGlobalMemoryStream::Bytes() const
{
    // Moveable blocks stay put until reallocated, so the pointer holds past the unlock.
    auto* bytes = static_cast<uint8_t*>(GlobalLock(myHandle));
    GlobalUnlock(myHandle);
    return bytes;
}
