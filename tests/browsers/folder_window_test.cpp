// Folder windows in the program, off line: folders whose design places a browser (a column
// header and a folder grid with a template for folders and one for other items) open from Home
// Base's command and from their rows; the user selects rows with the mouse, opens them with
// Return or a double click, deletes and pastes links from the menu bar, and drags rows from one
// folder's window to another's. What the user did is read back from the store after a restart.

#include "browsers/browser_grid.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "browsers/browser_viewer.h"
#include "browsers/folder_grid.h"
#include "browsers/folder_viewer.h"
#include "browsers/grid_viewer.h"
#include "browsers/text_cell.h"
#include "bookdesign/edit_init.h"
#include "items/attribute_ids.h"
#include "items/folder.h"
#include "items/inbox_folder.h"
#include "items/mail_box_folder.h"
#include "items/item_locker.h"
#include "items/simple_oid_list.h"
#include "store/object_store.h"
#include "tests/bookdesign/design_builder.h"
#include "tests/shell/shell_fixture.h"
#include "viewers/inspector_director.h"
#include "viewers/viewer_window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int32_t kTestFolderDesign = 300;
constexpr uint16_t kRECTANGLE = 291, kHAS_VSCROLL = 275, kROWHEIGHT = 342, kITEMCLASSPROP = 363, kVALUE = 492,
                   kINVERTONSELECTION = 336, kFALSERESID = 308, kTRUERESID = 307, kRESID = 306;
constexpr int32_t kRowHeight = 16, kHeaderHeight = 18;
constexpr COLORREF kHighlight = RGB(0, 0, 128);

class FolderWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        StartProgram();
    }

    void StartProgram()
    {
        Start();
        StoreTestDesign();
    }
    // Ends the program as the user does and starts it again in the same home.
    void Restart()
    {
        myDriver->RunUntilIdle();
        myApp->ExitInstance();
        myIsStarted = false;
        myRecorder.reset();
        myDriver.reset();
        myApp.reset();
        StartProgram();
    }

    // The design of the folders: a browser filling the window, its header row, and a grid
    // whose folder rows have a knob.
    static void StoreTestDesign()
    {
        const zOID id = zBookDesignID(kTestFolderDesign).GetzOID();
        if (id.IsInStore())
            return;
        auto design = std::make_unique<zBDItem>(id);
        const KV title = KV::Bound(kVALUE, aidTitle);
        design->AppendLayout(Layout(1, 1, {
            {zVWFolder::kViewerType, 1, {{kRECTANGLE, cRect(0, 0, 400, 300)}}},
            {zVWBrowser::kViewerType, 2, {{kRECTANGLE, cRect(0, 0, 400, 300)}}},
            {398, 3, {{kRECTANGLE, cRect(0, 0, 400, kHeaderHeight)}}},
            {399, 4, {}},
            {392, 5, {{kRECTANGLE, cRect(20, 0, 300, 16)}, {kVALUE, std::string("Title")}}},
            {434, 3, {{kRECTANGLE, cRect(0, kHeaderHeight, 400, 300)}, {kHAS_VSCROLL, 1u}, {kROWHEIGHT, 16u}}},
            {399, 4, {{kITEMCLASSPROP, std::string("zFolder")}}},
            {393, 5, {{kRECTANGLE, cRect(0, 0, 16, 16)}, {kFALSERESID, 8701u}, {kTRUERESID, 8702u}}},
            {394, 5, {{kRECTANGLE, cRect(16, 0, 32, 16)}, {kRESID, 8703u}}},
            {392, 5, {{kRECTANGLE, cRect(20, 0, 300, 16)}, title, {kINVERTONSELECTION, 1u}}},
            {399, 4, {{kITEMCLASSPROP, std::string("zItem")}}},
            {394, 5, {{kRECTANGLE, cRect(16, 0, 32, 16)}, {kRESID, 8703u}}},
            {392, 5, {{kRECTANGLE, cRect(20, 0, 300, 16)}, title, {kINVERTONSELECTION, 1u}}},
        }));
        auto* item = static_cast<zItem*>(zStorable::AddToStore(std::move(design)));
        item->PostCreate();
    }

    // A local folder shown with the test design, filed at the end of theParent.
    static zOID NewFolder(std::string_view theTitle, const zOID& theParent)
    {
        const zOID id = zFolder::CreateNew(zItem::Secondary::Without, 4101, true);
        Retitle(id, theTitle);
        File(id, theParent);
        return id;
    }
    static void Retitle(const zOID& theID, std::string_view theTitle)
    {
        zItemLocker locker(theID);
        auto* item = locker.GetPtrAs<zItem>();
        ASSERT_NE(item, nullptr);
        const bool marked = item->SetBusy();
        item->SetTitle(theTitle);
        item->SetDesignID(kTestFolderDesign);
        if (marked)
            item->ClearBusy();
    }
    static void File(const zOID& theID, const zOID& theParent)
    {
        zItemLocker parent(theParent);
        auto* folder = parent.GetPtrAs<zFolder>();
        ASSERT_NE(folder, nullptr);
        EXPECT_TRUE(folder->AddChild(theID, kEndPositionzOID, 1));
    }
    // Home Base with the test design.
    static void MakeHomeBase()
    {
        if (!kTopzOID.IsInStore())
            zFolder::CreateWithzOID(zItem::Secondary::Without, kTopzOID);
        Retitle(kTopzOID, "Home Base");
    }
    static std::vector<std::string> TitlesOf(const std::vector<zOID>& theIDs)
    {
        std::vector<std::string> titles;
        for (const zOID& id : theIDs) {
            zItemLocker locker(id);
            auto* item = locker.GetPtrAs<zItem>();
            titles.emplace_back(item ? std::string(item->GetTitle().View()) : "?");
        }
        return titles;
    }
    static std::vector<std::string> Children(const zOID& theFolder)
    {
        zItemLocker locker(theFolder);
        auto* folder = locker.GetPtrAs<zFolder>();
        return folder ? TitlesOf(folder->GetChildIDs()) : std::vector<std::string>{};
    }

    static zVWFolder* ViewerOf(const zOID& theFolder)
    {
        zInspectorDirector* director = zInspectorDirector::FindForItem(theFolder);
        return director ? dynamic_cast<zVWFolder*>(director->GetViewer(0)) : nullptr;
    }
    bool IsOpen(const zOID& theFolder)
    {
        return myDriver->RunUntil([&] {
            zVWFolder* viewer = ViewerOf(theFolder);
            return viewer && viewer->IsState(zVWView::VW_LAID_OUT_STATE) && viewer->FindActiveBrowser();
        });
    }
    static zFolderGrid& GridOf(const zOID& theFolder)
    {
        zVWBrowser* browser = ViewerOf(theFolder)->FindActiveBrowser();
        return *dynamic_cast<zFolderGrid*>(browser->GetGridWidget());
    }
    static std::vector<std::string> Rows(const zOID& theFolder)
    {
        std::vector<zOID> ids;
        for (const zBrowserRow* row : GridOf(theFolder).GetNavigator()->GetRows())
            ids.push_back(row->GetzOID());
        return TitlesOf(ids);
    }
    static cPoint RowPoint(const zOID& theFolder, int32_t theRow, int32_t theY = kRowHeight / 2)
    {
        const cRect rect = GridOf(theFolder).GetCellRect(0, theRow);
        return cPoint(100, rect.GetTop() + theY);
    }
    // A point on the row's icon, where a drag may start.
    static cPoint IconPoint(const zOID& theFolder, int32_t theRow, int32_t theY = kRowHeight / 2)
    {
        return cPoint(24, GridOf(theFolder).GetCellRect(0, theRow).GetTop() + theY);
    }
    void ClickRow(const zOID& theFolder, int32_t theRow, uint16_t theModifiers = 0)
    {
        cUiDriver::Click(GridOf(theFolder), RowPoint(theFolder, theRow), theModifiers);
        myDriver->RunUntilIdle();
    }
    cMenu& Popup(std::string_view theTitle)
    {
        cMenu* popup = MenuBar().FindSubMenu(theTitle);
        EXPECT_NE(popup, nullptr) << theTitle;
        return *popup;
    }
    // Chooses the command from its popup of the menu bar, as the user does; false when the item
    // is greyed.
    bool Choose(std::string_view thePopup, uint16_t theCommand)
    {
        cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), Popup(thePopup));
        const bool chosen = cUiDriver::ClickMenuItem(Popup(thePopup), theCommand);
        cUiDriver::CloseMenus();
        myDriver->RunUntilIdle();
        return chosen;
    }
    void OpenHomeBase()
    {
        myApp->HandleCommand(8483, nullptr, 1);
        ASSERT_TRUE(IsOpen(kTopzOID)) << "Home Base did not open";
    }
};

}   // namespace

