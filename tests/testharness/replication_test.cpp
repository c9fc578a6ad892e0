// The replication pull-down as the developer uses it: its entries' texts follow the modifier key
// held while the menu opens, and the key held when an entry is chosen picks the test.

#include "items/folder.h"
#include "items/item_locker.h"
#include "platform/ui/win_constants.h"
#include "store/data_directory.h"
#include "store/object_store.h"
#include "tasks/replicate_task.h"
#include "tasks/task_manager.h"
#include "testharness/kestrin_pane.h"
#include "tests/testharness/test_menu_fixture.h"

namespace {

constexpr uint16_t kAlt = 0x10;

class ReplicationMenuTest : public TestMenuTest {
protected:
    std::vector<std::string> TextsOnOpening(uint16_t theModifiers)
    {
        return TestMenuTest::TextsOnOpening({8225, 8226, 8227}, theModifiers);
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

TEST_F(ReplicationMenuTest, TheStoreTestsRunOnTheScratchStoreAndTheEmptyEntriesChangeNothing)
{
    StartWithTestMenu();
    const std::string theUsersStore = GetDataDirectory().Std();
    struct Case {
        const char* myName;
        uint16_t myCommand;
        uint16_t myKeys;
        const char* myLine;   // the start of the line in the log and the pane
    };
    const Case kCases[] = {
        // The keys pressed for one case stay down for the next: the cases without keys come first.
        {"Dump Hash Table", 8227, 0, "Replication: Dump Hash Table: nothing to do"},
        {"Check Data Integrity", 8225, 0, "Replication: Check Data Integrity: "},
        {"Compact Test 2", 8227, MK_SHIFT, "Replication: Compact Test 2: nothing to do"},
        {"Data Dump", 8225, MK_SHIFT, "Replication: Data Dump: "},
        {"Check Pod Files", 8226, MK_SHIFT, "Replication: Check Pod Files: "},
        {"xxx", 8226, kAlt, "Replication: xxx: nothing to do"},
        {"Deep Replicate", 8225, kAlt, "Replication: Deep Replicate: queued in the system task list"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        ASSERT_TRUE(Choose(c.myCommand, c.myKeys));
        EXPECT_TRUE(zzKestrinPane::GetLine().starts_with(c.myLine)) << zzKestrinPane::GetLine();
        EXPECT_NE(ReadLog().find(c.myLine), std::string::npos);
    }
    EXPECT_EQ(CountNotices(kNotAvailableYet), 0u);
    EXPECT_NE(GetDataDirectory().Std(), theUsersStore);
    // The walk of the hidden root folder reaches the system folders below it.
    EXPECT_EQ(ReadLog().find("Replication: Data Dump: 0 items walked"), std::string::npos);
    // Only the first entry keeps a mark: chosen three times above.
    EXPECT_TRUE(IsCheckedOnOpening(8225));
    EXPECT_FALSE(IsCheckedOnOpening(8226));

    // The deep replication waits in the scratch store's system task list for the next connection.
    zItemLocker theList(kSystemTaskManagerzOID);
    auto* theManager = theList.GetPtrAs<zSMTaskManager>();
    ASSERT_NE(theManager, nullptr);
    ASSERT_EQ(theManager->GetTaskCount(), 1u);
    zItemLocker theTask(theManager->GetToken(0).GetTaskzOID());
    auto* theReplicate = theTask.GetPtrAs<zSMReplicateTask>();
    ASSERT_NE(theReplicate, nullptr);
    EXPECT_EQ(theReplicate->GetName().Std(), "Deep Replicate");
    EXPECT_EQ(theReplicate->GetReplicateFlags(), 0x22C0);
    EXPECT_EQ(theReplicate->GetPriority(), 0xFFFF);
}

TEST_F(ReplicationMenuTest, PauseObjectStoreWritesTheScratchStoreBackAndTheProgramGoesOnWithIt)
{
    StartWithTestMenu();
    const std::string theUsersStore = GetDataDirectory().Std();
    ASSERT_TRUE(Choose(8226, MK_CONTROL));
    EXPECT_EQ(zzKestrinPane::GetLine(), "Replication: Pause Object Store: the store was written back, closed and opened again");
    ASSERT_NE(zObjectStore::Get(), nullptr);
    EXPECT_FALSE(zObjectStore::Get()->IsPaused());
    EXPECT_NE(GetDataDirectory().Std(), theUsersStore);
    // The store answers after the pause: the hidden root folder is read from its files.
    zItemLocker theRoot(kDesktopzOID);
    EXPECT_NE(theRoot.GetPtrAs<zFolder>(), nullptr);
}

}   // namespace
