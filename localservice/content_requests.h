#pragma once
// The answers that come from the service store: item requests (plain, update, surcharged), the
// list requests of folders, and the adds to and removes from folders of existing items. Installed over the answers of a service without content once the
// store is open.
//
// An item request is concluded by its parts alone when they are every part asked for; otherwise
// a zItemUpToDateSM and status 37 follow them, so the client learns that nothing more comes.

#include <filesystem>

class lsRequestHandler;

namespace lsContentRequests {

// Installs the answers over theRequests' own, with the folder book of theRoot.
void Install(lsRequestHandler& theRequests, const std::filesystem::path& theRoot);

} // namespace lsContentRequests
