/*
 * Resolves the look of characters through a chain of bases and carries out the changes of style
 * commands. Family, size and colour come from the nearest styling that does not inherit them,
 * while style bits are ORed over the whole chain and then cut by the mask of the styling that is
 * asked. Derive makes its change on a new object, by way of MakeDerivative and ApplyTo for most
 * change types, so the styling it is called on stays as it was.
 */
#include "text/text_styling.h"

#include "store/decompressor.h"
#include "store/linearizer.h"

zTextStyling::zTextStyling(uint16_t theStyleId, zTextStyling* theBase, uint8_t theStyleBits, uint8_t theFamily,
                           uint8_t theSize, uint8_t theColor)
    : zBasedStyling(theStyleId, theBase), myFamily(theFamily), mySize(theSize), myStyleBits(theStyleBits), myColor(theColor)
{
}

zTextStyling::zTextStyling(const zTextStyling& theOther)
    : zBasedStyling(theOther), myFamily(theOther.myFamily), mySize(theOther.mySize), myStyleBits(theOther.myStyleBits),
      myStyleMask(theOther.myStyleMask), myColor(theOther.myColor)
{
}

zTextStyling& zTextStyling::operator=(const zTextStyling& theOther)
{
    if (this != &theOther) {
        zBasedStyling::operator=(theOther);
        myFamily = theOther.myFamily;
        mySize = theOther.mySize;
        myStyleBits = theOther.myStyleBits;
        myStyleMask = theOther.myStyleMask;
        myColor = theOther.myColor;
    }
    return *this;
}

zTextStyling::zTextStyling(zDecompressor& theSource, const std::vector<zStyling*>& theRead, bool theBased,
                           zTextStyling* theDefaultBase)
    : zBasedStyling(theSource, theRead, theBased, TextKind, theDefaultBase), myFamily(kInheritFamily),
      mySize(kInheritSize), myStyleBits(0), myColor(kInheritColor)
{
    // A root's record has no attribute bytes, so reading on would consume bytes that belong to
    // what follows; the attributes keep their inherit markers.
    if (!theBased)
        return;
    // These five bytes must be read in the order in which Linearize writes them.
    myFamily = theSource.ReadByte();
    mySize = theSource.ReadByte();
    myStyleBits = theSource.ReadByte();
    myStyleMask = theSource.ReadByte();
    myColor = theSource.ReadByte();
}

void zTextStyling::Linearize(zLinearizer& theLinearizer) const
{
    zBasedStyling::Linearize(theLinearizer);
    if (!HasBase())
        return;
    theLinearizer.WriteChar(static_cast<char>(myFamily));
    theLinearizer.WriteByte(mySize);
    theLinearizer.WriteByte(myStyleBits);
    theLinearizer.WriteByte(myStyleMask);
    theLinearizer.WriteByte(myColor);
}

uint8_t zTextStyling::GetFamily() const
{
    // A root has nowhere further to look, so a chain that sets no family yields the marker 255
    // itself.
    if (myFamily != kInheritFamily || !myBase)
        return myFamily;
    return GetBase()->GetFamily();
}

uint8_t zTextStyling::GetSize() const
{
    if (mySize != kInheritSize || !myBase)
        return mySize;
    return GetBase()->GetSize();
}

uint8_t zTextStyling::GetColor() const
{
    if (myColor != kInheritColor || !myBase)
        return myColor;
    return GetBase()->GetColor();
}

uint8_t zTextStyling::GetOwnStyleBits() const
{
    uint8_t theBits = 0;
    for (const zTextStyling* theStyling = this; theStyling; theStyling = theStyling->GetBase())
        theBits |= theStyling->myStyleBits;
    return theBits;
}

// Several bits count as on only when all of them are. With a bold base (1) and nothing set here,
// the first toggle of 1 puts 1 in the mask and bold goes; the second clears the mask, the base's
// bold shows again, and no bit is added here.
void zTextStyling::ToggleStyle(uint8_t theBits)
{
    if (HasStyle(theBits)) {
        myStyleBits &= uint8_t(~theBits);
        if (HasStyle(theBits))   // they come from the base
            myStyleMask |= theBits;
        return;
    }
    // The mask is cleared first, because a masked bit stays off even when it is set in
    // myStyleBits.
    myStyleMask &= uint8_t(~theBits);
    if (!HasStyle(theBits))
        myStyleBits |= theBits;
}

void zTextStyling::ClearStyle()
{
    myStyleBits = 0;
    // A root has no base bits to hide, and IsValid requires its mask to be 0.
    if (HasBase())
        myStyleMask = 255;
}

void zTextStyling::SetStyleBits(uint8_t theBits)
{
    myStyleBits = theBits;
    // Masking everything else makes the result exactly theBits: with 2 the mask is 253, which
    // hides a bold that comes from the base.
    if (HasBase())
        myStyleMask = uint8_t(~theBits);
}

void zTextStyling::MergeFrom(const zTextStyling& theSource)
{
    if (theSource.myFamily != kInheritFamily)
        myFamily = theSource.myFamily;
    if (theSource.mySize != kInheritSize)
        mySize = theSource.mySize;
    // These are the command's own bits only; what it would inherit from a base is not merged.
    const uint8_t theBits = uint8_t(theSource.myStyleBits & ~theSource.myStyleMask);
    if (GetStyleBits() != theBits) {
        myStyleMask &= uint8_t(~theBits);
        myStyleBits |= theBits;
    }
    if (theSource.myColor != kInheritColor)
        myColor = theSource.myColor;
}

zTextStyling* zTextStyling::MakeDerivative() const
{
    // A based styling is copied with its base, whereas a root becomes the base of the new one, so
    // later changes to the root's attributes show through.
    if (HasBase())
        return new zTextStyling(*this);
    return new zTextStyling(myStyleId, const_cast<zTextStyling*>(this));
}

zTextStyling* zTextStyling::Derive(const zTextStyling& theCommand, uint16_t theType) const
{
    switch (theType) {
    case Revert:
        // Revert goes back one level only, to a copy of the direct base with that base's own
        // settings.
        return new zTextStyling(HasBase() ? *GetBase() : *this);
    case Replace:
        return new zTextStyling(theCommand);
    default: {
        zTextStyling* theNew = MakeDerivative();
        theCommand.ApplyTo(*theNew, theType);
        return theNew;
    }
    }
}

void zTextStyling::ApplyTo(zTextStyling& theTarget, uint16_t theType) const
{
    switch (theType) {
    case Merge:
        theTarget.MergeFrom(*this);
        break;
    case Plain:
        theTarget.ClearStyle();
        break;
    case Toggle:
        // The resolved bits toggle as a group: bold and italic (3) on a target that is only bold
        // turns both on.
        theTarget.ToggleStyle(GetStyleBits());
        break;
    default:
        break;
    }
}

bool zTextStyling::EqualValues(const zStyling& theOther) const
{
    if (!SameStyleAndBase(theOther))
        return false;
    if (!HasBase())
        return true;   // roots of one named style are equal whatever their bytes
    return EqualResolved(static_cast<const zTextStyling&>(theOther));
}

// Compares resolved values, so an inherited size 12 equals a size 12 set directly.
bool zTextStyling::EqualResolved(const zTextStyling& theOther) const
{
    return GetFamily() == theOther.GetFamily() && GetSize() == theOther.GetSize() &&
           GetStyleBits() == theOther.GetStyleBits() && GetColor() == theOther.GetColor();
}
