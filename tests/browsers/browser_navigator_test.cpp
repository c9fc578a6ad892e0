// The browser navigator over folders written to a real store and read back after a reopen: the
// rows of a folder in its order, expanding and collapsing subtrees, single rows inserted in each
// mode and removed, reloading, the selection kept in screen order, cursors that never keep a row
// that left, a second build of the tree, the removal a removed row carries out as it goes, and the
// results folder discarded with its browser.
#include "browsers/browser_navigator.h"

#include "browsers/browser_row.h"
#include "items/attribute_ids.h"
#include "query/query_results_folder.h"
#include "tests/browsers/test_navigator.h"
#include "tests/browsers/browser_store_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const zOID kNotInStore{0x9900u, 4101};

class BrowserNavigatorTest : public BrowserStoreTest {
protected:
    void SetUp() override
    {
        BrowserStoreTest::SetUp();
        // The folder: a, b, sub (c, d), e; written and read back.
        myFolder = NewTitledFolder("folder");
        myA = AddItem(myFolder, "a");
        myB = AddItem(myFolder, "b");
        mySub = NewTitledFolder("sub");
        Add(myFolder, mySub);
        myC = AddItem(mySub, "c");
        myD = AddItem(mySub, "d");
        myE = AddItem(myFolder, "e");
        // A child the folder lists that the store does not hold (not fetched yet) gets no row.
        {
            zItemLocker locker;
            Get<zFolder>(locker, myFolder).AppendChildEntry(kNotInStore);
        }
        ReopenBrowserStore();
    }
    void TearDown() override
    {
        // A navigator goes with its last cursor.
        if (myNavigator && myCursor != zNavigator::kNoCursor)
            myNavigator->DeleteCursor(myCursor);
        BrowserStoreTest::TearDown();
    }

    zBrowserNavigator& Build(const zOID& theFolder)
    {
        myNavigator = new zBrowserNavigator(theFolder);
        myCursor = myNavigator->CreateCursor(0, &myClient, zOID(), nullptr, nullptr);
        myNavigator->BuildTopRow(aidChildren, aidNumChildren, nullptr);
        return *myNavigator;
    }
    std::string Titles() const
    {
        std::string titles;
        for (const zBrowserRow* row : myNavigator->GetRows()) {
            zItemLocker locker(row->GetzOID());
            titles += std::string(row->GetLevel(), '.') + locker.GetPtrAs<zItem>()->GetTitle().Std() + " ";
        }
        return titles;
    }
    zBrowserRow& Row(const zOID& theItem) { return *myNavigator->FindRowByzOID(theItem); }
    void ExpandSub()
    {
        Row(mySub).SetLoadRequested(true);
        ASSERT_EQ(myNavigator->ExpandRow(&Row(mySub)), 2);
    }

    zOID myFolder, myA, myB, mySub, myC, myD, myE;
    zBrowserNavigator* myNavigator = nullptr;
    int32_t myCursor = zNavigator::kNoCursor;
    NavigatorClient myClient;
};

TEST_F(BrowserNavigatorTest, TheFoldersChildrenAreItsRowsInItsOrderAndSubtreesOpenAndClose)
{
    Build(myFolder);
    EXPECT_EQ(Titles(), "a b sub e ");
    EXPECT_EQ(myNavigator->FindRowByzOID(kNotInStore), nullptr);
    EXPECT_EQ(Row(mySub).GetExpansionState(), zBrowserRow::kCollapsed);
    EXPECT_EQ(myNavigator->GetFolderRowCount(), 1u);
    // Without a knob or a requested load the row stays closed.
    EXPECT_EQ(myNavigator->ExpandRow(&Row(mySub)), 0);
    ExpandSub();
    EXPECT_EQ(Titles(), "a b sub .c .d e ");
    EXPECT_EQ(myNavigator->GetDeepestShownLevel(), 1);
    // A selected row under a collapsed row leaves the selection with it.
    myNavigator->SelectRow(&Row(myD));
    EXPECT_EQ(myNavigator->CollapseRow(&Row(mySub)), 2);
    EXPECT_EQ(Titles(), "a b sub e ");
    EXPECT_TRUE(myNavigator->GetSelection().empty());
    EXPECT_EQ(myNavigator->GetDeepestShownLevel(), 0);
    EXPECT_TRUE(myNavigator->VerifyParentList());
    // Collapsing the top row empties the list; expanding it brings the rows back once.
    myNavigator->CollapseRow(myNavigator->GetTopRow());
    EXPECT_EQ(myNavigator->GetRowCount(), 0);
    myNavigator->ExpandRow(myNavigator->GetTopRow());
    EXPECT_EQ(Titles(), "a b sub e ");
}

