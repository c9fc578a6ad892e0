// Results folders and domains against a real store: a fresh folder's values, its stored form read
// back through the constructor table after a reopen (and refused when it says more than it may),
// searching within results, the answers it gives the Find command, its command list, saved
// copies, where the Find entry starts a search, and a domain's name and linear form.

#include "items/attribute_ids.h"
#include "items/cmd_id.h"
#include "platform/core/object_list.h"
#include "protocol/operation_parameters.h"
#include "query/domain.h"
#include "query/query_results_folder.h"
#include "query/start_find.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/items/folder_fixture.h"

#include <string>
#include <vector>

namespace {

// Exercises results folders through the store. Tests create a folder, change it under an item
// locker and lock it again, in one case after a reopen, to see what was kept. Starting or refining
// a search makes another results folder whose id is not returned, so tests look it up as the
// newest entry on the removal list. The constant is the notice number expected each time a search
// would open the Find dialog. The last test covers domains, the named folder lists that a search
// runs over.
constexpr uint16_t kNotAvailableYet = 13258;

class QueryResultsFolderTest : public FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        Register();
    }
    // Attributes and class both have to be known before a results folder is made or read, and
    // again after a reopen, so SetUp and Reopen share this.
    static void Register()
    {
        zQueryResultsFolder::RegisterAttributes();
        zQueryResultsFolder::RegisterClass();
    }
    void Reopen()
    {
        ReopenFolders();
        Register();
    }
    static zQueryResultsFolder& Results(zItemLocker& theLocker, const zOID& theID)
    {
        return Get<zQueryResultsFolder>(theLocker, theID);
    }
    // The results folder made last: the newest entry of the removal list.
    static zOID Newest()
    {
        // New results folders are temporary and go on the list of items to be deleted, which is
        // what makes this lookup work. It has to run before anything else is added there.
        zItemLocker theLocker(kRemoveListzOID);
        const auto& theDeletions = theLocker.GetPtrAs<zToBeDeletedList>()->GetLocalDeletions();
        // An empty list gives a null id; without the test the index 0 - 1 would become 65535.
        return theDeletions.GetCount() ? theDeletions.Get(uint16_t(theDeletions.GetCount() - 1)).myzOID : zOID();
    }
    // The ids differ in theNumber alone, so a test can also name a folder of this pattern that was
    // never made. NewFolder has to come first, as the flag and title are set on the stored item.
    static zOID ServiceFolder(uint8_t theNumber, std::string_view theTitle)
    {
        const zOID theID{4101, 0, 0, 0, 6, theNumber};
        NewFolder(theID);
        zItemLocker theLocker;
        zItem& theFolder = Get(theLocker, theID);
        theFolder.SetStateFlags(zStorable::kFromService, true);
        theFolder.SetTitle(theTitle);
        return theID;
    }
    static zSimplezOIDList ListOf(std::initializer_list<zOID> theIDs)
    {
        zSimplezOIDList theList;
        for (const zOID& theID : theIDs)
            theList.Append(theID);
        return theList;
    }
    static std::vector<zOID> IDsOf(const zSimplezOIDList& theList)
    {
        return {theList.GetIDs().begin(), theList.GetIDs().end()};
    }
};

