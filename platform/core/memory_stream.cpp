/*
 * Keeps a stream's content in one vector whose length is the stream's length, and whose new bytes
 * start uninitialised. Read and Write work at the shared myPosition and advance it, while
 * AppendInPlace runs only when that position stands at the end. Growth goes through Resize and
 * Append, which turn the vector's own failures into xMemoryExhausted.
 */
#include "platform/core/memory_stream.h"

#include "platform/core/library_errors.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

constexpr uint32_t kMaxLength = 0xFFFFFFFFu;

[[noreturn]] void RaiseNoRoom(uint64_t theLength)
{
    // The exception carries a 32-bit count, so a larger total is capped there: 0x100000000 is
    // passed as 0xFFFFFFFF, while the text gives the full number.
    throw xMemoryExhausted(uint32_t(std::min<uint64_t>(theLength, kMaxLength)),
                           "no room for a memory stream of " + std::to_string(theLength) + " bytes");
}

// Resizes theBytes; what it gains is left as it is.
template <class B>
void Resize(B& theBytes, uint32_t theLength)
{
    try {
        theBytes.resize(theLength);
    } catch (const std::bad_alloc&) {
        RaiseNoRoom(theLength);
    } catch (const std::length_error&) {
        RaiseNoRoom(theLength);
    }
}

template <class B>
void Append(B& theBytes, const uint8_t* theSource, uint32_t theCount)
{
    try {
        theBytes.insert(theBytes.end(), theSource, theSource + theCount);
    } catch (const std::bad_alloc&) {
        // A failed insert leaves the vector unchanged, so its size plus theCount is still the
        // length that was asked for.
        RaiseNoRoom(uint64_t(theBytes.size()) + theCount);
    } catch (const std::length_error&) {
        RaiseNoRoom(uint64_t(theBytes.size()) + theCount);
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
    Resize(myBytes, theCount);
    if (theCount > 0)
        std::memcpy(myBytes.data(), theBytes, theCount);
}

bool cMemoryStream::SetLength(uint32_t theLength)
{
    const uint32_t length = GetLength();
    Resize(myBytes, theLength);
    // Resize leaves the gained bytes uninitialised, so they are zeroed here, from the old length
    // taken before the resize.
    if (theLength > length)
        std::memset(myBytes.data() + length, 0, theLength - length);
    // A cut may leave the position past the new end: cutting 100 bytes to 40 moves position 70 to
    // 40.
    myPosition = std::min(myPosition, theLength);
    return true;
}

bool cMemoryStream::Read(void* theBuffer, uint32_t& theCount)
{
    if (theCount == 0)
        return true;
    uint32_t length = GetLength();
    // With length 10 and position 7, a request for 8 gives 3; the next call sets theCount to 0 and
    // answers false.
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
    // Comparing with the space left avoids the 32-bit wrap that myPosition + theCount could have.
    if (theCount > kMaxLength - myPosition)
        throw xMemoryExhausted(theCount, "a memory stream cannot grow past 4 GB");
    // Bytes over the content are copied; those past its end are appended, never zeroed first.
    const auto* bytes = static_cast<const uint8_t*>(theBuffer);
    // With length 10 and position 6, writing 9 bytes overwrites 4 and appends 5, leaving the
    // position at 15.
    const uint32_t over = myPosition < GetLength() ? std::min(theCount, GetLength() - myPosition) : 0;
    if (over > 0)
        std::memcpy(myBytes.data() + myPosition, bytes, over);
    if (over < theCount)
        Append(myBytes, bytes + over, theCount - over);
    myPosition += theCount;
    return true;
}

bool cMemoryStream::AppendInPlace(uint32_t theCount, const Filler& theFill)
{
    const uint32_t length = GetLength();
    if (myPosition != length)
        return false;
    if (theCount > kMaxLength - length)
        throw xMemoryExhausted(theCount, "a memory stream cannot grow past 4 GB");
    Resize(myBytes, length + theCount);
    uint32_t filled = 0;
    try {
        // The filler's answer is capped at the room it was given. For length 100, room 50 and an
        // answer of 20, the vector goes to 150 and is then cut to 120.
        filled = std::min(theFill(myBytes.data() + length), theCount);
    } catch (...) {
        // Drops the half-filled room, so a filler that throws leaves length and position as they
        // were.
        myBytes.resize(length);
        throw;
    }
    myBytes.resize(length + filled);
    myPosition += filled;
    return true;
}
