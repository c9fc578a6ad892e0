#pragma once
// The pod block form shared by the compressor and the expander: a method byte, then the data.
// 0 stores the source bytes as they are; 1 holds one zstd frame without magic number, checksum or
// content size. A block stands for at most 4096 source bytes, so a stored block takes at most 4097.

#include <cstdint>

struct cPodBlock {
    enum Method : uint8_t { Stored = 0, Zstd = 1 };
    static constexpr uint16_t kMaxSourceBytes = 4096;
    static constexpr uint16_t kMaxBlockBytes = 4097;   // a stored block: 4096 bytes plus the method byte
    // The error of the pod that a bad block raises (an xKesGeneral with this code, close word 0).
    static constexpr uint16_t kBadBlockCode = 13164;
};
