#pragma once
// What the document targets share: the two entry points of every target, and the document
// classes registered with the constructor table once per run.

#include "documents/doc_init.h"
#include "text/text_init.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void OrvaneFuzzSeeds(std::vector<std::string>& seeds);

inline void EnsureDocumentClasses()
{
    static const bool theRegistered = [] {
        zDocInit::RegisterClasses();
        zTextInit::RegisterClasses();
        return true;
    }();
    static_cast<void>(theRegistered);
}
