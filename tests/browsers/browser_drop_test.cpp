// Dragging rows out of a folder grid in the started program, with real mouse events: a press that
// moves 2 pixels stays a click and 3 pixels start the drag; the drag carries one object per
// selected row (the item and the folder it comes from) and the flags that the windows under the
// mouse decide by; dropped on the toolbar's Inbox button, the rows reach the Inbox folder, and a
// drag that the button refuses adds nothing.
#include "browsers/browser_drop.h"

#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "shell/drop_button.h"
#include "shell/toolbar.h"
#include "tests/browsers/test_grid_window.h"
#include "tests/shell/shell_fixture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRowHeight = TestRowViewer::kRowHeight;

class BrowserDropTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Start(myProfile);
        myToolbar = myApp->GetToolbar();
        ASSERT_NE(myToolbar, nullptr);
        myFolder = zFolder::CreateNew(zItem::Secondary::With, 4101, true);
        for (uint32_t i = 0; i < 12; ++i) {
            const zOID id = zFolder::CreateWithzOID(zItem::Secondary::With, zOID{0x9100u + i, 4101});
            {
                zItemLocker locker(id);
                locker.GetPtrAs<zItem>()->SetTitle("item " + std::to_string(i));
            }
            AddTo(myFolder, id);
            myItems.push_back(id);
        }
    }
    void TearDown() override
    {
        myOpened.reset();
        ShellTest::TearDown();
    }
    static void AddTo(const zOID& theFolder, const zOID& theChild)
    {
        zItemLocker locker(theFolder);
        ASSERT_TRUE(locker.GetPtrAs<zFolder>()->AddChild(theChild, kEndPositionzOID));
    }
    static std::vector<zOID> ChildrenOf(const zOID& theID)
    {
        zItemLocker locker(theID);
        return locker.GetPtrAs<zItem>()->GetChildIDs();
    }

    // The grid in a window of its own beside the program's main window.
    void OpenGrid()
    {
        const cRect frame = myApp->GetDesktop()->GetWindowRect();
        myOpened = std::make_unique<TestGridWindow>(
            myFolder, myViewer, cRect(frame.GetRight() + 20, frame.GetTop(), frame.GetRight() + 340, frame.GetTop() + 320));
        myGrid = myOpened->myGrid;
        myNavigator = myOpened->myNavigator;
        ASSERT_TRUE(myDriver->RunUntilIdle());
    }
    cPoint RowPoint(int32_t theIndex, int32_t theX = 100) const { return cPoint(theX, theIndex * kRowHeight + kRowHeight / 2); }
    zDropButton& Inbox() { return *dynamic_cast<zDropButton*>(myToolbar->FindSubview(zKesToolbar::kInboxButton)); }
    cPoint Centre(cView& theView) const
    {
        const cRect rect = theView.GetClientRect();
        return cPoint(rect.GetWidth() / 2, rect.GetHeight() / 2);
    }

    std::string myProfile;
    zKesToolbar* myToolbar = nullptr;
    zOID myFolder;
    std::vector<zOID> myItems;
    TestRowViewer myViewer;
    std::unique_ptr<TestGridWindow> myOpened;
    zFolderGrid* myGrid = nullptr;
    zBrowserNavigator* myNavigator = nullptr;
};

