// The program started offscreen, off line, to an idle Home Base window on a home whose store holds
// 100,000 items (Home Base shows 100 folders of 999 items each), against a bare Qt MDI window
// with one child window, started the same way in the same process: the application built and
// its start-up run, the login closed, Home Base opened and the loop run until it is idle; for Qt
// the main window, its MDI area and one child shown and the events run until none are left. The
// store is made once before the runs and read from disk by every start; each run ends the program
// as the user does, outside the time measured.
// The last line is "ratio: <ours/bare>".

#include "bench/ratio_reporter.h"
#include "bookdesign/bd_compiler.h"
#include "bookdesign/book_design_id.h"
#include "browsers/browser_viewer.h"
#include "browsers/folder_viewer.h"
#include "items/db_constructors.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "platform/bdlc/bdl_entries.h"
#include "platform/core/program_home.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/postable.h"
#include "resources/program_resources.h"
#include "shell/kes_app.h"
#include "viewers/inspector_director.h"
#include "viewers/view.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 100, kItemsPerFolder = 999;
constexpr uint16_t kHomeBaseCommand = 8483;
constexpr int32_t kFolderDesign = 6;
// A plain item's persistent class.
constexpr uint16_t kPlainItemClass = 1;
constexpr auto kDeadline = std::chrono::seconds(120);

fs::path theHome;

// Ends a modal dialog from the loop, as the user's click would: the login's Cancel (3) starts off
// line.
class cEndDialog : public cPostable {
public:
    explicit cEndDialog(uint16_t theHandle) : myHandle(theHandle) {}
    int HandlePosted() override
    {
        if (auto* dialog = dynamic_cast<cDialogBox*>(cView::FromHandle(myHandle)); dialog && !dialog->IsEnded())
            dialog->EndDialog(3);
        return 1;
    }

private:
    uint16_t myHandle;
};

// The dialogs the bench answered during the current start, named in a failure: a notice the
// program showed (and the bench closed) says why it did not get where the bench waits.
std::string theAnswered;

// Ends the bench at a failure: the home goes, and nothing of the program still running is torn
// down by the statics' destructors.
[[noreturn]] void Fail(const std::string& theWhat)
{
    std::fprintf(stderr, "bench_startup: %s; dialogs answered:%s\n", theWhat.c_str(),
                 theAnswered.empty() ? " none" : theAnswered.c_str());
    std::error_code ignored;
    if (!theHome.empty())
        fs::remove_all(theHome, ignored);
    std::_Exit(1);
}

void RunUntil(cApplication& theApplication, const std::function<bool()>& theCondition)
{
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (!theCondition()) {
        if (std::chrono::steady_clock::now() > end) {
            Fail("the program did not get there in time");
        }
        theApplication.RunOneStep(theApplication.GetMainLoop(), 50);
    }
}

void RunUntilIdle(cApplication& theApplication)
{
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    do {
        if (std::chrono::steady_clock::now() > end) {
            Fail("the program never went idle");
        }
        theApplication.RunOneStep(theApplication.GetMainLoop(), 0);
    } while (!theApplication.WasLastStepIdle());
}

bool IsHomeBaseShown()
{
    zInspectorDirector* director = zInspectorDirector::FindForItem(kTopzOID);
    auto* viewer = director ? dynamic_cast<zVWFolder*>(director->GetViewer(0)) : nullptr;
    return viewer && viewer->IsState(zVWView::VW_LAID_OUT_STATE) && viewer->FindActiveBrowser();
}

// The program, started to its idle Home Base window (or only to its idle desktop); ended by
// ExitInstance.
std::unique_ptr<zzKesApp> StartProgram(bool theOpensHomeBase = true)
{
    auto app = std::make_unique<zzKesApp>(std::string_view());
    zzKesApp* started = app.get();
    theAnswered.clear();
    app->SetModalObserver([started](cDialogBox& theDialog) {
        theAnswered += " " + std::to_string(theDialog.GetTemplateId()) + " \"" + std::string(theDialog.GetTitle().View()) + "\"";
        started->PostLater(new cEndDialog(theDialog.GetHandle()));
    });
    if (app->InitInstance() == 0) {
        Fail("the program did not start");
    }
    app->ParseCommandLine();
    RunUntil(*app, [&] { return app->GetActiveDialog() == nullptr; });
    if (theOpensHomeBase) {
        app->HandleCommand(kHomeBaseCommand, nullptr, 1);
        RunUntil(*app, IsHomeBaseShown);
    }
    RunUntilIdle(*app);
    return app;
}

