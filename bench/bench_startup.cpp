// The program started offscreen, off line, to an idle Home Base window on a home whose store holds
// 100,000 items (Home Base shows 100 folders of 999 items each), against a bare Qt MDI window
// with one child window, both started as a user starts a program: each timed start is a new
// process, this bench run again with a child argument, so that both sides load the same
// libraries and pay for the process, the dynamic linking, the toolkit and its platform plugin and
// the fonts. The child builds its application offscreen and runs its side (ours: the program's
// start-up, the login cancelled to off line, Home Base opened and the loop run until it is idle;
// bare: the main window, its MDI area and one child shown and the events run until none are
// left), then writes "idle" to a pipe. The time runs from before the child is spawned to that
// word; the child is then told to end (its standard input closes) and ends as the user ends it,
// outside the time. The store is made once before the runs, by a child of its own, and read from
// disk by every start.
// A child that fails, or answers a dialog that keeps it from Home Base, says why; the bench then
// stops and leaves no home behind.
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
#include "platform/core/program_exit.h"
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

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 100, kItemsPerFolder = 999;
constexpr uint16_t kHomeBaseCommand = 8483;
constexpr int32_t kFolderDesign = 6;
// A plain item's persistent class.
constexpr uint16_t kPlainItemClass = 1;
// A child gives up first, so that it can still say where it stood.
constexpr auto kChildDeadline = std::chrono::seconds(120);
constexpr auto kParentDeadline = std::chrono::seconds(150);
// Writing the 100,000 items takes a while longer than a start.
constexpr auto kHomeDeadline = std::chrono::seconds(900);

constexpr std::string_view kChildOption = "--startup-child";
// The child's end of the pipe on which it says "idle" (or why it failed).
constexpr int kWordDescriptor = 3;
constexpr std::string_view kIdleWord = "idle";

// ---- The child ----

// The dialogs the child answered, named in a failure: a notice the program showed (and the bench
// closed) says why it did not get where the bench waits.
std::string theAnswered;

// Ends the child at a failure: the parent gets the reason on the pipe, and nothing of the program
// still running is torn down by the statics' destructors.
[[noreturn]] void Fail(const std::string& theWhat)
{
    const std::string line = theWhat + "; dialogs answered:" + (theAnswered.empty() ? " none" : theAnswered) + "\n";
    if (::write(kWordDescriptor, line.data(), line.size()) != ssize_t(line.size()))
        std::fputs(line.c_str(), stderr);   // run by hand, without the parent's pipe
    std::_Exit(1);
}

void SayIdle()
{
    const std::string line = std::string(kIdleWord) + "\n";
    if (::write(kWordDescriptor, line.data(), line.size()) != ssize_t(line.size()))
        std::_Exit(1);
}

// Blocks until the parent closes the child's standard input: the word to end.
void AwaitEnd()
{
    char byte = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR))
            return;
    }
}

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

void RunUntil(cApplication& theApplication, const std::function<bool()>& theCondition)
{
    const auto end = std::chrono::steady_clock::now() + kChildDeadline;
    while (!theCondition()) {
        if (std::chrono::steady_clock::now() > end) {
            Fail("the program did not get there in time");
        }
        theApplication.RunOneStep(theApplication.GetMainLoop(), 50);
    }
}