TEST_F(FolderWindowTest, HomeBaseShowsItsRowsAndOpensAFolderByReturnOrDoubleClick)
{
    MakeHomeBase();
    const zOID letters = NewFolder("Letters", kTopzOID);
    const zOID bills = NewFolder("Bills", kTopzOID);
    NewFolder("Stamps", letters);
    OpenHomeBase();
    EXPECT_EQ(Rows(kTopzOID), (std::vector<std::string>{"Letters", "Bills"}));
    zViewerWindow* window = zInspectorDirector::FindForItem(kTopzOID)->GetViewerWindow();
    EXPECT_EQ(window->GetTitle().View(), "Home Base");

    // A click selects the row: its title cell is drawn on the highlight.
    ClickRow(kTopzOID, 1);
    zFolderGrid& grid = GridOf(kTopzOID);
    ASSERT_EQ(grid.GetNavigator()->GetSelection().size(), 1u);
    EXPECT_EQ(cUiDriver::GetPixel(grid, cPoint(290, RowPoint(kTopzOID, 1).GetY())), 0x000080u);
    EXPECT_NE(cUiDriver::GetPixel(grid, cPoint(290, RowPoint(kTopzOID, 0).GetY())), 0x000080u);

    // Return opens the selected folder in its own window.
    cUiDriver::SendKey(grid, VK_RETURN);
    ASSERT_TRUE(IsOpen(bills));
    EXPECT_TRUE(Rows(bills).empty());

    // A double click opens the row under the mouse, which shows its own child.
    cUiDriver::DoubleClick(GridOf(kTopzOID), RowPoint(kTopzOID, 0));
    ASSERT_TRUE(IsOpen(letters));
    EXPECT_EQ(Rows(letters), std::vector<std::string>{"Stamps"});
    EXPECT_EQ(myApp->GetDocWindowCount(), 3u);
}

TEST_F(FolderWindowTest, DeleteFromTheMenuBarTakesTheItemOutOfItsFolderOnceTheWindowCloses)
{
    MakeHomeBase();
    NewFolder("Letters", kTopzOID);
    NewFolder("Bills", kTopzOID);
    NewFolder("Receipts", kTopzOID);
    OpenHomeBase();
    // Nothing selected: nothing to delete.
    EXPECT_FALSE(Choose("Edit", 516));
    ClickRow(kTopzOID, 1);
    ASSERT_TRUE(Choose("Edit", 516));
    const zBrowserRow* row = GridOf(kTopzOID).GetNavigator()->GetRowAt(1);
    EXPECT_TRUE(row->IsRemoved());
    // Delete again on rows that are all marked restores them.
    ASSERT_TRUE(Choose("Edit", 516));
    EXPECT_FALSE(GridOf(kTopzOID).GetNavigator()->GetRowAt(1)->IsRemoved());
    // The Delete key marks the row once more; the window's close takes the item out.
    cUiDriver::SendKey(GridOf(kTopzOID), VK_DELETE);
    myDriver->RunUntilIdle();
    EXPECT_TRUE(GridOf(kTopzOID).GetNavigator()->GetRowAt(1)->IsRemoved());
    EXPECT_EQ(Children(kTopzOID), (std::vector<std::string>{"Letters", "Bills", "Receipts"}));
    ASSERT_TRUE(Choose("Window", zzKesApp::ID_CMD_CLOSE_ALL_WINDOWS));
    ASSERT_TRUE(myDriver->RunUntil([&] { return myApp->GetDocWindowCount() == 0; }));

    Restart();
    EXPECT_EQ(Children(kTopzOID), (std::vector<std::string>{"Letters", "Receipts"}));
    OpenHomeBase();
    EXPECT_EQ(Rows(kTopzOID), (std::vector<std::string>{"Letters", "Receipts"}));
}

