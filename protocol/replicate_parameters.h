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

    // The extent level of a flag word: 3 with 0x800, else 2 with 0x200, else 1 with 0x40, else 0.
    static uint16_t FlagsToExtent(uint16_t theFlags);
    // The flag word of an extent level: 1 0x40, 2 0x2C0, 3 0x0FC0; 0 for others.
    static uint16_t ExtentToFlags(uint16_t theExtent);
    // The depth bits: 1 0x1000, 2 0x2000, 3 0x3000; 0 for others.
    static uint16_t DepthToFlags(uint16_t theDepth);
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
    // The surcharge the user accepted; 0 unless set.
    uint16_t GetSurcharge() const { return mySurcharge; }
    void SetSurcharge(uint16_t theSurcharge) { mySurcharge = theSurcharge; }

    bool operator==(const zReplicateParameters& theOther) const
    {
        return myExtent == theOther.myExtent && myDepth == theOther.myDepth && myPriority == theOther.myPriority
               && mySurcharge == theOther.mySurcharge && myLive == theOther.myLive;
    }

private:
    uint16_t myExtent;
    int16_t myLevelCount = kNoLevelLimit;
    uint16_t myDepth;
    uint16_t myFetchCount = 0;
    bool myLive;
    uint16_t myPriority;
    uint16_t mySurcharge = 0;
};
