/*
 * Stores the ids of a text element and an objects element, answers them as children, and can put
 * itself in a text element's place. An id of 0 means there is no such child.
 */
#include "text/text_aggregate_element.h"

#include "documents/document_secondary.h"
#include "documents/text_element.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

zTextAggregateElement::zTextAggregateElement(zDecompressor& theSource) : zBOBElement(theSource)
{
    // The ids are read in the order Linearize writes them, after the base part; both must change
    // together.
    myTextElementId = theSource.ReadUShort();
    myObjectsElementId = theSource.ReadUShort();
}

zTextAggregateElement::zTextAggregateElement(zTextAggregateElement& theSource)
    : zBOBElement(theSource), myTextElementId(theSource.myTextElementId), myObjectsElementId(theSource.myObjectsElementId)
{
}

void zTextAggregateElement::Linearize(zLinearizer& theLinearizer)
{
    zBOBElement::Linearize(theLinearizer);
    theLinearizer.WriteUShort(myTextElementId);
    theLinearizer.WriteUShort(myObjectsElementId);
}

uint16_t zTextAggregateElement::GetChildCount() const
{
    return uint16_t((myTextElementId != 0 ? 1 : 0) + (myObjectsElementId != 0 ? 1 : 0));
}

uint16_t zTextAggregateElement::GetChild(uint16_t theIndex) const
{
    if (myObjectsElementId != 0) {
        if (theIndex == 0)
            return myObjectsElementId;
        return theIndex == 1 ? myTextElementId : 0;
    }
    return theIndex == 0 ? myTextElementId : 0;
}

bool zTextAggregateElement::TakePlaceOfTextElement(std::unique_ptr<zTextAggregateElement>& theSelf,
                                                   zDocumentSecondary& theBody)
{
    zElement* theText = theBody.FindElementOfType(theSelf->myTextElementId, zTextElement::kClassID);
    if (!theText)
        return false;
    // theSelf is emptied on the next line, so this pointer is what reaches the element once the
    // body has it.
    zTextAggregateElement* theElement = theSelf.get();
    std::unique_ptr<zElement> theNew(theSelf.release());
    const uint16_t theFresh = theBody.ReplaceElement(theNew, *theText);
    if (theFresh == 0) {
        // When ReplaceElement answers 0, theNew still holds the element; it goes back to theSelf,
        // so the caller owns it as before.
        theSelf.reset(static_cast<zTextAggregateElement*>(theNew.release()));
        return false;
    }
    theElement->myTextElementId = theFresh;
    return true;
}
