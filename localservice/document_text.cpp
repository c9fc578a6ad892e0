/*
 * Fills a document's body with elements: bare text, text with links, pictures or styles, or a
 * plain row of links. Both document writers hand a lambda to WriteDocumentBody, which keeps the
 * order of lock, open, load, fill, commit and close; a fill that returns false is not committed.
 * Linked or styled text becomes an aggregate, with one stream for the characters, a placeholder
 * standing for each object, and another for the runs that style them and name the objects by
 * element number.
 */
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
#include "text/styled_paragraph.h"
#include "text/styling_set.h"
#include "text/text_aggregate_element.h"
#include "text/text_aggregate_paragraph.h"
#include "text/text_styling.h"

#include <algorithm>
#include <memory>
#include <optional>

// The count goes in as the bytes wanted and is compared after the write, so a short write fails,
// as does a size that 32 bits cannot hold. An element whose stream is not a text stream fails too.
bool lsWriteElementContent(zBOBElement& theElement, std::string_view theBytes)
{
    // An attached element's editable content is a text stream of the body.
    auto* stream = dynamic_cast<zTextStream*>(theElement.GetContentStream());
    uint32_t count = uint32_t(theBytes.size());
    return stream && stream->WriteAt(theBytes.data(), count, 0) && count == theBytes.size();
}

namespace {

// The named style's root paragraph styling in theSet, made on first use; the look is the
// design's, so the stored form holds the number alone.
zParagraphStyling* NamedParagraphStyling(uint16_t theStyle, zStylingSet& theSet)
{
    const zParagraphStyling wanted(theStyle);
    if (auto* held = dynamic_cast<zParagraphStyling*>(theSet.Find(wanted)))
        return held;
    auto* made = new zParagraphStyling(wanted);
    theSet.Add(made);
    return made;
}

// Sets theStyle over its characters of theParagraphs, whose starts theStarts holds.
void ApplyStyle(const lsBodyStyle& theStyle, const std::vector<size_t>& theStarts, zParagraphList& theParagraphs,
                zStylingSet& theSet)
{
    // The range is half open and counted over the whole text, so it is clipped to each paragraph
    // and made relative to its start. With paragraphs of 6 and 4 characters, a style at 4 of
    // length 5 covers 4 to 6 in the first and 0 to 3 in the second.
    const size_t theFrom = theStyle.myAt, theTo = theStyle.myAt + theStyle.myLength;
    for (size_t i = 0; i < theParagraphs.size(); ++i) {
        auto& paragraph = static_cast<zStyledParagraph&>(*theParagraphs[i]);
        const size_t start = theStarts[i], end = start + paragraph.myLength;
        if (end <= theFrom || start >= theTo || theFrom >= theTo)
            continue;
        // A paragraph styling has no range, so a section that touches only part of a paragraph
        // still sets it for the whole paragraph.
        if (theStyle.myIsSection)
            paragraph.SetParagraphStyling(NamedParagraphStyling(theStyle.myStyle, theSet));
        const zTextStyling command(theStyle.myStyle);
        paragraph.ApplyStyling(uint16_t(std::max(theFrom, start) - start), uint16_t(std::min(theTo, end) - start), command,
                               theSet, zTextStyling::Replace);
    }
}

// The linear form of theText, one paragraph per CR, with an embedded run naming theObjects[i] at
// the i-th object character and theStyles (sections first) over its characters; nothing when a
// paragraph is longer than a paragraph can be.
std::optional<std::string> LinearTextWithObjects(std::string_view theText, const std::vector<uint16_t>& theObjects,
                                                 const std::vector<lsBodyStyle>& theStyles)
{
    // The paragraphs are given pointers to these defaults and to stylings in the set, so they are
    // declared after them and destroyed before them.
    zParagraphStyling defaultParagraph;
    zTextStyling defaultText;
    zStylingSet set;
    zParagraphList paragraphs;
    std::vector<size_t> starts;
    size_t object = 0;
    uint16_t previousLength = 0;
    for (size_t start = 0; start < theText.size();) {
        const size_t cr = theText.find('\r', start);
        // The CR counts as its paragraph's last character, and a rest without one is a paragraph
        // too: ab, CR, cd gives lengths 3 and 2. A final CR adds no empty paragraph, and empty
        // text has none.
        const size_t end = cr == std::string_view::npos ? theText.size() : cr + 1;
        if (end - start > zParagraph::kMaxLength)
            return std::nullopt;
        auto paragraph = std::make_unique<zTextAggregateParagraph>(previousLength, uint16_t(end - start), &defaultParagraph,
                                                                   &defaultText);
        for (size_t at = start; at < end; ++at) {
            if (theText[at] != zTextAggregateParagraph::kPlaceholder || object >= theObjects.size())
                continue;
            auto* styling = new zEmbeddedStyling();
            // Objects are paired with placeholders by order alone, so the ids must come in text
            // order.
            styling->SetObjectIndex(theObjects[object++]);
            // When another object comes back, the one passed was not taken up and is freed here.
            if (paragraph->InsertEmbedded(uint16_t(at - start), styling, set) != styling)
                delete styling;
        }
        previousLength = uint16_t(end - start);
        starts.push_back(start);
        paragraphs.push_back(std::move(paragraph));
        start = end;
    }
    // Runs go on last because each styling replaces the one under it: a run in style 310 inside a
    // section in style 300 keeps 310, which the section would overwrite the other way round.
    for (const bool sections : {true, false})
        for (const lsBodyStyle& style : theStyles)
            if (style.myIsSection == sections)
                ApplyStyle(style, starts, paragraphs, set);
    zLinearizer linearizer(256, 1);
    WriteLinearText(linearizer, paragraphs, set);
    return std::string(reinterpret_cast<const char*>(linearizer.GetBuffer()), linearizer.GetLength());
}

// Element 1 as a text aggregate over theText with theLinks standing in it and theStyles over it.
bool WriteAggregate(zDocumentSecondary& theBody, std::string_view theText, const std::vector<lsBodyLink>& theLinks,
                    const std::vector<lsBodyStyle>& theStyles)
{
    std::string characters;
    size_t from = 0;
    for (const lsBodyLink& link : theLinks) {
        // Links must come in order without overlap, since from only moves forward. The two CR
        // counts differ just when a CR lies within the link's own words, where one placeholder
        // would join two paragraphs.
        if (link.myAt < from || link.myAt + link.myLength > theText.size()
            || std::count(theText.begin() + long(from), theText.begin() + long(link.myAt + link.myLength), '\r')
                   != std::count(theText.begin() + long(from), theText.begin() + long(link.myAt), '\r'))
            return false;   // out of order, outside the text or across a paragraph's end
        characters.append(theText.substr(from, link.myAt - from));
        characters += zTextAggregateParagraph::kPlaceholder;
        from = link.myAt + link.myLength;
    }
    characters.append(theText.substr(from));
    // A place of theText in the characters, where each link's words became one object character.
    auto place = [&](size_t theAt) {
        // Each link starting before the place trades its words up to there for one character. In
        // "See here now" with a link at 4 of length 4, place 9 becomes 9 + 1 - 4 = 6. A link
        // starting exactly at the place is not counted, so a style starting there covers its
        // object.
        size_t at = theAt;
        for (const lsBodyLink& link : theLinks)
            if (link.myAt < theAt)
                at = at + 1 - std::min(link.myLength, theAt - link.myAt);
        return at;
    };
    std::vector<lsBodyStyle> styles;
    for (const lsBodyStyle& style : theStyles) {
        if (style.myAt + style.myLength > theText.size())
            return false;
        const size_t at = place(style.myAt);
        styles.push_back({at, place(style.myAt + style.myLength) - at, style.myStyle, style.myIsSection});
    }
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
    // Built before the text and run streams are written, so a paragraph over the limit ends here
    // with both untouched.
    const std::optional<std::string> runs = LinearTextWithObjects(characters, ids, styles);
    return runs && lsWriteElementContent(*text, characters) && lsWriteElementContent(*aggregate, *runs);
}

// Opens theDocument's body, lets theWrite fill it and commits it as the editor's save does; the
// record then claims the content its pods hold, which is what a client asks for.
template <typename Write>
bool WriteDocumentBody(const zOID& theDocument, Write theWrite)
{
    zItemLocker locker(theDocument);
    auto* document = locker.GetPtrAs<zDocument>();
    if (!document)
        return false;
    document->SetBusy();
    zDocumentSecondary* body = document->OpenSecondary();
    bool isWritten = false;
    if (body && body->LoadElements())
        isWritten = theWrite(*body) && document->Commit() == 1;
    if (body)
        document->CloseSecondary();
    document->ClearBusy();
    // This and the next step run after a failed write too, so the record follows what the pods
    // hold, not what was meant to be written.
    lsItemPods::NormalizeHeldFlags(theDocument);
    document->SetContentKind(lsItemPods::PresentExtents(theDocument));
    return isWritten;
}

}   // namespace

