#pragma once
// Writes a document's body as the client's editor saves one, through the document's commit, and
// the document's record claims the content of its pods. For the seeding of content and the mail
// the service writes itself.
//   Without links: the text is the root text element (element 1, the "body" flow the designs show).
//   With links: element 1 is a text aggregate, the root, whose text holds one object character
//     where each link stands and whose runs name the link elements there; the aggregate's text
//     element and its objects aggregate hold the characters and the links.
//   A picture stands in the text the same way, as a metafile element of the objects aggregate.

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

// False when the body cannot be had or written, or a link lies outside the text.
bool lsWriteDocumentText(const zOID& theDocument, std::string_view theText, const std::vector<lsBodyLink>& theLinks = {});

// Writes theBytes as theElement's content, which must be an attached element of an open body;
// false when it has no content stream or the stream took fewer bytes.
bool lsWriteElementContent(zBOBElement& theElement, std::string_view theBytes);
