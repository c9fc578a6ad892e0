#include "platform/core/list_iterator.h"

#include "platform/core/object_list.h"

#include <algorithm>

cListIterator::cListIterator(const cObjectList& theList, Direction theDirection)
    : myList(&theList), myDirection(theDirection)
{
    Reset();
}

cListIterator::cListIterator(const cObjectList& theList, const cObject* theStart, Direction theDirection)
    : cListIterator(theList, theDirection)
{
    int32_t at = theStart ? theList.IndexOf(theStart) : cObjectList::kNotFound;
    if (at != cObjectList::kNotFound)
        myIndex = myDirection == Direction::Forward ? at - 1 : at + 1;
}

void cListIterator::Reset()
{
    myCurrent = nullptr;
    myIsDone = false;
    myIndex = myDirection == Direction::Forward ? -1 : myList->GetCount();
}

int32_t cListIterator::CurrentIndex() const
{
    if (myList->GetAt(myIndex) == myCurrent)
        return myIndex;
    int32_t moved = myList->IndexOf(myCurrent);
    if (moved != cObjectList::kNotFound)
        return moved;
    // The current element left the list: the element that followed it now stands at its index.
    return myDirection == Direction::Forward ? myIndex - 1 : myIndex;
}

bool cListIterator::Step()
{
    if (myIsDone)
        return false;
    // Clamped, so that a walk backwards over a list that has shrunk goes on from its end.
    int32_t from = std::clamp(myCurrent ? CurrentIndex() : myIndex, -1, myList->GetCount());
    int32_t next = from + (myDirection == Direction::Forward ? 1 : -1);
    if (next < 0 || next >= myList->GetCount()) {
        myCurrent = nullptr;
        myIsDone = true;
        return false;
    }
    myIndex = next;
    myCurrent = myList->GetAt(next);
    return true;
}
