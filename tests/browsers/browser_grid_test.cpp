// A folder grid in a real window on the offscreen platform, over a folder written to the store and
// read back after a reopen, driven with real mouse and key events: clicks, Shift- and
// Control-clicks, the arrow, Home, End and page keys, the knob and the space bar, the scroll bars
// with the column header above the grid, and the rows following the folder's child list as the
// store reports its changes. What the user would see is read from the window's picture: each row
// shows its item's code, so a picture says which item is drawn where.
#include "browsers/browser_grid.h"

#include "browsers/browser_multi_scroll_pane.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "browsers/column_header.h"
#include "browsers/folder_grid.h"
#include "platform/ui/application.h"
#include "items/attribute_ids.h"
#include "platform/ui/panorama.h"
#include "protocol/list_response.h"
#include "protocol/waiter.h"
#include "store/object_cache.h"
#include "tests/browsers/test_grid_window.h"
#include "tests/fixtures/ui/pane_test_window.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "tests/browsers/browser_store_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRowHeight = TestRowViewer::kRowHeight;
constexpr int kItemCount = 20;
constexpr int kSubIndex = 2;   // the folder row among the items

class BrowserGridTest : public BrowserStoreTest {
protected:
    void SetUp() override
    {
        BrowserStoreTest::SetUp();
        myFolder = NewTitledFolder("folder");
        for (int i = 0; i < kItemCount; ++i) {
            zOID id;
            if (i == kSubIndex) {
                id = NewTitledFolder("sub");
                for (int k = 0; k < 3; ++k)
                    mySubChildren.push_back(AddItem(id, ("sub " + std::to_string(k)).c_str()));
            } else {
                id = NewLocalItem();
                Title(id, ("item " + std::to_string(i)).c_str());
            }
            Add(myFolder, id);
            myItems.push_back(id);
        }
        // What the grid shows comes from the store, read back.
        ReopenBrowserStore();
        for (const zOID& id : myItems)
            myViewer.CodeOf(id);
        for (const zOID& id : mySubChildren)
            myViewer.CodeOf(id);
        myApplication = std::make_unique<cApplication>();
        myDriver = std::make_unique<cUiDriver>(*myApplication);
        OpenWindow();
    }
    void TearDown() override
    {
        myOpened.reset();
        myDriver->RunUntilIdle();
        myDriver.reset();
        myApplication.reset();
        BrowserStoreTest::TearDown();
    }
    void OpenWindow()
    {
        myOpened = std::make_unique<TestGridWindow>(myFolder, myViewer, cRect(0, 0, 320, 200), true);
        myWindow = myOpened->myWindow.get();
        myScroller = myOpened->myScroller;
        myGrid = myOpened->myGrid;
        myHeader = myOpened->myHeader;
        myNavigator = myOpened->myNavigator;
        ASSERT_TRUE(myDriver->RunUntilIdle());
    }

    // The centre of grid row theIndex as the window shows it now (client coordinates).
    cPoint RowPoint(int32_t theIndex, int32_t theX = 100) const
    {
        return cPoint(theX, (theIndex - myGrid->GetTopRow()) * kRowHeight + kRowHeight / 2);
    }
    void ClickRow(int32_t theIndex, uint16_t theModifiers = 0, int32_t theX = 100)
    {
        cUiDriver::Click(*myGrid, RowPoint(theIndex, theX), theModifiers);
        ASSERT_TRUE(myDriver->RunUntilIdle());
    }
    void Key(uint16_t theKey, uint16_t theModifiers = 0)
    {
        cUiDriver::SendKey(*myGrid, theKey, theModifiers);
        ASSERT_TRUE(myDriver->RunUntilIdle());
    }

