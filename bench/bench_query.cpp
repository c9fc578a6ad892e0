// A search on the local service against a plain scan, over 100,000 articles with titles and
// bodies of words drawn from one vocabulary, in 250 folders under one:
//   ours: the two-term query ( 4 = "a" OR 242 = "a" ) AND ( 4 = "b" OR 242 = "b" ) sent by a wire
//         client of a logged-in session to the real ovservice, seeded by itself, and its answer
//         read back whole: the folders walked with their access checks, titles and bodies matched;
//   scan: the same titles and bodies, held in memory here, scanned for the same two words
//         without regard to case.
// The last line is "ratio: <ours / scan>"; the goal is at most 2.

#include "bench/frame_line.h"
#include "bench/local_service_run.h"
#include "bench/loopback_socket.h"
#include "bench/ratio_reporter.h"
#include "platform/comm/comm_frame.h"
#include "protocol/service_classes.h"
#include "query/query_messages.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr size_t kItems = 100'000;
constexpr size_t kPerFolder = 400;
constexpr size_t kVocabulary = 2000;
constexpr size_t kTitleWords = 4;
constexpr size_t kBodyWords = 40;
constexpr uint16_t kQueryCircuit = 4115;
constexpr const char* kFirst = "tovaruni";
constexpr const char* kSecond = "melisato";

void Fail(const std::string& theWhat)
{
    std::fprintf(stderr, "bench_query: %s\n", theWhat.c_str());
    std::exit(1);
}

// Words of two to four syllables, the same in every run.
std::vector<std::string> MakeVocabulary()
{
    static const char* kSyllables[] = {"ta", "ro", "mi", "ve", "lu", "sa", "ko", "ni", "de", "pa", "zu", "le", "to",
                                       "ma", "ri", "no", "vi", "se", "ka", "lo"};
    std::mt19937 random(7);
    std::vector<std::string> words{kFirst, kSecond};
    while (words.size() < kVocabulary) {
        std::string word;
        for (size_t n = 2 + random() % 3; n > 0; --n)
            word += kSyllables[random() % std::size(kSyllables)];
        if (std::find(words.begin(), words.end(), word) == words.end())
            words.push_back(word);
    }
    return words;
}

struct Article {
    std::string myTitle;
    std::string myBody;   // as the service holds it: one paragraph ending in CR
};

