#pragma once
// zTextScrap carries a stretch of characters (Windows-1252, paragraphs ended by CR) and the
// paragraphs over them, between a viewer and the clipboard; the aggregate scrap
// (text/text_aggregate_scrap.h) adds the stylings, the embedded elements and the private image.
//
// The clipboard's plain text differs from the scrap's characters in its line ends (CR LF) and in
// the placeholder byte 1 of embedded objects, which it never holds; the two conversions live here.

#include "documents/scrap.h"
#include "text/forward.h"
#include "text/paragraph.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class zTextScrap : public zScrap {
    OV_CLASS(zTextScrap, zScrap)

    explicit zTextScrap(uint32_t theBlockSize = 512);
    ~zTextScrap() override;

    bool IsScrapValid() const override { return true; }
    uint32_t GetTextLength() const { return uint32_t(myCharacters.size()); }
    const std::string& GetCharacters() const { return myCharacters; }
    std::string& GetCharacters() { return myCharacters; }
    void SetCharacters(std::string_view theCharacters) { myCharacters.assign(theCharacters); }
    uint32_t GetBlockSize() const { return myBlockSize; }

    zParagraphList& GetParagraphs() { return myParagraphs; }
    const zParagraphList& GetParagraphs() const { return myParagraphs; }
    zParagraph* ParagraphAt(size_t theIndex) const
    {
        return theIndex < myParagraphs.size() ? myParagraphs[theIndex].get() : nullptr;
    }
    // The plain paragraphs of the characters, cut after each CR.
    void BuildParagraphs();
    // A whole copy of each paragraph goes into theList, each at ++theIndex.
    void CopyParagraphsTo(zParagraphList& theList, int32_t& theIndex, zTextStyling* theStyling) const;
    // The longest paragraph the characters would make inserted at theOffset of a paragraph of
    // theParagraph: theHead characters before the insertion, theTail after.
    uint32_t LongestParagraphBetween(uint32_t theHead, uint32_t theTail) const;

    // The clipboard's conversions: out, every byte 1 dropped and an LF after each CR; in, an LF
    // right after a CR dropped (also across pieces) and any other LF made a CR.
    static std::string ToClipboardText(std::string_view theCharacters);
    static std::string FromClipboardText(std::string_view theText);

private:
    uint32_t myBlockSize;
    std::string myCharacters;
    zParagraphList myParagraphs;
};
