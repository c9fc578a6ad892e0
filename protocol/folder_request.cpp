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

void zAddItemToFolderSR::Linearize(zLinearizer& theLinearizer)
{
    myItemzOID.Translate();
    myFolderzOID.Translate();
    {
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

void zAddItemToFolderAtPositionSR::Linearize(zLinearizer& theLinearizer)
{
    zAddItemToFolderSR::Linearize(theLinearizer);
    myPositionzOID.Translate();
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
    zOID inFrontOf = thePosition == kEndPositionzOID ? kGlobalNullzOID : thePosition;
    zItemLocker locker(theFolder);
    if (auto* folder = locker.GetPtrAs<zItem>()) {
        // Where the local list holds the item, or would put it.
        const std::vector<zOID> children = folder->GetChildIDs();
        size_t at = children.size();
        if (auto self = std::find(children.begin(), children.end(), theItem); self != children.end()) {
            at = size_t(self - children.begin()) + 1;
        } else if (thePosition.IsNull()) {
            at = 0;
        } else if (thePosition != kEndPositionzOID) {
            auto after = std::find(children.rbegin(), children.rend(), thePosition);
            at = after != children.rend() ? size_t(children.rend() - after) : std::min<size_t>(1, children.size());
        }
        inFrontOf = at < children.size() ? children[at] : kGlobalNullzOID;
    } else if (thePosition.IsNull()) {
        inFrontOf = kGlobalNullzOID;
    }
    if (inFrontOf == kGlobalNullzOID && thePosition.IsNull())
        return std::make_unique<zAddItemToFolderSR>(theItem, theFolder, kAppend);
    return std::make_unique<zAddItemToFolderAtPositionSR>(theItem, theFolder, inFrontOf, 0);
}

zOID zAddItemToFolderAtPositionSR::PlaceAfter(const std::vector<zOID>& theChildren, const zOID& theInFrontOf)
{
    auto at = std::find(theChildren.begin(), theChildren.end(), theInFrontOf);
    if (theInFrontOf.IsNull() || theInFrontOf == kGlobalNullzOID || at == theChildren.end())
        return kEndPositionzOID;
    return at == theChildren.begin() ? kNullzOID : *(at - 1);
}