TEST_F(FolderWindowTest, CopiedRowsArePastedAsLinksAtTheEndOfTheSelectedFolderInTheirOrder)
{
    MakeHomeBase();
    const zOID letters = NewFolder("Letters", kTopzOID);
    const zOID bills = NewFolder("Bills", kTopzOID);
    NewFolder("Gas", bills);
    NewFolder("Stamps", letters);
    NewFolder("Postcards", letters);
    OpenHomeBase();
    cUiDriver::DoubleClick(GridOf(kTopzOID), RowPoint(kTopzOID, 0));
    ASSERT_TRUE(IsOpen(letters));
    // With both rows selected Copy puts them on the clipboard as links.
    ClickRow(letters, 0);
    ClickRow(letters, 1, MK_SHIFT);
    ASSERT_EQ(GridOf(letters).GetNavigator()->GetSelection().size(), 2u);
    ASSERT_TRUE(Choose("Edit", 514));

    // In Home Base, Paste with the Bills row selected files the links at Bills' end, in order.
    cUiDriver::Click(GridOf(kTopzOID), RowPoint(kTopzOID, 1));
    myDriver->RunUntilIdle();
    ASSERT_TRUE(Choose("Edit", 515));
    EXPECT_EQ(Children(bills), (std::vector<std::string>{"Gas", "Stamps", "Postcards"}));
    // The items are linked, not copied: they are in both folders now.
    EXPECT_EQ(Children(letters), (std::vector<std::string>{"Stamps", "Postcards"}));

    Restart();
    EXPECT_EQ(Children(bills), (std::vector<std::string>{"Gas", "Stamps", "Postcards"}));
}

TEST_F(FolderWindowTest, RowsDraggedToAnotherFoldersWindowAreAddedOrWithShiftMoved)
{
    MakeHomeBase();
    const zOID letters = NewFolder("Letters", kTopzOID);
    const zOID bills = NewFolder("Bills", kTopzOID);
    NewFolder("Stamps", letters);
    NewFolder("Postcards", letters);
    NewFolder("Gas", bills);
    OpenHomeBase();
    cUiDriver::DoubleClick(GridOf(kTopzOID), RowPoint(kTopzOID, 0));
    ASSERT_TRUE(IsOpen(letters));
    cUiDriver::DoubleClick(GridOf(kTopzOID), RowPoint(kTopzOID, 1));
    myDriver->RunUntilIdle();
    ASSERT_TRUE(IsOpen(bills));

    // Side by side, as the user puts them to drag between them.
    zInspectorDirector::FindForItem(letters)->GetViewerWindow()->Move(0, 0, 300, 200);
    zInspectorDirector::FindForItem(bills)->GetViewerWindow()->Move(320, 0, 300, 200);
    myDriver->RunUntilIdle();

    // A plain drag onto the lower band of Bills' last row adds the item after it.
    ClickRow(letters, 0);
    zFolderGrid& source = GridOf(letters);
    zFolderGrid& target = GridOf(bills);
    cUiDriver::Drag(source, IconPoint(letters, 0),
                    {{&source, IconPoint(letters, 0, 13)}, {&target, RowPoint(bills, 0, 14)}});
    myDriver->RunUntilIdle();
    EXPECT_EQ(Children(bills), (std::vector<std::string>{"Gas", "Stamps"}));
    EXPECT_EQ(Children(letters), (std::vector<std::string>{"Stamps", "Postcards"}));

    // With Shift the dragged row leaves its folder: dropped on the upper band of Gas it goes first.
    ClickRow(letters, 1);
    cUiDriver::Drag(source, IconPoint(letters, 1),
                    {{&source, IconPoint(letters, 1, 13)}, {&target, RowPoint(bills, 0, 1)}}, MK_SHIFT);
    myDriver->RunUntilIdle();
    EXPECT_EQ(Children(bills), (std::vector<std::string>{"Postcards", "Gas", "Stamps"}));
    EXPECT_EQ(Children(letters), std::vector<std::string>{"Stamps"});
    EXPECT_EQ(Rows(bills), (std::vector<std::string>{"Postcards", "Gas", "Stamps"}));
    EXPECT_EQ(Rows(letters), std::vector<std::string>{"Stamps"});

    // A row dropped onto itself changes nothing.
    ClickRow(letters, 0);
    cUiDriver::Drag(source, IconPoint(letters, 0), {{&source, IconPoint(letters, 0, 13)}, {&source, RowPoint(letters, 0, 8)}},
                    MK_SHIFT);
    myDriver->RunUntilIdle();
    EXPECT_EQ(Children(letters), std::vector<std::string>{"Stamps"});

    Restart();
    EXPECT_EQ(Children(bills), (std::vector<std::string>{"Postcards", "Gas", "Stamps"}));
    EXPECT_EQ(Children(letters), std::vector<std::string>{"Stamps"});
}

