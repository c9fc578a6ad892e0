// The service's folders in their windows, against the real local service: the service's home opens
// with its rows, a double click on a folder row opens that folder, which fetches its list while its
// window waits and shows the rows as they arrive; a row dragged onto the toolbar's Archives button
// is archived; and after a restart off line the same windows come from the store alone. The Inbox
// and its Mail folder open in the mailbox design with their rows.

#include "browsers/browser_grid.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "browsers/browser_viewer.h"
#include "browsers/folder_grid.h"
#include "browsers/folder_viewer.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "shell/kes_app.h"
#include "shell/toolbar.h"
#include "tasks/replicate_task.h"
#include "tasks/task_manager.h"
#include "tasks/task_token.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "viewers/inspector_director.h"
#include "viewers/viewer_window.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

const std::map<std::string, std::string> kTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-news/folder.txt", "Title: News\n"},
    {"top/10-news/10-storms.article", "Title: Spring Storms\n\nRain all week.\n"},
    {"top/10-news/20-rail.article", "Title: Light Rail\n\nThe line opens.\n"},
    {"top/20-sports/folder.txt", "Title: Sports\n"},
};

constexpr uint16_t kHomeBaseCommand = 8483;

class FoldersEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(Content());
        StartService();
        myMoreProfile = "[Preferences]\nUseTheService=1\n";
    }

    virtual std::map<std::string, std::string> Content() const { return kTree; }

    static zVWFolder* ViewerOf(const zOID& theFolder)
    {
        zInspectorDirector* director = zInspectorDirector::FindForItem(theFolder);
        return director ? dynamic_cast<zVWFolder*>(director->GetViewer(0)) : nullptr;
    }
    static zFolderGrid* GridOf(const zOID& theFolder)
    {
        zVWFolder* viewer = ViewerOf(theFolder);
        zVWBrowser* browser = viewer ? viewer->FindActiveBrowser() : nullptr;
        return browser ? dynamic_cast<zFolderGrid*>(browser->GetGridWidget()) : nullptr;
    }
    static std::vector<std::string> Rows(const zOID& theFolder)
    {
        std::vector<std::string> titles;
        zFolderGrid* grid = GridOf(theFolder);
        if (!grid || !grid->GetNavigator())
            return titles;
        for (const zBrowserRow* row : grid->GetNavigator()->GetRows()) {
            zItemLocker locker(row->GetzOID());
            auto* item = locker.GetPtrAs<zItem>();
            titles.emplace_back(item ? std::string(item->GetTitle().View()) : "?");
        }
        return titles;
    }
    static cPoint RowPoint(const zOID& theFolder, int32_t theRow, int32_t theX = 100)
    {
        const cRect rect = GridOf(theFolder)->GetCellRect(0, theRow);
        return cPoint(theX, rect.GetTop() + rect.GetHeight() / 2);
    }
    // The service's home, asked for as the login asks for it, then opened.
    void OpenServiceHome()
    {
        myApp->HandleCommand(zzKesApp::kServiceHomeCommand, nullptr, 1);
        ASSERT_TRUE(Eventually([] { return IsStored(kSuperFolderzOID); })) << Notices() << myService.ReadLog();
        myApp->HandleCommand(zzKesApp::kServiceHomeCommand, nullptr, 1);
    }

    // The service's home with its two folders.
    void OpenHomeRows()
    {
        OpenServiceHome();
        ASSERT_TRUE(Eventually([&] { return Rows(kSuperFolderzOID).size() == 2; })) << Notices();
    }
    // News opened from its row in the home with Return, its two rows shown.
    void OpenNews()
    {
        OpenHomeRows();
        cUiDriver::Click(*GridOf(kSuperFolderzOID), RowPoint(kSuperFolderzOID, 0));
        cUiDriver::SendKey(*GridOf(kSuperFolderzOID), VK_RETURN);
        const zOID news = myIDs.at("top/10-news");
        ASSERT_TRUE(Eventually([&] { return Rows(news).size() == 2; })) << Notices() << myService.ReadLog();
    }
    // The item shown in the active desktop window.
    zOID ShownItem() const
    {
        cView* child = myApp->GetMDIFrame()->GetActiveChild();
        auto* director = child ? dynamic_cast<zInspectorDirector*>(child->GetDocWindow()) : nullptr;
        auto* viewer = director ? dynamic_cast<zVWItem*>(director->GetViewer(0)) : nullptr;
        return viewer && viewer->IsState(zVWView::VW_LAID_OUT_STATE) ? viewer->GetItemzOID() : zOID();
    }
    void ClickButton(uint16_t theCommand)
    {
        cView* child = myApp->GetMDIFrame()->GetActiveChild();
        cView* button = child ? child->FindSubview(theCommand) : nullptr;
        ASSERT_NE(button, nullptr) << theCommand;
        cUiDriver::Click(*button);
    }

    std::map<std::string, zOID> myIDs;
};

}   // namespace

