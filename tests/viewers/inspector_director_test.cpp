// The inspector director: one per open item, closing its window with the viewer's decision,
// saving, its command table and the two routings the application calls.
#include "viewers/inspector_director.h"

#include "bookdesign/consistency.h"
#include "items/item.h"
#include "items/registrar.h"
#include "shell/command_dict.h"
#include "store/object_cache.h"
#include "store/oid_translator.h"
#include "tests/viewers/item_window_fixture.h"

#include <string>
#include <vector>

namespace {

// Locks the item only while its title is copied out, so the returned string stays valid after the
// lock has gone. An item that can't be found gives "(gone)", so a comparison fails with a readable
// value and not on a null pointer.
std::string ItemTitle(const zOID& theItem)
{
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    return item ? std::string(item->GetTitle().View()) : std::string("(gone)");
}

// Alters the item without the change mark or the write back that StoreTitle adds, and does nothing
// when the item is not found. Tests use it for edits that a later save still has to commit.
void SetTitle(const zOID& theItem, std::string_view theTitle)
{
    zItemLocker locker(theItem);
    if (auto* item = locker.GetPtrAs<zItem>())
        item->SetTitle(theTitle);
}

// The item as stored.
void StoreTitle(const zOID& theItem, std::string_view theTitle)
{
    {
        // The inner block ends the lock before WriteBack is called for the same item. The ASSERT
        // leaves only this helper, not the test that called it.
        zItemLocker locker(theItem);
        auto* item = locker.GetPtrAs<zItem>();
        ASSERT_NE(item, nullptr);
        item->SetTitle(theTitle);
        item->SetStateFlags(zStorable::kMarkChanged, true);
    }
    zHashTable::GetTable()->WriteBack(theItem, kPrimaryIndex);
}

// The user changes the item in an editable viewer.
void Edit(zVWItem& theViewer, std::string_view theTitle)
{
    // Both settings belong to an edit as the close question sees it: the viewer is editable and it
    // is marked changed. The title is set last and goes straight to the item, so the question
    // already names the new one.
    theViewer.SetState(zVWView::VW_EDITABLE_STATE, true);
    theViewer.SetChanged(true);
    SetTitle(theViewer.GetItemzOID(), theTitle);
}

// Collects the items named by a director's close callback. The director is given a bare pointer to
// the object, so it has to live until the window has closed. The length of the list tells how
// often the callback ran.
struct Closed {
    std::vector<zOID> myItems;
    static void Record(void* theData, const zOID& theItem) { static_cast<Closed*>(theData)->myItems.push_back(theItem); }
};

class InspectorDirectorTest : public ItemWindowTest {
protected:
    // Counts only the message boxes among the recorded notices, each comparison adding 0 or 1.
    // Tests compare it before and after a step, because the records pile up over a whole test.
    size_t CountBoxes() const
    {
        size_t count = 0;
        for (const auto& record : myNotices.GetRecords())
            count += record.myKind == cLogPresenter::Record::Kind::MessageBox;
        return count;
    }
    // The user closes the window from its system menu.
    void CloseFromSystemMenu(zVWItem& theViewer)
    {
        // The command is followed by a run until idle, so that the checks after it see the
        // window's state once the queued work is done.
        WindowOf(theViewer)->SendSysCommand(SC_CLOSE);
        myDriver->RunUntilIdle();
    }
};

}   // namespace

