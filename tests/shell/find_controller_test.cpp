// The Find controller over item viewers on a real store: who answers Find, the state it gives, the
// domains it offers (selected folders inside the viewer, the viewed folder, its original domain,
// the service areas above it), each folder offered once, and the notices when there is nothing to
// search or no connection.

#include "browsers/navigator.h"
#include "documents/oid_object.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "platform/frame/subsystem_init.h"
#include "protocol/operation_parameters.h"
#include "query/domain.h"
#include "query/query_results_folder.h"
#include "shell/command_dict.h"
#include "shell/ctrl_find.h"
#include "tests/browsers/test_navigator.h"
#include "tests/shell/shell_fixture.h"
#include "viewers/inspect_parameters.h"
#include "viewers/item_viewer.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kDesign = 24;

// Only the item and the design are set; the other members keep their defaults. The browser test
// adds a navigator to such a record.
zInspectParameters RecordFor(const zOID& theItem)
{
    zInspectParameters theRecord;
    theRecord.myItemzOID = theItem;
    theRecord.myBookDesignID = kDesign;
    return theRecord;
}

// Holds one viewer that stands for the window, with others embedded in it. A test creates items in
// the store, calls Show, then Embed where needed, and reads the offered domains through Collect.
class FindControllerTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The application's start brings up the Find controller, so the tests can use it at once.
        Start();
    }
    void TearDown() override
    {
        // The viewer goes while the application is still up; the base then takes that down.
        myViewer.reset();
        ShellTest::TearDown();
    }

    // A folder from the service, titled theTitle, under theProduct.
    static zOID ServiceFolder(uint8_t theNumber, std::string_view theTitle, const zOID& theProduct = zOID())
    {
        // theNumber is the last part of the identifier, so two folders in one test need different
        // numbers. The 7 before it keeps folders apart from documents, which have an 8: folder 1
        // and document 1 do not collide.
        const zOID theID{4101, 0, 0, 0, 7, theNumber};
        zFolder::CreateWithzOID(zItem::Secondary::With, theID);
        Describe(theID, theTitle, theProduct);
        return theID;
    }
    // A document from the service under theProduct.
    static zOID Document(uint8_t theNumber, const zOID& theProduct)
    {
        const zOID theID{4101, 0, 0, 0, 8, theNumber};
        zItem::Create(theID, 4);
        Describe(theID, "A document", theProduct);
        return theID;
    }
    // May be called again for an existing item, which is how a folder is made its own product
    // further down. The lock lasts to the end of the function.
    static void Describe(const zOID& theID, std::string_view theTitle, const zOID& theProduct)
    {
        zItemLocker theLocker(theID);
        auto* theItem = theLocker.GetPtrAs<zItem>();
        ASSERT_NE(theItem, nullptr);
        // Set on the items made by these helpers but not on the folders from CreateNew, which the
        // tests use as folders that cannot be searched.
        theItem->SetStateFlags(zStorable::kFromService, true);
        theItem->SetTitle(theTitle);
        theItem->SetProduct(theProduct);
    }

    // The window's viewer of theItem, and the viewers embedded in it.
    zVWItem& Show(const zOID& theItem)
    {
        // Replaces the viewer of an earlier call together with those embedded in it, so references
        // from that call are no longer valid.
        myViewer = std::make_unique<zVWItem>(nullptr, nullptr, nullptr, nullptr, zVWItem::kViewerType, RecordFor(theItem));
        return *myViewer;
    }
    // Needs Show first, since the window's viewer becomes the parent and takes ownership of the
    // new one.
    zVWItem& Embed(const zOID& theItem, bool theIsSelected = true)
    {
        auto theEmbedded = std::make_unique<zVWItem>(myViewer.get(), nullptr, nullptr, nullptr, zVWItem::kViewerType,
                                                     RecordFor(theItem));
        // Taken before the move below, which leaves theEmbedded empty.
        zVWItem& theRef = *theEmbedded;
        if (theIsSelected)
            theRef.IncrementSelection();
        myViewer->AddSubviewer(std::move(theEmbedded));
        return theRef;
    }

    // A plain copy of one offered domain. Two are equal only if the name and the folders agree,
    // the folders in the same order too.
    struct cDomain {
        std::string myName;
        std::vector<zOID> myFolders;
        bool operator==(const cDomain&) const = default;
    };
    struct cOffer {
        std::vector<cDomain> myDomains;
        // An index into myDomains, or -1 when nothing is offered.
        int32_t myFirst;
        zOID myFolder;
    };
    // Needs a shown viewer, and holds the lock on its item while the domains are collected. Names
    // and identifiers are copied out, so the result does not depend on the request, which ends
    // with this call.
    cOffer Collect()
    {
        zItemLocker theLocker(myViewer->GetItemzOID());
        auto* theItem = theLocker.GetPtrAs<zItem>();
        EXPECT_NE(theItem, nullptr);
        zCtrlFind::cFindRequest theRequest = zCtrlFind::CollectDomains(*myViewer, *theItem);
        cOffer theOffer{{}, theRequest.myFirstDomain, theRequest.myFolder};
        for (const auto& theDomain : theRequest.myDomains) {
            const auto theIDs = theDomain->GetFolders().GetIDs();
            theOffer.myDomains.push_back({theDomain->GetName().Std(), {theIDs.begin(), theIDs.end()}});
        }
        return theOffer;
    }

    // Find through the viewer as its window routes it (the dictionary first).
    uint16_t Find(zVWView& theViewer, uint16_t theQuery, uint16_t& theOut)
    {
        // A theQuery of 1 asks for the command's state, which comes back in theOut; 0 carries the
        // command out.
        return theViewer.DoCommandDictionaryFirst(zCtrlFind::kFind, nullptr, theQuery, &theOut);
    }

    std::unique_ptr<zVWItem> myViewer;
};

