/*
 * Writes and reads sort keys as bare pairs of 16-bit words, so Read must take them in the order
 * Write puts them.
 */
#include "query/sort_criterion.h"

#include "store/decompressor.h"
#include "store/linearizer.h"

void zSortCriterion::Write(zLinearizer& theLinearizer) const
{
    theLinearizer.WriteUShort(myAttribute);
    theLinearizer.WriteUShort(myDirection);
}

void zSortCriterion::Read(zDecompressor& theSource)
{
    myAttribute = theSource.ReadUShort();
    myDirection = theSource.ReadUShort();
}

void zSortCriterion::WriteKeys(zLinearizer& theLinearizer, const Keys& theKeys)
{
    for (const zSortCriterion& theKey : theKeys)
        theKey.Write(theLinearizer);
}

void zSortCriterion::ReadKeys(zDecompressor& theSource, Keys& theKeys)
{
    // The array's fixed size is the count: three keys, six words.
    for (zSortCriterion& theKey : theKeys)
        theKey.Read(theSource);
}