bool lsWriteDocumentText(const zOID& theDocument, std::string_view theText, const std::vector<lsBodyLink>& theLinks,
                         const std::vector<lsBodyStyle>& theStyles)
{
    return WriteDocumentBody(theDocument, [&](zDocumentSecondary& theBody) {
        // Either links or styles need the aggregate, whose own stream takes the runs; without
        // both, a lone text element is the root.
        if (!theLinks.empty() || !theStyles.empty())
            return WriteAggregate(theBody, theText, theLinks, theStyles);
        auto* root = zElement::CreateIn<zTextElement>(theBody, 1);
        theBody.SetRootElement(root->GetElementID());
        return lsWriteElementContent(*root, theText);
    });
}

bool lsWriteDocumentLinks(const zOID& theDocument, const std::vector<zOID>& theTargets)
{
    // The bound keeps the last element number at 0x7FFE or below, and an empty list is refused
    // before the document is locked.
    if (theTargets.empty() || theTargets.size() >= 0x7FFF)
        return false;
    return WriteDocumentBody(theDocument, [&](zDocumentSecondary& theBody) {
        uint16_t element = 1;
        // Three targets become elements 1, 2 and 3, in their given order; no root is set.
        for (const zOID& target : theTargets)
            zElement::CreateIn<zLinkElement>(theBody, element++)->SetTargetzOID(target);
        return true;
    });
}
