/*
 * Builds the memory error's text: a given detail is used as it stands, otherwise 64 yields "out of
 * memory: 64 bytes asked for".
 */
#include "platform/core/library_errors.h"

#include <string>

namespace {
std::string MemoryDetail(uint32_t theRequestedBytes, std::string theDetail)
{
    if (!theDetail.empty())
        return theDetail;
    return "out of memory: " + std::to_string(theRequestedBytes) + " bytes asked for";
}
}

xMemoryExhausted::xMemoryExhausted(uint32_t theRequestedBytes, std::string theDetail)
    : xClassLibraryError(MemoryDetail(theRequestedBytes, std::move(theDetail))),
      myRequestedBytes(theRequestedBytes)
{
}
