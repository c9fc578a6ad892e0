#pragma once
// A text layout over fixed-width metrics, for the layout, hit-testing and panorama tests.

#include "text/paragraph_styling.h"
#include "text/text_layout.h"

#include <string>
#include <string_view>

// A layout over fixed-width metrics: every character 7 pixels wide, a TAB to the next stop of
// 36 pixels from the tab origin, lines 18 pixels high with the baseline at 14.
class cFixedLayout : public zTextLayout {
public:
    explicit cFixedLayout(std::string theText, int32_t theWidth = 70) : myText(std::move(theText)), myWidth(theWidth)
    {
        myStyling.SetAlignment(zParagraphStyling::Left);
        myStyling.SetLineType(zParagraphStyling::WrapAtPane, 0xFFFF);
        myStyling.SetMargins(0, 0, 0);
    }
    void Lay()
    {
        RecomputeWrapParameters();
        RebuildLayout();
        MarkUpdated();
        RewrapAll();
    }
    std::string_view GetCharacters() const override { return myText; }
    zParagraphStyling* GetParagraphStylingAt(size_t) const override { return const_cast<zParagraphStyling*>(&myStyling); }
    uint16_t MeasureText(const zPosition&, std::string_view theText, int32_t theX, int32_t theTabOrigin, uint16_t& theHeight,
                         uint16_t& theAscent) override
    {
        ++myMeasurements;
        int32_t theAt = theX;
        for (char theChar : theText)
            theAt = theChar == '\t' ? theTabOrigin + ((theAt - theTabOrigin) / 36 + 1) * 36 : theAt + 7;
        theHeight = 18;
        theAscent = 14;
        return uint16_t(theAt - theX);
    }
    uint16_t GetFontLineHeight() const override { return 18; }
    uint16_t GetAverageCharWidth() const override { return 7; }
    int32_t GetDocumentWidth() const override { return myWidth; }
    int32_t GetDocumentHeight() const override { return myHeight; }
    void SetDocumentHeight(int32_t theHeight) override { myHeight = theHeight; }

    // "text|" for each line, visible text only.
    std::string Lines() const
    {
        std::string theResult;
        for (size_t theLine = 0; theLine < GetLineCount(); ++theLine) {
            const zLine& theEntry = *LineAt(theLine);
            const uint32_t theStart = ParagraphStart(ParagraphOfLine(theLine)) + theEntry.myStart;
            theResult += myText.substr(theStart, theEntry.GetTextLength()) + "|";
        }
        return theResult;
    }
    // The paragraphs' line counts and heights add up to the lines and the document height.
    bool IsConsistent() const
    {
        size_t theLines = 0;
        int32_t theHeight = 0;
        uint32_t theLength = 0;
        for (const auto& theParagraph : GetParagraphs()) {
            theLines += theParagraph->myLineCount;
            theHeight += theParagraph->myHeight;
            theLength += theParagraph->myLength;
        }
        int32_t theLineHeights = 0;
        uint32_t theLineLengths = 0;
        for (size_t theLine = 0; theLine < GetLineCount(); ++theLine) {
            theLineHeights += LineAt(theLine)->myHeight;
            theLineLengths += LineAt(theLine)->myLength;
            if (!LineAt(theLine)->IsValid())
                return false;
        }
        return theLines == GetLineCount() && theHeight == myHeight && theLineHeights == myHeight &&
               theLength == GetTextLength() && theLineLengths == theLength;
    }

    std::string myText;
    int32_t myWidth;
    int32_t myHeight = 0;
    zParagraphStyling myStyling;
    int myMeasurements = 0;
};