TEST_F(InspectorDirectorTest, FindsTheDirectorOfAnItemAlsoByItsTemporaryId)
{
    const zOID item = StoreDesignAndItem(WindowDesign(), "Notes");
    zVWItem& viewer = OpenWindow(item);
    zInspectorDirector* director = DirectorOf(viewer);
    EXPECT_EQ(zInspectorDirector::FindForItem(item), director);
    EXPECT_EQ(zInspectorDirector::FindForItem(ServiceID(0x777)), nullptr);

    // The other side holds the temporary id that the item had before the service numbered it.
    const zOID temporary = zItem::Create(zItem::Secondary::Without, 4101, false, 1);
    // The translator is told that the temporary id now means the permanent one. The director below
    // is made with the permanent id and must still be found by the temporary one, so the lookup
    // can't rest on comparing the ids as given.
    const zOID permanent = ServiceID(0x931);
    ASSERT_TRUE(GetStoreTranslator()->ApplyNewzOID(temporary, permanent));
    auto* other = new zInspectorDirector(permanent, myApplication.get());
    EXPECT_EQ(zInspectorDirector::FindForItem(temporary), other);
    // The director was made with a plain new and is never deleted here; closing it is how the test
    // gets rid of it.
    other->CloseAll(true, 0);
}

TEST_F(InspectorDirectorTest, ItsViewerIsRegisteredForChangesOfTheItemAndReachesTheWindow)
{
    const zOID item = StoreDesignAndItem(WindowDesign(), "Notes");
    TestWindowViewer& viewer = OpenWindow(item);
    zInspectorDirector* director = DirectorOf(viewer);
    // The viewer, its index, the window and the registrar's entry are checked in both directions:
    // index 0 gives the viewer and the viewer gives 0.
    EXPECT_EQ(director->GetViewer(0), &viewer);
    EXPECT_EQ(director->GetViewerId(&viewer), 0);
    EXPECT_EQ(zViewerWindow::GetViewerFor(WindowOf(viewer), director), &viewer);
    EXPECT_EQ(zRegistrar::FindWindow(item), director);
    EXPECT_EQ(WindowOf(viewer)->GetTitle().View(), "Notes");
    EXPECT_TRUE(WindowOf(viewer)->IsVisible());

    // A change of the item in the store reaches the viewer through the director.
    zRegistrar::NotifyItemChanged(item, kPrimaryIndex);
    myDriver->RunUntilIdle();
    // Only the presence of the command is checked, since opening the window may have sent the
    // viewer others before it.
    EXPECT_NE(std::find(viewer.myCommands.begin(), viewer.myCommands.end(), zInspectorDirector::kCmdItemChanged),
              viewer.myCommands.end());
}

TEST_F(InspectorDirectorTest, ClosingAnUnchangedWindowAsksNothingAndTellsTheCloseCallbacks)
{
    const zOID item = StoreDesignAndItem(WindowDesign(), "Notes");
    zVWItem& viewer = OpenWindow(item);
    Closed closed;
    DirectorOf(viewer)->AddCloseCallback(&Closed::Record, &closed);
    CloseFromSystemMenu(viewer);
    EXPECT_EQ(CountBoxes(), 0u);
    // Comparing with a list of one item shows both that the callback got the right item and that
    // it ran exactly once.
    EXPECT_EQ(closed.myItems, std::vector<zOID>{item});
    EXPECT_EQ(myApplication->GetDocWindowCount(), 0u);
    EXPECT_EQ(zViewerWindow::GetWindowCount(), 0u);
    EXPECT_EQ(zRegistrar::FindWindow(item), nullptr) << "the registration goes with the director";
}

