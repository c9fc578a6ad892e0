#pragma once
// A growable stream in memory: writes past the end extend it, seeks land at most at the end.

#include "platform/core/stream.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class cMemoryStream : public cStream {
    OV_CLASS(cMemoryStream, cStream)

    // An empty stream with room for theRoom bytes before it first grows.
    explicit cMemoryStream(uint32_t theRoom = 0);
    // A stream holding a copy of theCount bytes, positioned at 0.
    cMemoryStream(const void* theBytes, uint32_t theCount);

    uint32_t GetLength() override { return static_cast<uint32_t>(myBytes.size()); }
    // Cuts, or extends with zero bytes; raises xMemoryExhausted when the room cannot be had.
    bool SetLength(uint32_t theLength) override;
    // Reads up to theCount bytes; false when the position is at the end (and theCount is not 0).
    bool Read(void* theBuffer, uint32_t& theCount) override;
    // Overwrites and extends; raises xMemoryExhausted when the room cannot be had.
    bool Write(const void* theBuffer, uint32_t& theCount) override;
    // The room is the stream's own storage past its end; raises xMemoryExhausted when it cannot
    // be had.
    bool AppendInPlace(uint32_t theCount, const Filler& theFill) override;

    // A copy of the whole content, wherever the position stands.
    std::vector<uint8_t> CopyContent() const { return {myBytes.begin(), myBytes.end()}; }
    const uint8_t* GetData() const { return myBytes.data(); }
    uint32_t GetRoom() const { return static_cast<uint32_t>(myBytes.capacity()); }

private:
    // Leaves the bytes it makes room for as they are: the stream zeroes what SetLength adds, and
    // what is written or made in place is not zeroed first.
    template <class T>
    struct UninitializedAllocator : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = UninitializedAllocator<U>;
        };
        UninitializedAllocator() = default;
        template <class U>
        UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
        template <class U>
        void construct(U*) noexcept {}
        template <class U, class... A>
        void construct(U* theAt, A&&... theArguments) { ::new (static_cast<void*>(theAt)) U(std::forward<A>(theArguments)...); }
    };
    using Bytes = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

    Bytes myBytes;
};
