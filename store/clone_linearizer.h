#pragma once
// zCloneLinearizer: writes an object with its ids mapped through a pair list, so that a copy made
// from the bytes refers to the copies of the objects copied with it. The caller's ids and lists
// are left as they are.

#include "store/linearizer.h"

class cObjectList;

class zCloneLinearizer : public zLinearizer {
    OV_CLASS(zCloneLinearizer, zLinearizer)

    // Store form; thePairs may be null (nothing is mapped).
    explicit zCloneLinearizer(const cObjectList* thePairs) : myPairs(thePairs) {}

    void WritezOID(const zOID& theID) override;
    void WritezOIDList(const zSimplezOIDList& theList) override;

private:
    zOID Map(const zOID& theID) const;

    const cObjectList* myPairs;
};