TEST_F(FoldersEndToEndTest, AnArticleOpenedFromAFolderPagesThroughTheFoldersRows)
{
    const zOID news = myIDs.at("top/10-news");
    const zOID storms = myIDs.at("top/10-news/10-storms.article");
    const zOID rail = myIDs.at("top/10-news/20-rail.article");
    StartClient();
    OpenNews();

    // The first row opened with Return: its window steps to the second row and back; before the
    // first there is nothing to step to.
    cUiDriver::Click(*GridOf(news), RowPoint(news, 0));
    cUiDriver::SendKey(*GridOf(news), VK_RETURN);
    ASSERT_TRUE(Eventually([&] { return ShownItem() == storms; })) << Notices() << myService.ReadLog();
    ClickButton(zVWItem::kCmdNextItem);
    ASSERT_TRUE(Eventually([&] { return ShownItem() == rail; })) << Notices() << myService.ReadLog();
    ClickButton(zVWItem::kCmdPreviousItem);
    ASSERT_TRUE(Eventually([&] { return ShownItem() == storms; })) << Notices();
    ClickButton(zVWItem::kCmdPreviousItem);
    ASSERT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(ShownItem(), storms);
    // The rows stay with the item's window once the folder's window has closed.
    EXPECT_TRUE(zInspectorDirector::FindForItem(news)->CloseAll(true, 0));
    ASSERT_TRUE(Eventually([&] { return ViewerOf(news) == nullptr; }));
    ClickButton(zVWItem::kCmdNextItem);
    ASSERT_TRUE(Eventually([&] { return ShownItem() == rail; })) << Notices();
}

TEST_F(FoldersEndToEndTest, ServiceFoldersOpenFromTheirRowsFetchTheirListsAndComeBackOffLine)
{
    const zOID news = myIDs.at("top/10-news");
    StartClient();
    OpenServiceHome();
    ASSERT_TRUE(Eventually([&] { return Rows(kSuperFolderzOID) == std::vector<std::string>{"News", "Sports"}; }))
        << Notices() << myService.ReadLog();
    EXPECT_EQ(ViewerOf(kSuperFolderzOID)->GetViewerWindow()->GetTitle().View(), "Orvane Central");

    // A double click on News opens it; its list comes from the service and its rows follow.
    const uint64_t mark = myService.TraceMark();
    cUiDriver::Click(*GridOf(kSuperFolderzOID), RowPoint(kSuperFolderzOID, 0));
    cUiDriver::DoubleClick(*GridOf(kSuperFolderzOID), RowPoint(kSuperFolderzOID, 0));
    ASSERT_TRUE(Eventually([&] { return Rows(news) == std::vector<std::string>{"Spring Storms", "Light Rail"}; }))
        << Notices() << myService.ReadLog();
    EXPECT_FALSE(myService.TraceSince(mark).empty());

    // Held whole, as the archive needs it, and dragged from its icon onto the Archives button,
    // an article is archived: a local copy.
    ASSERT_EQ(Fetch(myIDs.at("top/10-news/20-rail.article")), 0);
    zFolderGrid& grid = *GridOf(news);
    cUiDriver::Click(grid, RowPoint(news, 1));
    cView* archives = myApp->GetMainWindow()->FindSubview(zKesToolbar::kArchivesButton);
    ASSERT_NE(archives, nullptr);
    const cRect button = archives->GetClientRect();
    cUiDriver::Drag(grid, RowPoint(news, 1, 26),
                    {{&grid, RowPoint(news, 1, 30)}, {archives, cPoint(button.GetWidth() / 2, button.GetHeight() / 2)}});
    ASSERT_TRUE(Eventually([&] { return ChildrenOf(kArchiveFolderzOID).size() == 1; })) << Notices();
    {
        zItemLocker copy(ChildrenOf(kArchiveFolderzOID).front());
        ASSERT_NE(copy.GetPtrAs<zItem>(), nullptr);
        EXPECT_EQ(copy.GetPtrAs<zItem>()->GetTitle().View(), "Light Rail");
        EXPECT_EQ(copy.GetPtrAs<zItem>()->GetzOID().GetKind(), zOID::kLocalKind);
    }
    StopClient();

    // Off line the home and News open from the store, with the same rows.
    StartClient(false);
    myApp->HandleCommand(zzKesApp::kServiceHomeCommand, nullptr, 1);
    ASSERT_TRUE(Eventually([&] { return Rows(kSuperFolderzOID) == std::vector<std::string>{"News", "Sports"}; }))
        << Notices();
    cUiDriver::Click(*GridOf(kSuperFolderzOID), RowPoint(kSuperFolderzOID, 0));
    cUiDriver::SendKey(*GridOf(kSuperFolderzOID), VK_RETURN);
    ASSERT_TRUE(Eventually([&] { return Rows(news) == std::vector<std::string>{"Spring Storms", "Light Rail"}; }))
        << Notices();
    EXPECT_EQ(ChildrenOf(kArchiveFolderzOID).size(), 1u);
}

