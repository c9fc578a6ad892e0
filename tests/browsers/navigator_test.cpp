// The navigator and its cursors over rows of items held in a real store: where a cursor starts,
// how it steps over folders and removed rows, the selection that follows it, the notices to its
// clients, the parent walk, and the navigator's end with its last cursor.
#include "browsers/navigator.h"

#include "tests/browsers/test_navigator.h"
#include "tests/items/item_store_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const zOID kFolder{0x800u, 4101};
const zOID kSubfolder{0x801u, 4101};
// A discussion the store does not hold: its id's type word says what it is.
const zOID kDiscussion{0x802u, 0x100E};
const zOID kNotShown{0x8FFu, 4101};

class NavigatorTest : public ItemStoreTest {
protected:
    void SetUp() override
    {
        ItemStoreTest::SetUp();
        NewFolder(kFolder);
        NewFolder(kSubfolder);
        myA = NewLocalItem();
        myB = NewLocalItem();
        myC = NewLocalItem();
    }
    void TearDown() override
    {
        // The cursors the test made go with the navigator.
        if (myNavigator && !myDeleted)
            delete myNavigator;
        ItemStoreTest::TearDown();
    }

    // A navigator that a cursor of the test keeps alive, as the grid's does in a browser.
    TestNavigator& MakeNavigator()
    {
        myNavigator = new TestNavigator(kFolder, &myDeleted);
        myOwnCursor = myNavigator->CreateCursor(0, nullptr, zOID(), nullptr, nullptr);
        return *myNavigator;
    }
    // A, the sub-folder, B (removed), the discussion, C.
    TestNavigator& MakeMixedList()
    {
        TestNavigator& navigator = MakeNavigator();
        navigator.AddRow(myA);
        navigator.AddRow(kSubfolder);
        navigator.AddRow(myB).SetRemoved(true);
        navigator.AddRow(kDiscussion);
        navigator.AddRow(myC);
        return navigator;
    }

    std::string Name(const zOID& theItem) const
    {
        if (theItem == myA) return "A";
        if (theItem == myB) return "B";
        if (theItem == myC) return "C";
        if (theItem == kDiscussion) return "D";
        if (theItem == kSubfolder) return "F";
        return theItem.IsNull() ? "-" : "?";
    }
    std::string Selection() const
    {
        std::string names;
        for (const zBrowserRow* row : myNavigator->GetSelection())
            names += Name(row->GetzOID());
        return names;
    }

    zOID myA, myB, myC;
    TestNavigator* myNavigator = nullptr;
    int32_t myOwnCursor = -1;
    bool myDeleted = false;
};

TEST_F(NavigatorTest, RowsOfFoldersAndRemovedItemsAreNotNavigable)
{
    TestNavigator& navigator = MakeMixedList();
    const std::vector<bool> expected = {true, false, false, true, true};
    for (int32_t i = 0; i < navigator.GetRowCount(); ++i)
        EXPECT_EQ(zNavigator::IsNavigable(&navigator.RowAt(i)), expected[size_t(i)]) << i;
    EXPECT_TRUE(navigator.RowAt(3).IsFolder());
    EXPECT_TRUE(navigator.RowAt(3).IsDiscussionFolder());
    EXPECT_FALSE(navigator.RowAt(1).IsDiscussionFolder());
    EXPECT_FALSE(navigator.HasPreviousRow(&navigator.RowAt(0)));
    EXPECT_TRUE(navigator.HasNextRow(&navigator.RowAt(0)));
    EXPECT_FALSE(navigator.HasNextRow(&navigator.RowAt(4)));
    EXPECT_TRUE(navigator.HasPreviousRow(&navigator.RowAt(3)));
}

TEST_F(NavigatorTest, ACursorStartsOnTheLastRowOfItsItem)
{
    TestNavigator& navigator = MakeNavigator();
    navigator.AddRow(myA);
    navigator.AddRow(myB);
    navigator.AddRow(myA);
    navigator.AddRow(myC);
    uint16_t hasNext = 9, hasPrevious = 9;
    const int32_t cursor = navigator.CreateCursor(1, nullptr, myA, &hasNext, &hasPrevious);
    EXPECT_NE(cursor, zNavigator::kNoCursor);
    EXPECT_NE(cursor, myOwnCursor);
    EXPECT_EQ(navigator.FindCursor(cursor)->GetCurrentRow(), &navigator.RowAt(2));
    EXPECT_EQ(hasNext, 1);
    EXPECT_EQ(hasPrevious, 1);
    uint16_t isAtEnd = 0;
    EXPECT_EQ(Name(navigator.MoveCursor(cursor, 1, &isAtEnd)), "C");
    EXPECT_EQ(isAtEnd, 1);
}

