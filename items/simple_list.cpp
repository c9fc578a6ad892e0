/*
 * Stores fixed-size elements as raw bytes in one heap block, with a count and a capacity, and
 * reads and writes such lists for the store. Allocation and resizing go through SetCapacity, which
 * InsertAt calls when the block is full; elements move by plain memory copies, so no constructors
 * or destructors run for them. The typed lists at the end add element-by-element reading and
 * writing, where the reader relies on a count that was set beforehand.
 */
#include "items/simple_list.h"

#include "platform/core/library_errors.h"
#include "items/list_errors_p.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <algorithm>
#include <cstdlib>

zSimpleList::zSimpleList(uint16_t theCapacity, uint16_t theElementSize) : myElementSize(theElementSize)
{
    SetCapacity(theCapacity);
}

// The element size is set before the assignment, which sizes its block and copy with it.
zSimpleList::zSimpleList(const zSimpleList& theOther) : cObject(theOther), myElementSize(theOther.myElementSize)
{
    *this = theOther;
}

// The element size is not assigned, so both lists must have the same one. Capacity shrinks to the
// source's count.
zSimpleList& zSimpleList::operator=(const zSimpleList& theOther)
{
    if (this == &theOther)
        return *this;
    Clear();
    SetCapacity(theOther.myCount);
    if (theOther.myCount != 0)
        std::memcpy(myElements, theOther.myElements, size_t(theOther.myCount) * myElementSize);
    myCount = theOther.myCount;
    return *this;
}

zSimpleList::~zSimpleList() { std::free(myElements); }

void zSimpleList::Clear()
{
    std::free(myElements);
    myElements = nullptr;
    myCapacity = 0;
    myCount = 0;
}

void zSimpleList::SetCapacity(uint32_t theCapacity)
{
    if (theCapacity > kMaxCount)
        RaiseListTooLong(theCapacity);
    // realloc with size zero may return null, which would look like exhausted memory below.
    if (theCapacity == 0) {
        Clear();
        return;
    }
    // Sizes in full width: 65535 elements of 10 bytes pass 16 bits.
    const size_t bytes = size_t(theCapacity) * myElementSize;
    auto* block = static_cast<uint8_t*>(std::realloc(myElements, bytes));
    // A failed realloc leaves the old block allocated, and the members still describe it when the
    // exception leaves.
    if (!block)
        throw xMemoryExhausted(static_cast<uint32_t>(bytes));
    myElements = block;
    myCapacity = static_cast<uint16_t>(theCapacity);
    // Shrinking below the count drops the elements at the end.
    myCount = std::min(myCount, myCapacity);
}

// Never allocates: a larger count is cut to the capacity, and elements it newly exposes hold
// whatever the block contains.
void zSimpleList::SetCount(uint16_t theCount) { myCount = std::min(theCount, myCapacity); }

// Takes the elements without copying them; theOther keeps this list's former block as spare
// capacity. Both must have the same element size.
void zSimpleList::TakeContents(zSimpleList& theOther)
{
    std::swap(myElements, theOther.myElements);
    std::swap(myCapacity, theOther.myCapacity);
    myCount = theOther.myCount;
    theOther.myCount = 0;
}

void zSimpleList::InsertAt(uint16_t theIndex, const void* theElement)
{
    if (myCount == myCapacity) {
        if (myCount == kMaxCount)
            RaiseListTooLong(uint64_t(myCount) + 1);
        // Near the limit the step is shortened, so the list can still fill up to exactly
        // kMaxCount.
        SetCapacity(std::min<uint32_t>(uint32_t(myCapacity) + kGrowth, kMaxCount));
    }
    // An index past the end appends. With 5 elements and index 2, the 3 from index 2 on move up
    // one place.
    theIndex = std::min(theIndex, myCount);
    uint8_t* at = GetElement(theIndex);
    std::memmove(at + myElementSize, at, size_t(myCount - theIndex) * myElementSize);
    std::memcpy(at, theElement, myElementSize);
    ++myCount;
}

void zSimpleList::RemoveAt(uint16_t theIndex)
{
    if (theIndex >= myCount)
        return;
    uint8_t* at = GetElement(theIndex);
    std::memmove(at, at + myElementSize, size_t(myCount - theIndex - 1) * myElementSize);
    --myCount;
}

std::unique_ptr<zSimpleListIterator> zSimpleList::CreateIterator()
{
    return std::make_unique<zSimpleListIterator>(*this);
}

std::unique_ptr<zSimpleListIterator> zSimpleList::CreateIterator(const zOID& theOwner, uint16_t thePart)
{
    return std::make_unique<zSimpleListIterator>(*this, theOwner, thePart);
}

void zSimpleList::PrepareWrite(zLinearizer& theTarget) const
{
    const uint32_t needed = uint32_t(myCount) * GetElementSize();
    theTarget.MakeRoom(needed);
}

// myIndex stays, so it then names the element that followed the removed one.
void zSimpleListIterator::RemoveCurrent() { myList.RemoveAt(myIndex); }

void ListOfULONG::ReadElements(zDecompressor& theSource)
{
    for (uint16_t i = 0; i < GetCount(); ++i)
        Set(i, theSource.ReadULong());
}

void ListOfULONG::WriteElements(zLinearizer& theTarget) const
{
    PrepareWrite(theTarget);
    for (uint16_t i = 0; i < GetCount(); ++i)
        theTarget.WriteULong(Get(i));
}

void ListOfUSHORT::ReadElements(zDecompressor& theSource)
{
    for (uint16_t i = 0; i < GetCount(); ++i)
        Set(i, theSource.ReadUShort());
}

void ListOfUSHORT::WriteElements(zLinearizer& theTarget) const
{
    PrepareWrite(theTarget);
    for (uint16_t i = 0; i < GetCount(); ++i)
        theTarget.WriteUShort(Get(i));
}

void ListOfzSOID::ReadElements(zDecompressor& theSource)
{
    for (uint16_t i = 0; i < GetCount(); ++i) {
        zSOID part;
        // The id comes before the part, the order in which WriteElements puts them.
        theSource.ReadzOID(part.myzOID);
        part.myPart = theSource.ReadUShort();
        Set(i, part);
    }
}

void ListOfzSOID::WriteElements(zLinearizer& theTarget) const
{
    PrepareWrite(theTarget);
    for (uint16_t i = 0; i < GetCount(); ++i) {
        const zSOID part = Get(i);
        theTarget.WritezOID(part.myzOID);
        theTarget.WriteUShort(part.myPart);
    }
}

void ListOfzOID::ReadElements(zDecompressor& theSource)
{
    for (uint16_t i = 0; i < GetCount(); ++i) {
        zOID id;
        theSource.ReadzOID(id);
        Set(i, id);
    }
}

void ListOfzOID::WriteElements(zLinearizer& theTarget) const
{
    PrepareWrite(theTarget);
    for (uint16_t i = 0; i < GetCount(); ++i)
        theTarget.WritezOID(Get(i));
}
