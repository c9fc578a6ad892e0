/*
 * Both functions throw xKesGeneral with a close request and never return; only the error number
 * differs.
 */
#include "store/store_errors.h"

#include "platform/frame/kes_general.h"

void RaiseStoreFileError(const std::string& theDetail)
{
    throw xKesGeneral(kStoreFileError, xKesGeneral::RequestClose, theDetail);
}

void RaiseIndexFileError(const std::string& theDetail)
{
    throw xKesGeneral(kIndexFileError, xKesGeneral::RequestClose, theDetail);
}
