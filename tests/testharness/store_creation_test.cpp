// The store creation entry by the keys held when it is chosen: the two folder opens work on the
// program's store; what fills a store works on the scratch store in the home, which replaces the
// user's store for the rest of the run and never changes it.

#include "items/oid.h"
#include "platform/ui/win_constants.h"
#include "shell/user.h"
#include "store/data_directory.h"
#include "testharness/kestrin_pane.h"
#include "testharness/scratch_store.h"
#include "tests/testharness/test_menu_fixture.h"

#include <functional>

namespace {

constexpr uint16_t kCreateStore = 8216;
constexpr uint16_t kAlt = 0x10;

class StoreCreationTest : public TestMenuTest {
protected:
    static bool IsScratchStoreOpen()
    {
        return GetDataDirectory().Std().starts_with(zzScratchStore::GetRoot().string() + "/");
    }
};

TEST_F(StoreCreationTest, TheFolderOpensFollowTheKeysOnTheProgramsStore)
{
    StartWithTestMenu();
    StoreBuiltInDesign();   // the folders' design, as the installed store holds it
    struct Case {
        const char* myName;
        uint16_t myKeys;
        const char* myLine;
    };
    const Case kCases[] = {
        {"Shift and Ctrl: the local top folder, not the data dictionary", MK_SHIFT | MK_CONTROL,
         "Store creation: local folder 0 opened"},
        {"Alt", kAlt, "Store creation: local folder 12 opened"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        ASSERT_TRUE(Choose(kCreateStore, c.myKeys));
        EXPECT_EQ(zzKestrinPane::GetLine(), c.myLine);
        EXPECT_NE(ReadLog().find(std::string(c.myLine) + "\n"), std::string::npos);
    }
    EXPECT_FALSE(IsScratchStoreOpen());
}

TEST_F(StoreCreationTest, TheDataDictionaryIsBuiltInAFreshScratchStoreAndTheUsersStoreComesBackAtTheNextStart)
{
    StartWithTestMenu();
    const std::string theUsersStore = GetDataDirectory().Std();
    const bool hadDictionary = kDDRootzOID.IsInStore();

    ASSERT_TRUE(Choose(kCreateStore, MK_CONTROL));
    EXPECT_EQ(zzKestrinPane::GetLine(), "Store creation: data dictionary built");
    EXPECT_NE(ReadLog().find("Scratch store: open in " + (myHome / "scratch").string()), std::string::npos);
    ASSERT_TRUE(IsScratchStoreOpen());
    EXPECT_TRUE(kDDRootzOID.IsInStore());
    // Chosen again, the same scratch store: the dictionary is there.
    ASSERT_TRUE(Choose(kCreateStore, MK_CONTROL));
    EXPECT_EQ(zzKestrinPane::GetLine(), "Store creation: the data dictionary was there");

    Restart();
    EXPECT_EQ(GetDataDirectory().Std(), theUsersStore);
    EXPECT_EQ(kDDRootzOID.IsInStore(), hadDictionary);
    EXPECT_TRUE(std::filesystem::exists(myHome / "scratch" / "data"));
    // A new run starts with a fresh scratch store.
    ASSERT_TRUE(Choose(kCreateStore, MK_CONTROL));
    EXPECT_EQ(zzKestrinPane::GetLine(), "Store creation: data dictionary built");
}

TEST_F(StoreCreationTest, WhenTheLineDoesNotComeUpTheRunStopsWithAnErrorInsteadOfDone)
{
    // The run asks for the line, at a port where nothing listens.
    StartWithTestMenu("[COMM]\nServicePort=1\n[Security]\nUSER=demo\n");
    if (auto* theUser = dynamic_cast<zUser*>(GetAppUser()))
        theUser->SetPassword("orvane");
    // The failed connection has its own notice; the run's box comes after it.
    std::function<void(cDialogBox&)> theAnswer = [&](cDialogBox& theDialog) {
        cUiDriver::PressButton(theDialog, IDOK);
        myDriver->AnswerNextDialog(theAnswer);
    };
    myDriver->AnswerNextDialog(theAnswer);
    auto creationBoxes = [&] {
        std::vector<std::string> theBoxes;
        for (const cUiDriver::Seen& theSeen : myDriver->GetSeen())
            if (theSeen.myTitle.Std().starts_with("Object Store Creation"))
                theBoxes.push_back(theSeen.myTitle.Std());
        return theBoxes;
    };
    ASSERT_TRUE(Choose(kCreateStore));
    EXPECT_TRUE(myDriver->RunUntil([&] { return !creationBoxes().empty(); }));
    EXPECT_EQ(creationBoxes(), std::vector<std::string>{"Object Store Creation Error: not connected"});
    EXPECT_EQ(zzKestrinPane::GetLine(), "Store creation: Object Store Creation Error: not connected");
    EXPECT_TRUE(IsScratchStoreOpen());
}

}   // namespace