void StopProgram(std::unique_ptr<zzKesApp> theApp)
{
    RunUntilIdle(*theApp);
    theApp->ExitInstance();
    theApp->SetModalObserver({});
}

void FillHomeBase();

// Home Base with its folders and their items, written to the store by a first run of the program.
void MakeHome()
{
    theHome = fs::temp_directory_path() / ("orvane_bench_startup_" + std::to_string(getpid()));
    fs::create_directories(theHome);
    ::setenv("ORVANE_HOME", theHome.c_str(), 1);
    cProgramHome::SetHomeOption(theHome.string());
    // Home Base is opened only once its design is there.
    std::unique_ptr<zzKesApp> app = StartProgram(false);
    // The folder design in the store, as the installed core store holds it: Home Base opens off
    // line without asking for it.
    zBDCompiler().CompileDesign(zBookDesignID(kFolderDesign));
    // Without the built-in designs beside the program (the bookdesigns target) the compile finds
    // no source and Home Base cannot be shown off line: the program says so in a notice, and
    // every timed start would wait for a window that never comes.
    if (!zBookDesignID(kFolderDesign).GetzOID().IsInStore()) {
        Fail("the folder design is not in the store");
    }
    FillHomeBase();
    StopProgram(std::move(app));
}

void FillHomeBase()
{
    zItemLocker home(kTopzOID);
    auto* top = home.GetPtrAs<zFolder>();
    if (!top) {
        Fail("no Home Base");
    }
    for (int f = 0; f < kFolders; ++f) {
        const zOID folderID = zFolder::CreateNew(zItem::Secondary::Without, 4101, true);
        zItemLocker locker(folderID);
        auto* folder = locker.GetPtrAs<zFolder>();
        folder->SetTitle("Folder " + std::to_string(f + 1));
        folder->SetDesignID(kFolderDesign);
        for (int i = 0; i < kItemsPerFolder; ++i) {
            const zOID id = zItem::Create(zItem::Secondary::Without, 4101, true, kPlainItemClass);
            {
                zItemLocker item(id);
                item.GetPtrAs<zItem>()->SetTitle("Item " + std::to_string(f * kItemsPerFolder + i + 1));
            }
            folder->AddChild(id, kEndPositionzOID, 1);
        }
        top->AddChild(folderID, kEndPositionzOID, 1);
    }
    top->SetDesignID(kFolderDesign);
}

void BM_StartOurs(benchmark::State& theState)
{
    for (auto _ : theState) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<zzKesApp> app = StartProgram();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        theState.SetIterationTime(took.count());
        StopProgram(std::move(app));
    }
}

// Qt's events until a pass finds none.
void RunQtUntilIdle()
{
    QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
    do
        QCoreApplication::sendPostedEvents();
    while (dispatcher->processEvents(QEventLoop::AllEvents));
}

void BM_StartBare(benchmark::State& theState)
{
    for (auto _ : theState) {
        const auto start = std::chrono::steady_clock::now();
        auto window = std::make_unique<QMainWindow>();
        auto* area = new QMdiArea;
        window->setCentralWidget(area);
        QMdiSubWindow* child = area->addSubWindow(new QLabel("Home Base"));
        child->resize(600, 340);
        window->resize(800, 600);
        window->show();
        child->show();
        RunQtUntilIdle();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        theState.SetIterationTime(took.count());
        window.reset();
        RunQtUntilIdle();
    }
}

BENCHMARK(BM_StartOurs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(3);
BENCHMARK(BM_StartBare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(3);

}   // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InstallProgramResources();
    RegisterBDLCompilerModule();
    // The store's items are plain items, read back through the base item's constructor.
    RegisterStorableClass(zReadTransferable<zItem>, kPlainItemClass, zDBConstructors::Origin::FromService);
    MakeHome();
    benchmark::Initialize(&argc, argv);
    cRatioReporter theReporter;
    benchmark::RunSpecifiedBenchmarks(&theReporter);
    const double ratio = theReporter.TimeRatio("BM_StartOurs/iterations:5/repeats:3/manual_time",
                                               "BM_StartBare/iterations:5/repeats:3/manual_time");
    std::error_code ignored;
    fs::remove_all(theHome, ignored);
    std::printf("ratio: %.3f\n", ratio);
    std::fflush(stdout);
    return 0;
}
