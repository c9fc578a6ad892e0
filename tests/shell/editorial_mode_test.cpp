// Editorial mode as the user switches it: from the Options menu, through the connect dialog when
// off line, with the editor's menu, the title suffix and the menu text following the switch.

#include "bookdesign/edit_init.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/push_button.h"
#include "tests/shell/connection_fixture.h"

#include <string>

namespace {

constexpr uint16_t kToggle = 8536, kSuperFolder = 8426, kSystemTaskList = 8429;
constexpr uint16_t kConnectTemplate = 9347, kConnect = 2, kCancel = 3, kWorkOffLine = 9348;
// EDITOR brings the mode and ZTOOLS the offer to work off line. Tests that answer with
// kWorkOffLine need both, as the last test shows.
const std::string kEditorialProfile = "[EDITORIAL]\nEDITOR=1\nZTOOLS=1\n";

class EditorialModeTest : public ShellTest {
protected:
    // The mode flag belongs to no application object, so it would outlast this one and leak into
    // the next test. It is cleared after the base has taken the application down.
    void TearDown() override
    {
        ShellTest::TearDown();
        zEditInit::SetEditorialModeFlag(0);
    }

    // Looked up at each call, because switching the mode changes the menu bar. The menu must
    // exist, as the pointer is not checked.
    cMenu& Options() { return *MenuBar().FindSubMenu("Options"); }
    std::string Title() { return std::string(myApp->GetMainWindow()->GetTitle().View()); }
    static bool EndsWith(const std::string& theText, const std::string& theEnd)
    {
        return theText.size() >= theEnd.size() && theText.compare(theText.size() - theEnd.size(), theEnd.size(), theEnd) == 0;
    }
    // Chooses Options > Editorial Mode, answering the connect dialog (when it comes) with theButton.
    void Toggle(int theButton = 0)
    {
        // The answer is queued before the command is chosen, as the dialog comes up in the course
        // of it. With 0 nothing is queued, and the wait below is over at once.
        if (theButton)
            myDriver->AnswerNextDialog([theButton](cDialogBox& theDialog) {
                EXPECT_EQ(theDialog.GetTemplateId(), kConnectTemplate);
                cUiDriver::PressButton(theDialog, uint16_t(theButton));
            });
        EXPECT_TRUE(ChooseFromMenuBar(Options(), kToggle));
        // The count falls to 0 only when a dialog came and took the answer, so a dialog that never
        // appears fails here.
        EXPECT_TRUE(myDriver->RunUntil([&] { return myDriver->GetPendingAnswerCount() == 0; }));
        myDriver->RunUntilIdle();
    }
    // A record matches by number or by text. A code of 0 or an empty text switches that half off,
    // so with both left out nothing matches.
    bool HasNotice(uint16_t theCode, std::string_view theText = {}) const
    {
        for (const cLogPresenter::Record& r : myRecorder->GetRecords())
            if ((theCode && r.myNumber == theCode) || (!theText.empty() && r.myText.View() == theText))
                return true;
        return false;
    }
};

}   // namespace

TEST_F(EditorialModeTest, OffLineTheModeGoesOnAfterTheConnectDialogAndOffAgainFromTheSameCommand)
{
    Start(kEditorialProfile);
    myApp->GetMainWindow()->SetTitle("Orvane");
    // The title is read back after being set, and the later comparisons build on what the window
    // really shows.
    const std::string theTitle = Title();
    EXPECT_EQ(std::string(Options().GetItemText(kToggle).View()), "&Editorial Mode...");

    Toggle(kWorkOffLine);
    EXPECT_EQ(myApp->IsEditorialMode(), 1);
    EXPECT_EQ(std::string(Options().GetItemText(kToggle).View()), "End &Editorial Mode");
    EXPECT_EQ(Title(), theTitle + " [Editor]");
    cMenu* theEditorial = MenuBar().FindSubMenu("Editorial");
    ASSERT_NE(theEditorial, nullptr);

    // Off line and not stored, the Super Folder can only be told about.
    EXPECT_TRUE(ChooseFromMenuBar(*theEditorial, kSuperFolder));
    myDriver->RunUntilIdle();
    EXPECT_TRUE(HasNotice(13212));

    // Counted just before the task list opens, so the checks for one more window and for the
    // return to the old count hold whatever else is open.
    const uint32_t theWindows = myApp->GetDocWindowCount();
    EXPECT_TRUE(ChooseFromMenuBar(*MenuBar().FindSubMenu("Editorial"), kSystemTaskList));
    ASSERT_TRUE(myDriver->RunUntil([&] { return myApp->GetDocWindowCount() == theWindows + 1; }));

    // The second time the same command leaves; the system task list's window goes with it.
    Toggle();
    EXPECT_EQ(myApp->IsEditorialMode(), 0);
    EXPECT_EQ(std::string(Options().GetItemText(kToggle).View()), "&Editorial Mode...");
    EXPECT_EQ(Title(), theTitle);
    EXPECT_EQ(MenuBar().FindSubMenu("Editorial"), nullptr);
    EXPECT_TRUE(myDriver->RunUntil([&] { return myApp->GetDocWindowCount() == theWindows; }));
}

