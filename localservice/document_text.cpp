#include "localservice/document_text.h"

#include "documents/aggregate_element.h"
#include "documents/document.h"
#include "documents/document_secondary.h"
#include "documents/link_element.h"
#include "documents/metafile_element.h"
#include "documents/text_element.h"
#include "items/item_locker.h"
#include "localservice/item_pods.h"
#include "store/linearizer.h"
#include "store/text_stream.h"
#include "text/embedded_styling.h"
#include "text/linear_text.h"
#include "text/paragraph_styling.h"
#include "text/styling_set.h"
#include "text/text_aggregate_element.h"
#include "text/text_aggregate_paragraph.h"
#include "text/text_styling.h"

#include <algorithm>
#include <memory>
#include <optional>

bool lsWriteElementContent(zBOBElement& theElement, std::string_view theBytes)
{
    // An attached element's editable content is a text stream of the body.
    auto* stream = dynamic_cast<zTextStream*>(theElement.GetContentStream());
    uint32_t count = uint32_t(theBytes.size());
    return stream && stream->WriteAt(theBytes.data(), count, 0) && count == theBytes.size();
}

namespace {

// The linear form of theText, one paragraph per CR, with an embedded run naming theObjects[i] at
// the i-th object character; nothing when a paragraph is longer than a paragraph can be.
std::optional<std::string> LinearTextWithObjects(std::string_view theText, const std::vector<uint16_t>& theObjects)
{
    zParagraphStyling defaultParagraph;
    zTextStyling defaultText;
    zStylingSet set;
    zParagraphList paragraphs;
    size_t object = 0;
    uint16_t previousLength = 0;
    for (size_t start = 0; start < theText.size();) {
        const size_t cr = theText.find('\r', start);
        const size_t end = cr == std::string_view::npos ? theText.size() : cr + 1;
        if (end - start > zParagraph::kMaxLength)
            return std::nullopt;
        auto paragraph = std::make_unique<zTextAggregateParagraph>(previousLength, uint16_t(end - start), &defaultParagraph,
                                                                   &defaultText);
        for (size_t at = start; at < end; ++at) {
            if (theText[at] != zTextAggregateParagraph::kPlaceholder || object >= theObjects.size())
                continue;
            auto* styling = new zEmbeddedStyling();
            styling->SetObjectIndex(theObjects[object++]);
            if (paragraph->InsertEmbedded(uint16_t(at - start), styling, set) != styling)
                delete styling;
        }
        previousLength = uint16_t(end - start);
        paragraphs.push_back(std::move(paragraph));
        start = end;
    }
    zLinearizer linearizer(256, 1);
    WriteLinearText(linearizer, paragraphs, set);
    return std::string(reinterpret_cast<const char*>(linearizer.GetBuffer()), linearizer.GetLength());
}

// Element 1 as a text aggregate over theText with theLinks standing in it.
bool WriteAggregate(zDocumentSecondary& theBody, std::string_view theText, const std::vector<lsBodyLink>& theLinks)
{
    std::string characters;
    size_t from = 0;
    for (const lsBodyLink& link : theLinks) {
        if (link.myAt < from || link.myAt + link.myLength > theText.size()
            || std::count(theText.begin() + long(from), theText.begin() + long(link.myAt + link.myLength), '\r')
                   != std::count(theText.begin() + long(from), theText.begin() + long(link.myAt), '\r'))
            return false;   // out of order, outside the text or across a paragraph's end
        characters.append(theText.substr(from, link.myAt - from));
        characters += zTextAggregateParagraph::kPlaceholder;
        from = link.myAt + link.myLength;
    }
    characters.append(theText.substr(from));

    auto* aggregate = zElement::CreateIn<zTextAggregateElement>(theBody, 1);
    auto* text = zElement::CreateIn<zTextElement>(theBody);
    auto* objects = zElement::CreateIn<zAggregateElement>(theBody);
    std::vector<uint16_t> ids;
    for (const lsBodyLink& link : theLinks) {
        zElement* element = nullptr;
        if (!link.myPicture.empty()) {
            auto* picture = zElement::CreateIn<zMetafileElement>(theBody);
            if (!lsWriteElementContent(*picture, std::string_view(reinterpret_cast<const char*>(link.myPicture.data()),
                                                                  link.myPicture.size())))
                return false;
            element = picture;
        } else {
            auto* made = zElement::CreateIn<zLinkElement>(theBody);
            made->SetTargetzOID(link.myTarget);
            made->SetLinkText(link.myText);
            element = made;
        }
        objects->AddChild(element->GetElementID());
        ids.push_back(element->GetElementID());
    }
    aggregate->SetTextElement(*text);
    aggregate->SetObjectsElement(*objects);
    theBody.SetRootElement(aggregate->GetElementID());
    const std::optional<std::string> runs = LinearTextWithObjects(characters, ids);
    return runs && lsWriteElementContent(*text, characters) && lsWriteElementContent(*aggregate, *runs);
}

}   // namespace

bool lsWriteDocumentText(const zOID& theDocument, std::string_view theText, const std::vector<lsBodyLink>& theLinks)
{
    zItemLocker locker(theDocument);
    auto* document = locker.GetPtrAs<zDocument>();
    if (!document)
        return false;
    document->SetBusy();
    zDocumentSecondary* body = document->OpenSecondary();
    bool isWritten = false;
    if (body && body->LoadElements()) {
        if (theLinks.empty()) {
            auto* root = zElement::CreateIn<zTextElement>(*body, 1);
            body->SetRootElement(root->GetElementID());
            isWritten = lsWriteElementContent(*root, theText);
        } else {
            isWritten = WriteAggregate(*body, theText, theLinks);
        }
        isWritten = isWritten && document->Commit() == 1;
    }
    if (body)
        document->CloseSecondary();
    document->ClearBusy();
    lsItemPods::NormalizeHeldFlags(theDocument);
    // The record claims the content its pods hold, which is what a client asks for.
    document->SetContentKind(lsItemPods::PresentExtents(theDocument));
    return isWritten;
}
