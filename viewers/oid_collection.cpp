#include "viewers/oid_collection.h"

const zOIDObject* zOIDCollection::EntryAt(int32_t theIndex) const
{
    if (theIndex < 0 || theIndex >= GetCount())
        return nullptr;
    return dynamic_cast<const zOIDObject*>(GetAt(theIndex));
}

bool zOIDCollection::GetzOIDAt(int32_t theIndex, zOID& theID) const
{
    const zOIDObject* entry = EntryAt(theIndex);
    if (entry)
        theID = entry->GetzOID();
    return entry != nullptr;
}

bool zOIDCollection::GetSecondAt(int32_t theIndex, zOID& theID) const
{
    const zOIDObject* entry = EntryAt(theIndex);
    if (entry)
        theID = entry->GetCompanion();
    return entry != nullptr;
}

bool zOIDCollection::SetzOIDAt(int32_t theIndex, const zOID& theID)
{
    const zOIDObject* entry = EntryAt(theIndex);
    return entry && ReplaceEntry(theIndex, theID, entry->GetCompanion());
}

bool zOIDCollection::SetSecondAt(int32_t theIndex, const zOID& theID)
{
    const zOIDObject* entry = EntryAt(theIndex);
    return entry && ReplaceEntry(theIndex, entry->GetzOID(), theID);
}

bool zOIDCollection::ReplaceEntry(int32_t theIndex, const zOID& theFirst, const zOID& theSecond)
{
    // The ids are the entry's hash key, so an entry is replaced rather than changed; the index
    // holds an entry, so the list takes the new one.
    delete ReplaceAt(theIndex, new zOIDObject(theFirst, theSecond));
    return true;
}
