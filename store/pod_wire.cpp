/*
 * Keeps the field order of pod message heads the same for sending and receiving. A sender picks a
 * count with ChunkSize, makes room by HeadSize and then calls WriteHead, so a field added to one
 * of the last two must be added to the other and to ReadHead.
 */
#include "store/pod_wire.h"

#include "store/decompressor.h"
#include "store/linearizer.h"

#include <algorithm>
#include <string>

uint16_t zPodWire::ChunkSize(uint32_t theSize, uint32_t thePosition)
{
    // Guards the unsigned subtraction below from wrapping. A size of 5000 gives 2048, 2048, 904,
    // then 0 at position 5000.
    if (theSize <= thePosition)
        return 0;
    return uint16_t(std::min<uint32_t>(theSize - thePosition, kMaxChunk));
}

uint32_t zPodWire::HeadSize(Layout theLayout, const Head& theHead)
{
    if (theLayout == kPodPart)
        return 2 + 4 + 2;
    // 10 bytes for a content pod, 12 for a file pod with an empty name.
    return 2 + 4 + 2 + (theLayout == kFilePod ? 2 + theHead.myName.GetLength() : 0) + 2;
}

void zPodWire::WriteHead(zLinearizer& theTarget, Layout theLayout, const Head& theHead)
{
    theTarget.WriteUShort(theHead.myPart);
    if (theLayout == kPodPart) {
        theTarget.WriteULong(theHead.myPosition);
    } else {
        theTarget.WriteULong(theHead.myTotalSize);
        theTarget.WriteUShort(theHead.myFlags);
        if (theLayout == kFilePod)
            theTarget.WriteString(theHead.myName.View());
    }
    theTarget.WriteUShort(theHead.myCount);
}

void zPodWire::ReadHead(zDecompressor& theSource, Layout theLayout, Head& theHead)
{
    theHead.myPart = theSource.ReadUShort();
    if (theLayout == kPodPart) {
        theHead.myPosition = theSource.ReadULong();
    } else {
        theHead.myTotalSize = theSource.ReadULong();
        theHead.myFlags = theSource.ReadUShort();
        if (theLayout == kFilePod)
            theSource.ReadString(theHead.myName);
    }
    theHead.myCount = theSource.ReadUShort();
    if (theHead.myCount > kMaxChunk)
        zDecompressor::RaiseMalformed("pod message carries " + std::to_string(theHead.myCount) + " bytes, more than " +
                                      std::to_string(kMaxChunk));
}

uint32_t zPodWire::CarriedBytes(const zDecompressor& theSource, const Head& theHead)
{
    // Right only straight after ReadHead, before content is consumed: a count of 2048 with 500
    // bytes left gives 500.
    return std::min<uint32_t>(theHead.myCount, theSource.GetRemaining());
}
