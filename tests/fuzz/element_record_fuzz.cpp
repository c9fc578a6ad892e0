// One element record as the clipboard and a body's table carry it: the stored form, read through
// the constructor table, then the content that follows it. An element that reads is written again
// with its content, and what its writer makes must read again to the same bytes.

#include "documents/generic_element.h"
#include "items/db_constructors.h"
#include "platform/core/error.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/fuzz/fuzz_documents.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The element and the bytes it was read from, or null when they are not an element record.
std::unique_ptr<zGenericElement2> ReadRecord(const uint8_t* theData, size_t theSize)
{
    if (theSize < 2 || !zGenericElement2::IsElementClassID(uint16_t(theData[0] | theData[1] << 8)))
        return nullptr;
    zDecompressor theSource(theData, uint32_t(theSize), 0);
    std::unique_ptr<zTransferable> theObject = CreateStorable(theSource);
    auto* theElement = dynamic_cast<zGenericElement2*>(theObject.get());
    if (!theElement)
        return nullptr;
    theElement->ReadContent(theSource);
    theObject.release();
    return std::unique_ptr<zGenericElement2>(theElement);
}

std::string Record(zGenericElement2& theElement)
{
    zLinearizer theLinearizer;
    theElement.LinearizeWithContent(theLinearizer);
    return std::string(reinterpret_cast<const char*>(theLinearizer.GetBuffer()), theLinearizer.GetLength());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x10000)
        return 0;
    EnsureDocumentClasses();
    std::unique_ptr<zGenericElement2> theElement;
    std::string theWritten;
    try {
        theElement = ReadRecord(data, size);
        if (theElement)
            theWritten = Record(*theElement);
    } catch (const cError&) {
        return 0;
    }
    if (!theElement)
        return 0;
    try {
        auto theAgain = ReadRecord(reinterpret_cast<const uint8_t*>(theWritten.data()), theWritten.size());
        if (!theAgain || Record(*theAgain) != theWritten)
            std::abort();
    } catch (const cError& theError) {
        std::fprintf(stderr, "an element's own record does not read again: %s\n", theError.what());
        std::abort();
    }
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    EnsureDocumentClasses();
    const uint8_t kText[] = {0x6A, 0x04, 0, 0, 5, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const uint8_t kAggregate[] = {0x6C, 0x04, 0, 0, 1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const uint8_t kLink[] = {0x68, 0x04, 0, 0, 6, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0};
    for (auto theBytes : {std::string(reinterpret_cast<const char*>(kText), sizeof kText),
                          std::string(reinterpret_cast<const char*>(kAggregate), sizeof kAggregate),
                          std::string(reinterpret_cast<const char*>(kLink), sizeof kLink)}) {
        // Each through its own writer, given content or children where it holds them.
        auto theElement = ReadRecord(reinterpret_cast<const uint8_t*>(theBytes.data()), theBytes.size());
        seeds.push_back(Record(*theElement));
    }
}
