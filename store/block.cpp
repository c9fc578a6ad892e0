/*
 * Changes the used part of a block's fixed data area, converting stream positions to offsets from
 * its start and refusing with logic_error what would leave the area.
 */
#include "store/block.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

// A capacity of 0 still gets one allocated byte.
zBlock::zBlock(uint16_t theCapacity) : myCapacity(theCapacity), myData(new uint8_t[theCapacity ? theCapacity : 1]()) {}

void zBlock::SetEnd(uint32_t thePosition)
{
    if (thePosition < myStart || thePosition - myStart > myCapacity)
        throw std::logic_error("a block cannot end outside its data area");
    const uint16_t used = uint16_t(thePosition - myStart);
    // Bytes past the old end may be left over from an earlier shrink, so they are cleared.
    if (used > myUsed)
        std::memset(myData.get() + myUsed, 0, used - myUsed);
    myUsed = used;
}

void zBlock::MoveWithin(uint32_t theTo, uint32_t theFrom)
{
    if (theFrom < myStart || theTo < myStart || theFrom > GetEnd())
        throw std::logic_error("a move within a block starts outside it");
    const uint32_t tail = GetEnd() - theFrom;
    const uint32_t to = theTo - myStart;
    const uint32_t from = theFrom - myStart;
    if (to + tail > myCapacity)
        throw std::logic_error("a move within a block passes its capacity");
    // The ranges may overlap, hence memmove.
    std::memmove(myData.get() + to, myData.get() + from, tail);
    // An opened gap holds no stale bytes.
    if (to > from)
        std::memset(myData.get() + from, 0, to - from);
    myUsed = uint16_t(to + tail);
}
