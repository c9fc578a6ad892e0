// A browser grid over a folder of 10,000 stored children against a plain Qt table view of the
// same 10,000 titles, both offscreen in windows of one size: the rows built and the first screen
// painted (ours: the navigator's rows from the store and the grid's paint; Qt: the model filled
// and the view rendered), and scrolling to the end and back with a paint at each end. Each row of
// ours shows its item's title, as a title cell would. The children are on disk and read into the
// store's cache once before the runs; the folder, whose record could not hold 10,000 ids (a record
// holds at most 64 KB), stays in memory.
// The last line is the larger of the two ratios, "ratio: <ours/qt>".

#include "bench/ratio_reporter.h"
#include "browsers/browser_grid.h"
#include "browsers/browser_multi_scroll_pane.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "browsers/folder_grid.h"
#include "browsers/grid_row_viewer.h"
#include "items/db_constructors.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "platform/ui/application.h"
#include "platform/ui/bureaucrat.h"
#include "platform/ui/device_context.h"
#include "platform/ui/view.h"
#include "store/object_cache.h"
#include "store/object_store.h"
#include "store/object_store_settings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <QHeaderView>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kChildren = 10000;
constexpr int kWidth = 400, kHeight = 600, kRowHeight = 18;
// A plain item's persistent class, read back through the base item's constructor.
constexpr uint16_t kPlainItemClass = 1;

class TitleViewer : public cBureaucrat, public zGridRowViewer {
public:
    void DrawRow(cDeviceContext& theDC, zBrowserRow& theRow, const cRect& theRect) override
    {
        theDC.FillRect(theRect, theRow.IsSelected() ? RGB(0, 0, 128) : RGB(255, 255, 255));
        zItemLocker locker(theRow.GetzOID());
        if (auto* item = locker.GetPtrAs<zItem>())
            theDC.TextOut(theRect.GetLeft() + 20, theRect.GetTop() + 2, item->GetTitle().View());
    }
    void HitTestRow(zBrowserRow&, const cRect&, const cPoint&, uint16_t, uint16_t* theAction, uint16_t* theDrag) override
    {
        *theAction = kSelectOnly;
        *theDrag = 1;
    }
    int32_t GetRowWidth() override { return kWidth - 20; }
    int32_t GetRowHeight() override { return kRowHeight; }
};

fs::path theRoot;
zOID theFolder;
std::vector<std::string> theTitles;

void MakeStore()
{
    theRoot = fs::temp_directory_path() / ("orvane_bench_browser_" + std::to_string(getpid()));
    fs::create_directories(theRoot);
    zObjectStoreSettings::Get().Reset();
    zObjectStoreSettings::Get().myRootDirectory = cDynString(theRoot.string() + "/");
    zObjectStoreSettings::Get().myBackupFrequency = 0;
    OpenObjectStore();
    RegisterStorableClass(zReadTransferable<zItem>, kPlainItemClass, zDBConstructors::Origin::FromService);
    zItem::RegisterAttributes();
    zFolder::RegisterAttributes();
    theFolder = zFolder::CreateNew(zItem::Secondary::With, 4101, true);
    zItemLocker folderLocker(theFolder);
    auto* folder = folderLocker.GetPtrAs<zFolder>();
    // Busy, the folder is never written (nor evicted) while the benchmark runs.
    folder->SetBusy();
    for (int i = 0; i < kChildren; ++i) {
        const zOID id = zItem::Create(zItem::Secondary::Without, 4101, true, kPlainItemClass);
        theTitles.push_back("Item " + std::to_string(i + 1));
        {
            zItemLocker locker(id);
            locker.GetPtrAs<zItem>()->SetTitle(theTitles.back());
        }
        folder->AppendChildEntry(id);
        // Each child on disk: the grid reads the rows from the store.
        zHashTable::GetTable()->WriteBack(id, kPrimaryIndex);
    }
}

