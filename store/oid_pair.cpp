/*
 * Searches a pair list from the front and answers by reference, so a miss yields the shared null
 * pair, never a pointer.
 */
#include "store/oid_pair.h"

const zOIDPair& zOIDPair::GetNullPair()
{
    static const zOIDPair theNullPair;
    return theNullPair;
}

const zOIDPair& zOIDPair::FindInList(const cObjectList& theList, const zOID& theID)
{
    for (int32_t i = 0; i < theList.GetCount(); ++i) {
        const auto* pair = static_cast<const zOIDPair*>(theList.GetAt(i));
        if (pair && pair->GetFirst() == theID)
            return *pair;
    }
    return GetNullPair();
}
