#pragma once
// The real client in a benchmark's own process (offscreen), started in a home of its own and
// logged in to a service on this machine: notices are logged, not shown, dialogs other than the
// connection's progress are ended from inside their loop, and RunUntil turns the program's loop
// until a condition holds. Failures go to the benchmark's fail routine, which does not return.

#include "platform/frame/log_presenter.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/postable.h"
#include "protocol/circuit_keeper.h"
#include "protocol/circuit_manager.h"
#include "protocol/connection_message.h"
#include "resources/program_resources.h"
#include "shell/callback.h"
#include "shell/kes_app.h"

#include <chrono>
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

    // Starts the program in theHome with the profile lines theProfile beside [COMM] and
    // [Security], and connects as theMember.
    cBenchClient(const std::filesystem::path& theHome, uint16_t thePort, const std::string& theMember,
                 const std::string& thePassword, FailRoutine theFail, const std::string& theProfile = {})
        : myFail(theFail)
    {
        std::filesystem::create_directories(theHome);
        ::setenv("ORVANE_HOME", theHome.c_str(), 1);
        std::ofstream(theHome / "orvane.ini") << "[COMM]\nServicePort=" << thePort << "\n[Security]\nUSER=" << theMember
                                              << "\n" << theProfile;
        InstallProgramResources();
        myApp = std::make_unique<zzKesApp>();
        // A box (the connection's progress among them) runs the whole loop, so that the line is
        // served while it is up.
        myBefore = cNoticePresenter::Install(&myPresenter);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        myPresenter.SetModalStep([this, deadline] {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            myApp->RunOneStep(myApp->GetMainLoop(), 20);
            return true;
        });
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

    void RunUntil(const std::function<bool()>& theCondition, const char* theFailure)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!theCondition()) {
            if (std::chrono::steady_clock::now() > deadline)
                myFail(theFailure);
            myApp->RunOneStep(myApp->GetMainLoop(), 20);
        }
    }

private:
    // Ends a dialog from inside its own loop: the login (the bench connects by itself) and any notice.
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
