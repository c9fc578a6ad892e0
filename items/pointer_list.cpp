/*
 * Keeps raw pointers in a vector and tracks its own 16-bit capacity beside it. Ownership crosses
 * the list's edge as unique_ptr: insertion releases the pointer into the array, and removal wraps
 * it again for the caller. Reading builds elements through the typed list's ReadElement and
 * appends them by InsertAt, while writing walks the array through WriteElement. Iterators edit
 * through the same list calls and then flag the locked owner as changed.
 */
#include "items/pointer_list.h"

#include "platform/core/dyn_string.h"
#include "platform/core/file_spec.h"
#include "items/list_errors_p.h"
#include "items/storable.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <algorithm>

zPointerList::zPointerList(uint16_t theCapacity) { Reserve(theCapacity); }

void zPointerList::DeleteAll()
{
    // Take the elements out first, so that an element's destructor never sees a half-empty list.
    std::vector<cObject*> elements;
    elements.swap(myElements);
    for (cObject* element : elements)
        DeleteElement(element);
}

void zPointerList::Reserve(uint32_t theCapacity)
{
    // Tested at 32 bits, before the cast below could wrap a larger request into a small capacity.
    if (theCapacity > kMaxCount)
        RaiseListTooLong(theCapacity);
    theCapacity = std::max<uint32_t>(theCapacity, GetCount());
    // Swapping with an empty vector gives the memory back, which reserve(0) would not do.
    if (theCapacity == 0)
        std::vector<cObject*>().swap(myElements);
    else
        myElements.reserve(theCapacity);
    myCapacity = static_cast<uint16_t>(theCapacity);
}

void zPointerList::InsertAt(uint16_t theIndex, std::unique_ptr<cObject> theElement)
{
    if (IsFull()) {
        if (GetCount() == kMaxCount)
            RaiseListTooLong(uint64_t(kMaxCount) + 1);
        // A full list of 8 grows to 16; one of 65530 stops at 65535 instead of 65538.
        Reserve(std::min<uint32_t>(uint32_t(myCapacity) + kGrowth, kMaxCount));
    }
    // An index past the end appends: 9 in a list of 3 becomes 3.
    theIndex = std::min(theIndex, GetCount());
    myElements.insert(myElements.begin() + theIndex, theElement.release());
}

std::unique_ptr<cObject> zPointerList::RemoveAt(uint16_t theIndex)
{
    if (theIndex >= GetCount())
        return nullptr;
    std::unique_ptr<cObject> element(myElements[theIndex]);
    myElements.erase(myElements.begin() + theIndex);
    return element;
}

std::unique_ptr<zPointerListIterator> zPointerList::CreateIterator(const zOID& theOwner, uint16_t thePart)
{
    return std::make_unique<zPointerListIterator>(*this, theOwner, thePart);
}

std::unique_ptr<zPointerListIterator> zPointerList::CreateIterator()
{
    return std::make_unique<zPointerListIterator>(*this);
}

void zPointerList::ReadElements(zDecompressor& theSource, uint16_t theCount)
{
    // The sum is 32 bits wide, so 65530 held plus 10 more gives 65540 and raises before any
    // element is read. The count itself is the caller's to read from the stream.
    Reserve(uint32_t(GetCount()) + theCount);
    for (uint16_t i = 0; i < theCount; ++i)
        InsertAt(GetCount(), ReadElement(theSource));
}

void zPointerList::WriteElements(zLinearizer& theTarget) const
{
    theTarget.MakeRoom(uint32_t(GetCount()) * GetElementSize());
    for (const cObject* element : myElements)
        WriteElement(theTarget, *element);
}

std::unique_ptr<cObject> ListOfcDynString::ReadElement(zDecompressor& theSource)
{
    auto text = std::make_unique<cDynString>();
    theSource.ReadString(*text);
    return text;
}

void ListOfcDynString::WriteElement(zLinearizer& theTarget, const cObject& theElement) const
{
    // The cast is unchecked, though InsertAt accepts any cObject: this list must hold nothing but
    // cDynString.
    theTarget.WriteString(static_cast<const cDynString&>(theElement).View());
}

std::unique_ptr<cObject> ListOfcFileSpec::ReadElement(zDecompressor& theSource)
{
    auto spec = std::make_unique<cFileSpec>();
    theSource.ReadFileSpec(*spec);
    return spec;
}

void ListOfcFileSpec::WriteElement(zLinearizer& theTarget, const cObject& theElement) const
{
    theTarget.WriteFileSpec(static_cast<const cFileSpec&>(theElement));
}

void zPointerListIterator::MarkOwnerChanged()
{
    if (zStorable* owner = myOwner.GetPtr())
        owner->SetStateFlags(zStorable::kMarkChanged, true);
}

void zPointerListIterator::Insert(std::unique_ptr<cObject> theElement)
{
    myList.InsertAt(myIndex, std::move(theElement));
    MarkOwnerChanged();
}

std::unique_ptr<cObject> zPointerListIterator::RemoveCurrent()
{
    if (IsDone())
        return nullptr;
    // The index stays put, so the following element becomes current: removing B at 1 from A, B, C
    // leaves the iterator on C. A loop that removes must not call Next as well.
    std::unique_ptr<cObject> element = myList.RemoveAt(myIndex);
    MarkOwnerChanged();
    return element;
}

void zPointerListIterator::DeleteCurrent()
{
    // The element is already out of the list and the owner marked when the virtual DeleteElement
    // receives it.
    if (std::unique_ptr<cObject> element = RemoveCurrent())
        myList.DeleteElement(element.release());
}

void zPointerListIterator::DeleteAll()
{
    myList.DeleteAll();
    myIndex = 0;
    MarkOwnerChanged();
}
