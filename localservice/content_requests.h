#pragma once
// The answers that come from the service store: item requests (plain, update, surcharged) and the
// list requests of folders. Installed over the answers of a service without content once the
// store is open.
//
// An item request is concluded by its parts alone when they are every part asked for; otherwise
// a zItemUpToDateSM and status 37 follow them, so the client learns that nothing more comes.

class lsRequestHandler;

namespace lsContentRequests {

void Install(lsRequestHandler& theRequests);

} // namespace lsContentRequests
