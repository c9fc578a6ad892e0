#pragma once
// A stream over one global memory block, for data handed on as a block (the clipboard's): write
// it, then detach the handle, which stays valid after the stream is gone.

#include "platform/core/global_memory.h"
#include "platform/core/stream.h"

#include <cstdint>
#include <memory>

class cGlobalMemoryStream : public cStream {
    OV_CLASS(cGlobalMemoryStream, cStream)

    // How the block takes writes past its end.
    enum Growth : uint16_t { Fixed = 0, Growable = 1 };

    // A stream over a new moveable block of theBytes (in steps of 16); raises xMemoryExhausted.
    static std::unique_ptr<cGlobalMemoryStream> Create(uint32_t theBytes, uint16_t theGrowth = Growable);
    // A stream over an existing block, which it takes over: the length is the block's size.
    explicit cGlobalMemoryStream(HGLOBAL theHandle, uint16_t theGrowth = Growable);
    ~cGlobalMemoryStream() override;   // frees the block unless it was detached

    bool SetLength(uint32_t theLength) override;   // grows the block when needed
    // A Growable stream grows its block by at least half as writes pass its end; a Fixed one
    // writes what fits and answers false when nothing did. Growing raises xMemoryExhausted.
    bool Read(void* theBuffer, uint32_t& theCount) override;
    bool Write(const void* theBuffer, uint32_t& theCount) override;

    HGLOBAL GetHandle() const { return myHandle; }
    uint32_t GetCapacity() const;
    // Hands the block over: the stream holds nothing afterwards, and its length is 0.
    HGLOBAL Detach();

private:
    void Reserve(uint32_t theBytes);
    uint8_t* Bytes() const;

    HGLOBAL myHandle = nullptr;
    uint16_t myGrowth;
};