TEST_F(InspectorDirectorTest, ClosingWithChangesAsksAboutUploadingAndDoesWhatTheAnswerSays)
{
    struct Case {
        const char* myName;
        uint16_t myButton;
        bool myCloses;
        const char* myTitleAfter;
    };
    // Each row starts from the stored title "before" and edits it to "after". Yes has to stay the
    // last row: the check after the loop reopens the store and expects the title which that row
    // saved.
    const Case cases[] = {
        {"No discards", zVWItem::kNoButton, true, "before"},
        {"Cancel keeps the window and the changes", zVWItem::kCancelButton, false, "after"},
        {"Yes saves", zVWItem::kYesButton, true, "after"},
    };
    const zOID item = StoreDesignAndItem(WindowDesign(), "before");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        // Puts the stored title back, so that no row depends on what the row before it left
        // behind.
        StoreTitle(item, "before");
        zVWItem& viewer = OpenWindow(item);
        Edit(viewer, "after");
        Closed closed;
        DirectorOf(viewer)->AddCloseCallback(&Closed::Record, &closed);
        const size_t boxesBefore = CountBoxes();
        // The answer has to be queued before the close, because the question comes up while the
        // close command is handled.
        myNotices.AnswerNextBox(c.myButton);
        CloseFromSystemMenu(viewer);

        // An ASSERT, because without a new box the last record would be some other notice and the
        // checks on it would mean nothing.
        ASSERT_EQ(CountBoxes(), boxesBefore + 1);
        const auto& box = myNotices.Last();
        EXPECT_EQ(box.myNumber, zVWItem::kUploadBox);
        EXPECT_EQ(box.myTitle.View(), "Upload Changes");
        EXPECT_EQ(box.myText.View(), "Your changes to 'after' will take effect immediately.\n\nDo you want to upload them?");
        EXPECT_EQ(myApplication->GetDocWindowCount(), c.myCloses ? 0u : 1u);
        EXPECT_EQ(closed.myItems.size(), c.myCloses ? 1u : 0u);
        EXPECT_EQ(ItemTitle(item), c.myTitleAfter);
        // After Cancel the window is still open, while the next row counts on finding none.
        // Clearing the changed mark first lets CloseAll(false, 0) finish without another question,
        // for which no answer is queued.
        if (!c.myCloses) {
            EXPECT_TRUE(DirectorOf(viewer)->WasCloseRefused());
            viewer.SetChanged(false);
            DirectorOf(viewer)->CloseAll(false, 0);
            myDriver->RunUntilIdle();
        }
    }
    // What Yes saved is in the store.
    ReopenStore();
    EXPECT_EQ(ItemTitle(item), "after");
}

TEST_F(InspectorDirectorTest, CloseAllAnswersNoWhenTheUserCancelsAndClosesNothingFromInsideItself)
{
    const zOID item = StoreDesignAndItem(WindowDesign(), "Notes");
    zVWItem& viewer = OpenWindow(item);
    zInspectorDirector* director = DirectorOf(viewer);
    Edit(viewer, "changed");
    myNotices.AnswerNextBox(zVWItem::kCancelButton);
    // With false as its first argument CloseAll still asks, so the queued Cancel makes it answer
    // false and the director stays registered with its window.
    EXPECT_FALSE(director->CloseAll(false, 0));
    myDriver->RunUntilIdle();
    EXPECT_EQ(zInspectorDirector::FindForItem(item), director);
    EXPECT_EQ(director->GetWindowCount(), 1u);
    EXPECT_FALSE(director->WasCloseRefused()) << "CloseAll clears the refusal it met";

    // A close callback that closes all again while the first CloseAll runs.
    struct Reentry {
        // Calls CloseAll from within the close callback and keeps each answer. The nested call
        // must answer true at once without running the callbacks again; if it ran them, the list
        // would hold more than the one answer checked below.
        zInspectorDirector* myDirector;
        std::vector<bool> myAnswers;
        static void Call(void* theData, const zOID&)
        {
            auto* self = static_cast<Reentry*>(theData);
            self->myAnswers.push_back(self->myDirector->CloseAll(false, 0));
        }
    } reentry{director, {}};
    director->AddCloseCallback(&Reentry::Call, &reentry);
    viewer.SetChanged(false);
    EXPECT_TRUE(director->CloseAll(false, 0));
    EXPECT_EQ(reentry.myAnswers, std::vector<bool>{true});
    myDriver->RunUntilIdle();
    EXPECT_EQ(myApplication->GetDocWindowCount(), 0u);
}

