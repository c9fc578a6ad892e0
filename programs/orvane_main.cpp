// The client program: the work of the system's entry point. The diagnostics are started, the
// application object is built, run through the class library and deleted. SIGINT ends the run as
// the end of the desktop session (and SIGTERM and SIGHUP) does: closed without asking, the store
// written back, also while boxes are up.
//
// When ORVANE_SNAPSHOT names a file, a picture of the main window is written there once the
// program has reached its idle main window. ORVANE_SNAPSHOT_BOXES may give numbers of modal boxes
// and dialogs ("1 2"): the picture is then written when at least that many are up over the idle
// window, once for each number in turn. After the last, a picture that has been removed is written
// again at the next idle moment, so a script can ask for one after its own steps.
// A home without a core store gets the one installed with the program, so that its first store
// has the built-in designs.

#include "platform/bdlc/bdl_entries.h"
#include "platform/modules/editorial_modules.h"
#include "resources/editorial/editorial_resources.h"
#include "platform/core/program_exit.h"
#include "platform/core/program_home.h"
#include "platform/frame/diagnostics.h"
#include "platform/ui/application.h"
#include "resources/program_resources.h"
#include "shell/core_store_install.h"
#include "shell/kes_app.h"

#include "platform/ui/timer.h"
#include "platform/ui/view.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// The arguments the application sees: everything but the home option, which names a directory
// and so must not be read as the application's own switches.
std::string CommandLineOf(int argc, char** argv)
{
    std::string theLine;
    for (int i = 1; i < argc; ++i) {
        const std::string_view theArgument = argv[i];
        if (theArgument == "--home") {
            ++i;
            continue;
        }
        if (theArgument.starts_with("--home="))
            continue;
        if (!theLine.empty())
            theLine += ' ';
        theLine += theArgument;
    }
    return theLine;
}

void OnInterrupt(int)
{
    std::raise(SIGTERM);
}

// Takes the picture at the first tick that finds the main window shown, the next number of boxes
// up and nothing else waiting; then again whenever the picture is gone.
class cSnapshotTimer : public cTimer {
public:
    cSnapshotTimer(zzKesApp& theApplication, std::string thePath, std::deque<size_t> theBoxCounts)
        : cTimer(nullptr, 100), myApplication(theApplication), myPath(std::move(thePath)), myBoxCounts(std::move(theBoxCounts))
    {
        if (myBoxCounts.empty())
            myBoxCounts.push_back(0);
    }

    void Tick() override
    {
        cView* theWindow = myApplication.GetMainWindow();
        if (myApplication.HasPendingWork() || !theWindow || !theWindow->IsVisible())
            return;
        if (myBoxCounts.empty()) {
            std::error_code theError;
            if (std::filesystem::exists(myPath, theError) || theError)
                return;
        } else if (myApplication.GetModalDialogs().size() < myBoxCounts.front()) {
            return;
        } else {
            myBoxCounts.pop_front();
        }
        if (!theWindow->SavePicture(myPath))
            std::fprintf(stderr, "orvane: cannot write the snapshot %s\n", myPath.c_str());
    }

private:
    zzKesApp& myApplication;
    std::string myPath;
    std::deque<size_t> myBoxCounts;
};

std::deque<size_t> BoxCounts(const char* theText)
{
    std::deque<size_t> theCounts;
    std::istringstream theNumbers(theText ? theText : "");
    for (size_t theCount = 0; theNumbers >> theCount;)
        theCounts.push_back(theCount);
    return theCounts;
}

int RunApplication(const std::string& theCommandLine)
{
    zzKesApp theApplication(theCommandLine);
    std::unique_ptr<cSnapshotTimer> theSnapshot;
    if (const char* thePath = std::getenv("ORVANE_SNAPSHOT"); thePath && *thePath)
        theSnapshot = std::make_unique<cSnapshotTimer>(theApplication, thePath, BoxCounts(std::getenv("ORVANE_SNAPSHOT_BOXES")));
    cApplication::Run(theApplication);
    return 0;
}

}   // namespace

int main(int argc, char** argv)
{
    cProgramExit::Guard theExitSteps;   // the exit steps (the store's close) run before the statics go
    InstallProgramResources();
    // The book-design compiler is part of the program, found by the glue as the module it loads.
    RegisterBDLCompilerModule();
    // So are the editor and its resources, which the editorial start-up loads when asked to.
    RegisterEditorialModules(ResourceTable_orvane_editorial_resources_panres());
    if (std::optional<std::string> theHome = cProgramHome::FindHomeOption(argc, argv))
        cProgramHome::SetHomeOption(*theHome);
    if (!StartDiagnostics())
        return 0;
    // A home without a core store gets the one that came with the program.
    try {
        zCoreStoreInstall::InstallForProgram(cProgramHome::Get());
    } catch (const std::exception& theError) {
        std::fprintf(stderr, "orvane: the built-in designs are not installed: %s\n", theError.what());
    }
    std::signal(SIGINT, OnInterrupt);
    int theResult = 0;
    try {
        theResult = RunApplication(CommandLineOf(argc, argv));
    } catch (const std::exception& theError) {
        std::fprintf(stderr, "orvane: %s\n", theError.what());
        theResult = 1;
    }
    StopDiagnostics();
    return theResult;
}
