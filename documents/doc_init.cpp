/*
 * Makes the document layer's classes readable from the store and then runs the three parts it owns
 * in array order. Start registers classes and attributes before any part starts, so a part can
 * already read documents while it comes up. Documents, bodies and articles are registered with the
 * FromService origin, elements with StoreOnly.
 */
#include "documents/doc_init.h"

#include "documents/aggregate_element.h"
#include "documents/metafile_aggregate_element.h"
#include "documents/metafile_element.h"
#include "documents/text_element.h"
#include "documents/article.h"
#include "documents/article_secondary.h"
#include "documents/document.h"
#include "documents/document_secondary.h"
#include "documents/highlights_document.h"
#include "documents/link_attribute.h"
#include "documents/link_element.h"
#include "items/db_constructors.h"

#include <utility>

namespace {

template <class T>
void RegisterFromService(uint16_t theID)
{
    RegisterStorableClass(zReadTransferable<T>, theID, zDBConstructors::Origin::FromService);
}

template <class T>
void RegisterElement(uint16_t theID)
{
    RegisterStorableClass(zReadTransferable<T>, theID, zDBConstructors::Origin::StoreOnly);
}

} // namespace

zDocInit::zDocInit(cApplication* theApplication, Parts theParts)
    : cSubsystemInit(theApplication), myParts(std::move(theParts))
{
}

// Left alone, the array would destroy its parts from the last to the first: viewers, book design,
// text. The resets let the text part go first instead, then the viewers and the book design.
zDocInit::~zDocInit()
{
    myParts[Text].reset();
    myParts[Viewers].reset();
    myParts[BookDesign].reset();
}

void zDocInit::RegisterClasses()
{
    RegisterFromService<zDocument>(zDocument::kItemType);
    RegisterFromService<zHighlightsDocument>(zHighlightsDocument::kClassID);
    RegisterFromService<zHighlightsDocumentSecondary>(zHighlightsDocumentSecondary::kClassID);
    RegisterFromService<zDocumentSecondary>(zDocumentSecondary::kClassID);
    RegisterElement<zGenericElement2>(zGenericElement2::kClassID);
    RegisterElement<zElement>(zElement::kClassID);
    RegisterElement<zBOBElement>(zBOBElement::kClassID);
    RegisterElement<zTextElement>(zTextElement::kClassID);
    RegisterElement<zObjectsElement>(zObjectsElement::kClassID);
    RegisterElement<zAggregateElement>(zAggregateElement::kClassID);
    RegisterElement<zMetafileElement>(zMetafileElement::kClassID);
    RegisterElement<zMetafileAggregateElement>(zMetafileAggregateElement::kClassID);
    RegisterElement<zLinkElement>(zLinkElement::kClassID);
    RegisterFromService<zArticle>(zArticle::kClassID);
    RegisterFromService<zArticleSecondary>(zArticleSecondary::kClassID);
    // Each article type id gets the same zArticle reader. Both ends belong to the range, and the
    // last must stay below 65535, or theID would wrap to 0 and the loop would not end.
    for (uint16_t theID = zArticle::kFirstArticleType; theID <= zArticle::kLastArticleType; ++theID)
        RegisterFromService<zArticle>(theID);
    zLinkAttribute::RegisterValueClass();
}

void zDocInit::RegisterAttributes()
{
    zDocument::RegisterAttributes();
    zArticle::RegisterAttributes();
}

void zDocInit::Start()
{
    RegisterClasses();
    RegisterAttributes();
    for (auto& thePart : myParts)
        thePart->Start();
}

void zDocInit::Stop()
{
    for (auto& thePart : myParts)
        thePart->Stop();
}

cObject* zDocInit::CreateControl(const cTemplateItem& theItem, uint16_t theValue)
{
    // The first part that answers with a control ends the search; a null answer passes the
    // question on to the next part.
    for (auto& thePart : myParts)
        if (cObject* theControl = thePart->CreateControl(theItem, theValue))
            return theControl;
    return nullptr;
}
