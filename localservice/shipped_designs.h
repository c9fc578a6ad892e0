#pragma once
// The book designs the client ships, served by the service under their design ids as the client
// asks for a design it lacks. Seeding compiles them from their sources into the service store
// with the client's own compiler, as the design build does for the client's core store.

#include <filesystem>
#include <vector>

struct lsContentError;

// Compiles every shipped design from the sources in theSources into the open service store. A
// source that is missing or gives an error, and any box the compile shows, is an error of the
// seed, named with the source directory.
void SeedShippedDesigns(const std::filesystem::path& theSources, std::vector<lsContentError>& theErrors);
