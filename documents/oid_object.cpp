/*
 * Hashes and compares ids by the object they name.
 */
#include "documents/oid_object.h"

uint32_t zOIDObject::Hash() const
{
    // Translate works on the id itself, so a copy is used and the stored key stays as given.
    zOID theID = myKey;
    theID.Translate();
    return theID.GetFirstHalf() ^ theID.GetSecondHalf();
}

bool zOIDObject::IsEqual(const cObject& theOther) const
{
    auto* theKey = dynamic_cast<const zOIDObject*>(&theOther);
    if (!theKey)
        return false;
    if (theKey->myKey == myKey)
        return true;
    zOID theMine = myKey;
    zOID theTheirs = theKey->myKey;
    return theMine.IsSameObject(theTheirs);
}
