// The replication pull-down as the developer uses it: its entries' texts follow the modifier key
// held while the menu opens, and the key held when an entry is chosen picks the test.

#include "platform/ui/win_constants.h"
#include "testharness/kestrin_pane.h"
#include "tests/testharness/test_menu_fixture.h"

namespace {

constexpr uint16_t kAlt = 0x10;

class ReplicationMenuTest : public TestMenuTest {
protected:
    std::vector<std::string> TextsOnOpening(uint16_t theModifiers)
    {
        cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), TestMenu(), theModifiers);
        std::vector<std::string> theTexts;
        for (uint16_t theCommand : {8225, 8226, 8227})
            theTexts.push_back(TestMenu().FindItemMenu(theCommand)->GetItemText(theCommand).Std());
        cUiDriver::CloseMenus();
        return theTexts;
    }
};

TEST_F(ReplicationMenuTest, TheEntriesFollowTheKeyHeldAndTheFirstOfAltCtrlShiftWins)
{
    StartWithTestMenu();
    struct Case {
        const char* myName;
        uint16_t myKeys;
        std::vector<std::string> myTexts;
    };
    const Case kCases[] = {
        {"Ctrl", MK_CONTROL, {"Replicate Clipboard", "Pause Object Store", "Update Clipboard"}},
        {"none, after Ctrl was let go", 0, {"Check Data Integrity", "Update item", "Dump Hash Table"}},
        {"Ctrl and Shift: Ctrl", MK_CONTROL | MK_SHIFT, {"Replicate Clipboard", "Pause Object Store", "Update Clipboard"}},
        {"Shift", MK_SHIFT, {"Data Dump", "Check Pod Files", "Compact Test 2"}},
        {"Alt and Shift: Alt", kAlt | MK_SHIFT, {"Deep Replicate", "xxx", "xxx"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        EXPECT_EQ(TextsOnOpening(c.myKeys), c.myTexts);
    }
}

TEST_F(ReplicationMenuTest, TheTestsNotBuiltSayTheyAreNotAvailableAndTheEmptyEntriesChangeNothing)
{
    StartWithTestMenu();
    struct Case {
        const char* myName;
        uint16_t myCommand;
        uint16_t myKeys;
        size_t myNotices;
        const char* myLine;
    };
    const Case kCases[] = {
        // The keys pressed for one case stay down for the next: the cases without keys come first.
        {"Check Data Integrity", 8225, 0, 1, "Replication: Check Data Integrity: not available yet"},
        {"Dump Hash Table", 8227, 0, 0, "Replication: Dump Hash Table: nothing to do"},
        {"Pause Object Store", 8226, MK_CONTROL, 1, "Replication: Pause Object Store: not available yet"},
        {"Compact Test 2", 8227, MK_SHIFT, 0, "Replication: Compact Test 2: nothing to do"},
        {"xxx", 8226, kAlt, 0, "Replication: xxx: nothing to do"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        const size_t before = CountNotices(kNotAvailableYet);
        ASSERT_TRUE(Choose(c.myCommand, c.myKeys));
        EXPECT_EQ(CountNotices(kNotAvailableYet) - before, c.myNotices);
        EXPECT_EQ(zzKestrinPane::GetLine(), c.myLine);
        EXPECT_NE(ReadLog().find(std::string(c.myLine) + "\n"), std::string::npos);
    }
    // Only the first entry keeps a mark: chosen once above.
    EXPECT_TRUE(IsCheckedOnOpening(8225));
    EXPECT_FALSE(IsCheckedOnOpening(8226));
}

}   // namespace
