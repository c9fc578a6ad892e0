#pragma once
// zOrderedCollection: the program's ordered collection of objects, which owns its members: deleting
// it deletes them. The clipboard's collections of elements are of this kind.
//
// It has no copy: two collections of the same members would delete them twice.

#include "platform/core/ordered_collection.h"

#include <cstdint>

class zOrderedCollection : public cOrderedCollection {
    OV_CLASS(zOrderedCollection, cOrderedCollection)

    explicit zOrderedCollection(int32_t theInitialCapacity = 0) : cOrderedCollection(theInitialCapacity) {}
    zOrderedCollection(const zOrderedCollection&) = delete;
    zOrderedCollection& operator=(const zOrderedCollection&) = delete;
    ~zOrderedCollection() override { DeleteAll(); }

    // The first member equal to theObject (its IsEqual), or null.
    cObject* Find(const cObject& theObject) const;
};