TEST_F(QueryResultsFolderTest, AFreshFolderIsATemporaryLocalSearchWithTheDefaults)
{
    const zOID theID = zQueryResultsFolder::Create(zQueryResultsFolder::kNoBase, 0, zOID());
    ASSERT_FALSE(theID.IsNull());
    EXPECT_EQ(theID.GetKind(), zOID::kLocalKind);
    EXPECT_EQ(theID.GetDBCatID(), zQueryResultsFolder::kTypeWord);
    EXPECT_TRUE(IsToBeDeleted(theID));
    zItemLocker theLocker;
    zQueryResultsFolder& theFolder = Results(theLocker, theID);
    // Having no base text is kept as a single space, so a check for an empty string would not
    // detect it.
    EXPECT_EQ(theFolder.GetBaseString().View(), " ");
    EXPECT_EQ(theFolder.GetContext(), 0u);
    EXPECT_EQ(theFolder.GetMaxRequested(), 100);
    EXPECT_EQ(theFolder.GetFlags(), 0);
    for (const zSortCriterion& theKey : theFolder.GetSortCriteria())
        EXPECT_EQ(theKey, zSortCriterion{});
    EXPECT_EQ(theFolder.GetIconID(), zQueryResultsFolder::kResultsIcon);
    EXPECT_EQ(theFolder.GetQueryManager(), kDefaultQueryManagerzOID);
    EXPECT_EQ(theFolder.GetDesignID(), zQueryResultsFolder::kResultsDesign);
    EXPECT_TRUE(theFolder.GetContentsUpdateDate().IsZero()) << "nothing found until the service answers";
}

TEST_F(QueryResultsFolderTest, TheStoredFormReadsBackAfterAReopen)
{
    const zOID theNews = ServiceFolder(1, "News");
    const zOID theSports = ServiceFolder(2, "Sports");
    const zOID theManager{4107, 0, 0, 0, 0, 5};
    // Created over News alone; the domain set below differs in members and order, so the searched
    // and the pending folders can be told apart.
    const zOID theID = zQueryResultsFolder::CreateWithFolders(ListOf({theNews}), "storm", 0x01020304, theManager);
    {
        zItemLocker theLocker;
        zQueryResultsFolder& theFolder = Results(theLocker, theID);
        zSimplezOIDList theBoth = ListOf({theSports, theNews});
        zSimplezOIDListIterator theIterator(theBoth);
        // SetDomain fills just the pending folders. The search folders stay as they were until
        // CommitDomain, and both lists are stored, so a reopen in between loses neither.
        theFolder.SetDomain(zDomain(theIterator));
        theFolder.SetQueryString("rain AND wind");
        theFolder.SetMaxRequested(40);
        theFolder.SetAlwaysUpdate(true);
    }
    Reopen();
    zItemLocker theLocker;
    zQueryResultsFolder& theFolder = Results(theLocker, theID);
    EXPECT_EQ(IDsOf(theFolder.GetPendingFolders()), (std::vector<zOID>{theSports, theNews}));
    EXPECT_EQ(IDsOf(theFolder.GetSearchFolders()), std::vector<zOID>{theNews}) << "not committed yet";
    EXPECT_EQ(theFolder.GetBaseString().View(), "storm");
    EXPECT_EQ(theFolder.GetQueryString().View(), "rain AND wind");
    EXPECT_EQ(theFolder.GetContext(), 0x01020304u);
    EXPECT_EQ(theFolder.GetMaxRequested(), 40);
    EXPECT_EQ(theFolder.GetFlags(), zQueryResultsFolder::kAlwaysUpdate);
    EXPECT_EQ(theFolder.GetQueryManager(), theManager);
    EXPECT_EQ(theFolder.GetIconID(), zQueryResultsFolder::kAlwaysUpdateIcon);
    theFolder.CommitDomain();
    EXPECT_EQ(IDsOf(theFolder.GetSearchFolders()), (std::vector<zOID>{theSports, theNews}));
}

