/*
 * Builds, writes and reads the requests for an item's content. A plain request sends its flag word
 * as given; an update request compares the wanted extents with the stored copy and sends a content
 * word, kept in the same inherited field, behind the copy's time. The ItemOnly constructor and
 * LinearizeItem handle the shared front part, so that each class can order its remaining fields
 * itself. A surcharge goes last in either case.
 */
#include "protocol/item_request.h"

#include "items/item.h"
#include "items/item_locker.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

zItemRequestSM::zItemRequestSM(const zOID& theItem, uint16_t theFlags, uint16_t theRequestCode)
    : zServiceRequest(theRequestCode), myItemzOID(theItem), myFlags(theFlags)
{
}

zItemRequestSM::zItemRequestSM(zDecompressor& theSource) : zItemRequestSM(theSource, ItemOnly{})
{
    myFlags = theSource.ReadUShort();
}

zItemRequestSM::zItemRequestSM(zDecompressor& theSource, ItemOnly) : zServiceRequest(theSource)
{
    theSource.ReadzOID(myItemzOID);
}

void zItemRequestSM::LinearizeItem(zLinearizer& theLinearizer)
{
    zServiceRequest::Linearize(theLinearizer);
    theLinearizer.WritezOID(myItemzOID);
}

void zItemRequestSM::Linearize(zLinearizer& theLinearizer)
{
    LinearizeItem(theLinearizer);
    theLinearizer.WriteUShort(myFlags);
}

zSurchargedItemRequestSM::zSurchargedItemRequestSM(const zOID& theItem, uint16_t theFlags, uint16_t theSurcharge,
                                                   uint16_t theRequestCode)
    : zItemRequestSM(theItem, theFlags, theRequestCode), mySurcharge(theSurcharge)
{
}

zSurchargedItemRequestSM::zSurchargedItemRequestSM(zDecompressor& theSource)
    : zItemRequestSM(theSource), mySurcharge(theSource.ReadUShort())
{
}

void zSurchargedItemRequestSM::Linearize(zLinearizer& theLinearizer)
{
    zItemRequestSM::Linearize(theLinearizer);
    theLinearizer.WriteUShort(mySurcharge);
}

// Packs two six-bit sets side by side: requested extents move to bits 0 to 5, missing ones stay at
// bits 6 to 11, so they cannot overlap. Requested 0x0140 with 0x0100 missing gives 0x0005 | 0x0100
// = 0x0105.
uint16_t zItemUpdateRequestSM::MakeContentWord(uint16_t theRequested, uint16_t theMissing)
{
    const uint16_t extents = theRequested & kExtentBits;
    return uint16_t((extents >> 6) | (theMissing & (kExtentBits | 0x0080)));
}

zItemUpdateRequestSM::zItemUpdateRequestSM(const zOID& theItem, uint16_t theFlags, uint16_t thePriority)
    : zItemRequestSM(theItem, 0, kInitialCode), myRequestedFlags(theFlags)
{
    SetRequestCode(thePriority);
    // Starts from everything requested being missing, which stands when the item is not in the
    // store: flags 0x0140 then give the word 0x0145, and the stored time keeps its default.
    uint16_t missing = theFlags & kExtentBits;
    zItemLocker locker(theItem, kPrimaryIndex);
    if (const zItem* item = locker.GetPtrAs<zItem>()) {
        missing = item->GetMissingContent(theFlags & kExtentBits);
        myStoredTime = item->GetLastModified();
    }
    SetFlagWord(MakeContentWord(theFlags, missing));
}

zItemUpdateRequestSM::zItemUpdateRequestSM(zDecompressor& theSource) : zItemRequestSM(theSource, ItemOnly{})
{
    theSource.ReadTime(myStoredTime);
    SetFlagWord(theSource.ReadUShort());
    // Undoes the shift of MakeContentWord: 0x0105 yields 0x0140. Only extent bits come back; other
    // bits of the sender's flags, such as the depth, were not in the word.
    myRequestedFlags = uint16_t((GetFlagWord() & 0x003F) << 6);
}

void zItemUpdateRequestSM::Linearize(zLinearizer& theLinearizer)
{
    LinearizeItem(theLinearizer);
    theLinearizer.WriteTime(myStoredTime);
    theLinearizer.WriteUShort(GetFlagWord());
}

zSurchargedItemUpdateRequestSM::zSurchargedItemUpdateRequestSM(const zOID& theItem, uint16_t theFlags,
                                                               uint16_t theSurcharge, uint16_t thePriority)
    : zItemUpdateRequestSM(theItem, theFlags, thePriority), mySurcharge(theSurcharge)
{
}

zSurchargedItemUpdateRequestSM::zSurchargedItemUpdateRequestSM(zDecompressor& theSource)
    : zItemUpdateRequestSM(theSource), mySurcharge(theSource.ReadUShort())
{
}

void zSurchargedItemUpdateRequestSM::Linearize(zLinearizer& theLinearizer)
{
    zItemUpdateRequestSM::Linearize(theLinearizer);
    theLinearizer.WriteShort(int16_t(mySurcharge));
}
