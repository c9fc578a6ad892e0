// Searches served from a seeded store, seen on the wire: query managers seeded from the tree and
// named by folders; a query answered with what it finds in the folders and the folders below
// them, sorted, limited to the maximum and to 500, with the number found, the more flag and a
// context; words found in the bodies of documents; a search after a change finding the store as
// it is; what an editors' folder holds found by editors only; a text that does not read refused; and the distinct values of an attribute.

#include "local_service_fixture.h"

#include "items/folder.h"
#include "protocol/folder_request.h"
#include "protocol/item_request.h"
#include "query/list_box_widget_manager.h"
#include "query/query_manager.h"
#include "query/query_messages.h"

#include <map>

namespace {

constexpr uint16_t kQueryCircuit = 4115;
// Two folders of 260 make 520 matches, just over the 500 that one answer may carry.
constexpr size_t kBulk = 260;

// Gives each test the same seeded tree, a running service and a client logged in as demo, who is
// not an editor. Tests that need an editor log in a second client as host.
class QueryServingTest : public LocalServiceTest {
protected:
    void SetUp() override
    {
        // News has two articles of its own and one in a folder inside it, with "Weather Desk" and
        // "weather desk" as authors that differ only in case. Staff is for editors. Bulk names its
        // query manager by path, News by the word default.
        std::map<std::string, std::string> tree{
            {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
            {"top/10-news/folder.txt", "Title: News\nQueryManager: default\n"},
            {"top/10-news/10-storms.article", "Title: Spring Storms\nAuthor: Weather Desk\n\nRain.\n"},
            {"top/10-news/20-rail.article", "Title: Light Rail\nAuthor: City Desk\n\nTrains.\n\nThe new line runs "
                                            "past the Harbour.\n"},
            {"top/10-news/30-inner/folder.txt", "Title: Inner\n"},
            {"top/10-news/30-inner/10-warning.article", "Title: Storm Warning\nAuthor: weather desk\n\nWind.\n"},
            {"top/20-staff/folder.txt", "Title: Staff\nAccess: editors\n"},
            {"top/20-staff/10-plans.article", "Title: Storm Plans\n\nInternal.\n"},
            {"top/30-bulk/folder.txt", "Title: Bulk\nQueryManager: querymanagers/library.qm\n"},
            {"querymanagers/default.qm", "Id: DEFAULTQUERYMANAGER\nTitle: Search Orvane\nAttribute: Title, 4, text\n"
                                         "Attribute: Author, 137, text\nSort: 4 ascending\n"},
            {"querymanagers/library.qm", "Title: Search the Library\nAttribute: File type, 119, listbox: Text, Program\n"},
        };
        for (size_t i = 0; i < kBulk; ++i) {
            // Starting from 1000 keeps every name at four digits, so the order of the names as
            // text is also their order as numbers.
            const std::string name = std::to_string(1000 + i);
            tree["top/30-bulk/a/" + name + ".article"] = "Title: Note " + name + "\n\nBody.\n";
            // The same titles stand in both folders, so a search that merged equal titles would
            // find 260 and not 520.
            tree["top/30-bulk/b/" + name + ".article"] = "Title: Note " + name + "\n\nBody.\n";
        }
        tree["top/30-bulk/a/folder.txt"] = "Title: A\n";
        tree["top/30-bulk/b/folder.txt"] = "Title: B\n";
        // Seed writes into the service's root, so it comes before StartService.
        myIDs = Seed(tree);
        // Expect casts each arrival to a class, so the classes of the query answers are registered
        // before the first message is read.
        zQueryResultSM::RegisterClass();
        zAttributeResultSM::RegisterClass();
        zQueryManager::RegisterClass();
        StartService();
        LogIn(myClient);
        // LogIn opens only the home channel. Queries go over a circuit of their own, which must be
        // open before a request is sent on it.
        ASSERT_EQ(myClient.Open(kQueryCircuit), uint16_t(0));
    }

    // Sends a search of one folder with a blank base, which adds no condition, and returns the
    // answer. The result is null if no message or one of another class arrives, so callers check
    // it before use. Without theKeys no sorting is asked for.
    std::unique_ptr<zQueryResultSM> Query(lsWireClient& theClient, const zOID& theFolder, std::string_view theText,
                                          uint16_t theMax, const zSortCriterion::Keys& theKeys = {})
    {
        zSimplezOIDList folders;
        folders.Append(theFolder);
        zSendQueryRequestSM request(myResults, 46, 0, folders, " ", theText, theKeys, 0, theMax);
        theClient.Send(kQueryCircuit, request);
        // Expect takes whatever message comes next, so any earlier answer must have been read
        // before Query is called.
        auto answer = Expect<zQueryResultSM>(theClient, kQueryCircuit);
        if (answer) {
            EXPECT_EQ(answer->GetMessageNumber(), request.GetMessageNumber());
            EXPECT_EQ(answer->GetFolder(), myResults);
        }
        return answer;
    }
    // Copies the ids into a vector so that an answer is compared by content and by order.
    static std::vector<zOID> IDsOf(zQueryResultSM& theAnswer)
    {
        const auto ids = theAnswer.GetIDs().GetIDs();
        return {ids.begin(), ids.end()};
    }

    // Keyed by path below the content directory: a folder by its directory, a document by its file
    // name with the extension.
    std::map<std::string, zOID> myIDs;
    lsWireClient myClient;
    // Named in each request as the place for its results. The answer must give it back as its
    // folder.
    const zOID myResults = zOID::Local(4118, 5);
};

// Follows the reference from end to end: the default manager by its fixed id, then the Bulk
// folder, then the manager which that folder names.
TEST_F(QueryServingTest, QueryManagersAreSeededAndFoldersNameTheirs)
{
    zItemRequestSM request(kDefaultQueryManagerzOID, 0x0040, 6);
    myClient.Send(kHome, request);
    auto manager = Expect<zQueryManager>(myClient);
    ASSERT_TRUE(manager);
    // One for each Attribute line of default.qm and in the same order, so index 1 is Author.
    ASSERT_EQ(manager->GetAttributeManagerCount(), 2);
    EXPECT_EQ(manager->GetAttributeManagers().Get(1)->GetLabel().Std(), "Author");
    // "Sort: 4 ascending" is read as attribute 4 with 0; a 1 in the second place means descending.
    EXPECT_EQ(manager->GetSortCriteria()[0], (zSortCriterion{4, 0}));
    zItemRequestSM folderRequest(myIDs.at("top/30-bulk"), 0x0040, 6);
    myClient.Send(kHome, folderRequest);
    auto folder = Expect<zFolder>(myClient);
    ASSERT_TRUE(folder);
    const zOID library = folder->GetQueryManager();
    // The folder's file gave a path, which seeding has turned into the id of a query manager.
    EXPECT_EQ(library.GetType(), zQueryManager::kTypeWord);
    zItemRequestSM libraryRequest(library, 0x0040, 6);
    myClient.Send(kHome, libraryRequest);
    auto form = Expect<zQueryManager>(myClient);
    ASSERT_TRUE(form);
    // The cast is unchecked and relies on library.qm declaring its first attribute as a listbox.
    // Its "Text, Program" makes the two values.
    const auto& widget = static_cast<const zListBoxWidgetManager&>(form->GetAttributeManagers().Get(0)->GetWidgetManager());
    EXPECT_EQ(widget.GetValues().GetCount(), 2);
}

TEST_F(QueryServingTest, AQueryFindsWhatItsWordsSayInTheFoldersAndBelow)
{
    const zOID storms = myIDs.at("top/10-news/10-storms.article");
    const zOID warning = myIDs.at("top/10-news/30-inner/10-warning.article");
    const zOID news = myIDs.at("top/10-news");
    // The search starts at News and also reaches the article in Inner. Sorting by title descending
    // puts "Storm Warning" before "Spring Storms"; the {0, 0} pairs are unused keys.
    auto answer = Query(myClient, news, R"(( 4 = "storm" ))", 100, {{{4, 1}, {0, 0}, {0, 0}}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(IDsOf(*answer), (std::vector<zOID>{warning, storms}));   // title descending
    EXPECT_EQ(answer->GetFoundCount(), 2);
    EXPECT_EQ(answer->GetMoreFlag(), 0);
    const uint32_t first = answer->GetContext();
    // The author matches without regard to case; the recorded blanks of a conjunction are trimmed.
    answer = Query(myClient, news, R"(( 137 = "WEATHER" AND 137 = "  desk" ) AND ( 4 != "warning" ))", 100);
    ASSERT_TRUE(answer);
    EXPECT_EQ(IDsOf(*answer), std::vector<zOID>{storms});
    // A second search gets a context of its own and does not reuse the one before.
    EXPECT_NE(answer->GetContext(), first);
    // An attribute of another class is not read of an item that lacks it (the folder inside).
    answer = Query(myClient, news, R"(( 54 = "storm" ) OR ( 229 = "x" ) OR ( 137 = "city" ))", 100);
    ASSERT_TRUE(answer);
    EXPECT_EQ(IDsOf(*answer), std::vector<zOID>{myIDs.at("top/10-news/20-rail.article")});
    // Two of three, with more left.
    answer = Query(myClient, news, R"(( 4 = "*" ))", 2, {{{4, 0}, {0, 0}, {0, 0}}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->GetIDs().GetCount(), 2);
    EXPECT_EQ(answer->GetMoreFlag(), 1);
}

TEST_F(QueryServingTest, TheWordsInTheTextOfADocumentAreThoseOfItsBody)
{
    const zOID news = myIDs.at("top/10-news");
    const zOID rail = myIDs.at("top/10-news/20-rail.article");
    // The results are compared in order, which without sort keys is that of the seeded names.
    // "trains*harbour" shows that a star reaches from one paragraph into the next.
    const struct {
        const char* myText;
        std::vector<zOID> myFound;
    } kCases[] = {
        // Found in the second paragraph of the body alone, without regard to case.
        {R"(( 242 = "harbour" ))", {rail}},
        {R"(( 4 = "harbour" ))", {}},
        {R"(( 242 = "trains*harbour" ))", {rail}},
        {R"(( 4 = "rail" ) AND ( 242 = "harbour" ))", {rail}},
        {R"(( 4 = "storm" ) AND ( 242 = "harbour" ))", {}},
        // A folder has no text: a negated term holds of it, as of every item without the value.
        {R"(( 242 != "wind" ))",
         {myIDs.at("top/10-news/10-storms.article"), rail, myIDs.at("top/10-news/30-inner")}},
    };
    for (const auto& theCase : kCases) {
        SCOPED_TRACE(theCase.myText);
        auto answer = Query(myClient, news, theCase.myText, 100);
        ASSERT_TRUE(answer);
        EXPECT_EQ(IDsOf(*answer), theCase.myFound);
    }
}

TEST_F(QueryServingTest, ASearchAfterAChangeFindsTheStoreAsItIsNow)
{
    const zOID staff = myIDs.at("top/20-staff");
    const zOID rail = myIDs.at("top/10-news/20-rail.article");
    lsWireClient host;
    // Only an editor can find anything in Staff. For demo the answer would be empty before and
    // after the change, and the test would show nothing.
    LogIn(host, "host", "host-pw");
    ASSERT_EQ(host.Open(kQueryCircuit), uint16_t(0));
    const char* kText = R"(( 242 = "harbour" ))";
    // This search has to come before the change: had the service kept its result or the folder's
    // contents, the second search would still come back empty.
    auto answer = Query(host, staff, kText, 100);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(IDsOf(*answer).empty());
    zAddItemToFolderSR file(rail, staff, 0);
    host.Send(kHome, file);
    // The status must be read here. It shows that the article has been filed, and if left waiting
    // it would be taken for the answer to the next query.
    ExpectStatus(host, file.GetMessageNumber(), zStatusResponseSM::kSuccess);
    answer = Query(host, staff, kText, 100);
    ASSERT_TRUE(answer);
    EXPECT_EQ(IDsOf(*answer), std::vector<zOID>{rail});
}

TEST_F(QueryServingTest, AtMostFiveHundredAreSentOfWhatIsFound)
{
    // The request allows 1000, so it is the service's own limit of 500 that cuts the list. The
    // found count still gives all 520, and the more flag tells of the 20 left out.
    auto answer = Query(myClient, myIDs.at("top/30-bulk"), R"(( 4 = "note" ))", 1000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->GetIDs().GetCount(), 500);
    EXPECT_EQ(answer->GetFoundCount(), 2 * kBulk);
    EXPECT_EQ(answer->GetMoreFlag(), 1);
}

TEST_F(QueryServingTest, WhatAnEditorsFolderHoldsIsFoundByEditorsOnly)
{
    const zOID staff = myIDs.at("top/20-staff");
    const zOID plans = myIDs.at("top/20-staff/10-plans.article");
    auto answer = Query(myClient, staff, R"(( 4 = "storm" ))", 100);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(IDsOf(*answer).empty());
    // The count is zero as well, so the answer looks like that of a search without matches.
    EXPECT_EQ(answer->GetFoundCount(), 0);
    // The top folder holds the staff folder: searching it finds nothing of it either.
    answer = Query(myClient, kSuperFolderzOID, R"(( 4 = "plans" ))", 100);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(IDsOf(*answer).empty());
    lsWireClient host;
    LogIn(host, "host", "host-pw");
    ASSERT_EQ(host.Open(kQueryCircuit), uint16_t(0));
    // The same folder and text as demo's first search. That the article is found now shows that
    // access made the difference and not the query.
    answer = Query(host, staff, R"(( 4 = "storm" ))", 100);
    ASSERT_TRUE(answer);
    EXPECT_EQ(IDsOf(*answer), std::vector<zOID>{plans});
}

TEST_F(QueryServingTest, ATextThatDoesNotReadIsRefused)
{
    // The Query helper does not fit here, since it expects a result. A refusal comes as a status
    // with code 38, on the query circuit and not on the home channel.
    for (const char* text : {"(  )", R"(( 4 = "open ))", "( 4 = [x] )", ""}) {
        SCOPED_TRACE(text);
        zSimplezOIDList folders;
        folders.Append(myIDs.at("top/10-news"));
        zSendQueryRequestSM request(myResults, 46, 0, folders, " ", text, {}, 0, 100);
        myClient.Send(kQueryCircuit, request);
        ExpectStatus(myClient, request.GetMessageNumber(), 38, kQueryCircuit);
    }
    // The session goes on.
    EXPECT_TRUE(Query(myClient, myIDs.at("top/10-news"), R"(( 4 = "rail" ))", 100));
}

TEST_F(QueryServingTest, TheValueRequestAnswersTheDistinctValuesOfTheMatches)
{
    zSimplezOIDList folders;
    folders.Append(myIDs.at("top/10-news"));
    // Values that differ only in case stay apart, while the prefix "wea" matches without regard to
    // case. In the expected order capitals come before small letters. A base narrows the items
    // first: only the rail article is left, and so only "City Desk".
    const struct {
        const char* myBase;
        const char* myPrefix;
        std::vector<std::string> myValues;
    } kCases[] = {
        {" ", "", {"City Desk", "Weather Desk", "weather desk"}},
        {" ", "wea", {"Weather Desk", "weather desk"}},
        {R"(( 4 = "rail" ))", "", {"City Desk"}},
    };
    for (const auto& theCase : kCases) {
        SCOPED_TRACE(theCase.myPrefix);
        zAttributeQueryRequestSM request(137, 0, folders, theCase.myBase, theCase.myPrefix, 0);
        myClient.Send(kQueryCircuit, request);
        auto answer = Expect<zAttributeResultSM>(myClient, kQueryCircuit);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->GetMessageNumber(), request.GetMessageNumber());
        std::vector<std::string> values;
        for (uint16_t i = 0; i < answer->GetValues().GetCount(); ++i)
            values.push_back(answer->GetValues().Get(i)->Std());
        EXPECT_EQ(values, theCase.myValues);
        EXPECT_TRUE(answer->HasValues());
    }
    // The search keeps the titles it has met folded for matching; the values are the items' own.
    ASSERT_TRUE(Query(myClient, myIDs.at("top/10-news"), R"(( 4 = "STORM" ))", 100));
    // The query just before has already matched on these titles, so a folded form kept from it
    // would show up here as a title in the wrong case.
    zAttributeQueryRequestSM titles(4, 0, folders, R"(( 4 = "storm" ))", "", 0);
    myClient.Send(kQueryCircuit, titles);
    auto found = Expect<zAttributeResultSM>(myClient, kQueryCircuit);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->GetValues().GetCount(), 2);
    EXPECT_EQ(found->GetValues().Get(0)->Std(), "Spring Storms");
    EXPECT_EQ(found->GetValues().Get(1)->Std(), "Storm Warning");
    // The last argument limits the number of values. The same request without it brought three
    // authors, and here one is left.
    zAttributeQueryRequestSM limited(137, 0, folders, " ", "", 0, 1);
    myClient.Send(kQueryCircuit, limited);
    auto answer = Expect<zAttributeResultSM>(myClient, kQueryCircuit);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->GetValueCount(), 1);
}

} // namespace