// An inbox folder takes over what is dragged to it from another inbox folder or a mail box: the
// item leaves where it was, also without Shift, and an item kept in The List stays there.
TEST_F(FolderWindowTest, AnInboxFolderTakesOverRowsDraggedFromAnotherInboxFolderOrAMailBox)
{
    MakeHomeBase();
    const auto newInboxFolder = [](std::string_view theTitle) {
        const zOID id = zInboxFolder::CreateNew();
        Retitle(id, theTitle);
        File(id, kTopzOID);
        return id;
    };
    const zOID letters = newInboxFolder("Letters");
    const zOID bills = newInboxFolder("Bills");
    const zOID box = zOID::Local(4101, 300);
    ASSERT_FALSE(zMailBoxFolder::CreateWithzOID(box).IsNull());
    Retitle(box, "Box");
    File(box, kTopzOID);
    NewFolder("Stamps", letters);
    NewFolder("Gas", bills);
    NewFolder("Receipt", box);
    const std::vector<std::string> listed = Children(kListFolderzOID);

    OpenHomeBase();
    for (int32_t row = 0; row < 3; ++row) {
        cUiDriver::DoubleClick(GridOf(kTopzOID), RowPoint(kTopzOID, row));
        myDriver->RunUntilIdle();
    }
    ASSERT_TRUE(IsOpen(letters) && IsOpen(bills) && IsOpen(box));
    zInspectorDirector::FindForItem(letters)->GetViewerWindow()->Move(0, 0, 300, 200);
    zInspectorDirector::FindForItem(bills)->GetViewerWindow()->Move(320, 0, 300, 200);
    zInspectorDirector::FindForItem(box)->GetViewerWindow()->Move(0, 220, 300, 200);
    myDriver->RunUntilIdle();

    zFolderGrid& target = GridOf(bills);
    ClickRow(letters, 0);
    cUiDriver::Drag(GridOf(letters), IconPoint(letters, 0),
                    {{&GridOf(letters), IconPoint(letters, 0, 13)}, {&target, RowPoint(bills, 0, 14)}});
    myDriver->RunUntilIdle();
    EXPECT_EQ(Children(bills), (std::vector<std::string>{"Gas", "Stamps"}));
    EXPECT_EQ(Children(letters), std::vector<std::string>{});
    EXPECT_EQ(Children(kListFolderzOID), listed);

    ClickRow(box, 0);
    cUiDriver::Drag(GridOf(box), IconPoint(box, 0), {{&GridOf(box), IconPoint(box, 0, 13)}, {&target, RowPoint(bills, 0, 1)}});
    myDriver->RunUntilIdle();
    EXPECT_EQ(Children(bills), (std::vector<std::string>{"Receipt", "Gas", "Stamps"}));
    EXPECT_EQ(Children(box), std::vector<std::string>{});

    // Within Bills a plain drag moves the row: Stamps dropped on the upper band of the first row.
    ClickRow(bills, 2);
    cUiDriver::Drag(target, IconPoint(bills, 2), {{&target, IconPoint(bills, 2, 13)}, {&target, RowPoint(bills, 0, 1)}});
    myDriver->RunUntilIdle();
    EXPECT_EQ(Children(bills), (std::vector<std::string>{"Stamps", "Receipt", "Gas"}));

    Restart();
    EXPECT_EQ(Children(bills), (std::vector<std::string>{"Stamps", "Receipt", "Gas"}));
    EXPECT_EQ(Children(letters), std::vector<std::string>{});
    EXPECT_EQ(Children(box), std::vector<std::string>{});
}