TEST_F(EditorialModeTest, TheEditorialCommandsAreDisabledOutsideEditorialMode)
{
    Start(kEditorialProfile);
    Toggle(kWorkOffLine);
    cMenu* theEditorial = MenuBar().FindSubMenu("Editorial");
    ASSERT_NE(theEditorial, nullptr);
    // The popup is opened first, so that the item states are those a user would see in the open
    // menu.
    cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), *theEditorial);
    EXPECT_TRUE(theEditorial->IsItemEnabled(kSuperFolder));
    EXPECT_TRUE(theEditorial->IsItemEnabled(kSystemTaskList));
    EXPECT_FALSE(theEditorial->IsItemEnabled(8363)) << "no folder window is active";
    EXPECT_FALSE(theEditorial->IsItemEnabled(8373)) << "nothing is selected";
    cUiDriver::CloseMenus();
}

TEST_F(EditorialModeTest, CancellingOrFailingToConnectLeavesTheModeOff)
{
    struct Case {
        const char* myName;
        int myButton;
        bool myShowsConnectFailed;
    };
    const Case kCases[] = {
        {"cancelled", kCancel, false},
        {"the connection fails", kConnect, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        // Nothing listens on the port, so kConnect is refused on this machine without any network.
        // The cancelled case never gets that far.
        Start(kEditorialProfile + ServiceProfile(ClosedLoopbackPort()));
        myApp->GetMainWindow()->SetTitle("Orvane");
        const std::string theTitle = Title();
        Toggle(c.myButton);
        if (c.myShowsConnectFailed) {
            // The refusal arrives some time after the dialog has closed, so it is awaited. It is
            // looked for by its text, hence the 0 for the number.
            EXPECT_TRUE(myDriver->RunUntil([&] { return HasNotice(0, "Connect failed."); }));
        }
        myDriver->RunUntilIdle();
        EXPECT_EQ(myApp->IsEditorialMode(), 0);
        EXPECT_EQ(Title(), theTitle);
        EXPECT_EQ(MenuBar().FindSubMenu("Editorial"), nullptr);
        EXPECT_EQ(std::string(Options().GetItemText(kToggle).View()), "&Editorial Mode...");
        // Ends this case's application and clears the mode flag, so the next case starts with the
        // mode off by itself.
        TearDown();
    }
}

TEST_F(EditorialModeTest, WorkingOffLineIsOfferedOnlyWithTheDesignTools)
{
    Start("[EDITORIAL]\nEDITOR=1\n");
    // Starts as true so that the check at the end also fails if the dialog never came and the
    // answer never ran.
    bool theIsOffered = true;
    myDriver->AnswerNextDialog([&](cDialogBox& theDialog) {
        // Lets the dialog finish its pending work before the button's state is read.
        myDriver->RunUntilIdle();
        cPushButton* theButton = theDialog.GetPushButton(kWorkOffLine);
        // A button that is missing and one that is disabled both count as not offered.
        theIsOffered = theButton && theButton->IsEnabled();
        cUiDriver::PressButton(theDialog, kCancel);
    });
    EXPECT_TRUE(ChooseFromMenuBar(Options(), kToggle));
    EXPECT_TRUE(myDriver->RunUntil([&] { return myDriver->GetPendingAnswerCount() == 0; }));
    EXPECT_FALSE(theIsOffered);
    EXPECT_EQ(myApp->IsEditorialMode(), 0);
}