TEST_F(FoldersEndToEndTest, SubscribeQueuesARetrieveTaskPerSelectedRowDeepOnlyWhenTheUserSaysSo)
{
    const zOID news = myIDs.at("top/10-news");
    const zOID storms = myIDs.at("top/10-news/10-storms.article");
    const zOID rail = myIDs.at("top/10-news/20-rail.article");
    struct Queued {
        zOID myItem;
        int16_t myLevels;
        bool operator==(const Queued&) const = default;
    };
    // The subscriptions in the system task list: repeating retrieve tasks for the item with its
    // first content.
    const auto queued = [] {
        std::vector<Queued> found;
        zItemLocker list(kSystemTaskManagerzOID);
        auto* manager = list.GetPtrAs<zSMTaskManager>();
        for (uint16_t i = 0; manager && i < manager->GetTaskCount(); ++i) {
            zItemLocker held(manager->GetToken(i).GetTaskzOID());
            auto* task = held.GetPtrAs<zSMReplicateTask>();
            if (task && task->IsRepeating() && task->GetReplicateFlags() == 0x12C0)
                found.push_back({task->GetReplicatezOID(), task->GetLevelCount()});
        }
        return found;
    };
    StartClient();
    OpenHomeRows();
    cUiDriver::Click(*GridOf(kSuperFolderzOID), RowPoint(kSuperFolderzOID, 0));
    myDriver->AnswerNextMessageBox(IDYES);
    ClickButton(zVWBrowser::kCmdSubscribe);
    ASSERT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(queued(), (std::vector<Queued>{{news, -100}}));
    cUiDriver::SendKey(*GridOf(kSuperFolderzOID), VK_RETURN);
    ASSERT_TRUE(Eventually([&] { return Rows(news).size() == 2; })) << Notices();
    cUiDriver::Click(*GridOf(news), RowPoint(news, 0));
    cUiDriver::Click(*GridOf(news), RowPoint(news, 1), MK_CONTROL);
    myDriver->AnswerNextMessageBox(IDNO);
    ClickButton(zVWBrowser::kCmdSubscribe);
    ASSERT_TRUE(myDriver->RunUntilIdle());
    // The last selected row first; only the answer Yes goes below the item.
    const std::vector<Queued> expected{{news, -100}, {rail, 1}, {storms, 1}};
    EXPECT_EQ(queued(), expected);
    StopClient();

    // They are still there after a restart.
    StartClient(false);
    EXPECT_EQ(queued(), expected);
}

// No command of the program duplicates rows yet; the browser's duplicate is run on the rows the
// user selected. Items that the store holds only as rows are fetched first.
TEST_F(FoldersEndToEndTest, DuplicatesOfItemsNotYetHeldWholeAreMadeAfterEachOnceTheyHaveCome)
{
    const zOID news = myIDs.at("top/10-news");
    const zOID storms = myIDs.at("top/10-news/10-storms.article");
    const zOID rail = myIDs.at("top/10-news/20-rail.article");
    StartClient();
    OpenNews();
    const zOID clippings = zFolder::CreateNew(zItem::Secondary::Without, 4101, true);
    {
        zItemLocker locker(clippings);
        auto* folder = locker.GetPtrAs<zFolder>();
        ASSERT_NE(folder, nullptr);
        folder->SetTitle("Clippings");
        ASSERT_TRUE(folder->AddChild(storms, kEndPositionzOID, 1));
        ASSERT_TRUE(folder->AddChild(rail, kEndPositionzOID, 1));
    }
    {
        // Filed in Home Base, which its command makes.
        myApp->HandleCommand(kHomeBaseCommand, nullptr, 1);
        zItemLocker home(kTopzOID);
        ASSERT_NE(home.GetPtrAs<zFolder>(), nullptr);
        home.GetPtrAs<zFolder>()->AddChild(clippings, kEndPositionzOID, 1);
    }
    {
        zItemLocker item(storms);
        ASSERT_NE(item.GetPtrAs<zItem>(), nullptr);
        ASSERT_NE(item.GetPtrAs<zItem>()->GetMissingContent(0x2C0), 0);
        zItemLocker locker(clippings);
        locker.GetPtrAs<zItem>()->OpenDefault(1);
    }
    ASSERT_TRUE(Eventually([&] { return Rows(clippings).size() == 2; })) << Notices();
    cUiDriver::Click(*GridOf(clippings), RowPoint(clippings, 0));
    cUiDriver::Click(*GridOf(clippings), RowPoint(clippings, 1), MK_CONTROL);
    ViewerOf(clippings)->FindActiveBrowser()->DuplicateSelection();
    const std::vector<std::string> expected{"Spring Storms", "Spring Storms (copy)", "Light Rail", "Light Rail (copy)"};
    const auto titles = [&] {
        std::vector<std::string> shown;
        for (const zOID& id : ChildrenOf(clippings)) {
            zItemLocker locker(id);
            shown.emplace_back(locker.GetPtrAs<zItem>() ? locker.GetPtrAs<zItem>()->GetTitle().Std() : "?");
        }
        return shown;
    };
    ASSERT_TRUE(Eventually([&] { return titles() == expected; })) << Notices() << myService.ReadLog();
    // The copies are the program's own.
    EXPECT_EQ(ChildrenOf(clippings)[1].GetKind(), zOID::kLocalKind);
    StopClient();
    StartClient(false);
    EXPECT_EQ(titles(), expected);
}

