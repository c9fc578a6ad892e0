/*
 * Both write methods put ids through Map, which answers the second id of the pair found, before
 * the base class writes them.
 */
#include "store/clone_linearizer.h"

#include "items/simple_oid_list.h"
#include "store/oid_pair.h"

zOID zCloneLinearizer::Map(const zOID& theID) const
{
    if (!myPairs)
        return theID;
    const zOIDPair& pair = zOIDPair::FindInList(*myPairs, theID);
    // A null pair means no match, so the id stays unchanged.
    return pair.IsNull() ? theID : pair.GetSecond();
}

void zCloneLinearizer::WritezOID(const zOID& theID) { zLinearizer::WritezOID(Map(theID)); }

void zCloneLinearizer::WritezOIDList(const zSimplezOIDList& theList)
{
    zSimplezOIDList copy(theList);
    copy.SetFlags(theList.GetFlags());
    for (uint16_t i = 0; i < copy.GetCount(); ++i)
        copy.GetArray()[i] = Map(copy[i]);
    zLinearizer::WritezOIDList(copy);
}
