// An item window opened from a browser list: the cursor its viewer holds in the list's navigator,
// previous and next enabled where the list has neighbours, and paging, which shows the next item
// in the viewer's place, brings up a window that shows it already, or puts the cursor back when
// the item cannot be shown.
#include "viewers/item_viewer.h"

#include "documents/document.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/registrar.h"
#include "protocol/connection_helper.h"
#include "shell/surcharge.h"
#include "tests/browsers/test_navigator.h"
#include "tests/viewers/item_window_fixture.h"

#include <gtest/gtest.h>

namespace {

const zOID kListFolder{0x820u, 4101};

class ItemViewerPagingTest : public ItemWindowTest {
protected:
    void SetUp() override
    {
        ItemWindowTest::SetUp();
        // The design of an entry opened in its own window: the item viewer over a leaf.
        myEntryDesign = StoreDesign(Design(62, Layout(1, 1, {{zVWItem::kViewerType, 1, {}}, {kTestLeaf, 2, {}}})));
        myA = StoreDesignAndItem(WindowDesign(), "A");
        myB = StoreItem("B");
        myC = StoreItem("C");
        // A, B (removed from the list), C; the test's cursor stands for the browser's grid.
        myNavigator = new TestNavigator(kListFolder, &myDeleted);
        myNavigator->AddRow(myA);
        myNavigator->AddRow(myB).SetRemoved(true);
        myNavigator->AddRow(myC);
        myGridCursor = myNavigator->CreateCursor(0, nullptr, zOID(), nullptr, nullptr);
    }
    void TearDown() override
    {
        if (!myDeleted && myNavigator->FindCursor(myGridCursor))
            myNavigator->DeleteCursor(myGridCursor);
        ItemWindowTest::TearDown();
        EXPECT_TRUE(myDeleted) << "the navigator outlived the windows and the grid";
    }

    // theItem's window as the browser opens it: its viewer is given the list's navigator.
    TestWindowViewer& OpenFromList(const zOID& theItem)
    {
        return OpenWindow(theItem, zViewerWindow::kItemWindowStyle, 0, myNavigator);
    }
    void Close(zVWItem& theViewer)
    {
        DirectorOf(theViewer)->CloseAll(true, 0);
        myDriver->RunUntilIdle();
    }
    zOID Selected() const { return myNavigator->GetSelectedzOID(); }

    zOID myA, myB, myC;
    zOID myEntryDesign;
    TestNavigator* myNavigator = nullptr;
    int32_t myGridCursor = -1;
    bool myDeleted = false;
};

TEST_F(ItemViewerPagingTest, AViewerOpenedFromAListHoldsACursorOnItsItem)
{
    TestWindowViewer& viewer = OpenFromList(myC);
    const zNavigatorPrivateCursor* cursor = myNavigator->FindCursor(viewer.GetNavigatorCursor());
    ASSERT_NE(cursor, nullptr);
    EXPECT_NE(viewer.GetNavigatorCursor(), myGridCursor);
    EXPECT_EQ(cursor->GetCurrentzOID(), myC);
    EXPECT_EQ(cursor->GetClient(), nullptr);
    EXPECT_EQ(cursor->GetAnswer(), 1);
    EXPECT_EQ(viewer.GetNavigator(), myNavigator);
    // The viewers it holds answer the same navigator.
    ASSERT_GT(viewer.GetSubviewerCount(), 0);
    EXPECT_EQ(viewer.GetSubviewerAt(0)->GetNavigator(), myNavigator);
}

TEST_F(ItemViewerPagingTest, PreviousAndNextAreEnabledWhereTheListHasANeighbour)
{
    const struct {
        const char* myName;
        int myPrevious, myNext;
    } cases[] = {{"A", 0, 1}, {"C", 1, 0}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.myName);
        TestWindowViewer& viewer = OpenFromList(*entry.myName == 'A' ? myA : myC);
        EXPECT_EQ(viewer.QueryCommand(zVWItem::kCmdPreviousItem), entry.myPrevious);
        EXPECT_EQ(viewer.QueryCommand(zVWItem::kCmdNextItem), entry.myNext);
        Close(viewer);
    }
}