TEST_F(BrowserNavigatorTest, InsertedRowsGoWhereTheirModeSays)
{
    struct Case {
        const char* name;
        uint16_t mode;
        int32_t number;
        bool expandSub;
        const char* titles;
        int32_t index;
    };
    const Case cases[] = {
        {"first child", zBrowserNavigator::kFirstChild, 0, false, "n a b sub e ", 0},
        {"last child after an open subtree", zBrowserNavigator::kLastChild, 0, true, "a b sub .c .d e n ", 6},
        {"child number 3 after the open subtree", zBrowserNavigator::kAsChildNumber, 3, true, "a b sub .c .d n e ", 5},
        {"child number past the last", zBrowserNavigator::kAsChildNumber, 40, true, "a b sub .c .d e n ", 6},
        {"flat index past the open subtree", zBrowserNavigator::kAtFlatIndex, 5, true, "a b sub .c .d n e ", 5},
        {"flat index beyond the list", zBrowserNavigator::kAtFlatIndex, 900, false, "a b sub e n ", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(myFolder);
        if (c.expandSub)
            ExpandSub();
        const zOID added = AddItem(NewTitledFolder("other"), "n");
        EXPECT_EQ(myNavigator->InsertRow(added, myNavigator->GetTopRow(), c.mode, c.number), c.index);
        EXPECT_EQ(Titles(), c.titles);
        // The tree agrees with the list: the row is the parent's child at its place.
        EXPECT_NE(myNavigator->GetTopRow()->FindChild(added), nullptr);
        myNavigator->DeleteCursor(myCursor);
        myCursor = zNavigator::kNoCursor;
        myNavigator = nullptr;
    }
}

TEST_F(BrowserNavigatorTest, ARowUnderAClosedParentEntersOnlyTheTree)
{
    Build(myFolder);
    Row(mySub).LoadChildren();
    const zOID added = AddItem(mySub, "n");
    EXPECT_EQ(myNavigator->InsertRow(added, &Row(mySub), zBrowserNavigator::kFirstChild, 0), -1);
    EXPECT_EQ(Titles(), "a b sub e ");
    EXPECT_EQ(Row(mySub).GetChildAt(0)->GetzOID(), added);
    // A child already there is refused.
    EXPECT_EQ(myNavigator->InsertRow(myA, myNavigator->GetTopRow(), zBrowserNavigator::kLastChild, 0), -1);
}

TEST_F(BrowserNavigatorTest, RemovingAnOpenRowTakesItsShownRowsAndTheCursorsOnThem)
{
    Build(myFolder);
    ExpandSub();
    // The cursor stands on c, which goes with sub.
    uint16_t atEnd = 0;
    myNavigator->MoveCursor(myCursor, 1, &atEnd);
    myNavigator->MoveCursor(myCursor, 1, &atEnd);
    myNavigator->MoveCursor(myCursor, 1, &atEnd);
    ASSERT_EQ(myNavigator->FindCursor(myCursor)->GetCurrentzOID(), myC);
    myNavigator->RemoveRow(&Row(mySub));
    EXPECT_EQ(Titles(), "a b e ");
    EXPECT_EQ(myNavigator->GetFolderRowCount(), 0u);
    EXPECT_TRUE(myNavigator->GetSelection().empty());
    // Its cursor has no row now: the next move starts at the list's first row.
    EXPECT_TRUE(myNavigator->FindCursor(myCursor)->GetCurrentzOID().IsNull());
    EXPECT_EQ(myNavigator->MoveCursor(myCursor, 1, &atEnd), myA);
    // The folder still lists sub: the row only left the browser.
    zItemLocker locker;
    EXPECT_TRUE(Get<zFolder>(locker, myFolder).HasChild(mySub));
}

TEST_F(BrowserNavigatorTest, ReloadingAnOpenRowLeavesItOpenWithNothingShown)
{
    Build(myFolder);
    ExpandSub();
    myNavigator->ReloadChildren(&Row(mySub));
    EXPECT_EQ(Titles(), "a b sub e ");
    EXPECT_EQ(Row(mySub).GetExpansionState(), zBrowserRow::kExpanded);
    EXPECT_TRUE(Row(mySub).HasChildList());
    EXPECT_EQ(Row(mySub).GetChildCount(), 0);
    // The rows come back one by one as the service names them.
    EXPECT_EQ(myNavigator->InsertRow(myD, &Row(mySub), zBrowserNavigator::kLastChild, 0), 3);
    EXPECT_EQ(Titles(), "a b sub .d e ");
}

// The faults of rows shown below a row that is not marked expanded: they leave the list before
// their rows are deleted, whatever the state says.
TEST_F(BrowserNavigatorTest, RowsShownUnderAnUndecidedRowLeaveTheListBeforeTheyGo)
{
    Build(myFolder);
    ExpandSub();
    Row(mySub).SetExpansionState(zBrowserRow::kUndecided);
    myNavigator->ReloadChildren(&Row(mySub));
    EXPECT_EQ(Titles(), "a b sub e ");
    Row(mySub).LoadChildren();
    ASSERT_EQ(myNavigator->ExpandRow(&Row(mySub)), 2);
    Row(mySub).SetExpansionState(zBrowserRow::kUndecided);
    myNavigator->RemoveRow(&Row(mySub));
    EXPECT_EQ(Titles(), "a b e ");
}

TEST_F(BrowserNavigatorTest, ASecondBuildReplacesTheTreeOnce)
{
    Build(myFolder);
    ExpandSub();
    uint16_t atEnd = 0;
    for (int step = 0; step < 3; ++step)
        myNavigator->MoveCursor(myCursor, 1, &atEnd);
    ASSERT_EQ(myNavigator->FindCursor(myCursor)->GetCurrentzOID(), myC);
    myNavigator->BuildTopRow(aidChildren, aidNumChildren, nullptr);
    EXPECT_EQ(Titles(), "a b sub e ");
    EXPECT_TRUE(myNavigator->GetSelection().empty());
    EXPECT_EQ(myNavigator->GetFolderRowCount(), 1u);
    EXPECT_TRUE(myNavigator->FindCursor(myCursor)->GetCurrentzOID().IsNull());
}

TEST_F(BrowserNavigatorTest, TheSelectionKeepsScreenOrderAndSkipsRowsWithoutItems)
{
    Build(myFolder);
    myNavigator->SelectRow(&Row(myB));
    myNavigator->SelectRowBefore(&Row(myB), &Row(myA));
    myNavigator->SelectRowAfter(&Row(myB), &Row(myE));
    myNavigator->SelectRowAt(1, &Row(mySub));
    std::vector<zOID> order;
    for (const zBrowserRow* row : myNavigator->GetSelection())
        order.push_back(row->GetzOID());
    EXPECT_EQ(order, (std::vector<zOID>{myA, mySub, myB, myE}));
    std::vector<int32_t> indices;
    myNavigator->GetSelectedIndices(indices);
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2, 3}));
    zBrowserRow empty;
    EXPECT_EQ(myNavigator->SelectRowAt(0, &empty), nullptr);
}

