#include "text/paragraph.h"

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
