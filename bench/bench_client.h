#pragma once
// The real client in a benchmark's process, offscreen, logged in to a cBenchServiceRun as the
// member named: the program's own start-up with its login dialog ended from the loop (the bench
// connects by itself), every notice logged instead of shown, and the loop run until the home
// circuit is open. Failures go to the benchmark's fail routine, which does not return.

#include "platform/frame/log_presenter.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/postable.h"
#include "protocol/circuit_keeper.h"
#include "protocol/circuit_manager.h"
#include "protocol/connection_message.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "bench/ratio_reporter.h"
#include "platform/core/program_exit.h"
#include "platform/core/program_home.h"
#include "resources/program_resources.h"
#include "shell/callback.h"
#include "shell/kes_app.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

class cBenchClient {
public:
    using FailRoutine = void (*)(const std::string&);
    static constexpr uint16_t kHome = 4101;

    // theMoreProfile: further sections of orvane.ini.
    cBenchClient(const std::filesystem::path& theHome, uint16_t thePort, const std::string& theMember,
                 const std::string& thePassword, FailRoutine theFail, const std::string& theMoreProfile = "")
        : myFail(theFail)
    {
        std::filesystem::create_directories(theHome);
        ::setenv("ORVANE_HOME", theHome.c_str(), 1);
        // The home is looked up once a process; a second client of the run lives in its own.
        cProgramHome::Reset();
        std::ofstream(theHome / "orvane.ini") << "[COMM]\nServicePort=" << thePort << "\n[Security]\nUSER=" << theMember
                                              << "\n" << theMoreProfile;
        InstallProgramResources();
        myApp = std::make_unique<zzKesApp>();
        // Notices are logged, not shown; a box (the connection's progress among them) runs the
        // whole loop, so that the line is served while it is up.
        myBefore = cNoticePresenter::Install(&myPresenter);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        myPresenter.SetModalStep([this, deadline] {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            myApp->RunOneStep(myApp->GetMainLoop(), 20);
            return true;
        });
        // The connection's progress box ends by itself once the line is up.
        myApp->SetModalObserver([this](cDialogBox& theDialog) {
            if (dynamic_cast<zConnectionMessage*>(&theDialog))
                return;
            ++myDialogsEnded;
            myApp->PostLater(std::make_unique<cEndDialog>(theDialog));
        });
        if (!myApp->InitInstance())
            myFail("the client did not start");
        myApp->ParseCommandLine();
        // The login comes up from the loop after start-up.
        RunUntil([&] { return myDialogsEnded > 0 && myApp->GetActiveDialog() == nullptr; }, "the login dialog did not close");
        uint16_t code = 0;
        myApp->Connect(theMember, thePassword, std::make_unique<cCodeKeeper>(code));
        RunUntil([&] { return code != 0; }, "no answer to the login");
        if (code != zzKesApp::ID_CMD_CONNECTED)
            myFail("the login failed with " + std::to_string(code));
        RunUntil([] {
            zCircuitManager* manager = zCircuitManager::Get();
            zCircuitKeeper* home = manager ? manager->FindCircuitByIDAny(kHome, true) : nullptr;
            return home && home->HasFlag(zCircuitKeeper::kOpen) && home->HasFlag(zCircuitKeeper::kPendArmed);
        }, "the home circuit did not open");
    }
    ~cBenchClient()
    {
        myApp->ExitInstance();
        myApp.reset();
        cNoticePresenter::Install(myBefore);
    }
    cBenchClient(const cBenchClient&) = delete;
    cBenchClient& operator=(const cBenchClient&) = delete;

    zzKesApp& GetApp() { return *myApp; }

    // Runs the loop until theCondition holds; fails with theFailure after two minutes.
    void RunUntil(const std::function<bool()>& theCondition, const char* theFailure)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!theCondition()) {
            if (std::chrono::steady_clock::now() > deadline)
                myFail(theFailure);
            myApp->RunOneStep(myApp->GetMainLoop(), 20);
        }
    }

    // One fetch of theItem's parts that theParameters name into the store, until it ends.
    void Fetch(const zOID& theItem, const zReplicateParameters& theParameters, uint16_t theDepth)
    {
        uint16_t status = 0;
        if (!zReplicateWaiter::StartFor(theItem, theParameters, theDepth, status))
            myFail("no fetch was started (status " + std::to_string(status) + ")");
        RunUntil([] { return zReplicateWaiter::GetLiveCount() == 0; }, "the fetch did not end");
    }

private:
    // Ends a dialog from inside its own loop: the login and any notice.
    class cEndDialog : public cPostable {
    public:
        explicit cEndDialog(cDialogBox& theDialog) : myDialog(&theDialog) {}
        int HandlePosted() override
        {
            myDialog->EndDialog(3);
            return 1;
        }

    private:
        cDialogBox* myDialog;
    };

    class cCodeKeeper : public zCallback {
    public:
        explicit cCodeKeeper(uint16_t& theCode) : myCode(theCode) {}
        void Invoke(uint16_t theCode) override { myCode = theCode; }

    private:
        uint16_t& myCode;
    };

    FailRoutine myFail;
    cLogPresenter myPresenter;
    cNoticePresenter* myBefore = nullptr;
    std::unique_ptr<zzKesApp> myApp;
    int myDialogsEnded = 0;
};

// The main of a benchmark that runs the client against the service: Google Benchmark started
// (5 repetitions), the offscreen platform, a fresh directory under /tmp for theBody, which sets
// up, runs the benchmarks into the reporter and answers the ratio it reports; prints
// "ratio: <ratio>" last. A failure is reported with the directory, which is then kept.
inline int RunClientBenchmark(int argc, char** argv, const char* theName,
                              const std::function<double(const std::filesystem::path&, cRatioReporter&)>& theBody)
{
    cProgramExit::Guard theExitSteps;   // the exit steps (the store's close) run before the statics go
    InitializeWithRepetitions(argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string pattern = std::string("/tmp/") + theName + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "%s: no temporary directory\n", theName);
        return 1;
    }
    const std::filesystem::path directory = pattern;
    double ratio = 0;
    try {
        cRatioReporter reporter;
        ratio = theBody(directory, reporter);
        std::printf("ratio: %.2f\n", ratio);
        std::fflush(stdout);
    } catch (const std::exception& theFailure) {
        std::fprintf(stderr, "%s: %s (kept: %s)\n", theName, theFailure.what(), directory.c_str());
        return 1;
    }
    std::error_code error;
    std::filesystem::remove_all(directory, error);
    return ratio > 0 ? 0 : 1;
}