// The decision tables, at the corners the user meets most: between plain folders a drag adds,
// with Shift moves, and some modifier states are refused; out of an archive only a plain drop
// into an archive is allowed.
TEST(FolderGridDropTable, PlainFoldersAddMoveOrRefuseAndArchivesKeepWhatTheyHold)
{
    struct Case {
        uint16_t mySource, myTarget, myModifiers;
        uint16_t myFeedback;   // 0: refused
    };
    const Case kCases[] = {
        {0, 0, 0, 260}, {0, 0, 1, 261}, {0, 0, 5, 0}, {0, 0, 7, 0},
        {2, 0, 0, 0},   {2, 2, 0, 261}, {2, 2, 1, 0}, {3, 3, 0, 261},
        {1, 1, 1, 261}, {0, 2, 0, 260},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.mySource) + "," + std::to_string(c.myTarget) + "," + std::to_string(c.myModifiers));
        const auto action = zFolderGrid::GetAction(c.mySource, c.myTarget, c.myModifiers);
        const auto preparation = zFolderGrid::GetPreparation(c.mySource, c.myTarget, c.myModifiers);
        const uint16_t feedback = action == zFolderGrid::kRefuse ? 0 : zFolderGrid::GetFeedbackCode(preparation, action);
        EXPECT_EQ(feedback, c.myFeedback);
    }
}

// A title is put in as it is: a "%%2" in it is not taken for the count.
TEST(SummaryCellText, FillsEachPlaceOnceWhateverTheTitleHolds)
{
    EXPECT_EQ(zVWCSummary::FillTemplate("%%1 (%%2 %%3)", "Letters", "3", "items"), "Letters (3 items)");
    EXPECT_EQ(zVWCSummary::FillTemplate("%%1 (%%2 %%3)", "100%%2 off", "1", "item"), "100%%2 off (1 item)");
}

TEST_F(FolderWindowTest, MarkAsUnreadFromTheMenuBarMarksTheSelectedItemsInTheStore)
{
    MakeHomeBase();
    const zOID letters = NewFolder("Letters", kTopzOID);
    const zOID bills = NewFolder("Bills", kTopzOID);
    const auto readFlag = [](const zOID& theID) {
        zItemLocker locker(theID);
        return locker.GetPtrAs<zItem>()->HasFlag(zItem::kRead) ? 1u : 0u;
    };
    for (const zOID& id : {letters, bills}) {
        zItemLocker locker(id);
        locker.GetPtrAs<zItem>()->SetRead(true);
    }
    OpenHomeBase();
    ClickRow(kTopzOID, 1);
    ASSERT_TRUE(Choose("Edit", zVWBrowser::kCmdMarkUnread));
    EXPECT_EQ(readFlag(bills), 0u);
    EXPECT_EQ(readFlag(letters), 1u);

    Restart();
    EXPECT_EQ(readFlag(bills), 0u);
    EXPECT_EQ(readFlag(letters), 1u);
}

// In editorial mode the editor's commands reach the folder and item windows: switching the mode,
// and Resync Folder, bring a folder window's rows in line with what the folder holds (an item the
// folder lists that reached the store after the window opened gets its row), and Edit Now opens
// the item of an item window again in that window, with the layout of the local copy.
class EditorialFolderWindowTest : public FolderWindowTest {
protected:
    void SetUp() override
    {
        FolderWindowTest::SetUp();
        myHome.WriteFile("orvane.ini", "[EDITORIAL]\nEDITOR=1\nZTOOLS=1\n");
        Restart();
    }
    void TearDown() override
    {
        FolderWindowTest::TearDown();
        zEditInit::SetEditorialModeFlag(0);
    }
    // Options > Editorial Mode..., working off line when the connect dialog asks.
    void ToggleEditorialMode()
    {
        if (!myApp->IsEditorialMode())
            myDriver->AnswerNextDialog([](cDialogBox& theDialog) { cUiDriver::PressButton(theDialog, kWorkOffLine); });
        ASSERT_TRUE(Choose("Options", kToggle));
        ASSERT_TRUE(myDriver->RunUntil([&] { return myDriver->GetPendingAnswerCount() == 0; }));
        myDriver->RunUntilIdle();
    }
    // An item the folder has listed all along arrives in the store, as an item fetched for another
    // window does: nothing tells the folder's windows.
    static void Arrive(const zOID& theItem, std::string_view theTitle, const zOID& theFolder)
    {
        ASSERT_FALSE(zItem::Create(theItem, kStoredItemType).IsNull());
        Retitle(theItem, theTitle);
        zItemLocker locker(theItem);
        locker.GetPtrAs<zItem>()->NoteContainingFolder(theFolder);
    }
    static constexpr uint16_t kToggle = 8536, kResync = 8372, kEditNow = 8373, kWorkOffLine = 9348;
    static constexpr uint16_t kStoredItemType = 1;
};