    // What the picture shows: the code of the item drawn in each whole row in view (0 for an
    // empty line), and the rows drawn as selected.
    struct Screen {
        std::vector<int> myCodes;
        std::vector<int32_t> mySelected;   // grid row indices
    };
    Screen Look() const
    {
        myDriver->RunUntilIdle();
        const cUiDriver::Picture picture = cUiDriver::TakePicture(*myGrid);
        Screen screen;
        const int32_t top = myGrid->GetTopRow();
        for (int32_t y = kRowHeight / 2; y + kRowHeight / 2 <= picture.myHeight; y += kRowHeight) {
            const uint32_t strip = picture.At(TestRowViewer::kStripLeft + 4, y);
            const bool isCode = ((strip >> 8) & 0xFF) == 99 && (strip & 0xFF) == 200;
            screen.myCodes.push_back(isCode ? int((strip >> 16) & 0xFF) : 0);
            if (picture.At(150, y) == 0x000080)
                screen.mySelected.push_back(top + (y - kRowHeight / 2) / kRowHeight);
        }
        return screen;
    }
    // The codes of the items the rows from theFirst on should show, as many as are in view.
    std::vector<int> Expected(const std::vector<zOID>& theRows, int32_t theFirst, size_t theCount)
    {
        std::vector<int> codes;
        for (size_t i = 0; i < theCount; ++i) {
            const size_t at = size_t(theFirst) + i;
            codes.push_back(at < theRows.size() ? myViewer.CodeOf(theRows[at]) : 0);
        }
        return codes;
    }
    std::vector<int32_t> Selected() const
    {
        std::vector<int32_t> indices;
        myNavigator->GetSelectedIndices(indices);
        return indices;
    }
    // The picture agrees with the model: the rows in view show the items of the navigator's rows,
    // and exactly the selected ones are drawn selected.
    void ExpectScreenShowsModel()
    {
        std::vector<zOID> rows;
        for (const zBrowserRow* row : myNavigator->GetRows())
            rows.push_back(row->GetzOID());
        const Screen screen = Look();
        EXPECT_EQ(screen.myCodes, Expected(rows, myGrid->GetTopRow(), screen.myCodes.size()));
        std::vector<int32_t> shownSelected;
        for (int32_t index : Selected())
            if (index >= myGrid->GetTopRow() && index < myGrid->GetTopRow() + int32_t(screen.myCodes.size()))
                shownSelected.push_back(index);
        EXPECT_EQ(screen.mySelected, shownSelected);
    }

    zOID myFolder;
    std::vector<zOID> myItems;
    std::vector<zOID> mySubChildren;
    TestRowViewer myViewer;
    std::unique_ptr<cApplication> myApplication;
    std::unique_ptr<cUiDriver> myDriver;
    std::unique_ptr<TestGridWindow> myOpened;
    cView* myWindow = nullptr;
    zBrowserMultiScrollPane* myScroller = nullptr;
    zFolderGrid* myGrid = nullptr;
    zColumnHeader* myHeader = nullptr;
    zBrowserNavigator* myNavigator = nullptr;
};

TEST_F(BrowserGridTest, TheFoldersChildrenAreShownInItsOrderWithAnEmptyLastLine)
{
    EXPECT_EQ(myNavigator->GetRowCount(), kItemCount);
    EXPECT_EQ(myGrid->GetRowCount(), kItemCount + 1);
    EXPECT_EQ(myGrid->GetColumnCount(), TestRowViewer::kRowWidth / zBrowserGrid::kHorizontalUnit);
    const Screen screen = Look();
    ASSERT_GT(screen.myCodes.size(), 5u);
    EXPECT_EQ(screen.myCodes[0], myViewer.CodeOf(myItems[0]));
    ExpectScreenShowsModel();
    // The header shows the header row, which stands for no item.
    ASSERT_TRUE(myHeader->HasHeaderRow());
    EXPECT_TRUE(myHeader->GetHeaderRow()->IsEmptyRoot());
    EXPECT_EQ(cUiDriver::GetPixel(*myHeader, cPoint(TestRowViewer::kStripLeft + 4, 9)),
              TestRowViewer::StripPixel(TestRowViewer::kHeaderLeftCode));
}

TEST_F(BrowserGridTest, AnEmptyFolderShowsOnlyTheEmptyLineWhichSelectsNothing)
{
    // Rows narrower than a column step leave the column count as it was: none yet.
    myOpened.reset();
    myFolder = NewTitledFolder("empty");
    myViewer.myRowWidth = 10;
    OpenWindow();
    const int32_t columns = 0;
    EXPECT_EQ(myNavigator->GetRowCount(), 0);
    EXPECT_EQ(myGrid->GetRowCount(), 1);
    EXPECT_EQ(myGrid->GetColumnCount(), columns);
    cUiDriver::Click(*myGrid, cPoint(5, kRowHeight / 2));
    ASSERT_TRUE(myDriver->RunUntilIdle());
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Look().myCodes.front(), 0);
}

