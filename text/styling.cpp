/*
 * Compares stylings by class first, then by value through their own EqualBase.
 */
#include "text/styling.h"

bool zStyling::IsEqual(const cObject& theOther) const
{
    const auto* theStyling = dynamic_cast<const zStyling*>(&theOther);
    return theStyling && theStyling->GetClass() == GetClass() && EqualBase(*theStyling);
}