TEST_F(InspectorDirectorTest, SaveSetsTheSaveFlagCommitsAndTellsTheViewers)
{
    const zOID item = StoreDesignAndItem(WindowDesign(), "before");
    zVWItem& viewer = OpenWindow(item);
    zInspectorDirector* director = DirectorOf(viewer);
    // The changed bit is added to the state already there, so the other bits survive and the check
    // after the save shows that the save took this one away.
    director->SetState(director->GetState() | cDocWindow::kStateChanged);
    SetTitle(item, "saved");
    director->HandleCommand(259, &viewer, 1);
    EXPECT_TRUE(director->GetSaveFlag());
    EXPECT_EQ(director->GetState() & cDocWindow::kStateChanged, 0);
    // Cleared by hand so that the check after the draft command can tell that 8520 leaves the flag
    // alone; otherwise it would still be set from command 259.
    director->SetSaveFlag(false);

    // A draft is committed as well, without the save flag.
    SetTitle(item, "draft");
    director->HandleCommand(8520, &viewer, 1);
    EXPECT_FALSE(director->GetSaveFlag());
    director->CloseAll(true, 0);
    myDriver->RunUntilIdle();
    // The store is reopened so that the title comes from what was committed, not from the object
    // that SetTitle altered in memory.
    ReopenStore();
    EXPECT_EQ(ItemTitle(item), "draft");
}

TEST_F(InspectorDirectorTest, AnswersItsOwnCommands)
{
    const zOID item = StoreDesignAndItem(WindowDesign(), "Notes");
    TestWindowViewer& viewer = OpenWindow(item);
    zInspectorDirector* director = DirectorOf(viewer);

    // The commands this viewer has no use for say so.
    for (uint16_t command : {260, 261, 512, 8477, 8627}) {
        SCOPED_TRACE(command);
        // The count is taken anew for each command, so every one of them must add exactly one
        // notice of its own. The answer 1 is the same for all five.
        const size_t before = CountNotices(kUnsupportedNotice);
        EXPECT_EQ(director->HandleCommand(command, nullptr, 1), 1);
        EXPECT_EQ(CountNotices(kUnsupportedNotice), before + 1);
    }

    // The connection's change reaches every viewer of the tree.
    viewer.myCommands.clear();
    director->HandleCommand(9027, nullptr, 0);
    // Each of the four viewers gets it; the three below the top pass it up, so the top counts all.
    EXPECT_EQ(std::count(viewer.myCommands.begin(), viewer.myCommands.end(), 9027), 4);

    // Print ends at the window layer's answer that there is no printer, which the user sees:
    // nothing changes.
    myDriver->AnswerNextMessageBox(1);
    EXPECT_EQ(director->HandleCommand(263, nullptr, 1), 1);
    // No answer left over proves that the box really came up and used the one queued above.
    EXPECT_EQ(myDriver->GetPendingAnswerCount(), 0u);
    EXPECT_EQ(myDriver->GetSeen().back().myTitle.Std(), "Print");
    EXPECT_EQ(director->GetWindowCount(), 1u);
    EXPECT_EQ(director->IsModified(), 0);
    // The printing state is static and so shared by all directors. It is switched off again right
    // after the check, or later closes and tests would meet a director that answers modified.
    zInspectorDirector::SetPrinting(true);
    EXPECT_EQ(director->IsModified(), 1) << "a director answers modified while it prints";
    zInspectorDirector::SetPrinting(false);

    // 258 closes the window of the viewer it names, and only that.
    int other = 0;
    // The address belongs to no viewer of this director, so the window count stays at 1. The same
    // command with the real viewer then brings it to 0.
    director->HandleCommand(258, reinterpret_cast<cObject*>(&other), 1);
    EXPECT_EQ(director->GetWindowCount(), 1u);
    director->HandleCommand(258, &viewer, 1);
    EXPECT_EQ(director->GetWindowCount(), 0u);
}

TEST(InspectorDirectorConversion, ConvertsBetweenResolutionsWithoutOverflow)
{
    struct Case {
        int32_t myValue, myFrom, myTo, myExpected;
    };
    // Each result is value * from / to with the fraction dropped: 960 * 96 / 600 is 153.6 and
    // gives 153, and 5000 * 600 / 96 gives 31250. A target resolution of 0 gives 0 where a
    // division would fail.
    const Case cases[] = {
        {960, 96, 600, 153},        // screen to printer figures as the fixed-point form gives them
        {600, 96, 600, 96},
        {5000, 600, 96, 31250},     // above what 32 bits held in the fixed-point product
        {100, 96, 0, 0},            // no printer: nothing to convert to
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myValue);
        EXPECT_EQ(zInspectorDirector::ConvertResolution(c.myValue, c.myFrom, c.myTo), c.myExpected);
    }
}

