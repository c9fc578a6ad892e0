// The "zTAG" blocks of the aggregate text clipboard as another program may put them there. A block
// that reads holds characters, paragraphs and elements that agree; written again, it must read again.

#include "documents/link_element.h"
#include "platform/core/error.h"
#include "tests/fuzz/fuzz_documents.h"
#include "text/embedded_styling.h"
#include "text/paragraph_styling.h"
#include "text/text_aggregate_paragraph.h"
#include "text/text_aggregate_scrap.h"
#include "text/text_styling.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Each input goes through two scraps: the first reads the input, BuildTagImage writes its content
// out, and the second reads that image. The pair is then compared by characters and by number of
// elements.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x20000)
        return 0;
    EnsureDocumentClasses();
    // Both scraps take the addresses of these two, which are declared first so that they are
    // destroyed last.
    zParagraphStyling theParagraph;
    zTextStyling theText;
    zTextAggregateScrap theScrap(&theParagraph, &theText);
    try {
        theScrap.ReadTagImage({data, size});
    } catch (const cError&) {
        // A refused block has to leave the scrap empty; anything kept from a half-read block
        // aborts the run.
        if (!theScrap.GetParagraphs().empty() || !theScrap.myElements.empty() || !theScrap.GetCharacters().empty())
            std::abort();
        return 0;
    }
    theScrap.BuildTagImage();
    const std::vector<uint8_t> theImage = theScrap.myTagImage;
    zTextAggregateScrap theAgain(&theParagraph, &theText);
    try {
        theAgain.ReadTagImage(theImage);
    } catch (const cError& theError) {
        // Here an error is a failure, not a refusal, because the image was just written by
        // BuildTagImage.
        std::fprintf(stderr, "an image of the program's own does not read again: %s\n", theError.what());
        std::abort();
    }
    if (theAgain.GetCharacters() != theScrap.GetCharacters() || theAgain.myElements.size() != theScrap.myElements.size())
        std::abort();
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    EnsureDocumentClasses();
    zParagraphStyling theParagraphStyling;
    zTextStyling theTextStyling;
    // Plain characters, then one with a link standing between them.
    for (bool theWithLink : {false, true}) {
        zTextAggregateScrap theScrap(&theParagraphStyling, &theTextStyling);
        // The literal is split after \x01 because a hex escape takes every hex digit that follows,
        // so the b would become part of it. The text is a, 0x01, b, CR: four characters against
        // three without the link.
        theScrap.GetCharacters() = theWithLink ? std::string("a\x01" "b\r") : std::string("ab\r");
        auto theParagraph = std::make_unique<zTextAggregateParagraph>(0, uint16_t(theScrap.GetCharacters().size()),
                                                                      &theParagraphStyling, &theTextStyling);
        if (theWithLink) {
            auto* theObject = new zEmbeddedStyling();
            // Position 1 is where the 0x01 character stands, and the one link pushed below is its
            // element.
            theParagraph->InsertEmbedded(1, theObject, theScrap.mySet);
            auto theLink = std::make_unique<zLinkElement>();
            theLink->SetLinkText("A link");
            theScrap.myElements.push_back(std::move(theLink));
        }
        theScrap.GetParagraphs().push_back(std::move(theParagraph));
        theScrap.BuildTagImage();
        seeds.emplace_back(theScrap.myTagImage.begin(), theScrap.myTagImage.end());
    }
}