void DropStore()
{
    {
        zItemLocker locker(theFolder);
        auto* folder = locker.GetPtrAs<zFolder>();
        folder->ChangeChildList([](zSimplezOIDList& theList) { theList.Clear(); });
        folder->ClearBusy();
    }
    DeleteObjectStore();
    std::error_code ignored;
    fs::remove_all(theRoot, ignored);
}

struct OurBrowser {
    OurBrowser()
    {
        window = std::make_unique<cView>(nullptr, cRect(0, 0, kWidth, kHeight));
        const uint16_t fill = cPaneGeometry::FromStart | cPaneGeometry::FromEnd;
        cPaneGeometry geometry;
        geometry.myUnit = cPaneGeometry::Pixels;
        geometry.myHorzSizing = fill;
        geometry.myVertSizing = fill;
        auto* scroller = new zBrowserMultiScrollPane(window.get(), nullptr, geometry, true, true);
        grid = new zFolderGrid(scroller, &viewer, &viewer, geometry);
        scroller->AddPane(grid);
        auto* navigator = new zBrowserNavigator(theFolder);
        grid->AttachNavigator(navigator);
        grid->SetFolder(theFolder);
        window->Show();
        grid->Update();
    }
    TitleViewer viewer;
    std::unique_ptr<cView> window;
    zFolderGrid* grid = nullptr;
};

struct QtBrowser {
    QtBrowser() : model(kChildren, 1)
    {
        for (int i = 0; i < kChildren; ++i)
            model.setItem(i, 0, new QStandardItem(QString::fromStdString(theTitles[size_t(i)])));
        view.setModel(&model);
        view.verticalHeader()->setDefaultSectionSize(kRowHeight);
        view.resize(kWidth, kHeight);
        view.show();
        benchmark::DoNotOptimize(view.grab());
    }
    QStandardItemModel model;
    QTableView view;
};

void BM_BuildOurs(benchmark::State& theState)
{
    for (auto _ : theState) {
        OurBrowser browser;
        benchmark::DoNotOptimize(browser.grid->GetRowCount());
    }
}

void BM_BuildQt(benchmark::State& theState)
{
    for (auto _ : theState) {
        QtBrowser browser;
        benchmark::DoNotOptimize(browser.model.rowCount());
    }
}

void BM_ScrollOurs(benchmark::State& theState)
{
    OurBrowser browser;
    for (auto _ : theState) {
        browser.grid->HandleCommand(cGridPane::kCmdLastRow, nullptr, 1);
        browser.grid->Update();
        browser.grid->HandleCommand(cGridPane::kCmdFirstRow, nullptr, 1);
        browser.grid->Update();
    }
}

void BM_ScrollQt(benchmark::State& theState)
{
    QtBrowser browser;
    for (auto _ : theState) {
        browser.view.scrollToBottom();
        benchmark::DoNotOptimize(browser.view.grab());
        browser.view.scrollToTop();
        benchmark::DoNotOptimize(browser.view.grab());
    }
}

BENCHMARK(BM_BuildOurs)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_BuildQt)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_ScrollOurs)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_ScrollQt)->Unit(benchmark::kMicrosecond)->Repetitions(3);

}   // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    cApplication theApplication;
    MakeStore();
    // The first build reads the children from disk into the store's cache, as a browser opened
    // before did; the runs measure the rows and the paint.
    { OurBrowser warmUp; }
    benchmark::Initialize(&argc, argv);
    cRatioReporter theReporter;
    benchmark::RunSpecifiedBenchmarks(&theReporter);
    const double build = theReporter.TimeRatio("BM_BuildOurs/repeats:3", "BM_BuildQt/repeats:3");
    const double scroll = theReporter.TimeRatio("BM_ScrollOurs/repeats:3", "BM_ScrollQt/repeats:3");
    std::printf("build ratio: %.3f\nscroll ratio: %.3f\n", build, scroll);
    DropStore();
    std::printf("ratio: %.3f\n", std::max(build, scroll));
    return 0;
}
