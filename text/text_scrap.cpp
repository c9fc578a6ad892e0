/*
 * Cuts a run of characters into paragraphs, hands copies of them to another list, and translates
 * line ends on the way to and from the clipboard. The paragraphs are a snapshot: setting new
 * characters leaves the old cuts in place, so BuildParagraphs has to run again before the
 * paragraphs are copied or looked up.
 */
#include "text/text_scrap.h"


#include <algorithm>

zTextScrap::zTextScrap(uint32_t theBlockSize) : myBlockSize(theBlockSize) {}

zTextScrap::~zTextScrap() = default;

void zTextScrap::BuildParagraphs()
{
    myParagraphs.clear();
    zParagraph::CutText(myCharacters, myParagraphs, [](uint16_t theStart, uint16_t theLength) {
        return std::make_unique<zParagraph>(theStart, theLength);
    });
}

void zTextScrap::CopyParagraphsTo(zParagraphList& theList, int32_t& theIndex, zTextStyling* theStyling) const
{
    for (const auto& theParagraph : myParagraphs) {
        // Raised before the insert, so the first copy lands just after the paragraph at the
        // caller's index and theIndex ends on the last copy.
        ++theIndex;
        auto theCopy = theParagraph->CopyRange(theParagraph->myStart, 0, theParagraph->myLength, theStyling);
        theList.insert(theList.begin() + std::min<std::ptrdiff_t>(theIndex, std::ptrdiff_t(theList.size())), std::move(theCopy));
    }
}

// With head 4, tail 3 and the characters "abc", CR, "de", the first run reaches 8 with its CR
// counted and the last is 2 + 3 = 5, so the result is 8.
uint32_t zTextScrap::LongestParagraphBetween(uint32_t theHead, uint32_t theTail) const
{
    uint32_t theLongest = 0;
    uint32_t theRun = theHead;
    for (char theChar : myCharacters) {
        ++theRun;
        if (theChar == '\r') {
            theLongest = std::max(theLongest, theRun);
            theRun = 0;
        }
    }
    return std::max(theLongest, theRun + theTail);
}

std::string zTextScrap::ToClipboardText(std::string_view theCharacters)
{
    std::string theText;
    theText.reserve(theCharacters.size() + theCharacters.size() / 32);
    for (char theChar : theCharacters) {
        if (theChar == '\1')
            continue;
        theText.push_back(theChar);
        if (theChar == '\r')
            theText.push_back('\n');
    }
    return theText;
}

std::string zTextScrap::FromClipboardText(std::string_view theText)
{
    std::string theCharacters;
    theCharacters.reserve(theText.size());
    bool theAfterCR = false;
    for (char theChar : theText) {
        if (theChar == '\n') {
            if (!theAfterCR)
                theCharacters.push_back('\r');
        } else if (theChar != '\1') {
            // Byte 1 is the placeholder of an embedded object: text from outside never carries one.
            theCharacters.push_back(theChar);
        }
        theAfterCR = theChar == '\r';
    }
    return theCharacters;
}
