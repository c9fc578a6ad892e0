#pragma once
// zOIDPair: an id and the id that replaces it, the element of the pair lists that copies of several
// objects are made through. zOIDPairCollection is such a list, owning its pairs.

#include "platform/core/object_list.h"
#include "items/oid.h"

class zOIDPair : public cObject {
    OV_CLASS(zOIDPair, cObject)

    zOIDPair() = default;
    zOIDPair(const zOID& theFirst, const zOID& theSecond) : myFirst(theFirst), mySecond(theSecond) {}

    const zOID& GetFirst() const { return myFirst; }
    const zOID& GetSecond() const { return mySecond; }
    bool IsNull() const { return myFirst.IsNull() && mySecond.IsNull(); }

    // The one pair of two null ids, the answer when no pair is found.
    static const zOIDPair& GetNullPair();
    // The first pair of theList (all of them zOIDPairs) whose first id is theID, else the null pair.
    static const zOIDPair& FindInList(const cObjectList& theList, const zOID& theID);

private:
    zOID myFirst;
    zOID mySecond;
};

class zOIDPairCollection : public cObjectList {
    OV_CLASS(zOIDPairCollection, cObjectList)

    zOIDPairCollection() : cObjectList(0, Ownership::Owns) {}
    void AddPair(const zOID& theFirst, const zOID& theSecond) { Add(new zOIDPair(theFirst, theSecond)); }
};
