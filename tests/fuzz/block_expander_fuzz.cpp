// The pod block expander on one block as it lies in a pod, into a room of the largest block's size.
// A block that expands must be one the compressor could have written: at most 4096 bytes, which
// compress and expand back to themselves.

#include "platform/frame/block_compressor.h"
#include "platform/frame/block_expander.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/store/pod_mixed_bytes.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFF)
        return 0;
    static cBlockExpander theExpander;
    static cBlockCompressor theCompressor;
    return OrvaneFuzzRun([&] {
        // A room of exactly the largest block on the heap, so that a write past it is caught.
        std::vector<uint8_t> expanded(cPodBlock::kMaxSourceBytes);
        const size_t count = theExpander.ExpandInto(data, uint16_t(size), expanded.data());
        if (count > cPodBlock::kMaxSourceBytes)
            std::abort();
        expanded.resize(count);
        const std::span<const uint8_t> block = theCompressor.Compress(expanded.data(), uint16_t(expanded.size()));
        if (block.size() > cPodBlock::kMaxBlockBytes)
            std::abort();
        const std::vector<uint8_t> again(block.begin(), block.end());
        const std::span<const uint8_t> back = theExpander.Expand(again.data(), uint16_t(again.size()));
        if (back.size() != expanded.size() || !std::equal(back.begin(), back.end(), expanded.begin()))
            std::abort();
    });
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    cBlockCompressor compressor;
    const std::string content = MixedBytes(3 * 4096 + 100);
    const size_t kSizes[] = {0, 1, 17, 4096};
    for (size_t n : kSizes) {
        const std::span<const uint8_t> block = compressor.Compress(reinterpret_cast<const uint8_t*>(content.data()), uint16_t(n));
        seeds.emplace_back(reinterpret_cast<const char*>(block.data()), block.size());
    }
    // Bytes that do not compress make a stored block.
    std::string noise(4096, '\0');
    uint32_t state = 1;
    for (char& c : noise)
        c = char((state = state * 1103515245u + 12345u) >> 24);
    const std::span<const uint8_t> stored = compressor.Compress(reinterpret_cast<const uint8_t*>(noise.data()), 4096);
    seeds.emplace_back(reinterpret_cast<const char*>(stored.data()), stored.size());
}