std::vector<Article> MakeArticles()
{
    const std::vector<std::string> words = MakeVocabulary();
    std::mt19937 random(11);
    auto phrase = [&](size_t theCount) {
        std::string text;
        for (size_t i = 0; i < theCount; ++i)
            text += (i ? " " : "") + words[random() % words.size()];
        return text;
    };
    std::vector<Article> articles(kItems);
    for (Article& article : articles) {
        article.myTitle = phrase(kTitleWords);
        article.myBody = phrase(kBodyWords) + '\r';
    }
    return articles;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool Contains(const std::string& theText, std::string_view theWord)
{
    return std::search(theText.begin(), theText.end(), theWord.begin(), theWord.end(),
                       [](char a, char b) { return Lower(a) == Lower(b); })
           != theText.end();
}

size_t Scan(const std::vector<Article>& theArticles)
{
    size_t found = 0;
    for (const Article& article : theArticles) {
        auto has = [&](std::string_view theWord) { return Contains(article.myTitle, theWord) || Contains(article.myBody, theWord); };
        found += has(kFirst) && has(kSecond);
    }
    return found;
}

// The service end: the seeded root, the program serving it, and one logged-in session with the
// query circuit open.
class ServiceSession {
public:
    explicit ServiceSession(const std::vector<Article>& theArticles)
    {
        char pattern[] = "/tmp/bench-query-XXXXXX";
        if (!::mkdtemp(pattern))
            Fail("no temporary directory");
        myDirectory = pattern;
        WriteContent(theArticles);
        myService = std::make_unique<cBenchServiceRun>(myDirectory / "content", myDirectory / "root", Fail);
        // The tree is in the store now.
        fs::remove_all(myDirectory / "content/top/bench");
        myScope = myService->ManifestID("top/bench");
        zQueryResultSM::RegisterClass();
        const int fd = ConnectToLoopback(myService->GetPort());
        if (fd < 0)
            Fail("cannot connect to the service");
        myLine = std::make_unique<cBenchFrameLine>(fd, Fail);
        myLine->LogIn("bench", "bench-pw", kQueryCircuit);
    }
    ~ServiceSession()
    {
        myLine.reset();
        myService.reset();
        std::error_code error;
        fs::remove_all(myDirectory, error);
    }

    // One query and its answer; the number found.
    size_t Query()
    {
        const std::string text = std::string("( 4 = \"") + kFirst + "\" OR 242 = \"" + kFirst + "\" ) AND ( 4 = \""
                                 + kSecond + "\" OR 242 = \"" + kSecond + "\" )";
        zSimplezOIDList folders;
        folders.Append(myScope);
        zSendQueryRequestSM request(zOID::Local(4118, 5), 46, 0, folders, " ", text, {}, 0, 500);
        zLinearizer out(0, zLinearizer::WireForm);
        out.SetPriorityTag(false);
        request.Linearize(out);
        myLine->Send(cCommFrame::Data, kQueryCircuit, std::span<const uint8_t>(out.GetBuffer(), out.GetLength()));
        const cCommFrame answer = myLine->Next();
        if (answer.myType != cCommFrame::Data)
            Fail("no answer to the query");
        zDecompressor source(answer.myPayload.data(), uint32_t(answer.myPayload.size()), zLinearizer::WireForm);
        source.SetPriorityTag(false);
        const std::unique_ptr<zTransferable> arrived = ReadArrival(source);
        const auto* result = dynamic_cast<const zQueryResultSM*>(arrived.get());
        if (!result)
            Fail("the answer is not a query result");
        return result->GetFoundCount();
    }

private:
    void WriteContent(const std::vector<Article>& theArticles) const
    {
        fs::create_directories(myDirectory / "content/members");
        fs::create_directories(myDirectory / "content/top/bench");
        std::ofstream(myDirectory / "content/top/folder.txt") << "Id: SUPERFOLDER\nTitle: Orvane Central\n";
        std::ofstream(myDirectory / "content/members/bench.member") << "Password: bench-pw\n";
        for (size_t i = 0; i < theArticles.size(); ++i) {
            const fs::path folder = myDirectory / "content/top/bench" / std::to_string(10000 + i / kPerFolder);
            if (i % kPerFolder == 0) {
                fs::create_directories(folder);
                std::ofstream(folder / "folder.txt") << "Title: Shelf " << i / kPerFolder << "\n";
            }
            // Ids of their own: a hundred thousand paths' hashed ids would meet.
            std::string body = theArticles[i].myBody;
            body.pop_back();
            std::ofstream(folder / (std::to_string(100000 + i) + ".article"))
                << "Id: 4101:" << 20'000'000 + i << "\nTitle: " << theArticles[i].myTitle << "\n\n" << body << "\n";
        }
        std::ofstream(myDirectory / "content/top/bench/folder.txt") << "Title: Bench\n";
    }
    fs::path myDirectory;
    std::unique_ptr<cBenchServiceRun> myService;
    zOID myScope;
    std::unique_ptr<cBenchFrameLine> myLine;
};

ServiceSession* theService = nullptr;
const std::vector<Article>* theArticles = nullptr;

void BM_ServiceQuery(benchmark::State& theState)
{
    for (auto _ : theState)
        benchmark::DoNotOptimize(theService->Query());
}

void BM_PlainScan(benchmark::State& theState)
{
    for (auto _ : theState)
        benchmark::DoNotOptimize(Scan(*theArticles));
}

// Real time: the service's work is done in its own process.
BENCHMARK(BM_ServiceQuery)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainScan)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::vector<Article> articles = MakeArticles();
    theArticles = &articles;
    ServiceSession service(articles);
    theService = &service;
    const size_t found = service.Query();
    if (found != Scan(articles))
        Fail("the service found " + std::to_string(found) + ", the scan " + std::to_string(Scan(articles)));
    std::printf("found: %zu of %zu\n", found, articles.size());
    cRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("ratio: %.2f\n", reporter.TimeRatio("BM_ServiceQuery/real_time", "BM_PlainScan/real_time"));
    return 0;
}