TEST_F(QueryResultsFolderTest, AStoredFormThatSaysMoreThanTheFolderKeepsIsRefused)
{
    zQueryResultsFolder theFolder(zQueryResultsFolder::kNoBase, 0, zOID());
    zLinearizer theOut(0, zLinearizer::StoreForm);
    theFolder.Linearize(theOut);
    const std::vector<uint8_t> theBytes(theOut.GetBuffer(), theOut.GetBuffer() + theOut.GetLength());
    // The tail: key count, three keys, found count, maximum, block length, saved states count.
    const size_t theKeyCount = theBytes.size() - 22;
    // Stops the test if the stored tail changes its layout, before the cases below patch the wrong
    // byte.
    ASSERT_EQ(theBytes[theKeyCount], 3);
    const size_t theStateCount = theBytes.size() - 2;
    struct Case {
        const char* myName;
        size_t myAt;
        uint8_t myValue;
        bool myIsRead;
    };
    const Case kCases[] = {
        {"as written", theKeyCount, 3, true},
        {"a fourth key", theKeyCount, 4, false},
        {"a saved state that nothing here can read", theStateCount, 1, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        std::vector<uint8_t> theCopy = theBytes;
        theCopy[c.myAt] = c.myValue;
        zDecompressor theSource(theCopy.data(), uint32_t(theCopy.size()), zLinearizer::StoreForm);
        // The braces around theSource matter: with parentheses the statement inside the macro
        // would declare a new variable called theSource instead of building a folder from the
        // existing one.
        if (c.myIsRead)
            EXPECT_NO_THROW(zQueryResultsFolder{theSource});
        else
            EXPECT_THROW(zQueryResultsFolder{theSource}, cError);
    }
    // The transfer form leaves the selected folders out: 2 bytes of count and its flag word fewer.
    zLinearizer theWire(0, zLinearizer::WireForm);
    theFolder.Linearize(theWire);
    zDecompressor theSource(theWire.GetBuffer(), theWire.GetLength(), zLinearizer::WireForm);
    EXPECT_NO_THROW(zQueryResultsFolder{theSource});
}

TEST_F(QueryResultsFolderTest, SearchingWithinResultsAndsTheQueriesOverTheSameFolders)
{
    const zOID theNews = ServiceFolder(1, "News");
    const zOID theFirst = zQueryResultsFolder::CreateWithFolders(ListOf({theNews}), zQueryResultsFolder::kNoBase, 7, zOID());
    struct Step {
        const char* myQuery;
        const char* myBase;
    };
    // Each base is the searched folder's base AND its query. The first step starts from no base,
    // so the result is the query alone, with no AND in front.
    const Step kSteps[] = {{"storm", "storm"}, {"wind", "storm AND wind"}, {"rain", "storm AND wind AND rain"}};
    zOID theSearched = theFirst;
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.myQuery);
        {
            zItemLocker theLocker;
            zQueryResultsFolder& theFolder = Results(theLocker, theSearched);
            theFolder.SetQueryString(s.myQuery);
            // The empty domain list names no other folders, so the refinement keeps the ones
            // already searched. The block ends the lock before the new folder is looked up.
            theFolder.StartSearch(zDomainList(), 0);
        }
        const zOID theRefined = Newest();
        ASSERT_NE(theRefined, theSearched);
        zItemLocker theLocker;
        zQueryResultsFolder& theFolder = Results(theLocker, theRefined);
        EXPECT_EQ(theFolder.GetBaseString().View(), s.myBase);
        EXPECT_EQ(IDsOf(theFolder.GetSearchFolders()), std::vector<zOID>{theNews});
        EXPECT_EQ(theFolder.GetContext(), 7u);
        // The next step searches within this refinement, which is how the base grows term by term.
        theSearched = theRefined;
    }
    // The Find dialog that would take the new conditions is not there yet.
    EXPECT_EQ(NoticeNumbers(), std::vector<uint16_t>(3, kNotAvailableYet));
}

