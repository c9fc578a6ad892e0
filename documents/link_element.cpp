/*
 * Fills links from their target items, stores them and keeps a body's list of them. Target data is
 * copied when the link is made and afterwards changes only through the setters, which also mark
 * the link changed. The list reads and writes its entries through the link's own stored form.
 */
#include "documents/link_element.h"

#include "documents/document.h"
#include "items/attribute_ids.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

zLinkElement::zLinkElement(const zOID& theTarget)
{
    zItemLocker theItem(theTarget);
    auto* theFound = theItem.GetPtrAs<zItem>();
    // A missing target keeps the id it was given and surcharge 0.
    if (!theFound) {
        myTarget = theTarget;
        myIconID = kMissingIcon;
        myText = kMissingTitle;
        return;
    }
    myTarget = theFound->GetzOID();
    // Items that are not documents leave the surcharge at 0.
    if (auto* theDocument = dynamic_cast<zDocument*>(theFound))
        mySurcharge = theDocument->GetDocSurcharge();
    myIconID = theFound->GetIconID();
    myText = theFound->GetTitle();
}

zLinkElement::zLinkElement(zDecompressor& theSource) : zElement(theSource)
{
    theSource.ReadzOID(myTarget);
    // The sign survives the unsigned form: -5 is written as 65531 and cast back to -5.
    mySurcharge = int16_t(theSource.ReadUShort());
    myIconID = theSource.ReadUShort();
    theSource.ReadString(myText);
}

// The base copy leaves the element id at 0 and the flags at detached and changed, even when
// theSource is listed in a body.
zLinkElement::zLinkElement(const zLinkElement& theSource)
    : zElement(theSource), myTarget(theSource.myTarget), mySurcharge(theSource.mySurcharge),
      myIconID(theSource.myIconID), myText(theSource.myText)
{
}

void zLinkElement::Linearize(zLinearizer& theLinearizer)
{
    zElement::Linearize(theLinearizer);
    theLinearizer.WriteULong(myTarget.GetFirstHalf());
    theLinearizer.WriteULong(myTarget.GetSecondHalf());
    theLinearizer.WriteUShort(uint16_t(mySurcharge));
    theLinearizer.WriteUShort(myIconID);
    theLinearizer.WriteString(myText.View());
}

void zLinkElement::SetTargetzOID(const zOID& theTarget)
{
    myTarget = theTarget;
    SetFlag(kChanged, true);
}

void zLinkElement::SetTargetIconID(uint16_t theIcon)
{
    myIconID = theIcon;
    SetFlag(kChanged, true);
}

void zLinkElement::SetLinkText(std::string_view theText)
{
    myText = theText;
    SetFlag(kChanged, true);
}

void zLinkElement::SetTargetSurcharge(int16_t theSurcharge)
{
    mySurcharge = theSurcharge;
    SetFlag(kChanged, true);
}

std::unique_ptr<zLinkElement> ListOfzLinkElement::Remove(const zLinkElement& theLink)
{
    // Compares addresses, so another link with equal contents is not taken.
    for (uint16_t theIndex = 0; theIndex < GetCount(); ++theIndex)
        if (Get(theIndex) == &theLink)
            return std::unique_ptr<zLinkElement>(static_cast<zLinkElement*>(RemoveAt(theIndex).release()));
    return nullptr;
}

std::unique_ptr<cObject> ListOfzLinkElement::ReadElement(zDecompressor& theSource)
{
    // Consumes the class id, because the reading constructor starts at the aux word.
    if (theSource.ReadUShort() != zLinkElement::kClassID)
        zDecompressor::RaiseMalformed("a body's link list holds an entry that is not a link");
    auto theLink = std::make_unique<zLinkElement>(theSource);
    // Clears the detached flag set by the reading constructor: a link read with its body's list
    // already belongs there and is unchanged.
    theLink->SetFlag(0xFF, false);
    return theLink;
}

void ListOfzLinkElement::WriteElement(zLinearizer& theTarget, const cObject& theElement) const
{
    // Linearize is not declared const, hence the cast.
    const_cast<zLinkElement&>(static_cast<const zLinkElement&>(theElement)).Linearize(theTarget);
}
