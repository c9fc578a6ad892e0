#pragma once
// Writes a document's body as the client's editor saves one, through the document's commit, and
// the document's record claims the content of its pods. For the seeding of content and the mail
// the service writes itself.
//   Without links: the text is the root text element (element 1, the "body" flow the designs show).
//   With links: element 1 is a text aggregate, the root, whose text holds one object character
//     where each link stands and whose runs name the link elements there; the aggregate's text
//     element and its objects aggregate hold the characters and the links.
//   A picture stands in the text the same way, as a metafile element of the objects aggregate.
//   With named styles (and no links) the root is a text aggregate as well: its runs carry the
//     styles as the editor's Text > Styles leaves them, each a root styling of the style's number
//     whose look the design of the item gives when a client lays the text out.

#include "items/oid.h"

class zBOBElement;

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct lsBodyLink {
    zOID myTarget;
    std::string myText;
    // Where the link stands in the text: the offset of the first character it replaces, and how
    // many it replaces (its words, as the text without objects shows them).
    size_t myAt = 0;
    size_t myLength = 0;
    // Not empty: a picture stands there (a metafile element of these bytes), not a link.
    std::vector<uint8_t> myPicture;
};

// A named style (300 to 544) over characters of the text: as a run, the characters take its text
// styling; as a section, which covers whole paragraphs, the paragraphs take its paragraph styling
// (justification, margins, indent) and their characters its text styling, as the editor's Text >
// Styles does with a selection of whole paragraphs. Runs are applied after the sections.
struct lsBodyStyle {
    size_t myAt = 0;
    size_t myLength = 0;
    uint16_t myStyle = 0;
    bool myIsSection = false;
};

// False when the body cannot be had or written, or a link or a style lies outside the text.
bool lsWriteDocumentText(const zOID& theDocument, std::string_view theText, const std::vector<lsBodyLink>& theLinks = {},
                         const std::vector<lsBodyStyle>& theStyles = {});

// A body of link elements alone, numbered 1, 2, ... in the order of theTargets, as the section
// table reads its documents; false when there are none, too many, or the body cannot be written.
bool lsWriteDocumentLinks(const zOID& theDocument, const std::vector<zOID>& theTargets);

// Writes theBytes as theElement's content, which must be an attached element of an open body;
// false when it has no content stream or the stream took fewer bytes.
bool lsWriteElementContent(zBOBElement& theElement, std::string_view theBytes);