TEST_F(NavigatorTest, ACursorForAnItemNoRowShowsHasNoRowUntilItsFirstMove)
{
    TestNavigator& navigator = MakeNavigator();
    navigator.AddRow(kSubfolder);
    navigator.AddRow(myA);
    navigator.AddRow(myB);
    uint16_t hasNext = 9, hasPrevious = 9;
    const int32_t cursor = navigator.CreateCursor(1, nullptr, kNotShown, &hasNext, &hasPrevious);
    // The first row's flags, while the cursor itself stands nowhere.
    EXPECT_EQ(hasNext, 1);
    EXPECT_EQ(hasPrevious, 0);
    navigator.GetCursorState(cursor, &hasNext, &hasPrevious);
    EXPECT_EQ(hasNext, 0);
    EXPECT_EQ(hasPrevious, 0);
    EXPECT_TRUE(navigator.FindCursor(cursor)->GetCurrentzOID().IsNull());
    uint16_t isAtEnd = 9;
    EXPECT_EQ(Name(navigator.MoveCursor(cursor, 1, &isAtEnd)), "A");
    EXPECT_EQ(isAtEnd, 0);
    EXPECT_EQ(Selection(), "A");
}

TEST_F(NavigatorTest, ACursorOnAnEmptyListHasNeitherNeighbour)
{
    TestNavigator& navigator = MakeNavigator();
    uint16_t hasNext = 9, hasPrevious = 9;
    const int32_t cursor = navigator.CreateCursor(1, nullptr, myA, &hasNext, &hasPrevious);
    EXPECT_EQ(hasNext, 0);
    EXPECT_EQ(hasPrevious, 0);
    navigator.GetCursorState(cursor, &hasNext, &hasPrevious);
    EXPECT_EQ(hasNext + hasPrevious, 0);
    uint16_t isAtEnd = 0;
    EXPECT_TRUE(navigator.MoveCursor(cursor, 1, &isAtEnd).IsNull());
    EXPECT_EQ(isAtEnd, 1);
}

TEST_F(NavigatorTest, MovesStepOverFoldersAndRemovedRowsBothWays)
{
    TestNavigator& navigator = MakeMixedList();
    const int32_t cursor = navigator.CreateCursor(1, nullptr, myA, nullptr, nullptr);
    struct Move {
        uint16_t myForward;
        const char* myItem;    // the answer, and the one selected row ("" for none)
        uint16_t myAtEnd;
        uint16_t myHasNext, myHasPrevious;
    };
    const Move moves[] = {
        {1, "D", 0, 1, 1},
        {1, "C", 1, 0, 1},
        // Back right after moving on: from C to the navigable row before it.
        {0, "D", 0, 1, 1},
        {0, "A", 1, 1, 0},
        // Off the start: nothing selected, and no row to stand on.
        {0, "", 1, 0, 0},
        // Reversed with no row to stand on: from the start of the list in the new direction.
        {1, "A", 0, 1, 0},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(std::string(move.myForward ? "on to " : "back to ") + move.myItem);
        uint16_t isAtEnd = 9, hasNext = 9, hasPrevious = 9;
        const zOID answer = navigator.MoveCursor(cursor, move.myForward, &isAtEnd);
        EXPECT_EQ(Name(answer), *move.myItem ? move.myItem : "-");
        EXPECT_EQ(Selection(), move.myItem);
        EXPECT_EQ(isAtEnd, move.myAtEnd);
        navigator.GetCursorState(cursor, &hasNext, &hasPrevious);
        EXPECT_EQ(hasNext, move.myHasNext);
        EXPECT_EQ(hasPrevious, move.myHasPrevious);
    }
}

