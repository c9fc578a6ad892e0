/*
 * Holds a command id as a base and an offset, so that a handler for a range can tell which id was
 * meant.
 */
#include "items/cmd_id.h"

zCmdId::zCmdId(uint16_t theBase, uint16_t theActual) : myBase(theBase)
{
    // An actual id below the base is refused by SetActual, which leaves the offset 0, so GetActual
    // then answers the base.
    if (theActual != 0)
        SetActual(theActual);
}

int zCmdId::SetActual(uint16_t theActual)
{
    if (theActual == 0) {
        myOffset = 0;
        return 1;
    }
    if (theActual < myBase)
        return 0;
    // With base 100, an actual id of 105 stores 5.
    myOffset = static_cast<uint16_t>(theActual - myBase);
    return 1;
}

// The third word is not ranked, so two ids can compare as 0 and still differ in IsEqual.
int zCmdId::Compare(const cObject& theOther) const
{
    const auto* theId = dynamic_cast<const zCmdId*>(&theOther);
    if (!theId)
        return cObject::Compare(theOther);
    if (myBase != theId->myBase)
        return myBase < theId->myBase ? -1 : 1;
    if (myOffset != theId->myOffset)
        return myOffset < theId->myOffset ? -1 : 1;
    return 0;
}

bool zCmdId::IsEqual(const cObject& theOther) const
{
    const auto* theId = dynamic_cast<const zCmdId*>(&theOther);
    return theId && theId->myBase == myBase && theId->myOffset == myOffset && theId->myThirdWord == myThirdWord;
}
