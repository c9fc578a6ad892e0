/*
 * Builds, writes and reads the requests that add an item to a folder or take it out. Writing an
 * add first translates its ids, then looks the item up to settle the kMadeLocally bit, and only
 * then emits the fields, which the reading constructors take in the same order. The remove request
 * shares the id fields but bypasses translation and the option word. MakeAdd picks the plain or
 * the positioned add by consulting the local folder's list.
 */
#include "protocol/folder_request.h"

#include "items/item.h"
#include "items/item_locker.h"
#include "items/storable.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <algorithm>

zAddItemToFolderSR::zAddItemToFolderSR(const zOID& theItem, const zOID& theFolder, uint16_t theOptions)
    : zAddItemToFolderSR(theItem, theFolder, theOptions, kRequestCode)
{
}

// Stops right after the folder id, so the calling constructor decides whether an option word
// follows; until one is read the options are 0.
zAddItemToFolderSR::zAddItemToFolderSR(zDecompressor& theSource, IdsOnly) : zServiceRequest(theSource), myOptions(0)
{
    theSource.ReadzOID(myItemzOID);
    theSource.ReadzOID(myFolderzOID);
}

zAddItemToFolderSR::zAddItemToFolderSR(zDecompressor& theSource) : zAddItemToFolderSR(theSource, IdsOnly{})
{
    myOptions = theSource.ReadUShort();
}

void zAddItemToFolderSR::LinearizeIds(zLinearizer& theLinearizer)
{
    zServiceRequest::Linearize(theLinearizer);
    theLinearizer.WritezOID(myItemzOID);
    theLinearizer.WritezOID(myFolderzOID);
}

void zAddItemToFolderSR::TranslateIds()
{
    myItemzOID.Translate();
    myFolderzOID.Translate();
}

void zAddItemToFolderSR::Linearize(zLinearizer& theLinearizer)
{
    // This call is virtual, so a positioned add has its position translated here too, before any
    // field is written. It must precede the lookup below, which uses the item's translated id.
    TranslateIds();
    {
        // An item that is not found leaves the bit as the caller set it. The inner block releases
        // the locker before writing starts.
        zItemLocker item(myItemzOID, kPrimaryIndex);
        if (item && !item.GetPtr()->HasState(zStorable::kFromService))
            myOptions |= kMadeLocally;
    }
    LinearizeIds(theLinearizer);
    theLinearizer.WriteUShort(myOptions);
}

zAddItemToFolderAtPositionSR::zAddItemToFolderAtPositionSR(const zOID& theItem, const zOID& theFolder,
                                                           const zOID& thePosition, uint16_t theOptions)
    : zAddItemToFolderSR(theItem, theFolder, theOptions), myPositionzOID(thePosition)
{
}

zAddItemToFolderAtPositionSR::zAddItemToFolderAtPositionSR(zDecompressor& theSource) : zAddItemToFolderSR(theSource)
{
    theSource.ReadzOID(myPositionzOID);
}

void zAddItemToFolderAtPositionSR::TranslateIds()
{
    zAddItemToFolderSR::TranslateIds();
    myPositionzOID.Translate();
}

void zAddItemToFolderAtPositionSR::Linearize(zLinearizer& theLinearizer)
{
    zAddItemToFolderSR::Linearize(theLinearizer);
    theLinearizer.WritezOID(myPositionzOID);
}

zRemoveItemFromFolderSR::zRemoveItemFromFolderSR(const zOID& theItem, const zOID& theFolder)
    : zAddItemToFolderSR(theItem, theFolder, kRemoveOptions, kRequestCode)
{
}

zRemoveItemFromFolderSR::zRemoveItemFromFolderSR(zDecompressor& theSource) : zAddItemToFolderSR(theSource, IdsOnly{}) {}

void zRemoveItemFromFolderSR::Linearize(zLinearizer& theLinearizer) { LinearizeIds(theLinearizer); }

std::unique_ptr<zAddItemToFolderSR> zAddItemToFolderAtPositionSR::MakeAdd(const zOID& theItem, const zOID& theFolder,
                                                                          const zOID& thePosition)
{
    {
        // Placed here already: the service is told the place the item has in the local list, which
        // is where zFolder::AddChild put it even for a position that is not a child.
        zItemLocker locker(theFolder);
        if (auto* folder = locker.GetPtrAs<zItem>()) {
            const std::vector<zOID> children = folder->GetChildIDs();
            // With children A, B, C, adding C gives position B, while adding A gives kNullzOID,
            // meaning first. The test for begin also keeps self - 1 inside the list.
            if (auto self = std::find(children.begin(), children.end(), theItem); self != children.end())
                return std::make_unique<zAddItemToFolderAtPositionSR>(
                    theItem, theFolder, self == children.begin() ? kNullzOID : *(self - 1), 0);
        }
    }
    // A null argument means that no position was asked for and yields an append, whereas a null
    // position inside a positioned request means first.
    if (thePosition.IsNull())
        return std::make_unique<zAddItemToFolderSR>(theItem, theFolder, kAppend);
    const zOID after = thePosition == kEndPositionzOID ? kGlobalNullzOID : thePosition;
    return std::make_unique<zAddItemToFolderAtPositionSR>(theItem, theFolder, after, 0);
}
