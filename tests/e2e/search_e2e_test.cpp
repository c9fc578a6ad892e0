// Searching the service, the real client against the real local service: the Find entry makes a
// results folder, the folder's listing sends the query that the search form's widget managers
// wrote, and the hits come into the store as its children, sorted by the form's key and limited
// to what the member may read; searching within the results narrows them; a search filed into
// Custom is read back with its query and results after a restart. The test stands in for the
// Find dialog at the entry the dialog is given and does what it does, so that the query reaches
// the service exactly as written here.

#include "query/domain.h"
#include "query/query_manager.h"
#include "query/query_results_folder.h"
#include "query/search_dialog_opener.h"
#include "query/start_find.h"
#include "tests/e2e/e2e_fixture.h"

#include <algorithm>

namespace {


// Stands in for the Find dialog: keeps the folders it was opened over.
class cDialogStandIn : public zSearchDialogOpener {
public:
    void Open(const zOID& theFolder, const zOID& theParent, const zDomainList&, int32_t, bool theIsRefinement) override
    {
        myOpened.push_back({theFolder, theParent, theIsRefinement});
    }
    struct Opening {
        zOID myFolder;
        zOID myParent;
        bool myIsRefinement;
    };
    std::vector<Opening> myOpened;
};

class SearchEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(kSearchTree);
    }
    // The program installs its own dialog when it starts: the stand-in comes after.
    void StartClientWithStandIn()
    {
        StartClient();
        zSearchDialogOpener::Install(&myDialog);
    }
    void TearDown() override
    {
        zSearchDialogOpener::Install(nullptr);
        EndToEndTest::TearDown();
    }

    // Connected, News fetched, and a new results folder whose query over News asks theTerms.
    zOID ConnectWithSearchOfNews(const std::vector<std::pair<uint16_t, std::string>>& theTerms)
    {
        StartService();
        StartClientWithStandIn();
        const zOID news = myIDs.at("top/10-news");
        EXPECT_EQ(Fetch(news), 0);
        const zOID results = zQueryResultsFolder::Create(zQueryResultsFolder::kNoBase, 0, zOID());
        FillQuery(results, news, theTerms);
        return results;
    }

    // What the Find dialog does with its rows: each term's piece from the form's widget manager
    // for the values typed, joined with AND, as the folder's query over theDomain.
    static void FillQuery(const zOID& theResults, const zOID& theDomain,
                          const std::vector<std::pair<uint16_t, std::string>>& theTerms)
    {
        zItemLocker theFormLocker(kDefaultQueryManagerzOID);
        auto* theForm = theFormLocker.GetPtrAs<zQueryManager>();
        ASSERT_NE(theForm, nullptr);
        zItemLocker theLocker(theResults);
        auto* theFolder = theLocker.GetPtrAs<zQueryResultsFolder>();
        ASSERT_NE(theFolder, nullptr);
        theFolder->SetDomain(zDomain(theDomain));
        theFolder->CommitDomain();
        std::string theQuery;
        theFolder->GetAttributeStates().DeleteAll();
        for (const auto& [theAttribute, theText] : theTerms) {
            const zAttributeManager* theManager = theForm->FindAttributeManager(theAttribute);
            ASSERT_NE(theManager, nullptr);
            zWidgetManager::Values theValues;
            theValues.myText = theText;
            cDynString theDisplayed, thePiece;
            auto theState = std::make_unique<zAttributeStateManager>();
            theState->SetAttributeID(theAttribute);
            theManager->GetWidgetManager().BuildQuery(theValues, theManager->GetAttributePart(), theDisplayed, thePiece,
                                                      *theState);
            theFolder->GetAttributeStates().Append(std::move(theState));
            theQuery += (theQuery.empty() ? "" : " AND ") + thePiece.Std();
        }
        theFolder->SetQueryString(theQuery);
        theFolder->SetSortCriteria(theForm->GetSortCriteria());
    }
    static uint16_t FoundCount(const zOID& theResults)
    {
        zItemLocker theLocker(theResults);
        auto* theFolder = theLocker.GetPtrAs<zQueryResultsFolder>();
        return theFolder ? theFolder->GetFoundCount() : 0xFFFF;
    }

    std::map<std::string, zOID> myIDs;
    cDialogStandIn myDialog;
};

