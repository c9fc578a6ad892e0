// The developer's Test menu ([KESDBG] TMENU=1) as it is used: from the menu bar with the mouse.
// The small tests keep a check mark; entries that no test object enables stay greyed.

#include "platform/ui/win_constants.h"
#include "tests/testharness/test_menu_fixture.h"

namespace {

TEST_F(TestMenuTest, TheEntriesMarkOrStayGreyedAsTheirTestsAre)
{
    Start("[KESDBG]\nTMENU=1\n");
    // "&NothingButInitials": only its mark toggles.
    EXPECT_TRUE(Choose(8192));
    EXPECT_TRUE(IsCheckedOnOpening(8192));
    EXPECT_TRUE(Choose(8192));
    EXPECT_FALSE(IsCheckedOnOpening(8192));
    EXPECT_EQ(CountNotices(kNotAvailableYet), 0u);

    struct Case {
        const char* myName;
        uint16_t myCommand;
        bool myIsEnabled;
        size_t myNotices;
    };
    const Case kCases[] = {
        {"the aggregate element test, which only takes its mark", 8240, true, 0},
        {"the browser cursor, in its pull-down, with no browser to follow", 8221, true, 0},
        {"More Search Options, the query subsystem's", 9694, false, 0},
        {"Validate Viewer, the text viewers'", 8328, false, 0},
        {"New Edit Window, which does nothing visible", 8229, true, 0},
        {"Edit Control Panel, which nobody enables", 8231, false, 0},
        {"a logging entry, which nobody enables", 8332, false, 0},
        {"Real Comms", 8235, true, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        const size_t before = CountNotices(kNotAvailableYet);
        EXPECT_EQ(Choose(c.myCommand), c.myIsEnabled);
        EXPECT_EQ(CountNotices(kNotAvailableYet) - before, c.myNotices);
    }
    // The Debug menu's heap commands are the library's, enabled with the test menus.
    cMenu* debug = MenuBar().FindSubMenu("Debug");
    ASSERT_NE(debug, nullptr);
    cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), *debug);
    EXPECT_TRUE(debug->IsItemEnabled(497));
    cUiDriver::CloseMenus();
}

}   // namespace