TEST_F(QueryResultsFolderTest, ASearchThatAlwaysAsksOpensTheFindDialogOverARefinementOfItself)
{
    const zOID theNews = ServiceFolder(1, "News");
    const zOID theID = zQueryResultsFolder::CreateWithFolders(ListOf({theNews}), zQueryResultsFolder::kNoBase, 0, zOID());
    {
        zItemLocker theLocker;
        zQueryResultsFolder& theFolder = Results(theLocker, theID);
        theFolder.SetQueryString("storm");
        theFolder.SetAlwaysShowFindDialog(true);
        // With the flag set, asking for children answers 0. Opening the folder is what leads on:
        // Inspect makes a new results folder with this one's query as its base and then asks for
        // the dialog.
        EXPECT_EQ(theFolder.RequestChildList(nullptr, 1, 6, 0), 0) << "it never runs by itself";
        theFolder.Inspect(-1, -1, 0, 0);
    }
    const zOID theRefined = Newest();
    ASSERT_NE(theRefined, theID);
    zItemLocker theLocker;
    zQueryResultsFolder& theRefinement = Results(theLocker, theRefined);
    EXPECT_EQ(theRefinement.GetBaseString().View(), "storm");
    EXPECT_EQ(IDsOf(theRefinement.GetSearchFolders()), std::vector<zOID>{theNews});
    EXPECT_EQ(NoticeNumbers(), std::vector<uint16_t>{kNotAvailableYet});
}

TEST_F(QueryResultsFolderTest, TheFindCommandsQuestionsAreAnsweredByTheKindOfSearch)
{
    const zOID theNews = ServiceFolder(1, "News");
    const zOID theID = zQueryResultsFolder::CreateWithFolders(ListOf({theNews}), zQueryResultsFolder::kNoBase, 0, zOID());
    zItemLocker theLocker;
    zQueryResultsFolder& theFolder = Results(theLocker, theID);
    EXPECT_EQ(theFolder.DoItemCommand(109, 1, nullptr), 1) << "a local results folder can be searched";

    struct Case {
        uint16_t myKind;
        bool myIsSerf;
        uint16_t myRules;
    };
    // The rules word depends on the kind asked about and, for kind 1, on the serf flag: 0x13 loses
    // its 0x10 bit and becomes 0x03 once the folder is a serf.
    const Case kCases[] = {{1, false, 0x13}, {1, true, 0x03}, {2, false, 0x01}, {4, false, 0x00}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.myKind) + (c.myIsSerf ? " serf" : ""));
        theFolder.SetSerf(c.myIsSerf);
        zDomainRulesParameters theRules(c.myKind);
        // The answer is 1 even when the rules come out as 0, as for kind 4, so a caller has to
        // read the word and not the return value.
        EXPECT_EQ(theFolder.DoItemCommand(119, 0, &theRules), 1);
        EXPECT_EQ(theRules.myWord, c.myRules);
    }
    zOriginalDomainParameters theOriginal;
    theFolder.DoItemCommand(120, 0, &theOriginal);
    ASSERT_NE(theOriginal.myFolders, nullptr);
    EXPECT_EQ(IDsOf(*theOriginal.myFolders), std::vector<zOID>{theNews});
    zQueryResultsFolder theEmpty(zQueryResultsFolder::kNoBase, 0, zOID());
    // theOriginal still holds the pointer from the call before, so the handler has to clear it;
    // leaving it untouched would pass off the earlier answer as this folder's.
    theEmpty.DoItemCommand(120, 0, &theOriginal);
    EXPECT_EQ(theOriginal.myFolders, nullptr) << "no folders searched, no original domain";

    // A search that always asks again takes no part in the keep-updated and delete commands.
    theFolder.SetAlwaysShowFindDialog(true);
    EXPECT_EQ(theFolder.DoItemCommand(110, 1, nullptr), 0);
    EXPECT_EQ(theFolder.DoItemCommand(113, 1, nullptr), 0);
    EXPECT_EQ(theFolder.GetIconID(), zQueryResultsFolder::kAlwaysAskIcon);
}

