#pragma once
// Walks a cObjectList forwards or backwards. An iterator starts just before its first element: each
// Step moves to the next element in its direction and answers whether it reached one.

#include "platform/core/object.h"

#include <cstdint>

class cObjectList;

class cListIterator : public cObject {
    OV_CLASS(cListIterator, cObject)

    enum class Direction : uint8_t { Backward = 0, Forward = 1 };

    // Starts at the end the walk begins from: the first step reaches the first element (forward)
    // or the last one (backward).
    explicit cListIterator(const cObjectList& theList, Direction theDirection = Direction::Forward);
    // Starts just before theStart, so that the first step reaches it. A null start, or one that is
    // not in the list, starts at the end as above.
    cListIterator(const cObjectList& theList, const cObject* theStart, Direction theDirection);

    // Moves to the next element in the iterator's direction; false (and no current element) once
    // the walk has passed the end. The walk follows the live list: when elements are inserted or
    // removed meanwhile, it goes on from the current element, or from where it stood when the
    // current element itself was removed.
    bool Step();
    // The element the last step reached; null before the first step and after the end.
    cObject* GetCurrent() const { return myCurrent; }
    bool IsDone() const { return myIsDone; }
    Direction GetDirection() const { return myDirection; }
    const cObjectList& GetList() const { return *myList; }

    // Back to the end the walk begins from, as a new iterator in this direction.
    void Reset();

private:
    int32_t CurrentIndex() const;

    const cObjectList* myList;
    Direction myDirection;
    cObject* myCurrent = nullptr;
    int32_t myIndex = -1;      // where myCurrent stood; the starting position before the first step
    bool myIsDone = false;
};
