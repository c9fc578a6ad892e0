/*
 * Checks the placement arithmetic of the desktop window, the refresh of menu items while a popup
 * opens, and the states the desktop itself gives to commands. Enables plays a command's handler:
 * tests register it in the command dictionary, and it answers query 1 with "enabled" while noting
 * in file-wide variables which command was asked about and how long the command list was then.
 * Those variables outlive a single test, so theQueried is emptied before the popup opens.
 */
#include "shell/mdi_app_desktop.h"

#include "platform/ui/command_status.h"
#include "platform/ui/menu.h"
#include "shell/cmd_list.h"
#include "shell/command_dict.h"
#include "tests/shell/shell_fixture.h"

#include <vector>

TEST(MDIAppDesktop, PlacesItselfForA640By480Area)
{
    // The 4 pixel frame is taken off both sides, 640 - 8 = 632, and the height also loses 20 - 1 =
    // 19.
    const auto theSmall = zMDIAppDesktop::ComputePlacement(640, 480, 4, 4, 20, 1);
    EXPECT_TRUE(theSmall.myIsMaximized);
    EXPECT_EQ(theSmall.myClientWidth, 632);
    EXPECT_EQ(theSmall.myClientHeight, 480 - 8 - 19);
    // With room to spare the client keeps 640 by 480 less the 19, and the outer 648 by 488 is
    // centred: (1024 - 648) / 2 = 188 and (768 - 488) / 2 = 140.
    const auto theLarge = zMDIAppDesktop::ComputePlacement(1024, 768, 4, 4, 20, 1);
    EXPECT_FALSE(theLarge.myIsMaximized);
    EXPECT_EQ(theLarge.myX, 188);
    EXPECT_EQ(theLarge.myY, 140);
    EXPECT_EQ(theLarge.myClientWidth, 640);
    EXPECT_EQ(theLarge.myClientHeight, 480 - 19);
}

namespace {

std::vector<uint16_t> theQueried;
int32_t theListCount = -1;

uint16_t Enables(cObject*, cObject*, uint16_t theCommand, uint16_t theQuery, uint16_t* theOut)
{
    if (theQuery == 1) {
        theQueried.push_back(theCommand);
        theListCount = zCmdList::Get()->GetCount();
        *theOut = 1;
    }
    return 0;
}

}   // namespace

TEST_F(ShellTest, OpeningAPopupTakesItsItemsIntoTheCommandListWhileItOpens)
{
    Start();
    cMenu* theEdit = MenuBar().FindSubMenu("Edit");
    ASSERT_NE(theEdit, nullptr);
    // 8486 takes its state from its handler; 8500 has none and keeps the library's state.
    zCommandDict::RegisterFunction(8486, Enables, zCommandDict::Application, zCommandDict::InnermostFirst, 0);
    theEdit->EnableItem(8486, 0);
    theEdit->EnableItem(8500, 0);
    theQueried.clear();
    cUiDriver::OpenMenu(*theEdit);
    EXPECT_EQ(theQueried, (std::vector<uint16_t>{8486}));
    // The toolbar's three drop buttons stay in the list; the Edit menu's items with ids join them
    // while it opens.
    EXPECT_EQ(theListCount, 3 + 12);
    EXPECT_TRUE(theEdit->IsItemEnabled(8486));
    EXPECT_FALSE(theEdit->IsItemEnabled(8500));
    EXPECT_EQ(zCmdList::Get()->GetCount(), 3);   // removed again
}

TEST_F(ShellTest, AViewerCommandTheDesktopGreysIsEnabledByTheHandlerThatTakesIt)
{
    Start();
    cMenu* theWindow = MenuBar().FindSubMenu("Window");
    ASSERT_NE(theWindow, nullptr);
    cUiDriver::OpenMenuBarPopup(*myApp->GetDesktop(), *theWindow);
    EXPECT_FALSE(theWindow->IsItemEnabled(8527)) << "nobody refreshes";
    cUiDriver::CloseMenus();
    // A grid's Refresh, as it registers it.
    zCommandDict::RegisterFunction(8527, Enables, zCommandDict::Application, zCommandDict::InnermostFirst, 0);
    cUiDriver::OpenMenuBarPopup(*myApp->GetDesktop(), *theWindow);
    EXPECT_TRUE(theWindow->IsItemEnabled(8527));
    cUiDriver::CloseMenus();
    zCommandDict::Unregister(8527, zCommandDict::Application);
}

TEST_F(ShellTest, TheDesktopDisablesTheViewerCommandsAndTheFrameFlagFollowsTheFrameStart)
{
    Start();
    EXPECT_EQ(myApp->GetDesktop()->GetFrameStarted(), 1);
    cCommandStatus theStatus;
    myApp->GetDesktop()->UpdateCommandState(theStatus, 0);
    for (uint16_t theCommand : {8513, 8514, 8527}) {
        // Find tells a command the desktop answered as disabled from one it never mentioned.
        ASSERT_NE(theStatus.Find(theCommand), nullptr);
        EXPECT_FALSE(theStatus.IsEnabled(theCommand));
    }
}
