// A long unbroken word in a narrow pane: 65,535 characters without a blank, broken into lines
// 120 pixels wide in 12-point "OV Sans" by the text layout with the window layer's tabbed
// measurement, against the same bytes with every seventh one a blank (words of six letters).
// Breaking a line stops at what the width can hold, so the word costs about what the words do;
// scanning and measuring to the end of the word for every line made it quadratic.
// The last line is "ratio: <long word / words>".

#include "bench/text_layout_bench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr size_t kLength = 65535;
constexpr int32_t kNarrowPane = 120;

std::string Letters()
{
    std::string theText(kLength, 'a');
    for (size_t theAt = 0; theAt < kLength; ++theAt)
        theText[theAt] = char('a' + theAt % 26);
    return theText;
}

std::string Words()
{
    std::string theText = Letters();
    for (size_t theAt = 6; theAt < kLength; theAt += 7)
        theText[theAt] = ' ';
    return theText;
}

void LayOut(benchmark::State& state, const std::string& theText)
{
    cBenchLayout theLayout(theText, kNarrowPane);
    for (auto _ : state) {
        theLayout.LayOutAll();
        benchmark::DoNotOptimize(theLayout.GetLineCount());
    }
    state.counters["lines"] = double(theLayout.GetLineCount());
}

void BM_LongWord(benchmark::State& state) { LayOut(state, Letters()); }
void BM_Words(benchmark::State& state) { LayOut(state, Words()); }

BENCHMARK(BM_LongWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Words)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    cRatioReporter theReporter;
    RunTextLayoutBenchmarks(argc, argv, theReporter);
    std::printf("ratio: %.3f\n", theReporter.TimeRatio("BM_LongWord", "BM_Words"));
    return 0;
}
