/*
 * Copies a range of a source text, clamping the start first so substr cannot throw.
 */
#include "platform/core/sub_string.h"

#include <algorithm>

cSubString::cSubString(std::string_view theSource, uint32_t theIndex, uint32_t theCount)
    : cString(kNoLimit), myOffset(std::min<uint32_t>(theIndex, static_cast<uint32_t>(theSource.size())))
{
    Assign(theSource.substr(myOffset, theCount));
}
