#include "platform/core/memory_stream.h"

#include "platform/core/library_errors.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

constexpr uint32_t kMaxLength = 0xFFFFFFFFu;

void Grow(std::vector<uint8_t>& theBytes, uint32_t theLength)
{
    try {
        theBytes.resize(theLength);
    } catch (const std::bad_alloc&) {
        throw xMemoryExhausted(theLength, "no room for a memory stream of " + std::to_string(theLength) + " bytes");
    } catch (const std::length_error&) {
        throw xMemoryExhausted(theLength, "no room for a memory stream of " + std::to_string(theLength) + " bytes");
    }
}

} // namespace

cMemoryStream::cMemoryStream(uint32_t theRoom)
{
    try {
        myBytes.reserve(theRoom);
    } catch (const std::bad_alloc&) {
        // The room is only a hint: the stream grows when it is written.
    }
}

cMemoryStream::cMemoryStream(const void* theBytes, uint32_t theCount)
{
    Grow(myBytes, theCount);
    if (theCount > 0)
        std::memcpy(myBytes.data(), theBytes, theCount);
}

bool cMemoryStream::SetLength(uint32_t theLength)
{
    Grow(myBytes, theLength);
    myPosition = std::min(myPosition, theLength);
    return true;
}

bool cMemoryStream::Read(void* theBuffer, uint32_t& theCount)
{
    if (theCount == 0)
        return true;
    uint32_t length = GetLength();
    uint32_t n = myPosition < length ? std::min(theCount, length - myPosition) : 0;
    theCount = n;
    if (n == 0)
        return false;
    std::memcpy(theBuffer, myBytes.data() + myPosition, n);
    myPosition += n;
    return true;
}

bool cMemoryStream::Write(const void* theBuffer, uint32_t& theCount)
{
    if (theCount == 0)
        return true;
    if (theCount > kMaxLength - myPosition)
        throw xMemoryExhausted(theCount, "a memory stream cannot grow past 4 GB");
    uint32_t end = myPosition + theCount;
    if (end > GetLength())
        Grow(myBytes, end);
    std::memcpy(myBytes.data() + myPosition, theBuffer, theCount);
    myPosition = end;
    return true;
}
