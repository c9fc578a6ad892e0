// The scheduler daemon: a program without a visible window that keeps the automatic update of
// [AutoSchedule]. The client tells it when it starts (101), exits (103) and after its preferences
// were saved (106). When a scheduled run is due it asks a running client to run the Task List now
// (9197) or starts the client for a scheduled run ("B"), and records the run in LastUpdate.
//
// One daemon a user: a second copy finds the first listening and ends at once. Messages come
// only from the same user, over the window layer's per-user sockets; WM_CLOSE ends it.

#include "platform/core/process.h"
#include "platform/core/profile.h"
#include "platform/core/program_exit.h"
#include "platform/core/program_home.h"
#include "platform/frame/time_stamp.h"
#include "platform/ui/application.h"
#include "platform/ui/program_link.h"
#include "platform/ui/timer.h"
#include "platform/ui/view.h"
#include "platform/ui/win_constants.h"
#include "resources/program_resources.h"
#include "shell/auto_schedule.h"
#include "shell/companion_programs.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace {

namespace companion = zCompanionPrograms;

constexpr uint16_t kRunTasksNow = 9197;
constexpr uint32_t kCheckIntervalMs = 30000;

class cDaemonApp;

// The daemon's hidden window: its messages are the client's notices.
class cDaemonWindow : public cView {
public:
    explicit cDaemonWindow(cDaemonApp& theApp) : cView(nullptr, cRect(0, 0, 10, 10), 0, 0), myApp(theApp) {}
    intptr_t HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord) override;

private:
    cDaemonApp& myApp;
};

class cScheduleTimer : public cTimer {
public:
    cScheduleTimer(cView* theOwner, cDaemonApp& theApp) : cTimer(theOwner, kCheckIntervalMs), myApp(theApp) {}
    void Tick() override;

private:
    cDaemonApp& myApp;
};

class cDaemonApp : public cApplication {
public:
    using cApplication::cApplication;

    cView* CreateMainWindow() override
    {
        auto* theWindow = new cDaemonWindow(*this);
        SetMainWindow(theWindow);
        return theWindow;
    }

    int InitInstance() override
    {
        if (!cApplication::InitInstance())
            return 0;
        myLink = cProgramLink::Listen(companion::kDaemonClass, *GetMainWindow());
        if (!myLink)
            return 0;   // another daemon of this user runs
        myNoticeMessage = RegisterWindowMessage(companion::kDaemonMessage);
        myIsClientUp = cProgramLink::Exists(companion::kClientClass);
        myTimer = std::make_unique<cScheduleTimer>(GetMainWindow(), *this);
        CheckSchedule();
        return 1;
    }

    int ExitInstance() override
    {
        myTimer.reset();
        myLink.reset();
        return cApplication::ExitInstance();
    }

    void OnNotice(uint16_t theCode)
    {
        switch (theCode) {
        case companion::kClientStarted:
            myIsClientUp = true;
            break;
        case companion::kClientExiting:
            myIsClientUp = false;
            break;
        case companion::kPreferencesSaved:
            CheckSchedule();
            break;
        default:
            break;
        }
    }
    uint16_t GetNoticeMessage() const { return myNoticeMessage; }

    // Nothing is kept between checks: the profile is read afresh, so a change made while the
    // client was not running counts as well.
    void CheckSchedule()
    {
        cProfile theProfile(cProgramHome::Get() / "orvane.ini");
        zAutoSchedule theSchedule(theProfile);
        const cTimeStamp theNow = cTimeStamp::Now();
        if (!theSchedule.IsDue(theNow))
            return;
        theSchedule.RecordRun(theNow);
        // A client that went away without its 103 no longer listens.
        if (myIsClientUp && cProgramLink::Post(companion::kClientClass, kRunTasksNow, 0, 0))
            return;
        const std::filesystem::path theClient = companion::GetDirectory() / "orvane";
        if (cProcess::WinExec(theClient, {"--home", cProgramHome::Get().string(), "B"}, cProcess::SW_SHOWMINIMIZED) < 32)
            std::fprintf(stderr, "ovdaemon: cannot start %s for the scheduled run\n", theClient.c_str());
    }

private:
    std::unique_ptr<cProgramLink> myLink;
    std::unique_ptr<cScheduleTimer> myTimer;
    uint16_t myNoticeMessage = 0;
    bool myIsClientUp = false;
};

intptr_t cDaemonWindow::HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord)
{
    if (theMessage != 0 && theMessage == myApp.GetNoticeMessage()) {
        myApp.OnNotice(theWParam);
        return 0;
    }
    // The end of the desktop session, or the user's own request from the same account.
    if (theMessage == WM_CLOSE) {
        myApp.Quit();
        return 0;
    }
    return cView::HandleMessage(theMessage, theWParam, theLParam, theWord);
}

void cScheduleTimer::Tick()
{
    myApp.CheckSchedule();
}

}   // namespace

int main(int argc, char** argv)
{
    cProgramExit::Guard theExitSteps;   // the exit steps (the store's close) run before the statics go
    InstallProgramResources();
    if (std::optional<std::string> theHome = cProgramHome::FindHomeOption(argc, argv))
        cProgramHome::SetHomeOption(*theHome);
    try {
        cDaemonApp theApp;
        return cApplication::Run(theApp);
    } catch (const std::exception& theError) {
        std::fprintf(stderr, "ovdaemon: %s\n", theError.what());
        return 1;
    }
}
