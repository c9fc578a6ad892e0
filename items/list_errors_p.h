#pragma once
// Shared by the list classes: the error for a list that would pass the 16-bit count of its
// linear form.

#include "platform/frame/kes_general.h"
#include "store/decompressor.h"

#include <cstdint>
#include <string>

[[noreturn]] inline void RaiseListTooLong(uint64_t theCount)
{
    throw xKesGeneral(zDecompressor::kMalformed, xKesGeneral::KeepRunning,
                      "a list cannot hold " + std::to_string(theCount) + " elements: its count has 16 bits");
}
