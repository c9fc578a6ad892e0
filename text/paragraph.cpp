/*
 * Keeps the length and end flag of a plain paragraph in step with edits; it holds no characters,
 * so the caller must change the text itself to match. Split shortens this paragraph and answers
 * the rest, and Join takes such a rest back. The start of the paragraph after an edited one is
 * left to the caller.
 */
#include "text/paragraph.h"

#include <algorithm>

std::unique_ptr<zParagraph> zParagraph::CopyRange(uint16_t theStart, uint16_t theFrom, uint16_t theTo, zTextStyling*)
{
    auto theCopy = std::make_unique<zParagraph>(theStart, uint16_t(theTo - theFrom));
    theCopy->SetEndFlag(theFrom == 0 && theTo == myLength && IsEndFlagSet());
    return theCopy;
}

void zParagraph::InsertText(uint16_t, uint16_t theCount, zTextStyling*, zTextStyling*)
{
    myLength = uint16_t(myLength + theCount);
    myFlags |= NeedsBreaking;
}

zStyling* zParagraph::DeleteText(uint16_t, uint16_t theCount, zStylingSet*)
{
    myLength = uint16_t(myLength - theCount);
    myFlags |= NeedsBreaking;
    return nullptr;
}

void zParagraph::SplitFlags(zParagraph& theNew, uint16_t thePosition)
{
    // A split at the very end makes an empty new paragraph: the mark stays here and the line
    // breaks still hold, so nothing else changes.
    if (thePosition == myLength) {
        theNew.SetEndFlag(false);
        return;
    }
    theNew.SetEndFlag(IsEndFlagSet());
    myLength = thePosition;
    myFlags |= NeedsBreaking;
    SetEndFlag(false);
}

std::unique_ptr<zParagraph> zParagraph::Split(uint16_t thePosition, zStylingSet*, zTextStyling*)
{
    // The rest is measured before SplitFlags shortens myLength.
    auto theNew = std::make_unique<zParagraph>(thePosition, uint16_t(myLength - thePosition));
    SplitFlags(*theNew, thePosition);
    return theNew;
}

void zParagraph::Join(zParagraph& theOther, zStylingSet*)
{
    myLength = uint16_t(myLength + theOther.myLength);
    myFlags |= NeedsBreaking;
    SetEndFlag(theOther.IsEndFlagSet());
}

void zParagraph::CutText(std::string_view theText, zParagraphList& theList, const Make& theMake)
{
    uint16_t thePrevious = 0;
    size_t theCR = theText.find('\r');
    for (size_t theAt = 0; theAt < theText.size();) {
        // Searched again only once passed: a long stretch is cut many times before its CR.
        if (theCR != std::string_view::npos && theCR < theAt)
            theCR = theText.find('\r', theAt);
        const size_t theEnd = theCR == std::string_view::npos ? theText.size() : theCR + 1;
        // 70000 characters with the CR last give a paragraph of 65535 without the flag, then one
        // of 4465 with it.
        const size_t theCut = std::min<size_t>(theEnd, theAt + kMaxLength);
        const auto theLength = uint16_t(theCut - theAt);
        theList.push_back(theMake(thePrevious, theLength));
        theList.back()->SetEndFlag(theCut == theEnd && theCR != std::string_view::npos);
        thePrevious = theLength;
        theAt = theCut;
    }
}
