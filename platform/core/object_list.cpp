/*
 * Keeps raw object pointers in a vector and finds them by index, by address or by IsEqual. Taking
 * an element out only hands the pointer back; deletion happens in RemoveAndDelete and DeleteAll,
 * and the destructor calls the latter for an owning list. Null entries are allowed.
 */
#include "platform/core/object_list.h"

#include <algorithm>
#include <utility>

cObjectList::cObjectList(int32_t theInitialRoom, Ownership theOwnership) : myOwnership(theOwnership)
{
    Reserve(theInitialRoom);
}

// The copy borrows even from an owning list, since two owners would delete the same elements
// twice.
cObjectList::cObjectList(const cObjectList& theOther)
    : cObject(theOther), myElements(theOther.myElements), myOwnership(Ownership::Borrows)
{
}

cObjectList::cObjectList(cObjectList&& theOther) noexcept
    : myElements(std::move(theOther.myElements)), myOwnership(theOther.myOwnership)
{
    // The source keeps its ownership flag, so it must be left empty or its destructor could delete
    // elements that now belong here.
    theOther.myElements.clear();
}

cObjectList::~cObjectList()
{
    if (IsOwner())
        DeleteAll();
}

void cObjectList::Add(cObject* theElement)
{
    myElements.push_back(theElement);
}

void cObjectList::InsertAt(int32_t theIndex, cObject* theElement)
{
    // With 3 elements, index 9 becomes 3 and index -2 becomes 0.
    int32_t at = std::clamp(theIndex, 0, GetCount());
    myElements.insert(myElements.begin() + at, theElement);
}

cObject* cObjectList::GetAt(int32_t theIndex) const
{
    if (theIndex < 0 || theIndex >= GetCount())
        return nullptr;
    return myElements[static_cast<size_t>(theIndex)];
}

cObject* cObjectList::ReplaceAt(int32_t theIndex, cObject* theElement)
{
    if (theIndex < 0 || theIndex >= GetCount())
        return nullptr;
    return std::exchange(myElements[static_cast<size_t>(theIndex)], theElement);
}

bool cObjectList::Remove(const cObject* theElement)
{
    int32_t at = IndexOf(theElement);
    if (at == kNotFound)
        return false;
    RemoveAt(at);
    return true;
}

cObject* cObjectList::RemoveAt(int32_t theIndex)
{
    if (theIndex < 0 || theIndex >= GetCount())
        return nullptr;
    cObject* element = myElements[static_cast<size_t>(theIndex)];
    myElements.erase(myElements.begin() + theIndex);
    return element;
}

bool cObjectList::RemoveAndDelete(cObject* theElement)
{
    // Removing first means a pointer that is not listed is never deleted, and the entry is gone
    // before the destructor runs.
    if (!Remove(theElement))
        return false;
    delete theElement;
    return true;
}

void cObjectList::RemoveAll()
{
    myElements.clear();
}

void cObjectList::DeleteAll()
{
    // Destructors may add to the list again; those elements go in the next round.
    while (!myElements.empty()) {
        // The walk runs over a separate vector, so destructors can change myElements without
        // disturbing it. Each entry is deleted, so an object must not be listed twice.
        std::vector<cObject*> doomed;
        doomed.swap(myElements);
        for (cObject* element : doomed)
            delete element;
    }
}

int32_t cObjectList::IndexOf(const cObject* theElement) const
{
    auto found = std::find(myElements.begin(), myElements.end(), theElement);
    return found == myElements.end() ? kNotFound : static_cast<int32_t>(found - myElements.begin());
}

cObject* cObjectList::FindEqual(const cObject& theObject) const
{
    // Null entries are skipped because IsEqual needs a real object.
    for (cObject* element : myElements)
        if (element && theObject.IsEqual(*element))
            return element;
    return nullptr;
}

void cObjectList::Reserve(int32_t theRoom)
{
    // A negative room would turn into a huge size_t, so it is ignored like zero.
    if (theRoom > 0)
        myElements.reserve(static_cast<size_t>(theRoom));
}
