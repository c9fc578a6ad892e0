/*
 * Ties a styling to its root through a counted reference and turns that tie into one stored word
 * and back. The constructors start with a null base and go through SetBase, as do assignment and
 * detaching, so the count is kept in one place and the destructor gives back what is still held.
 * Linearize needs the base to have its table index already, so bases must be numbered first.
 */
#include "text/based_styling.h"

#include "store/decompressor.h"
#include "store/linearizer.h"
#include "text/linear_text.h"

zBasedStyling::zBasedStyling(uint16_t theStyleId, zBasedStyling* theBase) : myStyleId(theStyleId), myBase(nullptr)
{
    SetBase(theBase);
}

zBasedStyling::zBasedStyling(const zBasedStyling& theOther) : zStyling(theOther), myStyleId(theOther.myStyleId), myBase(nullptr)
{
    SetBase(theOther.myBase);
}

zBasedStyling& zBasedStyling::operator=(const zBasedStyling& theOther)
{
    if (this != &theOther) {
        myStyleId = theOther.myStyleId;
        SetBase(theOther.myBase);
    }
    return *this;
}

zBasedStyling::~zBasedStyling()
{
    if (myBase)
        myBase->Release();
}

zBasedStyling::zBasedStyling(zDecompressor& theSource, const std::vector<zStyling*>& theRead, bool theBased,
                             uint16_t theKind, zBasedStyling* theDefaultBase)
    : myStyleId(0), myBase(nullptr)
{
    const uint16_t theWord = theSource.ReadUShort();
    if (!theBased) {
        myStyleId = theWord;
        return;
    }
    // Word 0 is taken before the lookup, so place 0 of theRead is not used. With three entries in
    // theRead, word 2 finds the last one and word 3 gives null, which the check below refuses.
    zStyling* theBase = theWord == 0 ? theDefaultBase : (theWord < theRead.size() ? theRead[theWord] : nullptr);
    // A base the program never wrote: refused, so that no styling is based on the wrong kind.
    if (!theBase || theBase->GetKind() != theKind)
        RaiseLinearTextError(kLinearTextReadError, "based styling without a base of its kind");
    SetBase(static_cast<zBasedStyling*>(theBase));
    // The single word was spent on the base's number, so the style id has to come from the base.
    myStyleId = myBase->myStyleId;
}

void zBasedStyling::SetBase(zBasedStyling* theBase)
{
    // The new base gains its reference before the old one loses its own. Setting the same base
    // again therefore cannot drop its count to zero in between.
    if (theBase)
        theBase->AddRef();
    if (myBase)
        myBase->Release();
    myBase = theBase;
}

void zBasedStyling::Linearize(zLinearizer& theLinearizer) const
{
    theLinearizer.WriteUShort(myBase ? myBase->GetTableIndex() : myStyleId);
}

bool zBasedStyling::SameStyleAndBase(const zStyling& theOther) const
{
    if (theOther.GetKind() != GetKind())
        return false;
    const auto& theBased = static_cast<const zBasedStyling&>(theOther);
    // Bases are compared by address: two equal but separate root objects make their based stylings
    // differ.
    return theBased.myStyleId == myStyleId && theBased.myBase == myBase;
}

bool zBasedStyling::EqualBase(const zStyling& theOther) const
{
    return SameStyleAndBase(theOther);
}