TEST_F(BrowserGridTest, ClicksSelectAsTheUserSelects)
{
    struct Step {
        const char* what;
        int32_t row;
        uint16_t modifiers;
        std::vector<int32_t> selected;
    };
    const Step steps[] = {
        {"a click selects the row", 1, 0, {1}},
        {"Shift extends the range", 4, MK_SHIFT, {1, 2, 3, 4}},
        {"Control takes one row out", 2, MK_CONTROL, {1, 3, 4}},
        {"Control puts it back in screen order", 2, MK_CONTROL, {1, 2, 3, 4}},
        {"Shift inside the range cuts it back", 3, MK_SHIFT, {1, 2, 3}},
        {"a click on a selected row keeps them all", 2, 0, {1, 2, 3}},
        {"Shift above the range extends it up", 0, MK_SHIFT, {0, 1, 2, 3}},
        {"a plain click elsewhere selects only that row", 6, 0, {6}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ClickRow(step.row, step.modifiers);
        EXPECT_EQ(Selected(), step.selected);
        // The selection list is kept in screen order.
        std::vector<int32_t> order;
        for (const zBrowserRow* row : myNavigator->GetSelection())
            order.push_back(myNavigator->GetRowIndex(row));
        EXPECT_EQ(order, step.selected);
        ExpectScreenShowsModel();
    }
    // A click on the empty last line (its top shows at the bottom of the view) clears the selection.
    Key(VK_END);
    ASSERT_EQ(Selected(), std::vector<int32_t>{kItemCount - 1});
    const int32_t bottom = myGrid->GetClientRect().GetHeight() - 1;
    ASSERT_EQ((myGrid->GetTopRow() * kRowHeight + bottom) / kRowHeight, kItemCount);
    cUiDriver::Click(*myGrid, cPoint(100, bottom));
    ASSERT_TRUE(myDriver->RunUntilIdle());
    EXPECT_TRUE(Selected().empty());
    ExpectScreenShowsModel();
}

TEST_F(BrowserGridTest, KeysMoveTheSelectionAndKeepItInView)
{
    const int32_t fit = myGrid->GetClientRect().GetHeight() / kRowHeight;
    ASSERT_GT(fit, 3);
    // The page keys scroll a page of rows and select nothing.
    Key(VK_NEXT);
    EXPECT_EQ(myGrid->GetTopRow(), myGrid->GetPageStep(SB_VERT));
    EXPECT_TRUE(Selected().empty());
    ExpectScreenShowsModel();
    Key(VK_PRIOR);
    EXPECT_EQ(myGrid->GetTopRow(), 0);
    ExpectScreenShowsModel();
    struct Step {
        const char* what;
        uint16_t key;
        uint16_t modifiers;
        int32_t first, last;   // the rows selected
        int32_t focus;         // the row the key went to, which is in view
    };
    const Step steps[] = {
        {"Up with nothing selected selects the last row", VK_UP, 0, kItemCount - 1, kItemCount - 1, kItemCount - 1},
        {"Home selects the first", VK_HOME, 0, 0, 0, 0},
        {"Down steps", VK_DOWN, 0, 1, 1, 1},
        {"Shift+Down extends", VK_DOWN, MK_SHIFT, 1, 2, 2},
        {"Shift+Down again", VK_DOWN, MK_SHIFT, 1, 3, 3},
        {"Up leaves the range above its first row", VK_UP, 0, 0, 0, 0},
        {"End selects the last", VK_END, 0, kItemCount - 1, kItemCount - 1, kItemCount - 1},
        {"Down on the last row keeps it", VK_DOWN, 0, kItemCount - 1, kItemCount - 1, kItemCount - 1},
        {"Shift+Home extends to the first", VK_HOME, MK_SHIFT, 0, kItemCount - 1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Key(step.key, step.modifiers);
        std::vector<int32_t> expected;
        for (int32_t i = step.first; i <= step.last; ++i)
            expected.push_back(i);
        EXPECT_EQ(Selected(), expected);
        EXPECT_GE(step.focus, myGrid->GetTopRow());
        EXPECT_LT(step.focus, myGrid->GetTopRow() + fit);
        ExpectScreenShowsModel();
    }
}

TEST_F(BrowserGridTest, AFolderRowOpensUnderItsKnobAndWithTheSpaceBar)
{
    std::vector<zOID> shown = myItems;
    // The knob of the folder row opens it: its children come right under it.
    ClickRow(kSubIndex, 0, 8);
    EXPECT_EQ(myNavigator->GetRowAt(kSubIndex)->GetExpansionState(), zBrowserRow::kExpanded);
    shown.insert(shown.begin() + kSubIndex + 1, mySubChildren.begin(), mySubChildren.end());
    EXPECT_EQ(myNavigator->GetRowCount(), kItemCount + 3);
    EXPECT_EQ(myGrid->GetRowCount(), kItemCount + 4);
    const Screen opened = Look();
    EXPECT_EQ(opened.myCodes, Expected(shown, 0, opened.myCodes.size()));
    // The space bar closes the selected folder row again, and opens it.
    ClickRow(kSubIndex);
    Key(VK_SPACE);
    EXPECT_EQ(myNavigator->GetRowCount(), kItemCount);
    const Screen closed = Look();
    EXPECT_EQ(closed.myCodes, Expected(myItems, 0, closed.myCodes.size()));
    Key(VK_SPACE);
    EXPECT_EQ(myNavigator->GetRowCount(), kItemCount + 3);
    ExpectScreenShowsModel();
    // Scrolled on, the rows in view are drawn right after the folder closes above them.
    cUiDriver::ClickScrollBar(*myScroller, SB_VERT, true);
    ASSERT_TRUE(myDriver->RunUntilIdle());
    ASSERT_GT(myGrid->GetTopRow(), kSubIndex);
    Key(VK_SPACE);
    EXPECT_EQ(myNavigator->GetRowCount(), kItemCount);
    ExpectScreenShowsModel();
}

TEST_F(BrowserGridTest, TheBarsScrollTheGridAndTheHeaderGoesOnlySideways)
{
    ASSERT_TRUE(myScroller->IsBarShown(SB_VERT));
    EXPECT_FALSE(myScroller->IsBarShown(SB_HORZ));
    cUiDriver::ClickScrollBar(*myScroller, SB_VERT, true);
    ASSERT_TRUE(myDriver->RunUntilIdle());
    EXPECT_GT(myGrid->GetTopRow(), 0);
    EXPECT_EQ(myHeader->GetScrollPosition(SB_VERT), 0);
    ExpectScreenShowsModel();
    const uint32_t headerLeft = TestRowViewer::StripPixel(TestRowViewer::kHeaderLeftCode);
    EXPECT_EQ(cUiDriver::GetPixel(*myHeader, cPoint(TestRowViewer::kStripLeft + 4, 9)), headerLeft);
    // A window narrower than the rows gets the other bar; one page right moves the grid and the
    // header alike, in steps of 20 pixels.
    myWindow->SetRect(cRect(0, 0, 200, 200));
    ASSERT_TRUE(myDriver->RunUntilIdle());
    ASSERT_TRUE(myScroller->IsBarShown(SB_HORZ));
    EXPECT_EQ(myHeader->GetClientRect().GetWidth(), myGrid->GetClientRect().GetWidth());
    cUiDriver::ClickScrollBar(*myScroller, SB_HORZ, true);
    ASSERT_TRUE(myDriver->RunUntilIdle());
    const int32_t steps = myGrid->GetScrollPosition(SB_HORZ);
    ASSERT_GT(steps, 0);
    EXPECT_EQ(myHeader->GetScrollPosition(SB_HORZ), steps);
    EXPECT_EQ(myGrid->GetVisibleRect().GetLeft(), steps * zBrowserGrid::kHorizontalUnit);
    EXPECT_EQ(myHeader->GetVisibleRect().GetLeft(), steps * zColumnHeader::kHorizontalStep);
    // The header's strip at document x 200 has moved left with the grid's columns.
    const int32_t x = TestRowViewer::kHeaderRightLeft + 4 - steps * zBrowserGrid::kHorizontalUnit;
    ASSERT_GE(x, 0);
    ASSERT_LT(x, myHeader->GetClientRect().GetWidth());
    EXPECT_EQ(cUiDriver::GetPixel(*myHeader, cPoint(x, 9)), TestRowViewer::StripPixel(TestRowViewer::kHeaderRightCode));
    EXPECT_NE(cUiDriver::GetPixel(*myHeader, cPoint(TestRowViewer::kStripLeft + 4, 9)), headerLeft);
    cUiDriver::ClickScrollBar(*myScroller, SB_HORZ, false);
    ASSERT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(myGrid->GetScrollPosition(SB_HORZ), 0);
    EXPECT_EQ(myHeader->GetScrollPosition(SB_HORZ), 0);
    EXPECT_EQ(cUiDriver::GetPixel(*myHeader, cPoint(TestRowViewer::kStripLeft + 4, 9)), headerLeft);
}

// A folder row opened under its knob shows one level more: the rows widen by the design's indent,
// and the header takes the new width itself (drawn anew to its new end), so that both scroll to
// the same right end; closed again, both narrow.
TEST_F(BrowserGridTest, TheHeaderTakesTheColumnsWidthAsAFolderRowOpensAndCloses)
{
    constexpr int32_t kIndent = 100;
    constexpr int32_t narrow = TestRowViewer::kRowWidth, wide = narrow + kIndent;
    myViewer.myTracked = myNavigator;
    myViewer.myIndentWidth = kIndent;
    const uint32_t end = TestRowViewer::StripPixel(TestRowViewer::kHeaderEndCode);
    ASSERT_FALSE(myScroller->IsBarShown(SB_HORZ));
    EXPECT_EQ(cUiDriver::GetPixel(*myHeader, cPoint(narrow - 5, 9)), end);

    ClickRow(kSubIndex, 0, 8);
    ASSERT_EQ(myNavigator->GetDeepestShownLevel(), 1);
    EXPECT_EQ(myGrid->GetColumnCount(), wide / zBrowserGrid::kHorizontalUnit);
    EXPECT_EQ(myHeader->GetDocumentRect().GetWidth(), wide);
    ASSERT_TRUE(myScroller->IsBarShown(SB_HORZ));
    EXPECT_NE(cUiDriver::GetPixel(*myHeader, cPoint(narrow - 5, 9)), end);
    // Paged right, as far as it goes: the header goes as far as the grid, its strips above the
    // same columns.
    EXPECT_EQ(myHeader->GetScrollRange(SB_HORZ), myGrid->GetScrollRange(SB_HORZ));
    cUiDriver::ClickScrollBar(*myScroller, SB_HORZ, true);
    ASSERT_TRUE(myDriver->RunUntilIdle());
    const int32_t left = myGrid->GetVisibleRect().GetLeft();
    ASSERT_GT(left, 0);
    EXPECT_EQ(myGrid->GetScrollPosition(SB_HORZ), myGrid->GetScrollRange(SB_HORZ));
    EXPECT_EQ(myHeader->GetVisibleRect().GetLeft(), left);
    EXPECT_EQ(cUiDriver::GetPixel(*myHeader, cPoint(TestRowViewer::kHeaderRightLeft + 4 - left, 9)),
              TestRowViewer::StripPixel(TestRowViewer::kHeaderRightCode));

    // Back at the left, the knob closes the row: one level, the columns and the header narrow.
    cUiDriver::ClickScrollBar(*myScroller, SB_HORZ, false);
    ASSERT_TRUE(myDriver->RunUntilIdle());
    ASSERT_EQ(myGrid->GetVisibleRect().GetLeft(), 0);
    ClickRow(kSubIndex, 0, 8);
    ASSERT_EQ(myNavigator->GetDeepestShownLevel(), 0);
    EXPECT_EQ(myGrid->GetColumnCount(), narrow / zBrowserGrid::kHorizontalUnit);
    EXPECT_EQ(myHeader->GetDocumentRect().GetWidth(), narrow);
    EXPECT_FALSE(myScroller->IsBarShown(SB_HORZ));
    EXPECT_EQ(cUiDriver::GetPixel(*myHeader, cPoint(narrow - 5, 9)), end);
    ExpectScreenShowsModel();
}

TEST_F(BrowserGridTest, TheRowsFollowTheFoldersChildListAsTheStoreReportsIt)
{
    std::vector<zOID> shown = myItems;
    ClickRow(5);
    // A child added after item 0 comes in at row 1.
    const zOID added = NewLocalItem();
    Title(added, "added");
    myViewer.CodeOf(added);
    Add(myFolder, added, myItems[0]);
    RunPostedCommands();
    shown.insert(shown.begin() + 1, added);
    ASSERT_EQ(myNavigator->GetRowCount(), kItemCount + 1);
    EXPECT_EQ(myNavigator->GetRowAt(1)->GetzOID(), added);
    // The selection moved with its row.
    EXPECT_EQ(Selected(), std::vector<int32_t>{6});
    ExpectScreenShowsModel();
    // A child put first, and one removed from the folder.
    const zOID first = NewLocalItem();
    myViewer.CodeOf(first);
    Add(myFolder, first, kNullzOID);
    {
        zItemLocker locker;
        ASSERT_TRUE(Get<zFolder>(locker, myFolder).RemoveChild(myItems[3]));
    }
    RunPostedCommands();
    shown.insert(shown.begin(), first);
    shown.erase(std::find(shown.begin(), shown.end(), myItems[3]));
    std::vector<zOID> rows;
    for (const zBrowserRow* row : myNavigator->GetRows())
        rows.push_back(row->GetzOID());
    EXPECT_EQ(rows, shown);
    ExpectScreenShowsModel();
    // An item marked unread and written back is drawn anew.
    const int drawn = myViewer.myDrawCount;
    {
        zItemLocker locker(myItems[7]);
        auto* item = locker.GetPtrAs<zItem>();
        item->SetRead(item->IsUnread());
    }
    zHashTable::GetTable()->WriteBack(myItems[7], kPrimaryIndex);
    RunPostedCommands();
    ASSERT_TRUE(myDriver->RunUntilIdle());
    EXPECT_GT(myViewer.myDrawCount, drawn);
}

// A change list from the service names its places; they are the service's, so any number may
// come: a place in the folder's children (or just past them) is taken, a missing, zero or far one
// appends, and a removed id takes its row.
TEST_F(BrowserGridTest, AServiceChangeListIsMergedWithItsPlacesCheckedAsTheyCome)
{
    zListDeltaContentsSM answer(myFolder, aidChildren);
    std::vector<zOID> added;
    for (int i = 0; i < 5; ++i) {
        added.push_back(NewLocalItem());
        myViewer.CodeOf(added.back());
        answer.GetAddedList().Append(added.back());
    }
    // Places for the first four only: 1, 0, 900, 3; the fifth has none.
    for (uint16_t place : {1, 0, 900, 3})
        answer.GetPositionList().Append(place);
    answer.GetRemovedList().Append(myItems[4]);
    zWaiter waiter;
    waiter.SetAnswer(&answer);
    waiter.AddBureaucratNotifyee(myGrid, zBrowserGrid::kCmdWaiterDone, 3);
    waiter.Deliver();
    ASSERT_TRUE(myDriver->RunUntilIdle());
    std::vector<zOID> expected = myItems;
    expected.erase(expected.begin() + 4);
    expected.insert(expected.begin(), added[0]);         // place 1: first
    expected.push_back(added[1]);                        // place 0: appended
    expected.push_back(added[2]);                        // place 900: appended
    expected.insert(expected.begin() + 2, added[3]);     // place 3: third
    expected.push_back(added[4]);                        // no place: appended
    std::vector<zOID> rows;
    for (const zBrowserRow* row : myNavigator->GetRows())
        rows.push_back(row->GetzOID());
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(myGrid->GetRowCount(), int32_t(expected.size()) + 1);
    ExpectScreenShowsModel();
    waiter.SetAnswer(nullptr);
}

}   // namespace