TEST_F(FindControllerTest, TheControllerRegistersFindAndItsRequestAndTakesThemAwayWhenItGoes)
{
    ASSERT_NE(zCtrlFind::Get(), nullptr);
    EXPECT_EQ(zCommandDict::LookupRouteFlag(zCtrlFind::kFind), zCommandDict::ApplicationFirst);
    EXPECT_EQ(zCommandDict::LookupRouteFlag(zCtrlFind::kAddSearchFolder), zCommandDict::InnermostFirst);
    // Stopping this startup object must take away the controller as well as both commands, so that
    // none is left routed to a controller that has gone.
    myApp->GetStartupObject(zzKesApp::ServInit)->Stop();
    EXPECT_EQ(zCtrlFind::Get(), nullptr);
    EXPECT_EQ(zCommandDict::LookupRouteFlag(zCtrlFind::kFind), zCommandDict::NotRegistered);
    EXPECT_EQ(zCommandDict::LookupRouteFlag(zCtrlFind::kAddSearchFolder), zCommandDict::NotRegistered);
}

TEST_F(FindControllerTest, OnlyTheWindowsOwnViewerAnswersFindAndItIsEnabledThere)
{
    const zOID theFolder = ServiceFolder(1, "News");
    Show(theFolder);
    zVWItem& theEmbedded = Embed(ServiceFolder(2, "Sports"));

    uint16_t theOut = 0;
    // The result is kNoHandler even though the viewer answered; the answer shows in theOut, which
    // goes from 0 to 1.
    EXPECT_EQ(Find(*myViewer, 1, theOut), zCommandDict::kNoHandler);
    EXPECT_EQ(theOut, 1);
    // A value no state would have, so that finding 7 again proves nobody wrote to it.
    theOut = 7;
    EXPECT_EQ(theEmbedded.DoCommandDictionaryFirst(zCtrlFind::kFind, nullptr, 0, &theOut), zCommandDict::kNoHandler)
        << "an embedded viewer passes Find on";
    EXPECT_EQ(theOut, 7);
    // The second call asked for Find itself, not its state. Had the embedded viewer carried it
    // out, the notice about the missing connection would be here, as in the next test.
    EXPECT_EQ(myRecorder->GetCount(), 0u);
}

TEST_F(FindControllerTest, WithoutAConnectionFindSaysSoAndOpensNothing)
{
    Show(ServiceFolder(1, "News"));
    uint16_t theOut = 0;
    // The result 0 means the command was handled, unlike the kNoHandler of a viewer that passes it
    // on.
    EXPECT_EQ(Find(*myViewer, 0, theOut), 0);
    ASSERT_EQ(myRecorder->GetCount(), 1u);
    EXPECT_EQ(myRecorder->Last().myNumber, zCtrlFind::kNotConnected);
}

