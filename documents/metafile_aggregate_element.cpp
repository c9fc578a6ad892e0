/*
 * Keeps the picture at child 0 and maps extra child n to child n + 1.
 */
#include "documents/metafile_aggregate_element.h"

#include "documents/document_secondary.h"
#include "documents/metafile_element.h"

zMetafileAggregateElement::zMetafileAggregateElement(zDocumentSecondary& theBody, uint16_t theRequestedID)
    : zAggregateElement(theBody, theRequestedID)
{
    zMetafileElement* thePicture = zElement::CreateIn<zMetafileElement>(theBody);
    // The new element already stands in the body, so when AddChild fails it must be taken out
    // again, or it would stay there without a parent.
    try {
        AddChild(thePicture->GetElementID());
    } catch (...) {
        theBody.RemoveElement(thePicture->GetElementID());
        throw;
    }
}

uint16_t zMetafileAggregateElement::GetExtraChild(uint16_t theIndex) const
{
    return GetChild(uint16_t(theIndex + 1));
}

void zMetafileAggregateElement::SetExtraChild(uint16_t theIndex, uint16_t theID)
{
    const size_t thePlace = size_t(theIndex) + 1;
    // Fills a gap with id 0: with only the picture present, index 2 gives place 3, so two zeros
    // are added before theID.
    while (GetEntries().size() < thePlace)
        AddChild(0);
    if (GetEntries().size() == thePlace)
        AddChild(theID);
    else
        SetChild(uint16_t(thePlace), theID);
}

uint16_t zMetafileAggregateElement::TakeExtraChild(uint16_t theIndex)
{
    const uint16_t theID = GetExtraChild(theIndex);
    RemoveChildAt(uint16_t(theIndex + 1));
    return theID;
}