TEST_F(ItemViewerPagingTest, ClosingTheWindowDeletesItsCursorAndTheLastTakesTheNavigator)
{
    TestWindowViewer& viewer = OpenFromList(myA);
    const int32_t cursor = viewer.GetNavigatorCursor();
    // The browser closes first: the window keeps the rows.
    myNavigator->DeleteCursor(myGridCursor);
    EXPECT_FALSE(myDeleted);
    EXPECT_NE(myNavigator->FindCursor(cursor), nullptr);
    Close(viewer);
    EXPECT_TRUE(myDeleted);
}

TEST_F(ItemViewerPagingTest, AReplacedViewerLeavesItsCursorToTheViewerThatTakesItsPlace)
{
    TestWindowViewer& viewer = OpenFromList(myA);
    const int32_t cursor = viewer.GetNavigatorCursor();
    viewer.SetState(zVWItem::kReplaced, true);
    Close(viewer);
    ASSERT_NE(myNavigator->FindCursor(cursor), nullptr);
    myNavigator->DeleteCursor(cursor);
}

TEST_F(ItemViewerPagingTest, PagingToAnItemWithAWindowBringsThatWindowUpAndClosesThisOne)
{
    TestWindowViewer& other = OpenWindow(myC);
    zInspectorDirector* otherDirector = DirectorOf(other);
    zRegistrar::RegisterWindow(myC, otherDirector, zInspectorDirector::kCmdItemChanged);
    TestWindowViewer& viewer = OpenFromList(myA);
    ASSERT_EQ(viewer.QueryCommand(zVWItem::kCmdNextItem), 1);
    EXPECT_EQ(viewer.HandleCommand(zVWItem::kCmdNextItem, nullptr, 1), 1);
    // The cursor went back to A before this window closes.
    EXPECT_EQ(Selected(), myA);
    EXPECT_EQ(myFrame->GetActiveChild(), otherDirector->GetFrame());
    myDriver->RunUntilIdle();
    EXPECT_EQ(zInspectorDirector::FindForItem(myA), nullptr) << "this window closed";
    EXPECT_EQ(zInspectorDirector::FindForItem(myC), otherDirector);
}

TEST_F(ItemViewerPagingTest, TheNextItemTakesThisViewersPlaceWithTheCursor)
{
    // C's own design, with an item viewer at its top.
    {
        zItemLocker locker(myC);
        locker.GetPtrAs<zItem>()->SetDesignID(zBookDesignID(myEntryDesign).GetNumber());
    }
    TestWindowViewer& viewer = OpenFromList(myA);
    const cRect place = viewer.GetViewerWindow()->GetRect();
    EXPECT_EQ(viewer.HandleCommand(zVWItem::kCmdNextItem, nullptr, 1), 1);
    myDriver->RunUntilIdle();
    EXPECT_EQ(zInspectorDirector::FindForItem(myA), nullptr);
    zInspectorDirector* director = zInspectorDirector::FindForItem(myC);
    ASSERT_NE(director, nullptr);
    auto* shown = dynamic_cast<zVWItem*>(director->GetViewer(0));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(director->GetViewerWindow()->GetRect(), place);
    EXPECT_EQ(myApplication->GetDocWindowCount(), 1u);
    EXPECT_EQ(Selected(), myC);
    EXPECT_EQ(shown->GetNavigator(), myNavigator);
    EXPECT_EQ(shown->QueryCommand(zVWItem::kCmdPreviousItem), 1);
    EXPECT_EQ(shown->QueryCommand(zVWItem::kCmdNextItem), 0);
}

