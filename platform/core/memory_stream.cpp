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

void Append(std::vector<uint8_t>& theBytes, const uint8_t* theSource, uint32_t theCount)
{
    const uint64_t length = uint64_t(theBytes.size()) + theCount;
    try {
        theBytes.insert(theBytes.end(), theSource, theSource + theCount);
    } catch (const std::bad_alloc&) {
        throw xMemoryExhausted(uint32_t(length), "no room for a memory stream of " + std::to_string(length) + " bytes");
    } catch (const std::length_error&) {
        throw xMemoryExhausted(uint32_t(length), "no room for a memory stream of " + std::to_string(length) + " bytes");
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
    // Bytes over the content are copied; those past its end are appended, never zeroed first.
    const auto* bytes = static_cast<const uint8_t*>(theBuffer);
    const uint32_t over = myPosition < GetLength() ? std::min(theCount, GetLength() - myPosition) : 0;
    if (over > 0)
        std::memcpy(myBytes.data() + myPosition, bytes, over);
    if (over < theCount)
        Append(myBytes, bytes + over, theCount - over);
    myPosition += theCount;
    return true;
}