void RunUntilIdle(cApplication& theApplication)
{
    const auto end = std::chrono::steady_clock::now() + kChildDeadline;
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
// StopProgram.
std::unique_ptr<zzKesApp> StartProgram(bool theOpensHomeBase)
{
    auto app = std::make_unique<zzKesApp>(std::string_view());
    zzKesApp* started = app.get();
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

// Home Base with its folders and their items, written to the store by a first run of the program.
void MakeHome()
{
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

// Qt's events until a pass finds none.
void RunQtUntilIdle()
{
    QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
    do
        QCoreApplication::sendPostedEvents();
    while (dispatcher->processEvents(QEventLoop::AllEvents));
}

int RunBare(int argc, char** argv)
{
    QApplication application(argc, argv);
    auto window = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    window->setCentralWidget(area);
    QMdiSubWindow* child = area->addSubWindow(new QLabel("Home Base"));
    child->resize(600, 340);
    window->resize(800, 600);
    window->show();
    child->show();
    RunQtUntilIdle();
    SayIdle();
    AwaitEnd();
    window.reset();
    RunQtUntilIdle();
    return 0;
}

int RunOurs(bool theMakesHome)
{
    cProgramExit::Guard exitSteps;
    InstallProgramResources();
    RegisterBDLCompilerModule();
    // The store's items are plain items, read back through the base item's constructor.
    RegisterStorableClass(zReadTransferable<zItem>, kPlainItemClass, zDBConstructors::Origin::FromService);
    if (theMakesHome) {
        MakeHome();
        SayIdle();
        return 0;
    }
    std::unique_ptr<zzKesApp> app = StartProgram(true);
    SayIdle();
    AwaitEnd();
    StopProgram(std::move(app));
    return 0;
}

// ---- The parent ----

fs::path theHome;

// The children's own messages (the toolkit's warnings at every start) go to a file in the home,
// shown only when a child fails.
fs::path ChildMessages()
{
    return theHome / "bench_child_messages.txt";
}

[[noreturn]] void Stop(const std::string& theWhat)
{
    std::fprintf(stderr, "bench_startup: %s\n", theWhat.c_str());
    if (std::FILE* messages = std::fopen(ChildMessages().c_str(), "r")) {
        std::fprintf(stderr, "bench_startup: the child's messages:\n");
        char line[512];
        while (std::fgets(line, sizeof line, messages))
            std::fputs(line, stderr);
        std::fclose(messages);
    }
    std::error_code ignored;
    if (!theHome.empty())
        fs::remove_all(theHome, ignored);
    std::_Exit(1);
}

std::string StatusText(int theStatus)
{
    if (WIFEXITED(theStatus))
        return "exit status " + std::to_string(WEXITSTATUS(theStatus));
    if (WIFSIGNALED(theStatus))
        return std::string("signal ") + ::strsignal(WTERMSIG(theStatus));
    return "status " + std::to_string(theStatus);
}

// One side run as a new process until it says idle; answers the seconds from before the spawn to
// that word. The child is then ended, outside the time.
double StartChild(std::string_view theSide, std::chrono::seconds theDeadline = kParentDeadline)
{
    int word[2], end[2];
    if (::pipe2(word, O_CLOEXEC) != 0 || ::pipe2(end, O_CLOEXEC) != 0)
        Stop(std::string("no pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, word[1], kWordDescriptor);
    posix_spawn_file_actions_adddup2(&actions, end[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, ChildMessages().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string option(kChildOption), side(theSide);
    char* arguments[] = {self.data(), option.data(), side.data(), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, self.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(word[1]);
    ::close(end[0]);
    if (spawned != 0)
        Stop("cannot start the " + side + " child: " + std::strerror(spawned));

    // Its word: "idle", or the reason it failed, up to the end of the line.
    std::string said;
    const auto deadline = start + theDeadline;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{word[0], POLLIN, 0};
        const int polled = left.count() > 0 ? ::poll(&ready, 1, int(left.count())) : 0;
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            Stop("the " + side + " child did not say idle in time");
        }
        char buffer[512];
        const ssize_t got = ::read(word[0], buffer, sizeof buffer);
        if (got > 0) {
            said.append(buffer, size_t(got));
            if (said.find('\n') != std::string::npos)
                break;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        break;   // the child closed the pipe without a whole line
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ::close(word[0]);
    ::close(end[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (const auto line = said.substr(0, said.find('\n')); line != kIdleWord) {
        Stop("the " + side + " child failed (" + StatusText(status) + "): " + (line.empty() ? "it said nothing" : line));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Stop("the " + side + " child did not end cleanly: " + StatusText(status));
    return took.count();
}

void BM_StartOurs(benchmark::State& theState)
{
    for (auto _ : theState)
        theState.SetIterationTime(StartChild("ours"));
}

void BM_StartBare(benchmark::State& theState)
{
    for (auto _ : theState)
        theState.SetIterationTime(StartChild("bare"));
}

BENCHMARK(BM_StartOurs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(3);
BENCHMARK(BM_StartBare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(3);

}   // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc >= 3 && argv[1] == kChildOption) {
        const std::string_view side = argv[2];
        if (side == "bare")
            return RunBare(argc, argv);
        if (side == "ours" || side == "home")
            return RunOurs(side == "home");
        Fail("no such side: " + std::string(side));
    }
    theHome = fs::temp_directory_path() / ("orvane_bench_startup_" + std::to_string(getpid()));
    fs::create_directories(theHome);
    ::setenv("ORVANE_HOME", theHome.c_str(), 1);
    StartChild("home", kHomeDeadline);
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