TEST_F(BrowserDropTest, APressBecomesADragOnlyPastTwoPixels)
{
    OpenGrid();
    zBrowserDrop& drag = myGrid->GetDropTarget();
    cUiDriver::Click(*myGrid, RowPoint(1));
    // Two pixels: still the press of a click, no drag began.
    bool wasDragging = false;
    cUiDriver::Drag(*myGrid, RowPoint(1), {{myGrid, RowPoint(1, 102)}});
    wasDragging = !drag.GetDragList().empty();
    EXPECT_FALSE(wasDragging);
    EXPECT_FALSE(drag.IsDragging());
    // Three pixels: the drag begins with the selection.
    cUiDriver::Drag(*myGrid, RowPoint(1), {{myGrid, RowPoint(1, 103)}});
    ASSERT_EQ(drag.GetDragList().size(), 1u);
    EXPECT_EQ(drag.GetDragList()[0]->GetFirstzOID(), myItems[1]);
    EXPECT_EQ(drag.GetDragList()[0]->GetSecondzOID(), myFolder);
    EXPECT_FALSE(drag.IsDragging());
    // A cursor is loaded once; one that the resources lack is none.
    cCursor* accepted = drag.GetCursorOf(zBrowserDrop::kAcceptedCursor);
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(drag.GetCursorOf(zBrowserDrop::kAcceptedCursor), accepted);
    EXPECT_EQ(drag.GetCursorOf(258), nullptr);
}

// A window that takes drags and hands the drag a feedback code at each step, noting the cursor
// shown when it is asked next (the one the step before chose).
class FeedbackPane : public cPane {
public:
    FeedbackPane(cView* theWindow, std::vector<uint16_t> theCodes)
        : cPane(theWindow, nullptr, PaneBox(0, 0, 0, 0, cPaneGeometry::FromStart | cPaneGeometry::FromEnd,
                                            cPaneGeometry::FromStart | cPaneGeometry::FromEnd)),
          myCodes(std::move(theCodes))
    {
    }
    int DragOver(const cPoint&, cDragDrop& theDrag) override
    {
        myShown.push_back(cCursor::GetCurrent());
        const uint16_t code = myCodes.at(std::min(myStep++, myCodes.size() - 1));
        if (code == zBrowserDrop::kRefusedCursor)
            return 0;
        dynamic_cast<zBrowserDrop&>(theDrag).SetFeedbackCode(code);
        return 1;
    }
    int Drop(const cPoint&, cDragDrop&) override
    {
        myShown.push_back(cCursor::GetCurrent());
        return 0;
    }
    std::vector<uint16_t> myCodes;
    std::vector<uint16_t> myShown;
    size_t myStep = 0;
};

// Each code the window under the mouse hands the drag shows its own cursor; a refusal the refused
// one, whatever code was handed before; the drag's end the normal one.
TEST_F(BrowserDropTest, TheCursorFollowsTheFeedbackCodeOfTheWindowUnderTheMouse)
{
    OpenGrid();
    const cRect frame = myOpened->myWindow->GetWindowRect();
    cView window(nullptr, cRect(frame.GetRight() + 20, frame.GetTop(), frame.GetRight() + 220, frame.GetTop() + 200));
    const std::vector<uint16_t> codes{zBrowserDrop::kAcceptedCursor, zBrowserDrop::kMoveCursor, zBrowserDrop::kAssignDesignCursor,
                                      zBrowserDrop::kPreviewCursor, zBrowserDrop::kRefusedCursor, zBrowserDrop::kMoveCursor};
    auto* target = new FeedbackPane(&window, codes);
    window.Show();
    ASSERT_TRUE(myDriver->RunUntilIdle());
    cUiDriver::Click(*myGrid, RowPoint(1));
    std::vector<cUiDriver::DragStep> steps{{myGrid, RowPoint(1, 110)}};
    for (size_t i = 0; i < codes.size(); ++i)
        steps.push_back({target, cPoint(20 + int32_t(i) * 10, 50)});
    cUiDriver::Drag(*myGrid, RowPoint(1), steps);
    ASSERT_TRUE(myDriver->RunUntilIdle());
    // The release asks once more (the last code again) before it drops.
    const std::vector<uint16_t> shown{
        zBrowserDrop::kRefusedCursor,   // over the grid, which takes no drop
        zBrowserDrop::kAcceptedCursor, zBrowserDrop::kMoveCursor, zBrowserDrop::kAssignDesignCursor,
        zBrowserDrop::kPreviewCursor, zBrowserDrop::kRefusedCursor, zBrowserDrop::kMoveCursor, zBrowserDrop::kMoveCursor};
    EXPECT_EQ(target->myShown, shown);
    EXPECT_EQ(cCursor::GetCurrent(), kCursorNormal);
}

