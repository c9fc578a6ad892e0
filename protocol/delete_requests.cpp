/*
 * Writes and reads the deletion requests, each class adding its field after those of its base.
 */
#include "protocol/delete_requests.h"

#include "store/decompressor.h"
#include "store/linearizer.h"

zDeleteItemRequestSR::zDeleteItemRequestSR(zDecompressor& theSource) : zServiceRequest(theSource)
{
    theSource.ReadzOID(myzOID);
}

void zDeleteItemRequestSR::Linearize(zLinearizer& theLinearizer)
{
    zServiceRequest::Linearize(theLinearizer);
    theLinearizer.WritezOID(myzOID);
}

// The base constructor runs first and consumes the zOID, which leaves the part number next in the
// source.
zDeletePodRequestSR::zDeletePodRequestSR(zDecompressor& theSource)
    : zDeleteItemRequestSR(theSource), myPart(theSource.ReadUShort())
{
}

void zDeletePodRequestSR::Linearize(zLinearizer& theLinearizer)
{
    zDeleteItemRequestSR::Linearize(theLinearizer);
    theLinearizer.WriteUShort(myPart);
}
