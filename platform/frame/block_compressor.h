#pragma once
// Compresses pod content one block at a time into the pod block form (pod_block.h). One compressor
// serves a whole compression, its blocks in order.

#include "platform/frame/pod_block.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

class cBlockCompressor {
public:
    cBlockCompressor();
    cBlockCompressor(const cBlockCompressor&) = delete;
    cBlockCompressor& operator=(const cBlockCompressor&) = delete;
    ~cBlockCompressor();

    // Compresses theCount (at most 4096) bytes into one block of at most 4097 bytes. The answer
    // stays valid until the next call. More than 4096 bytes is a caller's fault: std::length_error.
    std::span<const uint8_t> Compress(const uint8_t* theBytes, uint16_t theCount);
    void Reset();

private:
    class Context;
    std::unique_ptr<Context> myContext;
    std::array<uint8_t, cPodBlock::kMaxBlockBytes> myBlock{};
};
