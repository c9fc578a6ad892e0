#pragma once
// zOIDCollection: the ids of the items selected in a viewer, which command 9059 fills; it owns
// its members (zOIDObjects).

#include "documents/oid_object.h"
#include "documents/ordered_collection.h"

class zOIDCollection : public zOrderedCollection {
    OV_CLASS(zOIDCollection, zOrderedCollection)
    using zOrderedCollection::zOrderedCollection;

    void AddzOID(const zOID& theID) { Add(new zOIDObject(theID)); }
};