TEST_F(QueryResultsFolderTest, TheFlagAttributesAnswerTheirOwnBit)
{
    zItemLocker theLocker;
    zQueryResultsFolder& theFolder = Results(theLocker, zQueryResultsFolder::Create(zQueryResultsFolder::kNoBase, 0, zOID()));
    struct Case {
        uint16_t myAttribute;
        uint16_t myBit;
    };
    // The bits pile up over the rounds: by the third the flags word holds 1 + 2 + 4 = 7. The
    // attribute must still answer 4, not 7 and not a plain 1 for true, and the flags are masked
    // before they are compared.
    for (const Case c : {Case{aidIsSerfFlag, 1}, Case{aidAlwaysUpdateFlag, 2}, Case{aidAlwaysShowFindDialogFlag, 4}}) {
        SCOPED_TRACE(c.myAttribute);
        theFolder.SetAttribute(true, c.myAttribute);
        EXPECT_EQ(theFolder.GetAttribute(c.myAttribute).GetLong(), c.myBit);
        EXPECT_EQ(theFolder.GetFlags() & c.myBit, c.myBit);
    }
    // The folder's own id is offered because it is not null, so a write that got through would
    // show.
    theFolder.SetAttribute(&theFolder.GetzOID(), aidTargetFolder);
    EXPECT_TRUE(theFolder.GetTargetFolder().IsNull()) << "the target folder is only read";
}

TEST_F(QueryResultsFolderTest, TheKeepUpdatedEntriesFollowTheSearchsKind)
{
    const zOID theID = zQueryResultsFolder::Create(zQueryResultsFolder::kNoBase, 0, zOID());
    zItemLocker theLocker;
    zQueryResultsFolder& theFolder = Results(theLocker, theID);
    // Builds a fresh list for each call, because FilterCommands removes entries in place. The
    // pairs are base and actual command numbers; the result is the actual numbers left, in list
    // order.
    auto Survivors = [&](bool theIsKept, bool theLevelB) {
        theFolder.SetExplicitProtection(theIsKept, theLevelB);
        cObjectList theList;
        for (const auto& [theBase, theActual] : std::vector<std::pair<uint16_t, uint16_t>>{
                 {8500, 8501}, {8500, 8502}, {8503, 8532}, {8503, 8533}, {8503, 8534}, {8503, 8535}})
            theList.Add(new zCmdId(theBase, theActual));
        theFolder.FilterCommands(theList);
        std::vector<uint16_t> theActuals;
        // The entries were allocated above and come back as plain pointers, so those left are
        // deleted here. Taking them from the front keeps their order for the comparison.
        while (theList.GetCount() > 0) {
            auto* theEntry = static_cast<zCmdId*>(theList.RemoveAt(0));
            theActuals.push_back(theEntry->GetActual());
            delete theEntry;
        }
        return theActuals;
    };
    // 8501 stays whether or not the folder is kept, while 8502 needs it kept. Of the 8503 group a
    // kept folder has one entry: 8533, or 8532 when theLevelB is set.
    EXPECT_EQ(Survivors(false, false), std::vector<uint16_t>{8501});
    EXPECT_EQ(Survivors(true, false), (std::vector<uint16_t>{8501, 8502, 8533}));
    EXPECT_EQ(Survivors(true, true), (std::vector<uint16_t>{8501, 8502, 8532}));
    // Always asking overrides the protection: the same arguments as in the check before now leave
    // nothing.
    theFolder.SetAlwaysShowFindDialog(true);
    EXPECT_EQ(Survivors(true, true), std::vector<uint16_t>{});
}

TEST_F(QueryResultsFolderTest, ACopyIsASavedSearchThatAlwaysUpdates)
{
    const zOID theNews = ServiceFolder(1, "News");
    const zOID theID = zQueryResultsFolder::CreateWithFolders(ListOf({theNews}), "storm", 0, zOID());
    zOID theCopy;
    {
        zItemLocker theLocker;
        Results(theLocker, theID).Duplicate(theCopy, kCustomFolderzOID, zOID(), true, 0);
    }
    ASSERT_FALSE(theCopy.IsNull());
    zItemLocker theLocker;
    zQueryResultsFolder& theSaved = Results(theLocker, theCopy);
    // Nothing here sets a flag on the original, so both flags come from Duplicate, while the base
    // text and the searched folders are carried over.
    EXPECT_EQ(theSaved.GetFlags(), zQueryResultsFolder::kSerf | zQueryResultsFolder::kAlwaysUpdate);
    EXPECT_EQ(theSaved.GetBaseString().View(), "storm");
    EXPECT_EQ(IDsOf(theSaved.GetSearchFolders()), std::vector<zOID>{theNews});
}

