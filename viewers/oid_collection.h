#pragma once
// zOIDCollection: the ids of the items selected in a viewer, which command 9059 fills: an ordered
// list of zOIDObjects, each a first id and a second one (null when none). It owns its members.

#include "documents/oid_object.h"
#include "documents/ordered_collection.h"

class zOIDCollection : public zOrderedCollection {
    OV_CLASS(zOIDCollection, zOrderedCollection)
    using zOrderedCollection::zOrderedCollection;

    void AddzOID(const zOID& theID) { Add(new zOIDObject(theID)); }
    void AddPair(const zOID& theFirst, const zOID& theSecond) { Add(new zOIDObject(theFirst, theSecond)); }

    // The first or second id of the entry at theIndex; false when there is none.
    bool GetzOIDAt(int32_t theIndex, zOID& theID) const;
    bool GetSecondAt(int32_t theIndex, zOID& theID) const;
    bool SetzOIDAt(int32_t theIndex, const zOID& theID);
    bool SetSecondAt(int32_t theIndex, const zOID& theID);

private:
    const zOIDObject* EntryAt(int32_t theIndex) const;
    // The entry at theIndex replaced by one of theFirst and theSecond.
    bool ReplaceEntry(int32_t theIndex, const zOID& theFirst, const zOID& theSecond);
};