TEST_F(BrowserDropTest, ADropBelowRowsDraggedInTheSameGridCountsWithoutThem)
{
    OpenGrid();
    cUiDriver::Click(*myGrid, RowPoint(5));
    cUiDriver::Click(*myGrid, RowPoint(7), MK_SHIFT);
    zBrowserDrop& drag = myGrid->GetDropTarget();
    struct Case {
        uint16_t sameGrid, index, adjusted;
    };
    for (const Case& c : {Case{1, 10, 7}, Case{1, 5, 2}, Case{1, 4, 4}, Case{0, 10, 10}}) {
        SCOPED_TRACE(c.index);
        drag.myIsSameGrid = c.sameGrid;
        drag.myDropIndex = c.index;
        drag.AdjustDropIndex();
        EXPECT_EQ(drag.myDropIndex, c.adjusted);
    }
}

TEST_F(BrowserDropTest, RowsDroppedOnTheInboxButtonGoIntoTheInbox)
{
    OpenGrid();
    cUiDriver::Click(*myGrid, RowPoint(1));
    cUiDriver::Click(*myGrid, RowPoint(2), MK_SHIFT);
    ASSERT_EQ(myNavigator->GetSelection().size(), 2u);
    cUiDriver::Drag(*myGrid, RowPoint(2), {{myGrid, RowPoint(2, 110)}, {&Inbox(), Centre(Inbox())}});
    ASSERT_TRUE(myDriver->RunUntilIdle());
    zBrowserDrop& drag = myGrid->GetDropTarget();
    ASSERT_EQ(drag.GetDragList().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(drag.GetDragList()[i]->GetFirstzOID(), myItems[i + 1]);
        EXPECT_EQ(drag.GetDragList()[i]->GetSecondzOID(), myFolder);
    }
    EXPECT_EQ(drag.myHasLocalItem, 0);
    EXPECT_EQ(drag.myMayGoIntoDiscussion, 0);
    const std::vector<zOID> inbox = ChildrenOf(kInboxFolderzOID);
    for (size_t i = 1; i <= 2; ++i)
        EXPECT_NE(std::find(inbox.begin(), inbox.end(), myItems[i]), inbox.end()) << i;
    EXPECT_EQ(std::find(inbox.begin(), inbox.end(), myItems[0]), inbox.end());
    // The source folder keeps them: the Inbox only adds.
    EXPECT_EQ(ChildrenOf(myFolder).size(), myItems.size());
}

TEST_F(BrowserDropTest, ADragOfASystemFolderIsMarkedAndRefusedByTheInbox)
{
    AddTo(myFolder, kMailDraftsFolderzOID);
    OpenGrid();
    const size_t inboxBefore = ChildrenOf(kInboxFolderzOID).size();
    const int32_t drafts = static_cast<int32_t>(myItems.size());
    cUiDriver::Click(*myGrid, RowPoint(drafts));
    cUiDriver::Drag(*myGrid, RowPoint(drafts), {{myGrid, RowPoint(drafts, 110)}, {&Inbox(), Centre(Inbox())}});
    ASSERT_TRUE(myDriver->RunUntilIdle());
    zBrowserDrop& drag = myGrid->GetDropTarget();
    ASSERT_EQ(drag.GetDragList().size(), 1u);
    EXPECT_EQ(drag.GetDragList()[0]->GetFirstzOID(), kMailDraftsFolderzOID);
    EXPECT_EQ(drag.myHasLocalItem, 1);
    EXPECT_EQ(drag.myHasSystemFolder, 1);
    EXPECT_EQ(drag.GetCursorId(), zBrowserDrop::kRefusedCursor);
    EXPECT_EQ(ChildrenOf(kInboxFolderzOID).size(), inboxBefore);
}