TEST_F(NavigatorTest, MovingOnFromTheLastRowEmptiesTheSelection)
{
    TestNavigator& navigator = MakeMixedList();
    const int32_t cursor = navigator.CreateCursor(1, nullptr, myC, nullptr, nullptr);
    uint16_t isAtEnd = 0;
    EXPECT_TRUE(navigator.MoveCursor(cursor, 1, &isAtEnd).IsNull());
    EXPECT_EQ(isAtEnd, 1);
    EXPECT_EQ(Selection(), "");
    EXPECT_TRUE(navigator.GetSelectedzOID().IsNull());
    EXPECT_TRUE(navigator.FindCursor(cursor)->GetCurrentzOID().IsNull());
}

TEST_F(NavigatorTest, ReversingAtTheStartOfTheListStaysOnTheRow)
{
    TestNavigator& navigator = MakeMixedList();
    const int32_t cursor = navigator.CreateCursor(1, nullptr, myA, nullptr, nullptr);
    uint16_t isAtEnd = 0;
    EXPECT_EQ(Name(navigator.MoveCursor(cursor, 0, &isAtEnd)), "A");
    EXPECT_EQ(isAtEnd, 1);
    EXPECT_EQ(Selection(), "A");
    EXPECT_EQ(Name(navigator.GetAdjacentzOID(cursor, 1)), "D");
}

TEST_F(NavigatorTest, EveryClientHearsBeforeAndAfterEachMove)
{
    TestNavigator& navigator = MakeMixedList();
    NavigatorClient mover, other;
    const int32_t moving = navigator.CreateCursor(1, &mover, myA, nullptr, nullptr);
    const int32_t watching = navigator.CreateCursor(1, &other, myC, nullptr, nullptr);
    std::vector<std::string> seen;
    // The before notice still sees the old selection; the after notice the new one.
    other.myOnNotice = [&] { seen.push_back(Selection()); };
    navigator.MoveCursorTozOID(moving, myA);
    seen.clear();
    other.myNotices.clear();
    mover.myNotices.clear();
    navigator.MoveCursor(moving, 1, nullptr);
    const std::vector<NavigatorNotice> expected = {{8295, moving, 1}, {8295, moving, 0}};
    EXPECT_EQ(mover.myNotices, expected);
    EXPECT_EQ(other.myNotices, expected);
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "D"}));

    // The grid's selection changed: every other client gets its own cursor, after the fact.
    mover.myNotices.clear();
    other.myNotices.clear();
    navigator.NotifyOtherCursors(moving);
    EXPECT_TRUE(mover.myNotices.empty());
    EXPECT_EQ(other.myNotices, (std::vector<NavigatorNotice>{{8295, watching, 0}}));
}

TEST_F(NavigatorTest, MovingToAnItemSelectsItsFirstRowOnly)
{
    TestNavigator& navigator = MakeMixedList();
    navigator.AddRow(myA);
    NavigatorClient client;
    const int32_t cursor = navigator.CreateCursor(1, &client, myC, nullptr, nullptr);
    EXPECT_EQ(navigator.MoveCursorTozOID(cursor, myA), 1);
    EXPECT_EQ(navigator.GetSelection().front(), &navigator.RowAt(0));
    EXPECT_EQ(navigator.GetSelection().size(), 1u);
    // The cursor's own place is unchanged: the next move starts from C.
    EXPECT_EQ(Name(navigator.GetAdjacentzOID(cursor, 0)), "D");

    client.myNotices.clear();
    EXPECT_EQ(navigator.MoveCursorTozOID(cursor, kNotShown), 0);
    EXPECT_EQ(Selection(), "D");
    EXPECT_EQ(client.myNotices, (std::vector<NavigatorNotice>{{8295, cursor, 1}, {8295, cursor, 0}}));
}

TEST_F(NavigatorTest, NoticesAnswerOneOnlyWhenEveryCursorAnswersOne)
{
    TestNavigator& navigator = MakeNavigator();
    navigator.AddRow(myA);
    // The test's cursor, as the grid's, answers 0.
    EXPECT_EQ(navigator.NotifyCursors(nullptr, 8296), 0);
    const int32_t viewer = navigator.CreateCursor(1, nullptr, myA, nullptr, nullptr);
    EXPECT_EQ(navigator.NotifyCursorsOfUpdate(viewer), 0);

    bool isDeleted = false;
    auto* alone = new TestNavigator(kFolder, &isDeleted);
    EXPECT_EQ(alone->NotifyCursors(nullptr, 8296), 1);
    const int32_t only = alone->CreateCursor(1, nullptr, zOID(), nullptr, nullptr);
    EXPECT_EQ(alone->NotifyCursorsOfUpdate(only), 1);
    alone->DeleteCursor(only);
    EXPECT_TRUE(isDeleted);
}

