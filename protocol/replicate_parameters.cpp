/*
 * Converts between a packed replicate flag word and its extent, depth and live fields.
 */
#include "protocol/replicate_parameters.h"

zReplicateParameters::zReplicateParameters(uint16_t theFlags, uint16_t thePriority)
    : myExtent(FlagsToExtent(theFlags)),
      myDepth(uint16_t((theFlags & 0x3000) >> 12)), myLive((theFlags & 0x4000) == 0), myPriority(thePriority) {}

// The highest matching bit wins, so 0x0FC0 gives 3 although the lower bits are set too.
uint16_t zReplicateParameters::FlagsToExtent(uint16_t theFlags)
{
    return (theFlags & 0x800) ? 3 : (theFlags & 0x200) ? 2 : (theFlags & 0x40) ? 1 : 0;
}

uint16_t zReplicateParameters::DepthToFlags(uint16_t theDepth)
{
    return theDepth >= 1 && theDepth <= 3 ? uint16_t(theDepth << 12) : 0;
}

uint16_t zReplicateParameters::ExtentToFlags(uint16_t theExtent)
{
    switch (theExtent) {
    case 1:
        return 0x40;
    case 2:
        return 0x2C0;
    case 3:
        return 0x0FC0;
    default:
        return 0;
    }
}

// The word may differ from the one decoded: 0x6240 gives extent 2, depth 2, not live, and returns
// as 0x62C0.
uint16_t zReplicateParameters::GetFlags() const
{
    return uint16_t(ExtentToFlags(myExtent) | DepthToFlags(myDepth) | (myLive ? 0 : 0x4000));
}
