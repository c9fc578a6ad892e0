// The linear form of styled text as a stored text aggregate element or a "zTAG" clipboard block
// may hold it. A text that reads has runs that lie inside their paragraphs, and written again it
// must read again to as many paragraphs.

#include "platform/frame/kes_general.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "text/embedded_styling.h"
#include "text/linear_text.h"
#include "text/paragraph_styling.h"
#include "text/styling_set.h"
#include "text/text_aggregate_paragraph.h"
#include "text/text_styling.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Feeds bytes to the linear text reader and holds the result against the writer. One input goes
// through Read, a check of its runs, Write, and a second Read into a fresh cFuzzText. Each
// cFuzzText keeps one text's paragraphs with the styling set and defaults they are read with. The
// seeds are built by hand and pass through the same Write.
struct cFuzzText {
    zParagraphStyling myDefaultParagraph;
    zTextStyling myDefaultText;
    zStylingSet mySet;
    zParagraphList myParagraphs;
    // The destructor body runs before any member is destroyed, so the paragraphs go while the set
    // and defaults still exist.
    ~cFuzzText() { myParagraphs.clear(); }
};

std::vector<uint8_t> Write(cFuzzText& theText)
{
    zLinearizer theLinearizer(256, 1);
    WriteLinearText(theLinearizer, theText.myParagraphs, theText.mySet);
    return {theLinearizer.GetBuffer(), theLinearizer.GetBuffer() + theLinearizer.GetLength()};
}

void Read(cFuzzText& theText, const uint8_t* theData, size_t theSize, bool theMerge)
{
    zDecompressor theSource(theData, uint32_t(theSize), 0);
    ReadLinearText(theSource, theText.myParagraphs, theText.mySet, theMerge, &theText.myDefaultParagraph,
                   &theText.myDefaultText);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0x8000)
        return 0;
    cFuzzText theText;
    try {
        Read(theText, data + 1, size - 1, (data[0] & 1) != 0);
    } catch (const xKesGeneral& theError) {
        // Only this code is the expected refusal; another code aborts, and an exception of another
        // type escapes and stops the fuzzer.
        if (theError.GetCode() != kLinearTextReadError)
            std::abort();
        return 0;
    }
    for (const auto& theParagraph : theText.myParagraphs)
        if (!static_cast<zStyledParagraph&>(*theParagraph).CheckRuns())
            std::abort();
    std::vector<uint8_t> theBytes;
    try {
        theBytes = Write(theText);
    } catch (const xKesGeneral& theError) {
        // A text that reads may still be refused by the writer, but only with this code.
        if (theError.GetCode() != kLinearTextWriteError)
            std::abort();
        return 0;
    }
    // The second reading starts from an empty set and never merges, whatever the input's first
    // byte asked for.
    cFuzzText theAgain;
    try {
        Read(theAgain, theBytes.data(), theBytes.size(), false);
    } catch (const xKesGeneral& theError) {
        // Here even kLinearTextReadError is a failure, since the bytes come from the writer.
        std::fprintf(stderr, "a text of the program's own does not read again: %s\n", theError.what());
        std::abort();
    }
    if (theAgain.myParagraphs.size() != theText.myParagraphs.size())
        std::abort();
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    cFuzzText theText;
    auto* theParagraphRoot = new zParagraphStyling(300);
    auto* theTextRoot = new zTextStyling(301);
    auto* theBold = new zTextStyling(301, theTextRoot, zTextStyling::Bold, 45, 14, 19);
    auto* theObject = new zEmbeddedStyling;
    theObject->SetObjectIndex(7);
    // The list type is spelled out because the pointers differ in type and would not deduce to
    // one.
    for (zStyling* theStyling : std::initializer_list<zStyling*>{theParagraphRoot, theTextRoot, theBold})
        theText.mySet.Add(theStyling);
    for (uint16_t theLength : {uint16_t(12), uint16_t(5), uint16_t(16390)})
        theText.myParagraphs.push_back(
            std::make_unique<zTextAggregateParagraph>(0, theLength, theParagraphRoot, theTextRoot));
    auto& theFirst = static_cast<zTextAggregateParagraph&>(*theText.myParagraphs[0]);
    // Positions 4, 9 and 10 all lie inside the first paragraph's length of 12.
    theFirst.ApplyStyling(4, 9, *theBold, theText.mySet, zTextStyling::Replace);
    theFirst.InsertEmbedded(10, theObject, theText.mySet);
    static_cast<zStyledParagraph&>(*theText.myParagraphs[1]).ApplyStyling(0, 5, *theBold, theText.mySet, zTextStyling::Replace);
    const std::vector<uint8_t> theBytes = Write(theText);
    // The same bytes go in twice, so both values of the merge bit have a seed.
    for (char theMerge : {'\0', '\1'}) {
        std::string theSeed(1, theMerge);
        theSeed.append(theBytes.begin(), theBytes.end());
        seeds.push_back(theSeed);
    }
}
