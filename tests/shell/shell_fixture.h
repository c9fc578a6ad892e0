#pragma once
// A started application in a fresh home: the program's resources, a profile written by the test,
// the application built and InitInstance run; afterwards ExitInstance, the destructor, and the
// stage observer cleared.

#include "bookdesign/bd_compiler.h"
#include "platform/bdlc/bdl_entries.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/chore_scheduler.h"
#include "platform/modules/editorial_modules.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/menu.h"
#include "resources/editorial/editorial_resources.h"
#include "resources/program_resources.h"
#include "shell/kes_app.h"
#include "shell/mdi_app_desktop.h"
#include "tests/fixtures/core/temp_home.h"
#include "tests/fixtures/frame/notice_recorder.h"
#include "tests/fixtures/ui/ui_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ShellTest : public ::testing::Test {
protected:
    // The program's resources, and the design compiler and the editorial modules that the
    // program registers in its main.
    void SetUp() override
    {
        InstallProgramResources();
        RegisterBDLCompilerModule();
        RegisterTestEditorialModules();
    }
    static void RegisterTestEditorialModules()
    {
        RegisterEditorialModules(ResourceTable_orvane_editorial_resources_panres());
    }

    void TearDown() override
    {
        if (myApp) {
            myDriver->RunUntilIdle();
            if (myIsStarted)
                myApp->ExitInstance();
            myRecorder.reset();
            myDriver.reset();
            myApp.reset();
        }
        zzKesApp::SetStageObserver({});
    }

    // Builds and starts theApp (null: a plain zzKesApp) with theProfile as orvane.ini.
    template <class App = zzKesApp>
    App& Start(const std::string& theProfile = {}, std::string_view theCommandLine = {})
    {
        if (!theProfile.empty())
            myHome.WriteFile("orvane.ini", theProfile);
        auto theApp = std::make_unique<App>(theCommandLine);
        App& theRef = *theApp;
        myApp = std::move(theApp);
        myDriver = std::make_unique<cUiDriver>(*myApp);
        myRecorder = std::make_unique<cNoticeRecorder>();
        // The login dialog comes up after every ordinary start; a test that does not look at it
        // closes it.
        if (myClosesLogin && !zzKesApp::IsScheduledRunCommandLine(theCommandLine))
            myDriver->AnswerNextDialog([](cDialogBox& theDialog) { theDialog.EndDialog(3); });
        if (myBeforeInit)
            myBeforeInit();
        myIsStarted = myApp->InitInstance() != 0;
        EXPECT_TRUE(myIsStarted);
        myApp->ParseCommandLine();
        // The login comes up from the loop after start-up; it is closed before the test goes on,
        // so that the test's own answers go to its own dialogs.
        if (myIsStarted && myClosesLogin && !zzKesApp::IsScheduledRunCommandLine(theCommandLine)) {
            EXPECT_TRUE(myDriver->RunUntil(
                [&] { return myDriver->GetPendingAnswerCount() == 0 && myApp->GetActiveDialog() == nullptr; }));
        }
        return theRef;
    }

    // A built-in design ("Folder" by default) compiled into the store, as the installed core store
    // holds it; without it an open off line would first ask to connect for the design.
    static void StoreBuiltInDesign(int32_t theDesign = kFolderDesign)
    {
        zBDCompiler theCompiler;
        theCompiler.CompileDesign(zBookDesignID(theDesign));
    }
    static constexpr int32_t kFolderDesign = 6;

    // A profile value as the program reads it, "<absent>" for a missing key.
    static std::string ReadSetting(std::string_view theSection, std::string_view theKey)
    {
        cDynString theText;
        return GetAppProfile()->ProfileReadString(theSection, theKey, theText) ? theText.Std() : "<absent>";
    }

    cMenu& MenuBar() { return *myApp->GetDesktop()->GetMenuBar(); }
    // The user's road to a command: its popup opened on the menu bar, then its item clicked;
    // answers whether the item was enabled.
    bool ChooseFromMenuBar(cMenu& thePopup, uint16_t theCommand)
    {
        cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), thePopup);
        return cUiDriver::ClickMenuItem(thePopup, theCommand);
    }
    std::vector<std::string> MenuTitles()
    {
        std::vector<std::string> theTitles;
        for (uint32_t i = 0; i < MenuBar().GetItemCount(); ++i)
            theTitles.emplace_back(MenuBar().GetItemTextAt(i).View());
        return theTitles;
    }
    // Runs the application's own loop until it quits, or the deadline.
    bool RunLoopUntilQuit()
    {
        return myDriver->RunUntil([&] { return myApp->IsQuitting(); });
    }

    cTempHome myHome;
    std::function<void()> myBeforeInit;   // runs once the application exists, before InitInstance
    bool myClosesLogin = true;
    std::unique_ptr<zzKesApp> myApp;
    std::unique_ptr<cUiDriver> myDriver;
    std::unique_ptr<cNoticeRecorder> myRecorder;
    bool myIsStarted = false;
};