TEST_F(FindControllerTest, TheDomainsFollowWhatTheViewerShows)
{
    const zOID theNews = ServiceFolder(1, "News");
    const zOID theSports = ServiceFolder(2, "Sports");
    const zOID theWeather = ServiceFolder(3, "Weather");
    const zOID theRadio = ServiceFolder(4, "Radio");
    // Made locally and without the service flag, so it cannot be searched.
    const zOID theLocal = zFolder::CreateNew(zItem::Secondary::With, 4101, true);

    struct Case {
        const char* myName;
        zOID myViewed;
        std::vector<std::pair<zOID, bool>> myEmbedded;   // shown inside, and whether selected
        std::vector<cDomain> myDomains;
        int32_t myFirst;
        zOID myFolder;
    };
    // Several selected folders make one domain named by their count, and it is chosen first. A
    // single one keeps its own title and stands at index 0, but the first choice is 1, the viewed
    // folder. That folder is not left out when it is selected inside as well, so News then appears
    // twice.
    const Case kCases[] = {
        {"a folder alone: itself, handed on", theNews, {}, {{"News", {theNews}}}, 0, theNews},
        {"three selected folders inside: one domain of them, first",
         theNews,
         {{theSports, true}, {theWeather, true}, {theRadio, true}},
         {{"3 selected items", {theSports, theWeather, theRadio}}, {"News", {theNews}}},
         0,
         theNews},
        {"one selected folder inside: its own name, not chosen first",
         theNews,
         {{theSports, true}},
         {{"Sports", {theSports}}, {"News", {theNews}}},
         1,
         theNews},
        {"folders inside that are not selected, or cannot be searched, add nothing",
         theNews,
         {{theSports, false}, {theLocal, true}},
         {{"News", {theNews}}},
         0,
         theNews},
        {"the viewed folder selected inside too: offered again on its own",
         theNews,
         {{theNews, true}},
         {{"News", {theNews}}, {"News", {theNews}}},
         1,
         theNews},
        {"a local folder: nothing", theLocal, {}, {}, -1, zOID()},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        // Each case gets a new viewer, so selections from the case before do not carry over.
        Show(c.myViewed);
        for (const auto& [theID, theIsSelected] : c.myEmbedded)
            Embed(theID, theIsSelected);
        const cOffer theOffer = Collect();
        EXPECT_EQ(theOffer.myDomains, c.myDomains);
        EXPECT_EQ(theOffer.myFirst, c.myFirst);
        EXPECT_EQ(theOffer.myFolder, c.myFolder);
    }
}

TEST_F(FindControllerTest, TheServiceAreasAboveTheItemAreOfferedOnceEach)
{
    // Built from the top down, as each folder needs the identifier of its product: News lies under
    // Area, and Area under Top.
    const zOID theTop = ServiceFolder(20, "Top");
    const zOID theArea = ServiceFolder(21, "Area", theTop);
    const zOID theNews = ServiceFolder(1, "News", theArea);
    // An area that is its own product is reached twice and offered once.
    const zOID theLoop = ServiceFolder(22, "Loop");
    // The folder's identifier is known only after it has been made, so its product is set in a
    // second step. From a document the way up is Loop, then Loop again, and the second is dropped.
    Describe(theLoop, "Loop", theLoop);
    const zOID theLocal = zFolder::CreateNew(zItem::Secondary::With, 4101, true);

    struct Case {
        const char* myName;
        zOID myViewed;
        std::vector<cDomain> myDomains;
        int32_t myFirst;
        zOID myFolder;
    };
    // The way up starts with the item itself if it is a folder. A document is no domain, so the
    // list for document 1 begins with Area, and no folder is handed on.
    const Case kCases[] = {
        {"a folder, its area and the area's own", theNews,
         {{"News", {theNews}}, {"Area", {theArea}}, {"Top", {theTop}}}, 0, theNews},
        {"a document: its area and the area's own, nothing handed on", Document(1, theArea),
         {{"Area", {theArea}}, {"Top", {theTop}}}, 0, zOID()},
        {"an area that is its own product", Document(2, theLoop), {{"Loop", {theLoop}}}, 0, zOID()},
        {"a document under an area that cannot be searched", Document(3, theLocal), {}, -1, zOID()},
        {"a document under nothing", Document(4, zOID()), {}, -1, zOID()},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        Show(c.myViewed);
        const cOffer theOffer = Collect();
        EXPECT_EQ(theOffer.myDomains, c.myDomains);
        EXPECT_EQ(theOffer.myFirst, c.myFirst);
        EXPECT_EQ(theOffer.myFolder, c.myFolder);
    }
    EXPECT_EQ(myRecorder->GetCount(), 0u) << "everything was in the store: nothing fetched, nothing asked";
}