namespace {

// Kept outside the test because the command functions are plain functions without a data pointer.
// It is cleared before each routing, so that each list shows one route only.
std::vector<std::string> theRoute;

// The letter is a template argument, so each level gets a function of its own that adds its
// letter. The result 2 counts as passed on, as the test checks, and that lets the command travel
// to the next level; a result that ended it would cut the list short.
template <char Level>
uint16_t Take(cObject*, cObject*, uint16_t, uint16_t, uint16_t*)
{
    theRoute.push_back(std::string(1, Level));
    return 2;
}

}   // namespace

TEST_F(InspectorDirectorTest, RoutesThroughTheWindowAndItsViewerFirstOrTheDictionaryFirst)
{
    constexpr uint16_t kCommand = 30500;
    zCommandDict::RegisterFunction(kCommand, &Take<'D'>, zCommandDict::InspectorDirector, 0, 0);
    zCommandDict::RegisterFunction(kCommand, &Take<'W'>, zCommandDict::ViewerWindow, 0, 0);
    zCommandDict::RegisterFunction(kCommand, &Take<'V'>, kTestWindowViewer, 0, 0);
    const zOID item = StoreDesignAndItem(WindowDesign(), "Notes");
    zVWItem& viewer = OpenWindow(item);
    zInspectorDirector* director = DirectorOf(viewer);
    uint16_t out = 0;
    theRoute.clear();
    EXPECT_TRUE(zCommandDict::IsPassedOn(director->RouteCommand(kCommand, nullptr, 0, &out)));
    // The viewer comes first, then its window, then the director. The dictionary-first routing
    // below visits the same three in reverse order.
    EXPECT_EQ(theRoute, (std::vector<std::string>{"V", "W", "D"}));
    theRoute.clear();
    director->RouteCommandDictFirst(kCommand, nullptr, 0, &out);
    EXPECT_EQ(theRoute, (std::vector<std::string>{"D", "W", "V"}));
}

TEST_F(InspectorDirectorTest, AViewerClosedAfterAFailedSaveKeepsTheEditsInsteadOfQueueingTheStoredCopy)
{
    StoreDesignAndItem(WindowDesign(), "another");
    // The item is made by hand because it has to be a FailingCommitItem; the call above is there
    // for the design it stores, and its item is not used.
    zItem* created = zItem::AddNew(std::make_unique<FailingCommitItem>(4101, true, 1), zItem::Secondary::Without);
    created->PostCreate();
    const zOID item = created->GetzOID();
    StoreTitle(item, "before");
    zVWItem& viewer = OpenWindow(item);
    zInspectorDirector* director = DirectorOf(viewer);
    Edit(viewer, "after");
    {
        // The failure is switched on only now, after "before" has been written to the store and
        // the window opened. The block ends the lock before the save command runs.
        zItemLocker locker(item);
        locker.GetPtrAs<FailingCommitItem>()->myFails = true;
    }
    try {
        viewer.HandleCommand(259, nullptr, 1);
        ADD_FAILURE() << "the save succeeded";
    } catch (const xKesGeneral& e) {
        EXPECT_EQ(e.GetCode(), FailingCommitItem::kCode);
    }
    // The save flag stays set although the commit failed, and HasSaveFailed is what tells the two
    // cases apart. The close below relies on this.
    EXPECT_TRUE(director->GetSaveFlag());
    EXPECT_TRUE(director->HasSaveFailed());
    // Nothing is left to ask about; the viewer goes with the save flag set.
    CloseFromSystemMenu(viewer);
    EXPECT_EQ(myApplication->GetDocWindowCount(), 0u);
    EXPECT_EQ(ItemTitle(item), "after") << "reverting would have dropped the edits";
}
