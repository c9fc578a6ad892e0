#pragma once
// The pod information record that every pod keeps and linearizes: 14 bytes, three 16-bit words
// then two 32-bit words, in this order.

#include <cstdint>

struct zPodInfo {
    uint16_t myPartNumber = 0;   // 3 and up
    uint16_t myFlags = 0;        // the pod flags word
    uint16_t myFileForm = 0;     // 1 for a pod that holds a file
    uint32_t myContentSize = 0;  // bytes of content now
    uint32_t myExpectedSize = 0; // bytes the content is known to reach

    friend bool operator==(const zPodInfo&, const zPodInfo&) = default;
};
