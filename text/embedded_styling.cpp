/*
 * Stores and compares an embedded object's styling by its 16-bit index, checking the kind before
 * the cast that equality needs.
 */
#include "text/embedded_styling.h"

#include "store/decompressor.h"
#include "store/linearizer.h"

zEmbeddedStyling::zEmbeddedStyling(zDecompressor& theSource) : myObjectIndex(theSource.ReadUShort()) {}

void zEmbeddedStyling::Linearize(zLinearizer& theLinearizer) const
{
    theLinearizer.WriteUShort(myObjectIndex);
}

bool zEmbeddedStyling::EqualBase(const zStyling& theOther) const
{
    return theOther.GetKind() == EmbeddedKind &&
           static_cast<const zEmbeddedStyling&>(theOther).myObjectIndex == myObjectIndex;
}
