// The service's folders in their windows, against the real local service: the service's home opens
// with its rows, a double click on a folder row opens that folder, which fetches its list while its
// window waits and shows the rows as they arrive; a row dragged onto the toolbar's Archives button
// is archived; and after a restart off line the same windows come from the store alone.

#include "browsers/browser_grid.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "browsers/browser_viewer.h"
#include "browsers/folder_grid.h"
#include "browsers/folder_viewer.h"
#include "shell/kes_app.h"
#include "shell/toolbar.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "viewers/inspector_director.h"
#include "viewers/viewer_window.h"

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

class FoldersEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(kTree);
        StartService();
        myMoreProfile = "[Preferences]\nUseTheService=1\n";
    }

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

    std::map<std::string, zOID> myIDs;
};

}   // namespace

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
