#pragma once
// A paragraph of a text: a range whose start is the length of the paragraph before it (0 for the
// first), so that absolute starts are sums; the figures of its layout; two flags. The plain text
// viewer's paragraphs are of this class; styled ones add stylings and runs. The edit operations
// take the arguments the styled ones need; the plain paragraph ignores them.

#include "text/range.h"
#include "text/forward.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class zParagraph : public zRange {
    OV_CLASS(zParagraph, zRange)

    enum Flag : uint16_t { NeedsBreaking = 0x1, EndsWithCR = 0x2 };
    // The most characters a paragraph holds: its length is 16-bit.
    static constexpr uint32_t kMaxLength = 0xFFFF;
    using Make = std::function<std::unique_ptr<zParagraph>(uint16_t theStart, uint16_t theLength)>;

    // Appends the paragraphs of theText to theList, each made by theMake; none for an empty text.
    // One ends at each CR, and a stretch longer than a paragraph holds is cut into full ones
    // without a CR before the one that ends it: text from the store or the service can hold such
    // a stretch, though no edit makes one.
    static void CutText(std::string_view theText, std::vector<std::unique_ptr<zParagraph>>& theList, const Make& theMake);

    zParagraph(uint16_t theStart, uint16_t theLength) : zRange(theStart, theLength) {}
    zParagraph(const zParagraph&) = delete;
    zParagraph& operator=(const zParagraph&) = delete;

    bool IsValid() const override { return true; }
    bool IsEndFlagSet() const { return (myFlags & EndsWithCR) != 0; }
    void SetEndFlag(bool theOn) { myFlags = theOn ? uint16_t(myFlags | EndsWithCR) : uint16_t(myFlags & ~EndsWithCR); }

    virtual std::unique_ptr<zParagraph> CopyRange(uint16_t theStart, uint16_t theFrom, uint16_t theTo,
                                                  zTextStyling* theDefault = nullptr);
    virtual void InsertText(uint16_t thePosition, uint16_t theCount, zTextStyling* theStyling = nullptr,
                            zTextStyling* theDefault = nullptr);
    // Answers the text styling the deleted characters began with (null for a plain paragraph):
    // it stays in the set, and the caller may base new text on it.
    virtual zStyling* DeleteText(uint16_t thePosition, uint16_t theCount, zStylingSet* theSet = nullptr);
    // The part from thePosition on becomes a new paragraph, answered.
    virtual std::unique_ptr<zParagraph> Split(uint16_t thePosition, zStylingSet* theSet = nullptr,
                                              zTextStyling* theDefault = nullptr);
    // Takes theOther's characters at the end; the caller deletes theOther.
    virtual void Join(zParagraph& theOther, zStylingSet* theSet = nullptr);

    uint16_t myLineCount = 0;
    int32_t myHeight = 0;
    uint16_t myFlags = NeedsBreaking | EndsWithCR;

protected:
    // The flags and lengths of a split, once the new paragraph is made.
    void SplitFlags(zParagraph& theNew, uint16_t thePosition);
};

// A text's paragraphs in order, owned.
using zParagraphList = std::vector<std::unique_ptr<zParagraph>>;

