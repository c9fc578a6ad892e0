/*
 * Writes and reads the requests for a folder's list. The delta form appends a starting time to the
 * base fields, and the mail form is a delta request with its attribute fixed.
 */
#include "protocol/list_request.h"

#include "store/decompressor.h"
#include "store/linearizer.h"

zListRequestSM::zListRequestSM(const zOID& theFolder, uint16_t theAttribute)
    : zServiceRequest(kRequestCode), myFolderzOID(theFolder), myAttribute(theAttribute)
{
}

zListRequestSM::zListRequestSM(zDecompressor& theSource) : zServiceRequest(theSource)
{
    theSource.ReadzOID(myFolderzOID);
    myAttribute = theSource.ReadUShort();
}

void zListRequestSM::Linearize(zLinearizer& theLinearizer)
{
    zServiceRequest::Linearize(theLinearizer);
    theLinearizer.WritezOID(myFolderzOID);
    theLinearizer.WriteUShort(myAttribute);
}

zListDeltaRequestSR::zListDeltaRequestSR(const zOID& theFolder, uint16_t theAttribute, uint32_t theSince)
    : zListRequestSM(theFolder, theAttribute), mySince(theSince)
{
}

// The base constructor has already consumed the folder id and the attribute, so the time is next
// in the source.
zListDeltaRequestSR::zListDeltaRequestSR(zDecompressor& theSource) : zListRequestSM(theSource)
{
    theSource.ReadTime(mySince);
}

void zListDeltaRequestSR::Linearize(zLinearizer& theLinearizer)
{
    zListRequestSM::Linearize(theLinearizer);
    theLinearizer.WriteTime(mySince);
}

// The caller chooses only the folder and the starting time; the attribute is set to
// kChildrenAttribute.
zNewMailMessageListRequestSR::zNewMailMessageListRequestSR(const zOID& theFolder, uint32_t theSince)
    : zListDeltaRequestSR(theFolder, kChildrenAttribute, theSince)
{
}