namespace {

// The same service with a letter in the member's mailbox, with a file attached.
class InboxEndToEndTest : public FoldersEndToEndTest {
protected:
    std::map<std::string, std::string> Content() const override
    {
        std::map<std::string, std::string> tree = kTree;
        tree["members/demo.member"] = lsLocalServiceProcess::MemberFile("demo");
        tree["files/notes.txt"] = "Agenda\r\n";
        tree["mail/demo/0001.mail"] = "Title: Desk meeting\nFrom: INTERNET:desk@example.org\nAttach: files/notes.txt\n\n"
                                      "The notes are attached.\n";
        return tree;
    }

    // The colours drawn in the mailbox design's attachment column of a row: one where the row
    // shows no mark.
    static size_t ColoursInAttachmentColumn(const zOID& theFolder, int32_t theRow)
    {
        zFolderGrid& grid = *GridOf(theFolder);
        const cUiDriver::Picture picture = cUiDriver::TakePicture(grid);
        const cRect row = grid.GetCellRect(0, theRow);
        std::set<uint32_t> colours;
        for (int32_t y = row.GetTop(); y < row.GetBottom() && y < picture.myHeight; ++y)
            for (int32_t x = 16; x < 36; ++x)
                colours.insert(picture.At(x, y));
        return colours.size();
    }
    static int32_t RowTitled(const zOID& theFolder, std::string_view theTitle)
    {
        const std::vector<std::string> rows = Rows(theFolder);
        const auto found = std::find(rows.begin(), rows.end(), theTitle);
        return found == rows.end() ? -1 : int32_t(found - rows.begin());
    }
};

} // namespace

// The mailbox design's columns are a message's and a document's attributes; the Inbox's rows are
// folders, whose rows answer none of them.
TEST_F(InboxEndToEndTest, TheInboxAndItsMailFolderShowTheirRowsInTheMailboxDesign)
{
    StartClient();
    ASSERT_TRUE(Eventually([&] { return !MailTitled("Desk meeting").empty(); })) << myService.ReadLog();

    cView* inbox = myApp->GetMainWindow()->FindSubview(zKesToolbar::kInboxButton);
    ASSERT_NE(inbox, nullptr);
    cUiDriver::Click(*inbox);
    ASSERT_TRUE(Eventually([&] { return Rows(kInboxFolderzOID) == std::vector<std::string>{"Mail", "Downloads"}; }))
        << Notices();
    EXPECT_EQ(ColoursInAttachmentColumn(kInboxFolderzOID, 0), 1u) << "a folder has no attachment mark";

    // The Mail folder opened from its row with Return: the letter shows its attachment mark, the
    // Drafts folder beside it none.
    cUiDriver::Click(*GridOf(kInboxFolderzOID), RowPoint(kInboxFolderzOID, 0));
    cUiDriver::SendKey(*GridOf(kInboxFolderzOID), VK_RETURN);
    ASSERT_TRUE(Eventually([&] { return RowTitled(kMailTopFolderzOID, "Desk meeting") >= 0; })) << Notices();
    ASSERT_GE(RowTitled(kMailTopFolderzOID, "Drafts"), 0);
    EXPECT_GT(ColoursInAttachmentColumn(kMailTopFolderzOID, RowTitled(kMailTopFolderzOID, "Desk meeting")), 1u);
    EXPECT_EQ(ColoursInAttachmentColumn(kMailTopFolderzOID, RowTitled(kMailTopFolderzOID, "Drafts")), 1u);
}
