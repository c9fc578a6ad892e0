#pragma once
// Where an item stands, as the browsers' rules ask it. Private to browsers/.

#include "items/item.h"
#include "items/item_locker.h"
#include "items/oid.h"

// A local-only id (kind 5): the service never sees it.
inline bool IsLocalzOID(const zOID& theID)
{
    return theID.GetKind() == zOID::kLocalKind;
}

// theItem is theFolder, or lies in it through its folders at any depth.
inline bool IsOrLiesWithin(const zOID& theItem, const zOID& theFolder)
{
    if (theItem == theFolder)
        return true;
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    return item && item->IsDescendantOf(theFolder, false);
}