// A child moved within its folder, as a move's drop does it (out of the folder, then in after
// another child): its row goes to the new place at once, and the item stays in the store, in
// its new place, after the program's idle work and a restart.
TEST_F(BrowserDropTest, AChildMovedWithinItsFolderMovesItsRowAndIsKept)
{
    OpenGrid();
    const zOID moved = myItems[3];
    {
        zItemLocker locker(myFolder);
        auto* folder = locker.GetPtrAs<zFolder>();
        ASSERT_TRUE(folder->RemoveChild(moved));
        ASSERT_TRUE(folder->AddChild(moved, myItems[7]));
    }
    ASSERT_TRUE(myDriver->RunUntilIdle());
    std::vector<zOID> expected = myItems;
    expected.erase(expected.begin() + 3);
    expected.insert(expected.begin() + 7, moved);
    std::vector<zOID> rows;
    for (const zBrowserRow* row : myNavigator->GetRows())
        rows.push_back(row->GetzOID());
    EXPECT_EQ(rows, expected);
    const uint32_t strip = cUiDriver::GetPixel(*myGrid, cPoint(TestRowViewer::kStripLeft + 4, 7 * kRowHeight + kRowHeight / 2));
    EXPECT_EQ(strip, TestRowViewer::StripPixel(myViewer.CodeOf(moved)));

    // The grid goes, the program ends and starts again in the same home.
    myOpened.reset();
    myDriver->RunUntilIdle();
    myApp->ExitInstance();
    myRecorder.reset();
    myDriver.reset();
    myApp.reset();
    Start(myProfile);
    ASSERT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(ChildrenOf(myFolder), expected);
    zItemLocker locker(moved);
    auto* item = locker.GetPtrAs<zItem>();
    ASSERT_NE(item, nullptr) << "the moved item was deleted";
    EXPECT_EQ(item->GetTitle().Std(), "item 3");
}

// The developer's count of rows, only where the profile asks for it ([QA] Browser).
class BrowserCountTest : public BrowserDropTest {
protected:
    BrowserCountTest() { myProfile = "[QA]\nBrowser=1\n"; }
};

TEST_F(BrowserDropTest, F11CountsNothingWithoutTheDevelopersSetting)
{
    OpenGrid();
    const size_t before = myDriver->GetSeen().size();
    cUiDriver::Click(*myGrid, RowPoint(1));
    cUiDriver::SendKey(*myGrid, VK_F11);
    ASSERT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(myDriver->GetSeen().size(), before);
}

TEST_F(BrowserCountTest, F11CountsTheRowsAndShowsEachUntilCancelled)
{
    OpenGrid();
    const size_t before = myDriver->GetSeen().size();
    cUiDriver::Click(*myGrid, RowPoint(1));
    cUiDriver::Click(*myGrid, RowPoint(3), MK_SHIFT);
    myDriver->AnswerNextMessageBox(IDOK);
    myDriver->AnswerNextMessageBox(IDOK);
    myDriver->AnswerNextMessageBox(IDCANCEL);
    // Shift counts the selected rows; the boxes go on until one is not answered OK.
    cUiDriver::SendKey(*myGrid, VK_F11, MK_SHIFT);
    ASSERT_TRUE(myDriver->RunUntilIdle());
    const std::vector<cUiDriver::Seen> seen(myDriver->GetSeen().begin() + long(before), myDriver->GetSeen().end());
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& box : seen)
        EXPECT_EQ(box.myTitle.Std(), "Browser QA");
    EXPECT_NE(seen[0].myText.Std().find("3 item(s)"), std::string::npos) << seen[0].myText.Std();
    EXPECT_NE(seen[1].myText.Std().find("item 1"), std::string::npos) << seen[1].myText.Std();
    EXPECT_NE(seen[2].myText.Std().find("item 2"), std::string::npos) << seen[2].myText.Std();
}

}   // namespace
