// Laying out a long article: 2,000 paragraphs (about 200 KB) broken into lines 600 pixels wide
// in 12-point "OV Sans", by the text layout with the window layer's tabbed measurement, against
// QTextLayout laying out the same paragraphs in the same face, size and width. A second figure
// is the relayout after typing one character in the middle paragraph, against the full layout.
// The last line is "ratio: <ours / QTextLayout>".

#include "platform/core/codepage.h"
#include "platform/ui/device_context.h"
#include "text/paragraph_styling.h"
#include "text/text_layout.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QTextLayout>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kParagraphs = 2000;
constexpr int kWidth = 600;

std::string MakeArticle()
{
    static const char* const kWords[] = {"the", "service", "article", "library", "message", "of", "and", "document",
                                         "design", "a", "folder", "with", "text", "to", "reading", "viewer", "notes",
                                         "members", "in", "discussion", "is", "board", "for", "content"};
    std::mt19937 theRandom(33);
    std::string theText;
    for (int theParagraph = 0; theParagraph < kParagraphs; ++theParagraph) {
        std::string theLine;
        while (theLine.size() < 95)
            theLine += std::string(kWords[theRandom() % std::size(kWords)]) + " ";
        theLine.back() = '.';
        theText += theLine + "\r";
    }
    return theText;
}

// The layout measuring through a device context with the viewer's font, as the panorama does.
class cBenchLayout : public zTextLayout {
public:
    explicit cBenchLayout(std::string theText)
        : myText(std::move(theText)), myFont(0, 1044, 12, 0), myContext(cDeviceContext::CreateInformationContext())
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
    // One character typed into (or, with theCount -1, taken out of) the middle paragraph, and
    // that paragraph broken again.
    void TypeInMiddle(int theCount)
    {
        const size_t theParagraph = kParagraphs / 2;
        const uint32_t theAt = ParagraphStart(theParagraph) + 10;
        if (theCount > 0) {
            myText.insert(theAt, 1, 'x');
            myParagraphs[theParagraph]->InsertText(10, 1);
        } else {
            myText.erase(theAt, 1);
            myParagraphs[theParagraph]->DeleteText(10, 1);
        }
        if (theParagraph + 1 < myParagraphs.size())
            myParagraphs[theParagraph + 1]->myStart = myParagraphs[theParagraph]->myLength;
        BreakParagraph(theParagraph);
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
    int32_t GetDocumentWidth() const override { return kWidth; }
    int32_t GetDocumentHeight() const override { return myHeight; }
    void SetDocumentHeight(int32_t theHeight) override { myHeight = theHeight; }

private:
    std::string myText;
    cFont myFont;
    std::unique_ptr<cDeviceContext> myContext;
    zParagraphStyling myStyling;
    uint16_t myLineHeight = 0;
    uint16_t myAverage = 1;
    int32_t myHeight = 0;
};

const std::string& Article()
{
    static const std::string theArticle = MakeArticle();
    return theArticle;
}

void BM_TextLayout(benchmark::State& state)
{
    cBenchLayout theLayout(Article());
    for (auto _ : state) {
        theLayout.LayOutAll();
        benchmark::DoNotOptimize(theLayout.GetLineCount());
    }
    state.counters["lines"] = double(theLayout.GetLineCount());
}

void BM_QTextLayout(benchmark::State& state)
{
    QFont theFont("DejaVu Sans");
    theFont.setPixelSize(16);
    const std::string& theArticle = Article();
    size_t theLines = 0;
    for (auto _ : state) {
        theLines = 0;
        for (size_t theAt = 0; theAt < theArticle.size();) {
            const size_t theEnd = theArticle.find('\r', theAt);
            QTextLayout theQt(QString::fromStdString(Cp1252ToUtf8(std::string_view(theArticle).substr(theAt, theEnd - theAt))),
                              theFont);
            theQt.beginLayout();
            for (QTextLine theLine = theQt.createLine(); theLine.isValid(); theLine = theQt.createLine()) {
                theLine.setLineWidth(kWidth);
                ++theLines;
            }
            theQt.endLayout();
            theAt = theEnd + 1;
        }
        benchmark::DoNotOptimize(theLines);
    }
    state.counters["lines"] = double(theLines);
}

void BM_TextRelayoutAfterTyping(benchmark::State& state)
{
    cBenchLayout theLayout(Article());
    theLayout.LayOutAll();
    for (auto _ : state) {
        theLayout.TypeInMiddle(1);
        state.PauseTiming();
        theLayout.TypeInMiddle(-1);   // the paragraph stays as it was for the next keystroke
        state.ResumeTiming();
    }
}

BENCHMARK(BM_TextLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QTextLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextRelayoutAfterTyping)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication theApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    cRatioReporter theReporter;
    benchmark::RunSpecifiedBenchmarks(&theReporter);
    std::printf("relayout after typing / full layout: %.4f (goal at most 0.02)\n",
                theReporter.TimeRatio("BM_TextRelayoutAfterTyping", "BM_TextLayout"));
    std::printf("ratio: %.3f\n", theReporter.TimeRatio("BM_TextLayout", "BM_QTextLayout"));
    return 0;
}
