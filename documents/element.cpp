/*
 * Gives an element its id, its stored form and access to its fields by index. An element made in a
 * body claims its id before it is listed there; a read one keeps its stored id but starts
 * detached, and a copy starts without an id.
 */
#include "documents/element.h"

#include "documents/document_secondary.h"
#include "documents/link_element.h"
#include "platform/frame/kes_general.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

zElement::zElement(zDocumentSecondary& theBody, uint16_t theRequestedID) : myFlags(kChanged)
{
    myElementID = theBody.ClaimElementID(theRequestedID);
    // A refused id falls back to an automatic one: an element in a body never has id 0.
    if (myElementID == 0 && theRequestedID != 0)
        myElementID = theBody.ClaimElementID(0);
    // A refused automatic request is not repeated; it fails here at once.
    if (myElementID == 0)
        throw xKesGeneral(zDocumentSecondary::kElementNotice, xKesGeneral::KeepRunning, "no element id is free");
}

zElement::zElement(zDecompressor& theSource) : zGenericElement2(theSource), myFlags(kDetached)
{
    myAuxWord = theSource.ReadUShort();
    myElementID = theSource.ReadUShort();
}

zElement::zElement(const zElement& theSource) : zGenericElement2(), myAuxWord(theSource.myAuxWord) {}

void zElement::Linearize(zLinearizer& theLinearizer)
{
    zGenericElement2::Linearize(theLinearizer);
    theLinearizer.WriteUShort(myAuxWord);
    theLinearizer.WriteUShort(myElementID);
}

uint16_t zElement::SetAuxWord(uint16_t theWord)
{
    myAuxWord = theWord;
    SetFlag(kChanged, true);
    return theWord;
}

void* zElement::GetFieldAddress(uint16_t theIndex)
{
    switch (theIndex) {
    case 0: return &myElementID;
    case 1: return &myAuxWord;
    default: return nullptr;
    }
}

// The value is cut to 16 bits when stored but returned whole: 65537 at index 1 stores 1 and
// answers 65537.
int32_t zElement::SetField(uint16_t theIndex, int32_t theValue)
{
    if (theIndex == 1)
        SetAuxWord(uint16_t(theValue));
    return theValue;
}

bool zElement::IsLink() const
{
    return GetClassID() == zLinkElement::kClassID;
}

void zElement::InsertIntoBody(zDocumentSecondary& theBody, std::unique_ptr<zElement> theElement)
{
    // Asked before the move, since theElement is empty once handed over.
    const bool theIsLink = theElement->IsLink();
    theBody.InsertElement(std::move(theElement), theIsLink);
}
