// A folder grid over a folder of the real local service, in the client in this process: given the
// folder, the grid shows its stored rows and asks the service to bring the folder up to date, and
// the answer is merged into the rows, drawn in the service's order; after a restart off line the
// same rows come from the store alone.

#include "browsers/browser_row.h"
#include "protocol/service_message.h"
#include "tests/browsers/test_grid_window.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/fixtures/ui/ui_driver.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const std::map<std::string, std::string> kFolderTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-news/folder.txt", "Title: News\n"},
    {"top/10-news/10-storms.article", "Title: Spring Storms\n\nRain all week.\n"},
    {"top/10-news/20-rail.article", "Title: Light Rail\n\nThe line opens.\n"},
    {"top/10-news/30-fair.article", "Title: County Fair\n\nRides and pies.\n"},
};

class BrowserEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(kFolderTree);
        myNews = myIDs.at("top/10-news");
        for (const char* path : {"top/10-news/10-storms.article", "top/10-news/20-rail.article", "top/10-news/30-fair.article"})
            myChildren.push_back(myIDs.at(path));
        StartService();
    }
    void TearDown() override
    {
        myOpened.reset();
        EndToEndTest::TearDown();
    }

    void OpenGrid()
    {
        myOpened = std::make_unique<TestGridWindow>(myNews, myViewer, cRect(0, 0, 320, 200));
        myGrid = myOpened->myGrid;
        myNavigator = myOpened->myNavigator;
    }
    std::vector<zOID> Rows() const
    {
        std::vector<zOID> rows;
        for (const zBrowserRow* row : myNavigator->GetRows())
            rows.push_back(row->GetzOID());
        return rows;
    }
    // The item codes the rows in view show, top down.
    std::vector<int> Shown()
    {
        myDriver->RunUntilIdle();
        const cUiDriver::Picture picture = cUiDriver::TakePicture(*myGrid);
        std::vector<int> codes;
        for (int32_t y = TestRowViewer::kRowHeight / 2; y < picture.myHeight; y += TestRowViewer::kRowHeight) {
            const uint32_t strip = picture.At(TestRowViewer::kStripLeft + 4, y);
            if (((strip >> 8) & 0xFF) != 99 || (strip & 0xFF) != 200)
                break;
            codes.push_back(int((strip >> 16) & 0xFF));
        }
        return codes;
    }
    std::vector<int> Codes(const std::vector<zOID>& theItems)
    {
        std::vector<int> codes;
        for (const zOID& id : theItems)
            codes.push_back(myViewer.CodeOf(id));
        return codes;
    }

    std::map<std::string, zOID> myIDs;
    zOID myNews;
    std::vector<zOID> myChildren;
    TestRowViewer myViewer;
    std::unique_ptr<TestGridWindow> myOpened;
    zFolderGrid* myGrid = nullptr;
    zBrowserNavigator* myNavigator = nullptr;
};

TEST_F(BrowserEndToEndTest, TheGridBringsItsFolderUpToDateAndKeepsItsRowsInTheServicesOrder)
{
    // A first connection brings the folder with its children into the store.
    StartClient();
    ASSERT_EQ(Fetch(myNews), 0);
    ASSERT_EQ(ChildrenOf(myNews), myChildren);
    StopClient();

    // In the next connection the grid shows the stored rows at once and asks the service for the
    // folder's list; its answer is merged without a row twice or out of place.
    StartClient();
    const uint64_t mark = myService.TraceMark();
    OpenGrid();
    EXPECT_EQ(Rows(), myChildren);
    const auto isLoadEnded = [&] {
        return std::find(myViewer.myCommands.begin(), myViewer.myCommands.end(), zBrowserGrid::kCmdLoadEnded)
               != myViewer.myCommands.end();
    };
    ASSERT_TRUE(Eventually(isLoadEnded)) << myService.ReadLog();
    // The changes since the list was filled: a delta request, answered by a change list.
    EXPECT_EQ(RequestsSince(mark, zServiceMessage::kListDeltaRequestID), 1u);
    ASSERT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(Rows(), myChildren);
    EXPECT_EQ(Shown(), Codes(myChildren));

    // Off line after a restart the rows come from the store, and nothing is asked.
    myOpened.reset();
    StopClient();
    const uint64_t restart = myService.TraceMark();
    StartClient(false);
    myViewer.myCommands.clear();
    OpenGrid();
    ASSERT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(Rows(), myChildren);
    EXPECT_EQ(Shown(), Codes(myChildren));
    // Off line no load starts: the grid says at once that its load ended.
    EXPECT_TRUE(isLoadEnded());
    EXPECT_TRUE(myService.TraceSince(restart).empty());
}

}   // namespace
