#pragma once
// Writes a document's body as the client's editor saves one: its text as the root text element
// (element 1, the "body" flow the designs show) and a link element for each link, through the
// document's commit, and the document's record claims the content of its pods. For the seeding of
// content and the mail the service writes itself.

#include "items/oid.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Each link is its target and its text. False when the body cannot be had or written.
bool lsWriteDocumentText(const zOID& theDocument, std::string_view theText,
                         const std::vector<std::pair<zOID, std::string>>& theLinks = {});
