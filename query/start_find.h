#pragma once
// The entry of a search: the Find command hands over the domains it found, the one to select
// first and, when the search belongs to a folder (the viewed folder itself was offered), that
// folder's id. That folder then runs the search through its query manager; without one a new
// search is started. The caller keeps the domains.

#include "query/forward.h"

#include <cstdint>

class zOID;

void StartFind(const zDomainList& theDomains, int32_t theFirstDomain, const zOID& theFolder);
// A search of its own, not tied to a folder.
void StartNewFind(const zDomainList& theDomains, int32_t theFirstDomain);
