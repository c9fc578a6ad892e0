// Laying out a long article: 2,000 paragraphs (about 200 KB) broken into lines 600 pixels wide
// in 12-point "OV Sans", by the text layout with the window layer's tabbed measurement, against
// QTextLayout laying out the same paragraphs in the same face, size and width. A second figure
// is the relayout after typing one character in the middle paragraph, against the full layout.
// The last line is "ratio: <ours / QTextLayout>".

#include "platform/core/codepage.h"

#include "bench/bench_words.h"
#include "bench/text_layout_bench.h"

#include <benchmark/benchmark.h>

#include <QFont>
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
    return MakeBenchParagraphs(kParagraphs, "\r", 33);
}

// The article's layout, and one character typed into (or, with theCount -1, taken out of) its
// middle paragraph, that paragraph broken again.
class cArticleLayout : public cBenchLayout {
public:
    explicit cArticleLayout(std::string theText) : cBenchLayout(std::move(theText), kWidth) {}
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
};

const std::string& Article()
{
    static const std::string theArticle = MakeArticle();
    return theArticle;
}

void BM_TextLayout(benchmark::State& state)
{
    cArticleLayout theLayout(Article());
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
    cArticleLayout theLayout(Article());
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
    cRatioReporter theReporter;
    RunTextLayoutBenchmarks(argc, argv, theReporter);
    std::printf("relayout after typing / full layout: %.4f (goal at most 0.02)\n",
                theReporter.TimeRatio("BM_TextRelayoutAfterTyping", "BM_TextLayout"));
    std::printf("ratio: %.3f\n", theReporter.TimeRatio("BM_TextLayout", "BM_QTextLayout"));
    return 0;
}