TEST_F(FindControllerTest, OpenedFromABrowserTheFolderItCameFromSpeaksForTheAreasAbove)
{
    const zOID theTop = ServiceFolder(30, "Top");
    const zOID theAreaProduct = ServiceFolder(31, "Area's product");
    const zOID theArea = ServiceFolder(32, "Area", theAreaProduct);
    // Differs from the area's product on purpose, so that the offered names tell which way up was
    // taken.
    const zOID theOwnProduct = ServiceFolder(33, "Own product");
    const zOID theDocument = Document(5, theOwnProduct);
    const zOID thePlainTop = Document(6, zOID());

    struct Case {
        const char* myName;
        zOID myBrowsed;   // the folder at the browser's top
        std::vector<cDomain> myDomains;
    };
    // With a folder at the top, the row above the document speaks: Area, then its product. With a
    // document at the top there is no context folder, and the document's own product is used
    // instead.
    const Case kCases[] = {
        {"a folder at the top: the area and its product, not the document's own",
         theTop,
         {{"Area", {theArea}}, {"Area's product", {theAreaProduct}}}},
        {"no folder at the top: the document's own product", thePlainTop, {{"Own product", {theOwnProduct}}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        // The navigator goes with the viewer's cursor, its last.
        auto* theNavigator = new TestNavigator(c.myBrowsed);
        zBrowserRow& theAreaRow = theNavigator->AddRow(theArea);
        // The document's row hangs below the area's, which makes Area the folder it was opened
        // from.
        theNavigator->AddRow(theDocument, &theAreaRow);
        zInspectParameters theRecord = RecordFor(theDocument);
        theRecord.myNavigator = theNavigator;
        myViewer = std::make_unique<zVWItem>(nullptr, nullptr, nullptr, nullptr, zVWItem::kViewerType, theRecord);
        // Without a cursor on the document's row the viewer would have no place in the browser,
        // and the checks below would prove nothing.
        ASSERT_NE(myViewer->GetNavigatorCursor(), zNavigator::kNoCursor);
        EXPECT_EQ(zCtrlFind::GetContextFolder(theDocument, theNavigator, myViewer->GetNavigatorCursor()),
                  c.myBrowsed == theTop ? theArea : zOID());
        const cOffer theOffer = Collect();
        EXPECT_EQ(theOffer.myDomains, c.myDomains);
        EXPECT_EQ(theOffer.myFirst, 0);
        EXPECT_TRUE(theOffer.myFolder.IsNull());
        // Closes the viewer and with it the navigator, before the next case makes its own;
        // theNavigator must not be used after this.
        myViewer.reset();
    }
    // With no navigator there is no browser to ask, and the answer is a null identifier.
    EXPECT_TRUE(zCtrlFind::GetContextFolder(theDocument, nullptr, zNavigator::kNoCursor).IsNull());
}

TEST_F(FindControllerTest, InEarlierResultsTheFoldersThatWereSearchedAreOfferedToo)
{
    const zOID theNews = ServiceFolder(1, "News");
    const zOID theSports = ServiceFolder(2, "Sports");
    zSimplezOIDList theSearched;
    theSearched.Append(theNews);
    theSearched.Append(theSports);
    const zOID theResults = zQueryResultsFolder::CreateWithFolders(theSearched, "storm", 0, zOID());
    {
        // The inner block gives up the lock before the viewer is shown and Collect takes its own.
        zItemLocker theLocker(theResults);
        theLocker.GetPtrAs<zItem>()->SetTitle("Storms");
    }
    Show(theResults);
    const cOffer theOffer = Collect();
    // The results folder comes first under its title. The folders searched for it form one domain
    // named by their titles, "News, Sports", not by a count as selected folders are.
    EXPECT_EQ(theOffer.myDomains, (std::vector<cDomain>{{"Storms", {theResults}}, {"News, Sports", {theNews, theSports}}}));
    EXPECT_EQ(theOffer.myFirst, 0);
    EXPECT_EQ(theOffer.myFolder, theResults) << "searched again, within its results";

    // A saved search offers only itself.
    {
        zItemLocker theLocker(theResults);
        // The viewer stays the same: Collect looks at the item again, so the change takes effect
        // without another Show.
        theLocker.GetPtrAs<zQueryResultsFolder>()->SetSerf(true);
    }
    EXPECT_EQ(Collect().myDomains, (std::vector<cDomain>{{"Storms", {theResults}}}));
}

TEST_F(FindControllerTest, TheSearchFolderRequestTakesOnlyFoldersThatCanBeSearched)
{
    const zOID theNews = ServiceFolder(1, "News");
    const zOID theLocal = zFolder::CreateNew(zItem::Secondary::With, 4101, true);
    const zOID theDocument = Document(1, theNews);
    zSearchFolderList theList;
    // One folder that can be searched and three targets that must be refused: a local folder, a
    // document and a null identifier.
    for (const zOID& theID : {theNews, theLocal, theDocument, zOID()}) {
        zOIDObject theTarget(theID);
        uint16_t theOut = 0;
        // The result is 1 for the refused targets as well, so one of them does not end the request
        // for the rest.
        EXPECT_EQ(zCommandDict::Dispatch(zCtrlFind::kAddSearchFolder, zCommandDict::ItemTarget, &theTarget, &theList, 0,
                                         &theOut),
                  1)
            << "the request goes on to the other viewers";
    }
    const auto theIDs = theList.myFolders.GetIDs();
    // Four requests leave one entry, and a refused target adds no empty one.
    EXPECT_EQ(std::vector<zOID>(theIDs.begin(), theIDs.end()), std::vector<zOID>{theNews});
}

}   // namespace