TEST_F(ItemViewerPagingTest, AnItemThatCannotBeShownHereLeavesTheCursorWhereItWas)
{
    TestWindowViewer& viewer = OpenFromList(myA);
    const size_t before = myNotices.GetCount();
    // C's design is not here, and the user does not connect for it: A stays, with its cursor.
    myDriver->AnswerNextDialog([](cDialogBox& d) { d.EndDialog(zConnectionHelper::kCancel); });
    EXPECT_EQ(viewer.HandleCommand(zVWItem::kCmdNextItem, nullptr, 1), 1);
    EXPECT_EQ(myDriver->GetPendingAnswerCount(), 0u);
    EXPECT_EQ(myNotices.GetCount(), before) << "the refusal was the answer";
    EXPECT_EQ(Selected(), myA);
    EXPECT_EQ(myNavigator->FindCursor(viewer.GetNavigatorCursor())->GetCurrentzOID(), myA);
    EXPECT_EQ(viewer.QueryCommand(zVWItem::kCmdPreviousItem), 0);
    EXPECT_EQ(viewer.QueryCommand(zVWItem::kCmdNextItem), 1);
    EXPECT_EQ(zInspectorDirector::FindForItem(myA), DirectorOf(viewer));
    myDriver->RunUntilIdle();
    EXPECT_EQ(myApplication->GetDocWindowCount(), 1u) << "the open left no window of its own";
}

TEST_F(ItemViewerPagingTest, ARefusedSurchargeLeavesTheCursorWhereItWasAndSaysNothing)
{
    // A document whose priced content is not here yet, after C in the list.
    const zOID priced = zDocument::CreateNew(false, zDocument::kItemType, 4101);
    {
        zItemLocker locker(priced);
        auto* document = locker.GetPtrAs<zDocument>();
        ASSERT_NE(document, nullptr);
        document->SetTitle("Priced");
        document->SetDocSurcharge(100);
        document->SetContentKind(0x0200);
        document->ClearContentHeld(0x0200);
    }
    myNavigator->AddRow(priced);
    TestWindowViewer& viewer = OpenFromList(myC);
    const size_t boxes = myNotices.GetCount();
    const size_t notices = CountNotices(13258);
    myNotices.AnswerNextBox(zCheckSurcharge::kCancel);
    viewer.HandleCommand(zVWItem::kCmdNextItem, nullptr, 1);
    EXPECT_EQ(myNotices.GetCount(), boxes + 1) << "the price was asked about, and nothing else said";
    EXPECT_EQ(CountNotices(13258), notices);
    EXPECT_EQ(Selected(), myC);
    EXPECT_EQ(myNavigator->FindCursor(viewer.GetNavigatorCursor())->GetCurrentzOID(), myC);
    EXPECT_EQ(viewer.QueryCommand(zVWItem::kCmdNextItem), 1);
}

TEST_F(ItemViewerPagingTest, AnAddressBookEntryOpensInAWindowOfItsOwnThatKeepsTheList)
{
    // Entries carry the type word 0x1014 in their ids.
    const zOID entry = zItem::Create(zOID(0x850u, 0x1014), 1);
    {
        zItemLocker locker(entry);
        auto* item = locker.GetPtrAs<zItem>();
        ASSERT_NE(item, nullptr);
        item->SetTitle("Entry");
        item->SetDesignID(zBookDesignID(myEntryDesign).GetNumber());
    }
    myNavigator->AddRow(entry);
    TestWindowViewer& viewer = OpenFromList(myC);
    zInspectorDirector* director = DirectorOf(viewer);
    viewer.HandleCommand(zVWItem::kCmdNextItem, nullptr, 1);
    myDriver->RunUntilIdle();
    EXPECT_EQ(zInspectorDirector::FindForItem(myC), nullptr) << "the paged window closed";
    zInspectorDirector* opened = zInspectorDirector::FindForItem(entry);
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, director);
    auto* shown = dynamic_cast<zVWItem*>(opened->GetViewer(0));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetNavigator(), myNavigator);
    EXPECT_EQ(myNavigator->FindCursor(shown->GetNavigatorCursor())->GetCurrentzOID(), entry);
    EXPECT_EQ(shown->QueryCommand(zVWItem::kCmdPreviousItem), 1);
    EXPECT_EQ(myFrame->GetActiveChild(), opened->GetFrame());
}

TEST_F(ItemViewerPagingTest, PagingWithoutANeighbourChangesNothing)
{
    TestWindowViewer& viewer = OpenFromList(myC);
    const size_t before = CountNotices(13258);
    viewer.HandleCommand(zVWItem::kCmdNextItem, nullptr, 1);
    EXPECT_EQ(CountNotices(13258), before);
    EXPECT_EQ(zInspectorDirector::FindForItem(myC), DirectorOf(viewer));
}

}   // namespace
