#include "protocol/replicate_parameters.h"

zReplicateParameters::zReplicateParameters(uint16_t theFlags, uint16_t thePriority)
    : myExtent((theFlags & 0x800) ? 3 : (theFlags & 0x200) ? 2 : (theFlags & 0x40) ? 1 : 0),
      myDepth(uint16_t((theFlags & 0x3000) >> 12)), myLive((theFlags & 0x4000) == 0), myPriority(thePriority) {}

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

uint16_t zReplicateParameters::GetFlags() const
{
    return uint16_t(ExtentToFlags(myExtent) | ((myDepth & 3) << 12) | (myLive ? 0 : 0x4000));
}
