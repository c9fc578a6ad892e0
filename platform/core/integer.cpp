/*
 * Compares integers by value, with dynamic_cast telling other classes apart.
 */
#include "platform/core/integer.h"

bool cInteger::IsEqual(const cObject& theOther) const
{
    const auto* other = dynamic_cast<const cInteger*>(&theOther);
    return other && other->myValue == myValue;
}

int cInteger::Compare(const cObject& theOther) const
{
    const auto* other = dynamic_cast<const cInteger*>(&theOther);
    if (!other)
        return cObject::Compare(theOther);
    // Compared, not subtracted: INT32_MIN minus 1 would overflow.
    return myValue < other->myValue ? -1 : (myValue > other->myValue ? 1 : 0);
}