TEST_F(BrowserNavigatorTest, ARemovedRowTakesItsItemOutOfTheFolderWhenItGoes)
{
    Build(myFolder);
    Row(myB).SetRemoved(true);
    // Navigation steps over it at once; the folder loses it only when the row goes.
    uint16_t atEnd = 0;
    myNavigator->MoveCursor(myCursor, 1, &atEnd);
    EXPECT_EQ(myNavigator->MoveCursor(myCursor, 1, &atEnd), myE);
    {
        zItemLocker locker;
        EXPECT_TRUE(Get<zFolder>(locker, myFolder).HasChild(myB));
    }
    myNavigator->DeleteCursor(myCursor);
    myCursor = zNavigator::kNoCursor;
    myNavigator = nullptr;
    zItemLocker locker;
    EXPECT_FALSE(Get<zFolder>(locker, myFolder).HasChild(myB));
    EXPECT_TRUE(Get<zFolder>(locker, myFolder).HasChild(myA));
}

TEST_F(BrowserNavigatorTest, AResultsFolderNoFolderHoldsGoesWithItsBrowser)
{
    zQueryResultsFolder::RegisterClass();
    const zOID results = zQueryResultsFolder::Create("Results", 0, kNullzOID);
    const zOID filed = zQueryResultsFolder::Create("Kept", 0, kNullzOID);
    Add(myFolder, filed);
    // Results start on the deletion list; a browser that closes on unfiled ones puts them there
    // again, whatever happened to the list meanwhile.
    const auto entries = [](const zOID& theID) {
        zItemLocker locker(kRemoveListzOID);
        const ListOfzSOID& deletions = locker.GetPtrAs<zToBeDeletedList>()->GetLocalDeletions();
        int count = 0;
        for (uint16_t i = 0; i < deletions.GetCount(); ++i)
            count += deletions.Get(i).myzOID == theID ? 1 : 0;
        return count;
    };
    const int resultsBefore = entries(results);
    const int filedBefore = entries(filed);
    for (const zOID& id : {results, filed, myFolder}) {
        auto* navigator = new zBrowserNavigator(id);
        navigator->BuildTopRow(aidChildren, aidNumChildren, nullptr);
        navigator->DeleteCursor(navigator->CreateCursor(0, nullptr, zOID(), nullptr, nullptr));
    }
    EXPECT_EQ(entries(results), resultsBefore + 1);
    EXPECT_EQ(entries(filed), filedBefore);
    EXPECT_FALSE(IsToBeDeleted(myFolder));
}

}   // namespace
