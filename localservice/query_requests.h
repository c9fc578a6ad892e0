#pragma once
// The service's answers to the search requests (on circuit 4115): a query answered with the
// matching items that the member may read, sorted by the request's keys, at most min(maximum,
// 500), with a new context, the number found and whether more were found than sent; the value
// request answered with the distinct values of one attribute among the matches. A query text
// that does not read is answered 38. The words in the text (242) of a document are those of its
// body.
//
// The scope is the folders named and every folder below them that the member may read; a folder
// closed to the member (and all below it) adds nothing.

#include "localservice/request_handler.h"

#include <functional>

class zItem;
class zOID;

namespace lsQueryRequests {

struct Access {
    // Whether the request's member may read theItem where it is filed.
    std::function<bool(lsRequestHandler::Request&, const zItem&)> myIsReadable;
    // Whether theFolder is closed to the request's member.
    std::function<bool(lsRequestHandler::Request&, const zOID&)> myIsClosed;
};

void Install(lsService& theService, Access theAccess);

} // namespace lsQueryRequests
