#pragma once
// A started program with the developer's Test menu ([KESDBG] TMENU=1 by default), used as the
// developer uses it: entries chosen from the menu bar with the mouse, the results read in the
// diagnostic log, the test pane and the notices.

#include "items/folder.h"
#include "items/item_locker.h"
#include "platform/frame/frame_log.h"
#include "tests/shell/shell_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <initializer_list>
#include <string>
#include <vector>

class TestMenuTest : public ShellTest {
protected:
    static constexpr uint16_t kNotAvailableYet = 13258;

    void StartWithTestMenu(const std::string& theMore = {}) { Start("[KESDBG]\nTMENU=1\n" + theMore); }
    // Ends the program as the user would; the home and its store stay.
    void Stop()
    {
        myDriver->RunUntilIdle();
        myApp->ExitInstance();
        myRecorder.reset();
        myDriver.reset();
        myApp.reset();
    }
    void Restart()
    {
        Stop();
        StartWithTestMenu();
    }

    cMenu& TestMenu()
    {
        cMenu* menu = MenuBar().FindSubMenu("Test");
        EXPECT_NE(menu, nullptr);
        return *menu;
    }
    // Chooses theCommand from the Test menu with theModifiers held; answers whether it was enabled.
    bool Choose(uint16_t theCommand, uint16_t theModifiers = 0)
    {
        cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), TestMenu());
        const bool isEnabled = cUiDriver::ClickMenuItem(TestMenu(), theCommand, theModifiers);
        EXPECT_TRUE(myDriver->RunUntilIdle());
        return isEnabled;
    }
    bool IsCheckedOnOpening(uint16_t theCommand)
    {
        cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), TestMenu());
        const bool isChecked = TestMenu().IsItemChecked(theCommand);
        cUiDriver::CloseMenus();
        return isChecked;
    }
    // The texts of theCommands' entries while the Test menu opens with theModifiers held.
    std::vector<std::string> TextsOnOpening(std::initializer_list<uint16_t> theCommands, uint16_t theModifiers)
    {
        cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), TestMenu(), theModifiers);
        std::vector<std::string> theTexts;
        for (uint16_t theCommand : theCommands)
            theTexts.push_back(TestMenu().FindItemMenu(theCommand)->GetItemText(theCommand).Std());
        cUiDriver::CloseMenus();
        return theTexts;
    }
    static std::vector<zOID> ChildrenOf(const zOID& theFolder)
    {
        zItemLocker theLocker(theFolder);
        auto* theItem = theLocker.GetPtrAs<zFolder>();
        return theItem ? theItem->GetChildIDs() : std::vector<zOID>();
    }
    static std::string TitleOf(const zOID& theID)
    {
        zItemLocker theLocker(theID);
        auto* theItem = theLocker.GetPtrAs<zItem>();
        return theItem ? theItem->GetTitle().Std() : "<absent>";
    }
    size_t CountNotices(uint16_t theNumber) const
    {
        size_t count = 0;
        for (const cLogPresenter::Record& r : myRecorder->GetRecords())
            count += r.myNumber == theNumber ? 1 : 0;
        return count;
    }
    // The diagnostic log as it is on disk now.
    static std::string ReadLog(const std::string& theName = cFrameLog::kApplicationLogName)
    {
        std::ifstream theFile(GetFrameLog() ? GetFrameLog()->GetPath().parent_path() / theName : std::filesystem::path(theName));
        std::stringstream theText;
        theText << theFile.rdbuf();
        return theText.str();
    }
};