TEST_F(EditorialFolderWindowTest, SwitchingTheModeOrResyncShowsItemsThatArrivedAfterTheWindowOpened)
{
    MakeHomeBase();
    const zOID letters = NewFolder("Letters", kTopzOID);
    // Far above the numbers the store gives out while the test runs.
    const zOID late = zOID::Local(4101, 0xF00001), later = zOID::Local(4101, 0xF00002);
    File(late, letters);
    NewFolder("Stamps", letters);
    File(later, letters);
    OpenHomeBase();
    cUiDriver::DoubleClick(GridOf(kTopzOID), RowPoint(kTopzOID, 0));
    ASSERT_TRUE(IsOpen(letters));
    EXPECT_EQ(Rows(letters), std::vector<std::string>{"Stamps"});

    Arrive(late, "Late", letters);
    myDriver->RunUntilIdle();
    EXPECT_EQ(Rows(letters), std::vector<std::string>{"Stamps"});
    ToggleEditorialMode();
    ASSERT_EQ(myApp->IsEditorialMode(), 1);
    EXPECT_EQ(Rows(letters), (std::vector<std::string>{"Late", "Stamps"}));

    // The editor's Resync Folder, in the folder's window; a row whose item left the folder goes.
    Arrive(later, "Later", letters);
    {
        zItemLocker locker(letters);
        auto* folder = locker.GetPtrAs<zFolder>();
        ASSERT_NE(folder, nullptr);
        // Taken out of the list as a list answer from the service takes it: no window is told.
        folder->ChangeChildList([&](zSimplezOIDList& theList) {
            zSimplezOIDListIterator it(theList);
            if (it.Find(late))
                it.RemoveCurrent();
        });
    }
    ASSERT_TRUE(Choose("Editorial", kResync));
    EXPECT_EQ(Rows(letters), (std::vector<std::string>{"Stamps", "Later"}));

    // Leaving the mode keeps the rows as they are.
    ToggleEditorialMode();
    EXPECT_EQ(myApp->IsEditorialMode(), 0);
    EXPECT_EQ(Rows(letters), (std::vector<std::string>{"Stamps", "Later"}));
}

TEST_F(EditorialFolderWindowTest, EditNowOpensTheItemAgainInItsOwnWindowFromTheLocalCopy)
{
    constexpr int32_t kItemDesign = 301;
    constexpr uint16_t kItemViewer = 407, kOpenAtOnce = 4;
    {
        auto design = std::make_unique<zBDItem>(zBookDesignID(kItemDesign).GetzOID());
        design->AppendLayout(Layout(1, 1, {{kItemViewer, 1, {{kRECTANGLE, cRect(0, 0, 300, 200)}}}}));
        design->AppendLayout(Layout(1, kOpenAtOnce, {{kItemViewer, 1, {{kRECTANGLE, cRect(0, 0, 320, 220)}}}}));
        auto* item = static_cast<zItem*>(zStorable::AddToStore(std::move(design)));
        item->PostCreate();
    }
    MakeHomeBase();
    const zOID note = zItem::Create(zItem::Secondary::With, 4101, true, kStoredItemType);
    Retitle(note, "Note");
    {
        zItemLocker locker(note);
        locker.GetPtrAs<zItem>()->SetDesignID(kItemDesign);
    }
    File(note, kTopzOID);
    OpenHomeBase();
    ToggleEditorialMode();
    ClickRow(kTopzOID, 0);
    cUiDriver::SendKey(GridOf(kTopzOID), VK_RETURN);
    const auto shownLayout = [&] {
        zInspectorDirector* director = zInspectorDirector::FindForItem(note);
        auto* viewer = director ? dynamic_cast<zVWItem*>(director->GetViewer(0)) : nullptr;
        return viewer && viewer->IsState(zVWView::VW_LAID_OUT_STATE) && viewer->GetLayout()
                   ? int32_t(viewer->GetLayout()->GetLayoutNumber())
                   : -1;
    };
    ASSERT_TRUE(myDriver->RunUntil([&] { return shownLayout() == 1; }));
    const uint32_t windows = myApp->GetDocWindowCount();

    ASSERT_TRUE(Choose("Editorial", kEditNow));
    ASSERT_TRUE(myDriver->RunUntil([&] { return shownLayout() == kOpenAtOnce; }));
    EXPECT_EQ(myApp->GetDocWindowCount(), windows);
}
