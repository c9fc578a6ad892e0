// The upgrade program: a small window titled "Orvane Upgrade" that says which version the client
// asked to upgrade from, started minimised by the client when the service asks for an upgrade. It
// closes when the client asks it to (WM_CLOSE over the per-user socket of "OVUPG") or when the
// user closes it. One at a time: a second copy ends at once.

#include "platform/core/program_exit.h"
#include "platform/core/string.h"
#include "platform/ui/application.h"
#include "platform/ui/program_link.h"
#include "platform/ui/static_text.h"
#include "platform/ui/view.h"
#include "platform/ui/win_constants.h"
#include "resources/program_resources.h"
#include "shell/companion_programs.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {

namespace companion = zCompanionPrograms;

class cUpgradeWindow : public cView {
public:
    cUpgradeWindow() : cView(nullptr, cRect(100, 100, 360, 90), 0, WS_POPUP | WS_CAPTION | WS_SYSMENU) {}
    intptr_t HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord) override
    {
        if (theMessage == WM_CLOSE) {
            if (cApplication* theApp = cApplication::GetCurrent())
                theApp->Quit();
            return 0;
        }
        return cView::HandleMessage(theMessage, theWParam, theLParam, theWord);
    }
};

class cUpgradeApp : public cApplication {
public:
    using cApplication::cApplication;

    cView* CreateMainWindow() override
    {
        auto* theWindow = new cUpgradeWindow();
        theWindow->SetTitle(companion::kUpgradeTitle);
        const std::string theText = "Upgrading Orvane from version " + companion::UpgradeVersionArgument(GetCommandLine().View())
                                    + " to version " ORVANE_VERSION ".";
        new cStaticText(theWindow, cRect(12, 16, 336, 20), theText, 1);
        new cStaticText(theWindow, cRect(12, 44, 336, 20), "The program closes when Orvane asks it to.", 2);
        SetMainWindow(theWindow);
        return theWindow;
    }

    int InitInstance() override
    {
        if (!cApplication::InitInstance())
            return 0;
        myLink = cProgramLink::Listen(companion::kUpgradeClass, *GetMainWindow());
        if (!myLink)
            return 0;
        GetMainWindow()->Show(1);
        GetMainWindow()->Minimize();
        return 1;
    }

    int ExitInstance() override
    {
        myLink.reset();
        return cApplication::ExitInstance();
    }

private:
    std::unique_ptr<cProgramLink> myLink;
};

}   // namespace

int main(int argc, char** argv)
{
    cProgramExit::Guard theExitSteps;   // the exit steps (the store's close) run before the statics go
    InstallProgramResources();
    std::string theLine;
    for (int i = 1; i < argc; ++i)
        theLine += std::string(i > 1 ? " " : "") + argv[i];
    try {
        cUpgradeApp theApp(theLine);
        return cApplication::Run(theApp);
    } catch (const std::exception& theError) {
        std::fprintf(stderr, "ovupg: %s\n", theError.what());
        return 1;
    }
}
