#pragma once
// zSortCriterion: one sort key of a search, as results folders, query managers and the query
// request keep it: an attribute (0 for none) and its direction (0 ascending, else descending).
// Stored and sent as the two 16-bit words in that order.

#include "store/forward.h"

#include <array>
#include <cstdint>

struct zSortCriterion {
    uint16_t myAttribute = 0;
    uint16_t myDirection = 0;
    bool operator==(const zSortCriterion&) const = default;

    static constexpr uint16_t kKeyCount = 3;
    using Keys = std::array<zSortCriterion, kKeyCount>;

    void Write(zLinearizer& theLinearizer) const;
    void Read(zDecompressor& theSource);
    // The three keys of a stored query: each key's two words, nothing before them.
    static void WriteKeys(zLinearizer& theLinearizer, const Keys& theKeys);
    static void ReadKeys(zDecompressor& theSource, Keys& theKeys);
};
