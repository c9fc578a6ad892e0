/*
 * Makes highlights documents and their bodies: the document's constructor sets the design and the
 * dynamic mark, and its CreateNew passes on the body's CreateNew only when a body is wanted.
 */
#include "documents/highlights_document.h"

zHighlightsDocument::zHighlightsDocument(uint16_t theItemType, uint16_t theCatalog) : zDocument(theItemType, theCatalog)
{
    SetDesignID(kDesign);
    SetDynamic(true);
}

zOID zHighlightsDocument::CreateNew(bool theMakeBody, uint16_t theItemType, uint16_t theCatalog)
{
    return Enter(std::make_unique<zHighlightsDocument>(theItemType, theCatalog),
                 theMakeBody ? &zHighlightsDocumentSecondary::CreateNew : nullptr);
}

zOID zHighlightsDocumentSecondary::CreateNew(const zOID& theDocument)
{
    return EnterNew(std::make_unique<zHighlightsDocumentSecondary>(theDocument));
}
