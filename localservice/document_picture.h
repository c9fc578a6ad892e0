#pragma once
// Writes a picture as a document's body, as the client's paste into an empty document leaves one:
// the root element a metafile element holding the picture's bytes, through the document's commit.
// For the seeding of content.

#include "items/oid.h"

#include <cstdint>
#include <vector>

// False when the body cannot be had or written.
bool lsWriteDocumentPicture(const zOID& theDocument, const std::vector<uint8_t>& theBytes);
