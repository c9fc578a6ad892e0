// Opening a long article in its window against QTextDocument showing the same text:
//   ours: the real client in this process (offscreen), logged in to the real ovservice, holds a
//         seeded article of about 200 KB (2,000 paragraphs) in its store; each run opens it in
//         its built-in design, as a link opens it, until the window's tree is laid out, and
//         paints the window; closing the window again is not timed;
//   qt:   a QTextDocument takes the same characters as plain text, is laid out at the width of
//         our text viewer and paints a picture of our window's size.
// The last line is "ratio: <ours / qt>", of the best of 5 runs of each side; the goal is at most 2.

#include "bench/bench_client.h"
#include "bench/bench_words.h"
#include "bench/local_service_run.h"
#include "bench/ratio_reporter.h"
#include "documents/article.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/item_surrogate.h"
#include "platform/core/program_exit.h"
#include "platform/ui/view_peer.h"
#include "text/plain_text_viewer.h"
#include "viewers/inspector_director.h"
#include "viewers/item_viewer.h"
#include "viewers/viewer_window.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kParagraphs = 2000;
// The built-in design of an article.
constexpr int32_t kArticleDesign = 8;

[[noreturn]] void Fail(const std::string& theWhat)
{
    throw std::runtime_error(theWhat);
}

class Service {
public:
    explicit Service(const fs::path& theDirectory) : myRun(WriteContent(theDirectory), theDirectory / "root", Fail)
    {
        myArticle = myRun.ManifestID("top/10-news/10-long.article");
    }

    uint16_t GetPort() const { return myRun.GetPort(); }
    const zOID& GetArticle() const { return myArticle; }

private:
    static fs::path WriteContent(const fs::path& theDirectory)
    {
        const fs::path content = theDirectory / "content";
        fs::create_directories(content / "top/10-news");
        fs::create_directories(content / "members");
        std::ofstream(content / "top/folder.txt") << "Id: SUPERFOLDER\nTitle: Orvane Central\n";
        std::ofstream(content / "top/10-news/folder.txt") << "Title: News\n";
        std::ofstream(content / "top/10-news/10-long.article") << "Title: A Long Reading\nAuthor: Bench\n\n" << MakeBenchParagraphs(kParagraphs, "\n\n", 46);
        std::ofstream(content / "members/bench.member") << "Password: bench-pw\n";
        return content;
    }

    cBenchServiceRun myRun;
    zOID myArticle;
};

class Client {
public:
    Client(const fs::path& theHome, const Service& theService)
        : myClient(theHome, theService.GetPort(), "bench", "bench-pw", Fail), myArticle(theService.GetArticle())
    {
        // The article, its body and its design come into the store once.
        myClient.Fetch(myArticle, zReplicateParameters(0x2FC0, 6), 6);
        zItemLocker locker(myArticle);
        if (!locker.GetPtrAs<zArticle>())
            Fail("the article did not arrive");
        // Opened once untimed: the design and the fonts are read in for every later open alike.
        Open();
        Close();
    }

    // Opens the article as its link does, until its tree is laid out; answers its window.
    zViewerWindow& Open()
    {
        {
            zItemLocker locker(myArticle);
            locker.GetPtrAs<zItem>()->Open(-1, -1, kArticleDesign, 1);
        }
        myClient.RunUntil([&] {
            zVWItem* viewer = ShownViewer();
            return viewer && viewer->IsState(zVWView::VW_LAID_OUT_STATE);
        }, "the article did not open");
        zViewerWindow* window = zInspectorDirector::FindForItem(myArticle)->GetViewerWindow();
        if (!window)
            Fail("the article has no window");
        return *window;
    }
    void Close()
    {
        if (!zInspectorDirector::FindForItem(myArticle)->CloseAll(true, 0))
            Fail("the window did not close");
        myClient.RunUntil([&] { return myClient.GetApp().GetDocWindowCount() == 0; }, "the window stayed");
    }

    zVWItem* ShownViewer() const
    {
        zInspectorDirector* director = zInspectorDirector::FindForItem(myArticle);
        return director ? dynamic_cast<zVWItem*>(director->GetViewer(0)) : nullptr;
    }
    // The body's text viewer of the open window.
    zVWPlainText* Body() const
    {
        zVWPlainText* body = nullptr;
        if (zVWItem* top = ShownViewer())
            top->ForEachViewer([&](zVWView& theViewer) {
                if (!body)
                    body = dynamic_cast<zVWPlainText*>(&theViewer);
                return 0;
            });
        return body;
    }

private:
    cBenchClient myClient;
    zOID myArticle;
};

Client* theClient = nullptr;
// What the Qt side shows: our body's characters, its width and our window's size.
QString theText;
int theTextWidth = 0;
QSize theWindowSize;

void BM_OpenArticleOurs(benchmark::State& theState)
{
    for (auto _ : theState) {
        zViewerWindow& window = theClient->Open();
        benchmark::DoNotOptimize(window.GetPeer()->GetWidget()->grab());
        theState.PauseTiming();
        theClient->Close();
        theState.ResumeTiming();
    }
}

void BM_OpenArticleQt(benchmark::State& theState)
{
    for (auto _ : theState) {
        QTextDocument document;
        document.setPlainText(theText);
        document.setTextWidth(theTextWidth);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
        QImage picture(theWindowSize, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        document.drawContents(&painter, QRectF(QPointF(0, 0), QSizeF(theWindowSize)));
        painter.end();
        benchmark::DoNotOptimize(picture.bits());
    }
}

BENCHMARK(BM_OpenArticleOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenArticleQt)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunClientBenchmark(argc, argv, "bench-open-article", [](const fs::path& theDirectory, cRatioReporter& theReporter) {
        Service service(theDirectory / "service");
        Client client(theDirectory / "home", service);
        theClient = &client;
        {
            zViewerWindow& window = client.Open();
            zVWPlainText* body = client.Body();
            if (!body)
                Fail("the article shows no body");
            std::string characters(body->GetCharacters());
            for (char& c : characters)
                if (c == '\r')
                    c = '\n';
            theText = QString::fromLatin1(characters.data(), int(characters.size()));
            theTextWidth = body->GetBounds().GetWidth();
            theWindowSize = window.GetPeer()->GetWidget()->size();
            std::printf("article: %zu characters, text %d pixels wide, window %dx%d\n", characters.size(), theTextWidth,
                        theWindowSize.width(), theWindowSize.height());
            client.Close();
        }
        benchmark::RunSpecifiedBenchmarks(&theReporter);
        theClient = nullptr;
        return theReporter.TimeRatio("BM_OpenArticleOurs/real_time", "BM_OpenArticleQt/real_time");
    });
}
