#pragma once
// Deterministic sample content for pod tests and the pod codec benchmark: lines of text with runs
// of binary bytes between them, from a fixed seed. Needs nothing but the standard library.

#include <cstddef>
#include <cstdint>
#include <string>

inline std::string MixedBytes(size_t theCount, uint32_t theSeed = 7)
{
    std::string bytes;
    bytes.reserve(theCount);
    uint32_t state = theSeed;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    static const char* kWords[] = {"pod ", "block ", "content ", "the ", "item ", "store ", "file ", "of "};
    while (bytes.size() < theCount) {
        if (next() % 3 == 0) {
            for (int i = int(next() % 64); i-- > 0;)
                bytes.push_back(char(next() >> 24));
        } else {
            for (int i = int(next() % 12); i-- > 0;)
                bytes += kWords[next() % 8];
            bytes.push_back('\n');
        }
    }
    bytes.resize(theCount);
    return bytes;
}
