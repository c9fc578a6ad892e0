/*
 * Resolves, combines, compares and stores paragraph stylings whose values are either their own or
 * left at an inherit marker. The single-value getters climb the base chain until they meet an own
 * value or a styling without a base. Derive lays a command's own values over a derivative of this
 * styling. Linearize and the reading constructor are a pair and must keep the same order and
 * widths of fields.
 */
#include "text/paragraph_styling.h"

#include "store/decompressor.h"
#include "store/linearizer.h"
#include "text/text_styling.h"

zParagraphStyling::zParagraphStyling(uint16_t theStyleId, zParagraphStyling* theBase) : zBasedStyling(theStyleId, theBase) {}

zParagraphStyling::zParagraphStyling(const zParagraphStyling& theOther)
    : zBasedStyling(theOther), myAlignment(theOther.myAlignment), myLineType(theOther.myLineType),
      myLeftMargin(theOther.myLeftMargin), myRightMargin(theOther.myRightMargin), myFirstIndent(theOther.myFirstIndent),
      myLineTypeValue(theOther.myLineTypeValue)
{
}

zParagraphStyling& zParagraphStyling::operator=(const zParagraphStyling& theOther)
{
    if (this != &theOther) {
        zBasedStyling::operator=(theOther);
        myAlignment = theOther.myAlignment;
        myLineType = theOther.myLineType;
        myLeftMargin = theOther.myLeftMargin;
        myRightMargin = theOther.myRightMargin;
        myFirstIndent = theOther.myFirstIndent;
        myLineTypeValue = theOther.myLineTypeValue;
    }
    return *this;
}

zParagraphStyling::zParagraphStyling(zDecompressor& theSource, const std::vector<zStyling*>& theRead, bool theBased,
                                     zParagraphStyling* theDefaultBase)
    : zBasedStyling(theSource, theRead, theBased, ParagraphKind, theDefaultBase)
{
    // Without a base the record ends here, and the members keep the inherit markers they start
    // with. Reading on would take bytes of whatever follows.
    if (!theBased)
        return;
    myAlignment = theSource.ReadByte();
    myLineType = theSource.ReadByte();
    myLeftMargin = theSource.ReadByte();
    myRightMargin = theSource.ReadByte();
    myFirstIndent = static_cast<int8_t>(theSource.ReadByte());
    myLineTypeValue = theSource.ReadUShort();
}

void zParagraphStyling::Linearize(zLinearizer& theLinearizer) const
{
    zBasedStyling::Linearize(theLinearizer);
    if (!HasBase())
        return;
    theLinearizer.WriteByte(uint8_t(myAlignment));
    theLinearizer.WriteByte(uint8_t(myLineType));
    theLinearizer.WriteByte(myLeftMargin);
    theLinearizer.WriteByte(myRightMargin);
    theLinearizer.WriteChar(static_cast<char>(myFirstIndent));
    theLinearizer.WriteUShort(myLineTypeValue);
}

uint16_t zParagraphStyling::GetAlignment() const
{
    // A styling without a base answers its own value even when that is the marker, so a caller can
    // still get 0 here.
    return myAlignment != kInheritAlignment || !myBase ? myAlignment : GetBase()->GetAlignment();
}

uint16_t zParagraphStyling::GetLineType() const
{
    return myLineType != kInheritLineType || !myBase ? myLineType : GetBase()->GetLineType();
}

uint16_t zParagraphStyling::GetLineTypeValue() const
{
    return myLineTypeValue != kInheritLineTypeValue || !myBase ? myLineTypeValue : GetBase()->GetLineTypeValue();
}

uint8_t zParagraphStyling::GetLeftMargin() const
{
    return myLeftMargin != kInheritMargin || !myBase ? myLeftMargin : GetBase()->GetLeftMargin();
}

uint8_t zParagraphStyling::GetRightMargin() const
{
    return myRightMargin != kInheritMargin || !myBase ? myRightMargin : GetBase()->GetRightMargin();
}

int8_t zParagraphStyling::GetFirstIndent() const
{
    return myFirstIndent != kInheritIndent || !myBase ? myFirstIndent : GetBase()->GetFirstIndent();
}

void zParagraphStyling::GetMargins(uint8_t& theLeft, uint8_t& theRight, int8_t& theFirst) const
{
    // The left margin decides for all three: with an own left of 10 and a right of 255, theRight
    // is 255 and the base is not asked.
    if (myLeftMargin == kInheritMargin && myBase) {
        GetBase()->GetMargins(theLeft, theRight, theFirst);
        return;
    }
    theLeft = myLeftMargin;
    theRight = myRightMargin;
    theFirst = myFirstIndent;
}

void zParagraphStyling::MergeFrom(const zParagraphStyling& theSource)
{
    // Markers in theSource mean "no change": a source that sets only alignment 3 leaves margins,
    // indent and line type as they are.
    if (theSource.myAlignment != kInheritAlignment)
        myAlignment = theSource.myAlignment;
    if (theSource.myLineType != kInheritLineType)
        myLineType = theSource.myLineType;
    if (theSource.myLeftMargin != kInheritMargin)
        myLeftMargin = theSource.myLeftMargin;
    if (theSource.myRightMargin != kInheritMargin)
        myRightMargin = theSource.myRightMargin;
    if (theSource.myFirstIndent != kInheritIndent)
        myFirstIndent = theSource.myFirstIndent;
    if (theSource.myLineTypeValue != kInheritLineTypeValue)
        myLineTypeValue = theSource.myLineTypeValue;
}

zParagraphStyling* zParagraphStyling::MakeDerivative() const
{
    // A based styling is copied and so shares its base, which keeps the chain from growing with
    // each merge. One without a base becomes the base of the new styling and must outlive it.
    if (HasBase())
        return new zParagraphStyling(*this);
    return new zParagraphStyling(myStyleId, const_cast<zParagraphStyling*>(this));
}

zParagraphStyling* zParagraphStyling::Derive(const zParagraphStyling& theCommand, uint16_t theType) const
{
    // A replace ignores this styling's values and base: the result is a plain copy of the command.
    if (theType == zTextStyling::Replace)
        return new zParagraphStyling(theCommand);
    if (theType != zTextStyling::Merge)
        return nullptr;
    zParagraphStyling* theNew = MakeDerivative();
    theNew->MergeFrom(theCommand);
    return theNew;
}

bool zParagraphStyling::EqualValues(const zStyling& theOther) const
{
    if (!SameStyleAndBase(theOther))
        return false;
    // Without a base, the same style and base are enough; the values are not compared.
    if (!HasBase())
        return true;
    const auto& theParagraph = static_cast<const zParagraphStyling&>(theOther);
    // Resolved values are compared, so an inherited alignment equals an own one of the same value.
    if (GetLineType() != theParagraph.GetLineType())
        return false;
    // The fixed width counts only for WrapAtWidth: two WrapAtPane stylings with widths 60 and 72
    // are equal.
    if (GetLineType() == WrapAtWidth && GetLineTypeValue() != theParagraph.GetLineTypeValue())
        return false;
    return GetAlignment() == theParagraph.GetAlignment() && GetLeftMargin() == theParagraph.GetLeftMargin() &&
           GetRightMargin() == theParagraph.GetRightMargin() && GetFirstIndent() == theParagraph.GetFirstIndent();
}
