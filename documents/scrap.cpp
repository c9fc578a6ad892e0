#include "documents/scrap.h"

#include "platform/frame/error_message.h"

namespace {
// The notice of an operation that is not provided.
constexpr uint16_t kUnsupportedNotice = 13150;
}

int zItemTokenScrap::UnsupportedQuery() const
{
    cErrorMessage theNotice(kUnsupportedNotice);
    return 0;
}

void zItemTokenScrap::UnsupportedOperation()
{
    cErrorMessage theNotice(kUnsupportedNotice);
}
