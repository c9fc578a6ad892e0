// The element blocks of the "zElements" and "zLinks" clipboard formats as another program may put
// them there. The first byte chooses the format; the rest is the block. A collection that reads is
// written again, and its block must read again to as many elements.

#include "documents/aggregate_element.h"
#include "documents/text_element.h"
#include "documents/element_scrap_converter.h"
#include "documents/link_element.h"
#include "documents/ordered_collection.h"
#include "platform/core/error.h"
#include "store/text_stream.h"
#include "tests/fuzz/fuzz_documents.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0x20000)
        return 0;
    EnsureDocumentClasses();
    const bool theLinksOnly = (data[0] & 1) != 0;
    std::unique_ptr<zOrderedCollection> theCollection;
    std::vector<uint8_t> theBlock;
    try {
        theCollection = zElementScrapConverter::ReadBlock({data + 1, size - 1}, theLinksOnly);
        theBlock = zElementScrapConverter::MakeBlock(*theCollection, theLinksOnly);
    } catch (const cError&) {
        return 0;
    }
    try {
        auto theAgain = zElementScrapConverter::ReadBlock(theBlock, theLinksOnly);
        if (theAgain->GetCount() != theCollection->GetCount())
            std::abort();
    } catch (const cError& theError) {
        std::fprintf(stderr, "a block of the program's own does not read again: %s\n", theError.what());
        std::abort();
    }
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    EnsureDocumentClasses();
    zOrderedCollection theCollection;
    auto* theText = new zTextElement;
    theText->SetElementID(5);
    auto* theStream = static_cast<zTextStream*>(theText->GetContentStream());
    uint32_t theCount = 5;
    theStream->WriteAt("hello", theCount, 0);
    auto* theAggregate = new zAggregateElement;
    theAggregate->AddChild(5);
    auto* theLink = new zLinkElement;
    theLink->SetLinkText("A link");
    theCollection.Add(theText);
    theCollection.Add(theAggregate);
    theCollection.Add(theLink);
    for (char theFormat : {'\0', '\1'}) {
        const std::vector<uint8_t> theBlock = zElementScrapConverter::MakeBlock(theCollection, theFormat == '\1');
        seeds.push_back(std::string(1, theFormat) + std::string(theBlock.begin(), theBlock.end()));
    }
}
