#pragma once
// Helpers that the files of zItem's operations share; nothing outside items/ includes this.

#include "items/item.h"
#include "items/oid.h"

#include <algorithm>
#include <vector>

// Service ids and temporary ids that the service will renumber: the ids the service knows.
inline bool IsServiceOrTemporary(const zOID& theID)
{
    return theID.GetKind() == zOID::kServiceKind || theID.GetKind() == zOID::kTemporaryKind;
}

// The system folders and bookkeeping objects, by their well-known ids.
inline bool IsWellKnownID(const zOID& theID)
{
    const auto known = GetWellKnownzOIDs();
    return std::any_of(known.begin(), known.end(), [&](const zWellKnownzOID& k) { return k.myID == theID; });
}

// A copy of the item's parents, for walks that lock (and so may change) what they visit.
inline std::vector<zOID> ParentIDsOf(const zItem& theItem)
{
    std::vector<zOID> ids;
    for (uint16_t i = 0; i < theItem.GetParents().GetCount(); ++i)
        ids.push_back(theItem.GetParents().Get(i));
    return ids;
}
