/*
 * Searches in collection order with each member's own IsEqual, skipping null members.
 */
#include "documents/ordered_collection.h"

cObject* zOrderedCollection::Find(const cObject& theObject) const
{
    for (cObject* theMember : *this)
        if (theMember && theMember->IsEqual(theObject))
            return theMember;
    return nullptr;
}
