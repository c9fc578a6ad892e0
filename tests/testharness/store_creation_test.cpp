// The store creation entry by the keys held when it is chosen: the two folder opens work on the
// program's own store without changing it; the variants that would fill a store say that they
// are not available and leave the store as it was.

#include "items/oid.h"
#include "platform/ui/win_constants.h"
#include "testharness/kestrin_pane.h"
#include "tests/testharness/test_menu_fixture.h"

namespace {

constexpr uint16_t kCreateStore = 8216;
constexpr uint16_t kAlt = 0x10;

TEST_F(TestMenuTest, TheStoreCreationEntryFollowsTheKeysAndFillsNoStore)
{
    StartWithTestMenu();
    StoreBuiltInDesign();   // the folders' design, as the installed store holds it
    const bool hadDataDictionary = kDDRootzOID.IsInStore();
    struct Case {
        const char* myName;
        uint16_t myKeys;
        size_t myNotices;
        const char* myLine;
    };
    const Case kCases[] = {
        // The keys pressed for one case stay down for the next: the case without keys comes first.
        {"no key", 0, 1, "Store creation: creation run: not available yet"},
        {"Ctrl", MK_CONTROL, 1, "Store creation: data dictionary: not available yet"},
        {"Shift", MK_SHIFT, 1, "Store creation: folder tree uploads: not available yet"},
        {"Shift and Ctrl: the local top folder, not the data dictionary", MK_SHIFT | MK_CONTROL, 0,
         "Store creation: local folder 0 opened"},
        {"Alt", kAlt, 0, "Store creation: local folder 12 opened"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        const size_t before = CountNotices(kNotAvailableYet);
        ASSERT_TRUE(Choose(kCreateStore, c.myKeys));
        EXPECT_EQ(zzKestrinPane::GetLine(), c.myLine);
        EXPECT_NE(ReadLog().find(std::string(c.myLine) + "\n"), std::string::npos);
        // An open may itself say that its folder viewer is not there yet; the others say it once.
        if (c.myNotices != 0) {
            EXPECT_EQ(CountNotices(kNotAvailableYet) - before, c.myNotices);
        }
    }
    EXPECT_EQ(kDDRootzOID.IsInStore(), hadDataDictionary);
}

}   // namespace
