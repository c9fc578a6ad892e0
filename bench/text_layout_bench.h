#pragma once
// The text layout measuring through a device context with the viewer's font, as the panorama
// does, for the text layout benchmarks: a text laid out whole at a fixed pane width.

#include "bench/ratio_reporter.h"
#include "platform/ui/device_context.h"
#include "text/paragraph_styling.h"
#include "text/text_layout.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>
#include <string>

// Runs the program's benchmarks on the offscreen platform, where the fonts measure as they do in
// the tests; theReporter holds every result afterwards.
inline void RunTextLayoutBenchmarks(int& argc, char** argv, cRatioReporter& theReporter)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication theApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&theReporter);
}

class cBenchLayout : public zTextLayout {
public:
    explicit cBenchLayout(std::string theText, int32_t theWidth)
        : myText(std::move(theText)), myWidth(theWidth), myFont(0, 1044, 12, 0),
          myContext(cDeviceContext::CreateInformationContext())
    {
        myContext->SelectFont(myFont);
        myStyling.SetAlignment(zParagraphStyling::Left);
        myStyling.SetLineType(zParagraphStyling::WrapAtPane, 0xFFFF);
        myStyling.SetMargins(0, 0, 0);
        myLineHeight = uint16_t(myFont.GetMetrics().myAscent + myFont.GetMetrics().myDescent + 4);
        myAverage = uint16_t(myContext->GetTextMetrics().tmAveCharWidth);
        RecomputeWrapParameters();
    }
    void LayOutAll()
    {
        RebuildLayout();
        LayOutThrough(myParagraphs.size() - 1);
    }

    std::string_view GetCharacters() const override { return myText; }
    zParagraphStyling* GetParagraphStylingAt(size_t) const override { return const_cast<zParagraphStyling*>(&myStyling); }
    uint16_t MeasureText(const zPosition&, std::string_view theText, int32_t, int32_t, uint16_t& theHeight,
                         uint16_t& theAscent) override
    {
        theHeight = myLineHeight;
        theAscent = uint16_t(myFont.GetMetrics().myAscent);
        return uint16_t(myContext->GetTabbedTextExtent(theText, GetTabStops()) & 0xFFFF);
    }
    uint16_t GetFontLineHeight() const override { return myLineHeight; }
    uint16_t GetAverageCharWidth() const override { return myAverage; }
    int32_t GetDocumentWidth() const override { return myWidth; }
    int32_t GetDocumentHeight() const override { return myHeight; }
    void SetDocumentHeight(int32_t theHeight) override { myHeight = theHeight; }

protected:
    std::string myText;

private:
    int32_t myWidth;
    cFont myFont;
    std::unique_ptr<cDeviceContext> myContext;
    zParagraphStyling myStyling;
    uint16_t myLineHeight = 0;
    uint16_t myAverage = 1;
    int32_t myHeight = 0;
};