TEST_F(QueryResultsFolderTest, TheFindEntrySearchesTheFolderItNamesOrStartsANewSearch)
{
    const zOID theNews = ServiceFolder(1, "News");
    const zOID theManager{4107, 0, 0, 0, 0, 9};
    {
        zItemLocker theLocker;
        Get<zFolder>(theLocker, theNews).SetQueryManager(theManager);
    }
    zDomainList theDomains;
    theDomains.push_back(std::make_unique<zDomain>(theNews));
    struct Case {
        const char* myName;
        zOID myFolder;
        zOID myManager;
    };
    const Case kCases[] = {
        {"a folder's own search, through its query manager", theNews, theManager},
        {"a search of its own", zOID(), kDefaultQueryManagerzOID},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        const zOID theBefore = Newest();
        // Both cases search the same domains and differ in the folder named. News brings its own
        // query manager; a null folder falls back to the default one.
        StartFind(theDomains, 0, c.myFolder);
        const zOID theResults = Newest();
        ASSERT_NE(theResults, theBefore);
        zItemLocker theLocker;
        EXPECT_EQ(Results(theLocker, theResults).GetQueryManager(), c.myManager);
    }
    EXPECT_EQ(NoticeNumbers(), std::vector<uint16_t>(2, kNotAvailableYet));
}

TEST_F(QueryResultsFolderTest, ADomainIsNamedAfterTheFoldersTheStoreHolds)
{
    const zOID theNews = ServiceFolder(1, "News");
    const zOID theWeather = ServiceFolder(3, "Weather");
    // Follows the ServiceFolder pattern with number 2, which no call in this test creates, so the
    // store has nothing under it.
    const zOID theMissing{4101, 0, 0, 0, 6, 2};
    const zOID theUntitled = ServiceFolder(4, "");
    struct Case {
        const char* myName;
        std::vector<zOID> myFolders;
        const char* myDomainName;
    };
    const Case kCases[] = {
        {"three, the second missing", {theNews, theMissing, theWeather}, "News, Weather"},
        {"one without a title", {theUntitled}, ""},
        {"one missing", {theMissing}, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        zSimplezOIDList theList;
        for (const zOID& theID : c.myFolders)
            theList.Append(theID);
        zSimplezOIDListIterator theIterator(theList);
        const zDomain theDomain(theIterator);
        EXPECT_EQ(theDomain.GetName().View(), c.myDomainName);
        // A missing folder adds neither a title nor a separator to the name, yet its id stays in
        // the list at its place, so the name cannot be used to count the folders.
        EXPECT_EQ(IDsOf(theDomain.GetFolders()), c.myFolders);
        // The linear form keeps the name given, whatever the store holds when it is read.
        zLinearizer theLinearizer(0, zLinearizer::StoreForm);
        theDomain.Write(theLinearizer);
        zDecompressor theSource(theLinearizer.GetBuffer(), theLinearizer.GetLength(), zLinearizer::StoreForm);
        const zDomain theRead(theSource);
        EXPECT_TRUE(theSource.IsAtEnd());
        EXPECT_EQ(theRead.GetName().View(), c.myDomainName);
        EXPECT_EQ(IDsOf(theRead.GetFolders()), c.myFolders);
    }
    EXPECT_EQ(zDomain(theNews).GetName().View(), "News");
    EXPECT_EQ(zDomain(theMissing).GetName().View(), "");
}

}   // namespace
