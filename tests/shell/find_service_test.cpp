// Find against the real local service: a service area that the store lacks is fetched before it
// is offered, one the service does not have is left out, a folder selected inside the viewer that
// is only known by its id is fetched too, and in the address book Find asks once for the member
// directory's search.

#include "browsers/address_book_browser.h"
#include "protocol/item_request.h"
#include "query/domain.h"
#include "shell/command_dict.h"
#include "shell/ctrl_find.h"
#include "tests/e2e/e2e_fixture.h"
#include "viewers/inspector_director.h"
#include "viewers/inspect_parameters.h"
#include "viewers/item_viewer.h"

namespace {

const std::map<std::string, std::string> kTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-news/folder.txt", "Title: News\n"},
    {"top/20-sports/folder.txt", "Title: Sports\n"},
    {"top/30-search/folder.txt", "Id: MEMBERDIRECTORYSERFZOID\nTitle: Member Search\n"},
};

zInspectParameters RecordFor(const zOID& theItem)
{
    zInspectParameters theRecord;
    theRecord.myItemzOID = theItem;
    theRecord.myBookDesignID = 24;
    return theRecord;
}

class FindServiceTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        const std::map<std::string, zOID> theIDs = Seed(kTree);
        myNews = theIDs.at("top/10-news");
        mySports = theIDs.at("top/20-sports");
        StartService();
        StartClient();
        myRecorder->ClearRecords();
    }
    void TearDown() override
    {
        myViewer.reset();
        EndToEndTest::TearDown();
    }

    // A document of the service, here already, filed under theArea.
    static zOID Document(const zOID& theArea)
    {
        const zOID theID{4101, 0, 0, 0, 9, 1};
        zItem::Create(theID, 4);
        zItemLocker theLocker(theID);
        auto* theItem = theLocker.GetPtrAs<zItem>();
        theItem->SetStateFlags(zStorable::kFromService, true);
        theItem->SetProduct(theArea);
        return theID;
    }
    zVWItem& Show(const zOID& theItem)
    {
        myViewer = std::make_unique<zVWItem>(nullptr, nullptr, nullptr, nullptr, zVWItem::kViewerType, RecordFor(theItem));
        return *myViewer;
    }
    // The fetch waits under a hidden dialog that ends by itself.
    void LetTheFetchRun() { myDriver->AnswerNextDialog([](cDialogBox&) {}); }
    uint16_t Find()
    {
        uint16_t theOut = 0;
        return myViewer->DoCommandDictionaryFirst(zCtrlFind::kFind, nullptr, 0, &theOut);
    }
    std::vector<uint16_t> NoticeNumbers() const
    {
        std::vector<uint16_t> theNumbers;
        for (const cLogPresenter::Record& r : myRecorder->GetRecords())
            theNumbers.push_back(r.myNumber);
        return theNumbers;
    }

    zOID myNews;
    zOID mySports;
    std::unique_ptr<zVWItem> myViewer;
};

TEST_F(FindServiceTest, AServiceAreaTheStoreLacksIsFetchedAndTheSearchStarts)
{
    ASSERT_FALSE(IsStored(myNews));
    Show(Document(myNews));
    LetTheFetchRun();
    // The search starts: the service has no search form for it, and the Find dialog says so.
    myDriver->AnswerNextMessageBox(1);
    EXPECT_EQ(Find(), 0);
    EXPECT_TRUE(IsStored(myNews));
    ASSERT_FALSE(myDriver->GetSeen().empty());
    EXPECT_EQ(myDriver->GetSeen().back().myTitle.Std(), "Unable To Search");
    EXPECT_EQ(myDriver->GetSeen().back().myText.Std(), "There is no Default Query Manager on this port!");
}

TEST_F(FindServiceTest, AnAreaTheServiceDoesNotHaveIsLeftOut)
{
    const zOID theMissing{4101, 0, 0, 0, 0x7E, 0x77};
    Show(Document(theMissing));
    LetTheFetchRun();
    EXPECT_EQ(Find(), 0);
    EXPECT_FALSE(IsStored(theMissing));
    EXPECT_EQ(NoticeNumbers(), std::vector<uint16_t>{zCtrlFind::kNothingToSearch}) << Notices();
}

TEST_F(FindServiceTest, AFolderOnlyKnownByItsIdIsFetchedBeforeItJoinsTheSelectedFolders)
{
    ASSERT_FALSE(IsStored(mySports));
    zSimplezOIDList theList;
    LetTheFetchRun();
    EXPECT_EQ(zCtrlFind::AddSearchFolder(mySports, theList), 1);
    EXPECT_TRUE(IsStored(mySports));
    ASSERT_EQ(theList.GetCount(), 1);
    EXPECT_EQ(theList[0], mySports);

    const uint64_t theMark = myService.TraceMark();
    EXPECT_EQ(zCtrlFind::AddSearchFolder(mySports, theList), 1);
    EXPECT_EQ(RequestsSince(theMark, zItemRequestSM::kClassID), 0u) << "held now: not asked again";
}

TEST_F(FindServiceTest, FindInTheAddressBookAsksOnceForTheMemberDirectorysSearch)
{
    ASSERT_FALSE(IsStored(kMemberDirectorySerfzOID));
    zVWAddressBookBrowser theBrowser(nullptr, nullptr, nullptr, nullptr, zVWAddressBookBrowser::kViewerType);
    uint16_t theOut = 0;
    EXPECT_EQ(zCommandDict::Dispatch(zCtrlFind::kFind, zCtrlFind::kAddressBookType, &theBrowser, nullptr, 1, &theOut),
              zCommandDict::kNoHandler);
    EXPECT_EQ(theOut, 1);
    EXPECT_EQ(zCommandDict::Dispatch(zCtrlFind::kFind, zCtrlFind::kAddressBookType, &theBrowser, nullptr, 0, &theOut), 0);
    EXPECT_TRUE(theBrowser.IsRequestPending());
    const uint16_t theWaiters = zReplicateWaiter::GetLiveCount();
    theBrowser.OpenMemberDirectorySearch();
    EXPECT_EQ(zReplicateWaiter::GetLiveCount(), theWaiters) << "not asked again while the first is on its way";
    ASSERT_TRUE(Eventually([&] { return !theBrowser.IsRequestPending(); }));
    EXPECT_TRUE(IsStored(kMemberDirectorySerfzOID));
    // Here with its list now, it opens in a window of its own.
    EXPECT_NE(zInspectorDirector::FindForItem(kMemberDirectorySerfzOID), nullptr) << Notices();
    EXPECT_FALSE(theBrowser.IsRequestPending());
    // Its design comes from the service; then the window is built.
    EXPECT_TRUE(Eventually([] {
        zInspectorDirector* director = zInspectorDirector::FindForItem(kMemberDirectorySerfzOID);
        auto* viewer = director ? dynamic_cast<zVWItem*>(director->GetViewer(0)) : nullptr;
        return viewer && viewer->IsState(zVWView::VW_LAID_OUT_STATE);
    })) << Notices();
}

}   // namespace
