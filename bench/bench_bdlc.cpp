// The book-design compiler against a plain word splitter on the same bytes:
//   ours:      every built-in design source of resources/bookdesigns, each compiled through the
//              compiler's entries as the glue drives them (init, input, parse, tables, end of the
//              run), with the glue's name dictionaries (named styles and titled items answered
//              with fixed values, since they live in a store);
//   tokenizer: the same bytes split into words at blanks and line ends, each word kept as a view.
// The last line is "ratio: <ours / tokenizer time>".

#include "bench/ratio_reporter.h"
#include "bookdesign/bd_dictionaries.h"
#include "platform/bdlc/bdl_entries.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kSourceDirectory = ORVANE_SOURCE_DIR "/resources/bookdesigns";

uint16_t NamedStyle(const char*) { return 300; }
int ReportError(const char* theMessage)
{
    std::fprintf(stderr, "bdlc: %s\n", theMessage);
    return -1;
}
uint8_t theId[8] = {5, 0, 0, 0, 0xFE, 0xFF, 0xFF, 5};
const uint8_t* TitledItemId(const char*) { return theId; }
void ReportWarning(const char*, const char*) {}
const BDLCallbacks kCallbacks = {AttributeIDFromName, CommandIDFromName, NamedStyle,  ReportError,
                                  ObjectIDFromName,    ReportWarning,     TitledItemId};

const std::vector<std::string>& Sources()
{
    static const std::vector<std::string> theSources = [] {
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::directory_iterator(kSourceDirectory))
            if (entry.path().extension() == ".bdl")
                paths.push_back(entry.path());
        std::sort(paths.begin(), paths.end());
        std::vector<std::string> sources;
        for (const auto& path : paths) {
            std::ifstream file(path, std::ios::binary);
            sources.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        return sources;
    }();
    return theSources;
}

size_t TotalBytes()
{
    size_t total = 0;
    for (const std::string& source : Sources())
        total += source.size();
    return total;
}

void BM_CompileOurs(benchmark::State& state)
{
    BDLC_SetOVCallbacks(&kCallbacks);
    std::vector<std::string> buffers = Sources();
    for (auto _ : state) {
        for (std::string& buffer : buffers) {
            BDLC_initBDLC();
            FILE* input = fmemopen(buffer.data(), buffer.size(), "r");
            BDLC_yyinSet(input);
            if (BDLC_yyparse() != 0) {
                state.SkipWithError("a built-in design source did not compile");
                std::fclose(input);
                return;
            }
            BDLC_yyrestart(input);
            std::fclose(input);
            BDLC_yyinSet(nullptr);
            benchmark::DoNotOptimize(BDLC_nViewersGet());
            BDLC_unInitBDLC();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TotalBytes()));
}

void BM_Tokenizer(benchmark::State& state)
{
    const std::vector<std::string>& sources = Sources();
    std::vector<std::string_view> words;
    for (auto _ : state) {
        for (const std::string& source : sources) {
            words.clear();
            size_t at = 0;
            while (at < source.size()) {
                while (at < source.size() && (source[at] == ' ' || source[at] == '\n' || source[at] == '\t'))
                    ++at;
                size_t start = at;
                while (at < source.size() && source[at] != ' ' && source[at] != '\n' && source[at] != '\t')
                    ++at;
                if (at > start)
                    words.emplace_back(source.data() + start, at - start);
            }
            benchmark::DoNotOptimize(words.data());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TotalBytes()));
}

BENCHMARK(BM_CompileOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tokenizer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    cRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("sources: %zu, %zu bytes in all\n", Sources().size(), TotalBytes());
    std::printf("ratio: %.3f\n", reporter.TimeRatio("BM_CompileOurs", "BM_Tokenizer"));
    benchmark::Shutdown();
    return 0;
}
