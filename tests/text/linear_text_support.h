#pragma once
// A text as the viewers hold it, for the tests of its linear form: the default stylings, the
// styling set and the paragraphs, with the reading and writing entry points.

#include "store/decompressor.h"
#include "store/linearizer.h"
#include "text/linear_text.h"
#include "text/paragraph_styling.h"
#include "text/styling_set.h"
#include "text/text_aggregate_paragraph.h"
#include "text/text_styling.h"

#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The paragraphs go before the set, the set before the defaults it may base stylings on.
struct cText {
    zParagraphStyling myDefaultParagraph;
    zTextStyling myDefaultText;
    zStylingSet mySet;
    zParagraphList myParagraphs;

    void Read(const Bytes& theBytes, bool theMerge = false)
    {
        zDecompressor theSource(theBytes.data(), uint32_t(theBytes.size()), 0);
        ReadLinearText(theSource, myParagraphs, mySet, theMerge, &myDefaultParagraph, &myDefaultText);
    }
    Bytes Write()
    {
        zLinearizer theLinearizer(256, 1);
        WriteLinearText(theLinearizer, myParagraphs, mySet);
        return {theLinearizer.GetBuffer(), theLinearizer.GetBuffer() + theLinearizer.GetLength()};
    }
    zTextAggregateParagraph& At(size_t theIndex) { return static_cast<zTextAggregateParagraph&>(*myParagraphs[theIndex]); }
    ~cText() { myParagraphs.clear(); }
};

