#include "documents/aggregate_element.h"

#include "documents/document_secondary.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <algorithm>

zAggregateElement::zAggregateElement()
{
    myChildren.reserve(kInitialRoom);
}

zAggregateElement::zAggregateElement(zDocumentSecondary& theBody, uint16_t theRequestedID)
    : zObjectsElement(theBody, theRequestedID)
{
    myChildren.reserve(kInitialRoom);
}

zAggregateElement::zAggregateElement(zDecompressor& theSource) : zObjectsElement(theSource), myLoaded(false)
{
    myChildCount = theSource.ReadUShort();
}

zAggregateElement::zAggregateElement(zAggregateElement& theSource)
    : zObjectsElement(theSource), myLoaded(theSource.myLoaded), myChildCount(theSource.myChildCount),
      myChildren(theSource.myChildren)
{
}

void zAggregateElement::Linearize(zLinearizer& theLinearizer)
{
    zObjectsElement::Linearize(theLinearizer);
    theLinearizer.WriteUShort(myChildCount);
}

void zAggregateElement::AttachToBody(zDocumentSecondary* theBody)
{
    zObjectsElement::AttachToBody(theBody);
    if (myLoaded || !theBody)
        return;
    if (myChildCount == 0) {
        myChildren.clear();
        myLoaded = true;
        return;
    }
    if (zDecompressor* theSource = GetChildDecompressor())
        ReadChildren(*theSource);
}

void zAggregateElement::ReadContent(zDecompressor& theSource)
{
    if (GetLength() > theSource.GetRemaining())
        zDecompressor::RaiseMalformed("an aggregate's children are shorter than its length");
    zDecompressor theChildren(theSource.GetBuffer() + theSource.GetPosition(), GetLength(), 0);
    theSource.Skip(GetLength());
    ReadChildren(theChildren);
}

void zAggregateElement::LinearizeWithContent(zLinearizer& theLinearizer)
{
    // The record carries the list in memory, which may be newer than the stored content.
    const uint16_t thePart = GetPartNumber();
    const uint32_t thePosition = GetPosition();
    const uint32_t theLength = GetLength();
    SetStoredRange(thePart, thePosition, uint32_t(myChildCount) * 2);
    Linearize(theLinearizer);
    SetStoredRange(thePart, thePosition, theLength);
    WriteChildren(theLinearizer);
}

uint16_t zAggregateElement::GetChild(uint16_t theIndex) const
{
    return theIndex < myChildren.size() ? uint16_t(myChildren[theIndex] & 0xFFFF) : 0;
}

void zAggregateElement::WriteChildren(zLinearizer& theLinearizer) const
{
    for (uint16_t theIndex = 0; theIndex < myChildCount; ++theIndex)
        theLinearizer.WriteUShort(GetChild(theIndex));
}

void zAggregateElement::ReadChildren(zDecompressor& theSource)
{
    if (uint64_t(myChildCount) * 2 > theSource.GetRemaining())
        zDecompressor::RaiseMalformed("an aggregate holds fewer children than its count");
    std::vector<uint32_t> theRead;
    theRead.reserve(std::max<uint16_t>(myChildCount, kInitialRoom));
    for (uint16_t theIndex = 0; theIndex < myChildCount; ++theIndex)
        theRead.push_back(theSource.ReadUShort());
    myChildren = std::move(theRead);
    myLoaded = true;
}

bool zAggregateElement::AddChild(uint16_t theID)
{
    myChildren.push_back(theID);
    myChildCount = uint16_t(myChildren.size());
    return true;
}

void zAggregateElement::SetChild(uint16_t theIndex, uint16_t theID)
{
    if (theIndex < myChildren.size())
        myChildren[theIndex] = theID;
}

bool zAggregateElement::InsertChild(uint16_t theID, uint16_t theIndex)
{
    const size_t theAt = std::min<size_t>(theIndex, myChildren.size());
    myChildren.insert(myChildren.begin() + long(theAt), theID);
    myChildCount = uint16_t(myChildren.size());
    return true;
}

void zAggregateElement::RemoveChild(uint16_t theID)
{
    auto theAt = std::find(myChildren.begin(), myChildren.end(), uint32_t(theID));
    if (theAt == myChildren.end())
        return;
    myChildren.erase(theAt);
    myChildCount = uint16_t(myChildren.size());
}

void zAggregateElement::RemoveChildAt(uint16_t theIndex)
{
    if (theIndex >= myChildren.size())
        return;
    myChildren.erase(myChildren.begin() + theIndex);
    myChildCount = uint16_t(myChildren.size());
}
