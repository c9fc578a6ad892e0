/*
 * Reads, writes and applies the answers to list requests. The base class handles the message part,
 * folder, attribute and time, and each derived class adds its own lists behind them, so a reading
 * constructor and its Linearize must keep the same field order. ApplyToFolder is the common way
 * in: it locks the folder and passes the child list to the virtual ApplyTo, which replaces the
 * list or changes it.
 */
#include "protocol/list_response.h"

#include "items/attribute_ids.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <vector>

zListResponse::zListResponse(const zOID& theFolder, uint16_t theAttribute, uint16_t theMessageNumber)
    : zServiceMessage(theMessageNumber), myFolderzOID(theFolder), myAttribute(theAttribute)
{
}

zListResponse::zListResponse(zDecompressor& theSource) : zServiceMessage(theSource)
{
    theSource.ReadzOID(myFolderzOID);
    myAttribute = theSource.ReadUShort();
    theSource.ReadTime(myTime);
}

void zListResponse::Linearize(zLinearizer& theLinearizer)
{
    zServiceMessage::Linearize(theLinearizer);
    theLinearizer.WritezOID(myFolderzOID);
    theLinearizer.WriteUShort(myAttribute);
    theLinearizer.WriteTime(myTime);
}

namespace {

// One program-wide empty list per use, so that what a caller was handed stays the same list.
template <class List, int theUse>
const List& EmptyList()
{
    // theUse is part of the instantiation, so the removed and added lists are two separate objects
    // although both are a zSimplezOIDList.
    static const List theList;
    return theList;
}

} // namespace

const zSimplezOIDList& zListResponse::EmptyRemoved() { return EmptyList<zSimplezOIDList, 0>(); }

const zSimplezOIDList& zListResponse::EmptyAdded() { return EmptyList<zSimplezOIDList, 1>(); }

const ListOfUSHORT& zListResponse::EmptyPositions() { return EmptyList<ListOfUSHORT, 0>(); }

const ListOfUSHORT& zListResponse::EmptyAddedPositions() { return EmptyList<ListOfUSHORT, 1>(); }

// A folder keeps one list, its children; every other attribute is a list the folder does not hold.
bool zListResponse::IsSameList(uint16_t theAttribute) const { return theAttribute == myAttribute; }

uint16_t zListResponse::ApplyToFolder()
{
    // The lock lasts until the return, so it covers the whole change of the child list.
    zItemLocker locker(myFolderzOID, kPrimaryIndex);
    if (zFolder* folder = locker.GetPtrAs<zFolder>(); folder && myAttribute == aidChildren)
        folder->ChangeChildList([this](zSimplezOIDList& theChildren) { ApplyTo(theChildren); });
    // Set even when no folder was found or the attribute is not the child list, so the answer is
    // kApplied in every case. From here on zListContentsSM hands out the empty added list.
    myApplied = 1;
    return kApplied;
}

zListContentsSM::zListContentsSM(const zOID& theFolder, uint16_t theAttribute, uint16_t theMessageNumber)
    : zListResponse(theFolder, theAttribute, theMessageNumber)
{
}

zListContentsSM::zListContentsSM(zDecompressor& theSource) : zListResponse(theSource)
{
    theSource.ReadzOIDList(myIDs);
}

void zListContentsSM::Linearize(zLinearizer& theLinearizer)
{
    zListResponse::Linearize(theLinearizer);
    theLinearizer.WritezOIDList(myIDs);
}

void zListContentsSM::ApplyTo(zSimplezOIDList& theChildren) { theChildren.TakeContents(myIDs); }

zListDeltaContentsSM::zListDeltaContentsSM(const zOID& theFolder, uint16_t theAttribute, uint16_t theMessageNumber)
    : zListResponse(theFolder, theAttribute, theMessageNumber)
{
}

zListDeltaContentsSM::zListDeltaContentsSM(zDecompressor& theSource) : zListResponse(theSource)
{
    theSource.ReadValueList(myPositions);
    theSource.ReadzOIDList(myAdded);
    theSource.ReadzOIDList(myRemoved);
}

void zListDeltaContentsSM::Linearize(zLinearizer& theLinearizer)
{
    zListResponse::Linearize(theLinearizer);
    theLinearizer.WriteValueList(myPositions);
    theLinearizer.WritezOIDList(myAdded);
    theLinearizer.WritezOIDList(myRemoved);
}

const ListOfUSHORT& zListDeltaContentsSM::GetPositions() const
{
    // Added ids without positions are answered with the shared empty list, the same one
    // zNewMailMessageListResponseSM hands out.
    if (myPositions.GetCount() == 0 && myAdded.GetCount() != 0)
        return EmptyAddedPositions();
    return myPositions;
}

void zListDeltaContentsSM::ApplyTo(zSimplezOIDList& theChildren)
{
    zSimplezOIDListIterator it(theChildren);
    // Removal comes first because the positions count in the list without the removed ids. With
    // children A B C, A removed and D added at position 2, the result is B D C; placing D first
    // would give D B C.
    it.RemoveAll(myRemoved);
    // Stays empty when no positions came, and PlaceEntries then appends the added ids.
    std::vector<uint16_t> positions(myPositions.GetCount());
    for (uint16_t i = 0; i < myPositions.GetCount(); ++i)
        positions[i] = myPositions.Get(i);
    it.PlaceEntries(myAdded.GetIDs(), positions);
}
