#pragma once
// The ordered object collection: an object list that compares and hashes by its elements, the base
// of the program's ordered collections (the clipboard's collections of elements and links).
// The base does not own its elements. A copy holds the same elements: a subclass whose destructor
// deletes its members must copy the members themselves, or the two would delete them twice.

#include "platform/core/object_list.h"

#include <cstdint>

class cOrderedCollection : public cObjectList {
    OV_CLASS(cOrderedCollection, cObjectList)

    explicit cOrderedCollection(int32_t theInitialCapacity = 0) : cObjectList(theInitialCapacity) {}
    cOrderedCollection(const cOrderedCollection& theOther) : cObjectList(theOther) {}

    // Equal when the other object is an ordered collection of as many elements, equal in order.
    bool IsEqual(const cObject& theOther) const override;
    // Element by element (Compare), then the shorter collection first; an object that is not an
    // ordered collection is ordered by the root's rule.
    int Compare(const cObject& theOther) const override;
    uint32_t Hash() const override;
};
