// The book-design compiler against a plain word splitter on the same bytes:
//   ours:      20 generated design sources of about 10 KB each (200 KB in all; styles, layouts with
//              galleys, name/value fields, buttons, bindings, strings, rectangles and references),
//              each compiled through the compiler's entries as the glue drives them (init, input,
//              parse, tables, end of the run), with callbacks that answer from small dictionaries;
//   tokenizer: the same bytes split into words at blanks and line ends, each word kept as a view.
// The last line is "ratio: <ours / tokenizer time>".

#include "bench/ratio_reporter.h"
#include "platform/bdlc/bdl_entries.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kSourceBytes = 10 * 1024;
constexpr int kSources = 20;

uint16_t AttributeId(const char* theName)
{
    static const std::map<std::string, uint16_t> kIds = {{"TITLE", 1}, {"LASTMODIFIEDDATE", 7}, {"AUTHOR", 30},
                                                         {"CHILDREN", 46}};
    auto found = kIds.find(theName);
    return found == kIds.end() ? 0 : found->second;
}
uint16_t CommandId(const char*) { return 8800; }
uint16_t NamedStyle(const char*) { return 300; }
int ReportError(const char*) { return -1; }
uint8_t theId[8] = {5, 0, 0, 0, 0xFE, 0xFF, 0xFF, 5};
const uint8_t* ObjectId(const char*) { return theId; }
void ReportWarning(const char*, const char*) {}
const BDLCallbacks kCallbacks = {AttributeId, CommandId, NamedStyle, ReportError, ObjectId, ReportWarning, ObjectId};

// One source of about kSourceBytes: layouts of an item with a header galley of fields and buttons.
std::string GenerateSource(int theSeed)
{
    std::string source = "// generated design " + std::to_string(theSeed) + "\n"
                         "style Field { FONTFAMILY = IDF_HELVETICA; FONTSIZE = 9; NAMEPOS = NTOR_LEFT; NAMEWIDTH = 60 }\n"
                         "style Button = 12 { FONTSTYLE = BOLD; FORGROUNDCOLOR = kOVBlack }\n\n";
    for (int layout = 1; source.size() < kSourceBytes; ++layout) {
        source += "layout " + std::to_string(layout) + " {\n  VWDOCUMENT doc" + std::to_string(layout) +
                  " {\n    RECTANGLE = (21, 40, 621, 378); TITLE = @TITLE; NEWTITLEPROP = \"New Document\"\n"
                  "    GALLEY header {\n      LAYOUTRULE = LR_VERTICAL; SPACING = 4; XPOS = 0; YPOS = 0; WIDTH = 600\n";
        for (int field = 0; field < 6; ++field)
            source += "      NAMEVAL f" + std::to_string(field) + " { STYLE = Field; TITLE = \"Field " +
                      std::to_string(field) + ":\"; VALUE = @LASTMODIFIEDDATE:DT_SHORT; SUPERVISOR = header }\n";
        source += "    }\n    VWTEXTAGGREGATE { XPOS = 0; YPOS = 140; WIDTH = 600; HEIGHT = 200; ELEMENTNAME = \"body\" }\n"
                  "    BUTTON { XPOS = 420; YPOS = 350; ACTION = SEND; TITLE = \"Send\"; STYLE = Button }\n"
                  "    NAMEVAL { XPOS = 0; YPOS = 350; LIST = [\"one\", \"two\", \"three\"]; ZOIDPROP = HomeBase }\n"
                  "  }\n}\n\n";
    }
    return source;
}

const std::vector<std::string>& Sources()
{
    static const std::vector<std::string> theSources = [] {
        std::vector<std::string> sources;
        for (int i = 0; i < kSources; ++i)
            sources.push_back(GenerateSource(i));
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
                state.SkipWithError("a generated source did not compile");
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
    std::printf("sources: %d, %zu bytes in all\n", kSources, TotalBytes());
    std::printf("ratio: %.3f\n", reporter.TimeRatio("BM_CompileOurs", "BM_Tokenizer"));
    benchmark::Shutdown();
    return 0;
}
