#pragma once
// zReplicateParameters: how much of an item a replication fetches, decoded from a replicate flag
// word: the extent level (1 the item, 2 with its secondary record and first content, 3 with all
// content), how many folder levels below it (-100 no limit), the depth (1-3), the count of
// children a folder fetches of a delta, whether it stays live, and the priority of its requests.

#include <cstdint>

class zReplicateParameters {
public:
    static constexpr int16_t kNoLevelLimit = -100;

    zReplicateParameters(uint16_t theFlags, uint16_t thePriority);

    // The flag word of an extent level: 1 0x40, 2 0x2C0, 3 0x0FC0; 0 for others.
    static uint16_t ExtentToFlags(uint16_t theExtent);
    // The flag word back: the extent's bits, the depth's (0x1000 per step) and 0x4000 when not live.
    uint16_t GetFlags() const;

    uint16_t GetExtent() const { return myExtent; }
    int16_t GetLevelCount() const { return myLevelCount; }
    uint16_t GetDepth() const { return myDepth; }
    uint16_t GetFetchCount() const { return myFetchCount; }
    bool IsLive() const { return myLive; }
    uint16_t GetPriority() const { return myPriority; }
    void SetExtent(uint16_t theExtent) { myExtent = theExtent; }
    void SetLevelCount(int16_t theCount) { myLevelCount = theCount; }
    void SetDepth(uint16_t theDepth) { myDepth = theDepth; }
    void SetFetchCount(uint16_t theCount) { myFetchCount = theCount; }

private:
    uint16_t myExtent;
    int16_t myLevelCount = kNoLevelLimit;
    uint16_t myDepth;
    uint16_t myFetchCount = 0;
    bool myLive;
    uint16_t myPriority;
};