TEST_F(NavigatorTest, TheParentWalkStopsAtTheTopRow)
{
    TestNavigator& navigator = MakeNavigator();
    zBrowserRow& subfolder = navigator.AddRow(kSubfolder);
    zBrowserRow& discussion = navigator.AddRow(kDiscussion, &subfolder);
    navigator.AddRow(myA, &discussion);
    const int32_t cursor = navigator.CreateCursor(1, nullptr, myA, nullptr, nullptr);
    const struct {
        int16_t myLevels;
        zOID myParent;
    } walks[] = {{0, kDiscussion}, {1, kSubfolder}, {2, kFolder}, {40, kFolder}, {-1, kFolder}};
    for (const auto& walk : walks)
        EXPECT_EQ(navigator.GetParent(cursor, walk.myLevels), walk.myParent) << walk.myLevels;
    EXPECT_TRUE(navigator.GetParent(cursor + 100, 0).IsNull());
    // A cursor that stands on no row has no parent to give.
    const int32_t nowhere = navigator.CreateCursor(1, nullptr, kNotShown, nullptr, nullptr);
    EXPECT_TRUE(navigator.GetParent(nowhere, 0).IsNull());
}

TEST_F(NavigatorTest, TheLastCursorTakesTheNavigatorWithIt)
{
    TestNavigator& navigator = MakeMixedList();
    const int32_t viewer = navigator.CreateCursor(1, nullptr, myA, nullptr, nullptr);
    navigator.DeleteCursor(viewer + 100);
    EXPECT_NE(navigator.FindCursor(viewer), nullptr);
    navigator.DeleteCursor(myOwnCursor);
    EXPECT_FALSE(myDeleted);
    EXPECT_EQ(navigator.FindCursor(myOwnCursor), nullptr);
    // The rows stay for the window that still holds a cursor.
    EXPECT_EQ(Name(navigator.GetAdjacentzOID(viewer, 1)), "D");
    navigator.DeleteCursor(viewer);
    EXPECT_TRUE(myDeleted);
}

TEST_F(NavigatorTest, AClientMayDeleteTheLastCursorWhileItIsNotified)
{
    TestNavigator& navigator = MakeMixedList();
    NavigatorClient client;
    const int32_t cursor = navigator.CreateCursor(1, &client, myA, nullptr, nullptr);
    navigator.DeleteCursor(myOwnCursor);
    // The window closes as it hears of the move: the navigator goes when the move is over.
    client.myOnNotice = [&] {
        if (!myDeleted && client.myNotices.size() == 1)
            navigator.DeleteCursor(cursor);
        EXPECT_FALSE(myDeleted);
    };
    EXPECT_EQ(Name(navigator.MoveCursor(cursor, 1, nullptr)), "D");
    EXPECT_TRUE(myDeleted);
    EXPECT_EQ(client.myNotices.size(), 1u);
}

TEST_F(NavigatorTest, ARowStandsForTheItemItShowsAndOnlyRowsWithItemsAreSelected)
{
    TestNavigator& navigator = MakeMixedList();
    std::vector<int32_t> indices = {7};
    EXPECT_TRUE(navigator.FindRowsOfzOID(myC, indices));
    EXPECT_EQ(indices, std::vector<int32_t>{4});
    EXPECT_FALSE(navigator.FindRowsOfzOID(zOID(), indices));
    EXPECT_EQ(navigator.IndexOfzOID(kNotShown), -1);
    zBrowserRow empty;
    EXPECT_EQ(navigator.SelectRow(&empty), nullptr);
    EXPECT_FALSE(empty.IsSelected());
    EXPECT_EQ(navigator.SelectRow(&navigator.RowAt(4)), &navigator.RowAt(4));
    EXPECT_TRUE(navigator.RowAt(4).IsSelected());
    navigator.ClearSelection();
    EXPECT_FALSE(navigator.RowAt(4).IsSelected());
    EXPECT_TRUE(navigator.GetSelection().empty());
}

}   // namespace
