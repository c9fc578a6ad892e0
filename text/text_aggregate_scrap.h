#pragma once
// zTextAggregateScrap: a selection of an aggregate text on its way to or from the clipboard: its
// characters (placeholders included), paragraphs, the stylings they use, the embedded objects'
// elements (an object's styling holds its place in that list), and the "zTAG" image.
//
// "zTAG" block, little-endian:
//   total size (32, itself included)
//   element part: a single 0 (32) when there are no elements, else an element block (byte count
//     after its 8-byte header (32), record count (32), the records)
//   C (32), then C bytes of the text's linear form
//   T (32), then the T characters, no terminator
//
// Stylings the scrap shares with a viewer are only counted here, never deleted: the scrap's set
// deletes just the stylings the scrap made itself.
//
// A block read from the clipboard may come from any program: every length is checked against the
// bytes left, only element classes are built, text and text aggregate elements are dropped, an
// element with children (ids of another body) is refused, and the paragraphs must match the
// characters (lengths, one object run per placeholder, each element used once). Anything else is
// the paste error 13375, and the scrap is left empty.

#include "text/paragraph.h"
#include "text/styling_set.h"
#include "text/text_scrap.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class zElement;

class zTextAggregateScrap : public zTextScrap {
    OV_CLASS(zTextAggregateScrap, zTextScrap)

    static constexpr uint16_t kPasteFailed = 13375;

    zTextAggregateScrap(zParagraphStyling* theParagraphStyling, zTextStyling* theTextStyling);
    ~zTextAggregateScrap() override;

    // Enters theStyling (and its bases, so that the roots are written and numbered first) into
    // the set as a styling shared with the viewer.
    void AddShared(zStyling* theStyling);
    // Enters a styling the scrap made; the scrap's set deletes it.
    void AddOwn(zStyling* theStyling);

    // Builds the "zTAG" image from the characters, paragraphs and elements.
    void BuildTagImage();
    // Reads a "zTAG" block into this empty scrap; throws the paste error and leaves it empty.
    void ReadTagImage(std::span<const uint8_t> theBlock);
    // The element block of the elements ("zElements", or only the links for "zLinks").
    std::vector<uint8_t> MakeElementBlock(bool theLinksOnly) const;
    // Reads an element block's elements (after the checks above) into this scrap's list.
    void ReadElementBlock(std::span<const uint8_t> theBlock);
    bool HasLink() const;
    void Clear();
    // Reads the text of the last ReadTagImage again with its stylings in theSet (equal ones
    // merged), so that the paragraphs can go into a viewer that owns theSet. Embedded stylings
    // are always new.
    void RebindTo(zStylingSet& theSet);

    zStylingSet mySet;
    std::vector<std::unique_ptr<zElement>> myElements;
    std::vector<uint8_t> myTagImage;

    zParagraphStyling* GetParagraphStyling() const { return myParagraphStyling; }
    zTextStyling* GetTextStyling() const { return myTextStyling; }

private:
    // The checks of a decoded text against its characters and elements.
    void CheckDecoded() const;

    zParagraphStyling* myParagraphStyling;
    zTextStyling* myTextStyling;
    std::vector<zStyling*> myShared;
    std::vector<uint8_t> myLinearText;   // the text part of the block last read
};
