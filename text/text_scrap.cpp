#include "text/text_scrap.h"


#include <algorithm>

zTextScrap::zTextScrap(uint32_t theBlockSize) : myBlockSize(theBlockSize) {}

zTextScrap::~zTextScrap() = default;

void zTextScrap::BuildParagraphs()
{
    myParagraphs.clear();
    uint16_t thePrevious = 0;
    for (size_t theAt = 0; theAt < myCharacters.size();) {
        const size_t theCR = myCharacters.find('\r', theAt);
        const size_t theEnd = theCR == std::string::npos ? myCharacters.size() : theCR + 1;
        const auto theLength = uint16_t(std::min<size_t>(theEnd - theAt, 0xFFFF));
        auto theParagraph = std::make_unique<zParagraph>(thePrevious, theLength);
        theParagraph->SetEndFlag(theCR != std::string::npos);
        myParagraphs.push_back(std::move(theParagraph));
        thePrevious = theLength;
        theAt = theEnd;
    }
}

void zTextScrap::CopyParagraphsTo(zParagraphList& theList, int32_t& theIndex, zTextStyling* theStyling) const
{
    for (const auto& theParagraph : myParagraphs) {
        ++theIndex;
        auto theCopy = theParagraph->CopyRange(theParagraph->myStart, 0, theParagraph->myLength, theStyling);
        theList.insert(theList.begin() + std::min<std::ptrdiff_t>(theIndex, std::ptrdiff_t(theList.size())), std::move(theCopy));
    }
}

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
