#pragma once
// The answers that come from the service store: item requests (plain, update, surcharged) with
// their pods, the list requests of folders, adds to and removes from folders, upload groups and
// editors' deletes. Installed over the answers of a service without content once the store is open.
//
// An item request is concluded by its parts alone when they are every part the client counts as
// there; otherwise a zItemUpToDateSM and status 37 follow them, so it learns that nothing more comes.

#include <filesystem>

class lsService;

namespace lsContentRequests {

// Installs the answers over theService's own, with the books of theRoot, and its upload groups.
void Install(lsService& theService, const std::filesystem::path& theRoot);

} // namespace lsContentRequests
