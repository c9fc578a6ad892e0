#pragma once
// Expands pod content one block at a time from the pod block form (pod_block.h). A block longer
// than 4097 bytes, an empty block, an unknown method byte, a damaged frame, or a frame that does not
// expand to at most 4096 bytes is an error of the pod (xKesGeneral 13164), never an overrun.

#include "platform/frame/pod_block.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class cBlockExpander {
public:
    cBlockExpander();
    cBlockExpander(const cBlockExpander&) = delete;
    cBlockExpander& operator=(const cBlockExpander&) = delete;
    ~cBlockExpander();

    // Expands one block of theCount bytes. The answer (at most 4096 bytes) stays valid until the
    // next call.
    std::span<const uint8_t> Expand(const uint8_t* theBytes, uint16_t theCount);
    // Expands one block straight into theOut, which has room for kMaxSourceBytes; answers the
    // number of expanded bytes at its start. The decoder may use the whole room: bytes behind
    // those, and all of it after an error, hold nothing of worth.
    size_t ExpandInto(const uint8_t* theBytes, uint16_t theCount, uint8_t* theOut);
    void Reset();

private:
    class Context;
    std::unique_ptr<Context> myContext;
    std::array<uint8_t, cPodBlock::kMaxSourceBytes> myBytes{};
};