TEST_F(SearchEndToEndTest, AQueryFillsTheResultsFolderAndARefinementNarrowsIt)
{
    StartService();
    StartClientWithStandIn();
    const zOID news = myIDs.at("top/10-news");
    const zOID production = myIDs.at("top/20-production");
    const zOID storms = myIDs.at("top/10-news/10-storms.article");
    const zOID warning = myIDs.at("top/10-news/30-warning.article");
    // Listing the news folder brings the search form that it names.
    ASSERT_EQ(Fetch(news), 0) << myService.ReadLog();
    ASSERT_TRUE(IsStored(kDefaultQueryManagerzOID));

    zDomainList domains;
    domains.push_back(std::make_unique<zDomain>(news));
    StartFind(domains, 0, zOID());
    ASSERT_EQ(myDialog.myOpened.size(), 1u);
    const zOID results = myDialog.myOpened[0].myFolder;
    EXPECT_FALSE(myDialog.myOpened[0].myIsRefinement);
    FillQuery(results, news, {{4, "storm"}});

    const uint64_t mark = myService.TraceMark();
    EXPECT_EQ(Fetch(results), 0) << myService.ReadLog();
    EXPECT_EQ(RequestsSince(mark, 2067), 1u);
    // Sorted by title: "A Storm Warning" before "Spring Storms"; the editors' plans stay out.
    EXPECT_EQ(ChildrenOf(results), (std::vector<zOID>{warning, storms}));
    EXPECT_EQ(FoundCount(results), 2);
    EXPECT_TRUE(IsStored(warning));
    EXPECT_TRUE(IsStored(storms));
    {
        zItemLocker locker(results);
        auto* folder = locker.GetPtrAs<zQueryResultsFolder>();
        EXPECT_NE(folder->GetContext(), 0u);
        EXPECT_TRUE(folder->IsContentHeld());
    }
    // Listed once in this session: listing it again asks the service nothing.
    const uint64_t again = myService.TraceMark();
    Fetch(results, 0x1FC0);
    EXPECT_EQ(RequestsSince(again, 2067), 0u);

    // Within these results, by author.
    {
        zItemLocker locker(results);
        locker.GetPtrAs<zQueryResultsFolder>()->StartSearch(domains, 0);
    }
    ASSERT_EQ(myDialog.myOpened.size(), 2u);
    const zOID refined = myDialog.myOpened[1].myFolder;
    EXPECT_EQ(myDialog.myOpened[1].myParent, results);
    EXPECT_TRUE(myDialog.myOpened[1].myIsRefinement);
    {
        zItemLocker locker(refined);
        auto* folder = locker.GetPtrAs<zQueryResultsFolder>();
        EXPECT_EQ(folder->GetBaseString().Std(), R"(( 4 = "storm" ))");
        folder->SetQueryString(R"(( 4 = "warning" ))");
        folder->SetSortCriteria({});
    }
    EXPECT_EQ(Fetch(refined), 0) << myService.ReadLog();
    EXPECT_EQ(ChildrenOf(refined), std::vector<zOID>{warning});

    // A member who may not read the production folder finds nothing there.
    const zOID secret = myIDs.at("top/20-production/10-plans.article");
    const zOID closed = zQueryResultsFolder::Create(zQueryResultsFolder::kNoBase, 0, zOID());
    FillQuery(closed, production, {{4, "storm"}});
    EXPECT_EQ(Fetch(closed), 0) << myService.ReadLog();
    EXPECT_TRUE(ChildrenOf(closed).empty());
    EXPECT_EQ(FoundCount(closed), 0);
    EXPECT_FALSE(IsStored(secret));
}

TEST_F(SearchEndToEndTest, AQueryThatDoesNotParseIsRefusedAndChangesNothing)
{
    StartService();
    StartClientWithStandIn();
    const zOID news = myIDs.at("top/10-news");
    ASSERT_EQ(Fetch(news), 0);
    const zOID results = zQueryResultsFolder::Create(zQueryResultsFolder::kNoBase, 0, zOID());
    FillQuery(results, news, {{4, "storm"}});
    {
        zItemLocker locker(results);
        locker.GetPtrAs<zQueryResultsFolder>()->SetQueryString("( 4 = \"open )");
    }
    EXPECT_EQ(Fetch(results), 38) << myService.ReadLog();
    EXPECT_TRUE(ChildrenOf(results).empty());
    EXPECT_EQ(FoundCount(results), 0);
}

// A new results folder waits on the store's removal list until it is filed somewhere; while its
// search is under way (the answers held back a while) the store's idle removal leaves it alone,
// so the results come into the folder that asked for them.
TEST_F(SearchEndToEndTest, TheStoresIdleRemovalLeavesAResultsFolderWhoseSearchIsUnderWay)
{
    const zOID results = ConnectWithSearchOfNews({{4, "spring"}});
    ASSERT_EQ(myService.Control("delay * 1500").back(), "ok");
    EXPECT_EQ(Fetch(results), 0) << myService.ReadLog();
    EXPECT_TRUE(IsStored(results)) << "purged while its answers came";
    EXPECT_EQ(ChildrenOf(results), std::vector<zOID>{myIDs.at("top/10-news/10-storms.article")});
}

TEST_F(SearchEndToEndTest, ASearchFiledIntoCustomKeepsItsQueryAndResultsAfterARestart)
{
    const zOID storms = myIDs.at("top/10-news/10-storms.article");
    const zOID results = ConnectWithSearchOfNews({{137, "weather"}, {4, "spring"}});
    ASSERT_EQ(Fetch(results), 0) << myService.ReadLog();
    ASSERT_EQ(ChildrenOf(results), std::vector<zOID>{storms});
    {
        zItemLocker locker(results);
        auto* folder = locker.GetPtrAs<zQueryResultsFolder>();
        ASSERT_EQ(folder->DoItemCommand(108, 1, nullptr), 1);
        folder->DoItemCommand(108, 0, nullptr);
    }
    StopClient();
    StartClient(false);
    const std::vector<zOID> custom = ChildrenOf(kCustomFolderzOID);
    EXPECT_NE(std::find(custom.begin(), custom.end(), results), custom.end());
    zItemLocker locker(results);
    auto* folder = locker.GetPtrAs<zQueryResultsFolder>();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->GetQueryString().Std(), R"(( 137 = "weather" ) AND ( 4 = "spring" ))");
    ASSERT_EQ(folder->GetAttributeStates().GetCount(), 2);
    EXPECT_EQ(folder->GetAttributeStates().Get(0)->GetValue().Std(), "weather");
    EXPECT_EQ(folder->GetChildIDs(), std::vector<zOID>{storms});
    EXPECT_EQ(folder->GetFoundCount(), 1);
}

} // namespace
