// The item viewer's loading: a viewer that waits for the service is built when its waiter's notice
// says the item is there, and reports the service's refusal or an item still missing by closing
// its window, or embedded by the refusal's name in the text pane it stands in; the notices that
// rebuild only under their conditions; the price of surcharged content agreed to before it is
// asked for.
#include "viewers/item_viewer.h"

#include "items/item.h"
#include "documents/document.h"
#include "platform/frame/kes_general.h"
#include "protocol/connection_helper.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/status_response.h"
#include "protocol/waiter_notifyee.h"
#include "shell/surcharge.h"
#include "tests/viewers/item_window_fixture.h"
#include "viewers/text_pane.h"

namespace {

constexpr int32_t kDesign = 91;
constexpr uint16_t kPlainItemClass = 1;
constexpr uint16_t kYPOS = 300;

// Waiting is staged here without any connection: OpenWaiting makes a viewer whose record says its
// load is pending, WaiterFor makes a waiter the test controls, and Tell delivers that waiter's
// notice at once. Embedded viewers go through OpenEmbedding, which builds a top with a free
// element, and Embed, which fills it.
class ItemViewerLoadingTest : public ItemWindowTest {
protected:
    // One leaf under the item viewer, so that a build has a child to make.
    static std::unique_ptr<zBDItem> ItemDesign(int32_t theNumber)
    {
        return Design(theNumber, Layout(1, 1, {{zVWItem::kViewerType, 1, {}}, {kTestLeaf, 2, {}}}));
    }

    // A top item viewer of theItem in a new window that still waits for its load, as the factory
    // leaves one that has asked the service.
    zVWItem& OpenWaiting(const zOID& theItem)
    {
        zViewerWindow* window = nullptr;
        zInspectParameters record = OpenRecord(theItem, zViewerWindow::kItemWindowStyle, window);
        // The flag has to be in the record before the viewer is constructed from it. Without it
        // the viewer would not count as waiting, and the tests of a pending load would start from
        // the wrong state.
        record.myStateFlags = zVWItem::kLoadPending;
        auto viewer = std::make_unique<zVWItem>(nullptr, nullptr, record.myLayout->GetFirstElement(), nullptr,
                                                zVWItem::kViewerType, record);
        // The reference is taken before the move, after which the window owns the viewer. It is
        // good only until that window closes.
        zVWItem& shown = *viewer;
        window->TakeViewer(std::move(viewer));
        return shown;
    }

    // A waiter for theItem that the test ends itself: no circuit, nothing outstanding; it says it
    // still awaits the item while myAwaiting is set.
    class TestWaiter : public zReplicateWaiter {
    public:
        explicit TestWaiter(const zOID& theItem) : zReplicateWaiter(theItem, zReplicateParameters(0x2C0, 6), 6, nullptr) {}
        // Both conditions count: a waiter never claims another item, and it claims its own only
        // while the test leaves myAwaiting set. kCmdRebuildWhenArrived is the notice whose test
        // turns on this answer.
        bool IsWaitingFor(const zOID& theID) const override { return myAwaiting && theID == GetItem(); }
        bool myAwaiting = false;
    };
    // The waiters are held by pointer, so a reference returned earlier stays good when the vector
    // grows. The answer is passed on as a bare pointer to the caller's object; callers that give
    // one clear myWaiters while that object is still in scope.
    TestWaiter& WaiterFor(const zOID& theItem, zServiceMessage* theAnswer = nullptr)
    {
        myWaiters.push_back(std::make_unique<TestWaiter>(theItem));
        myWaiters.back()->SetAnswer(theAnswer);
        return *myWaiters.back();
    }

    // Registers the viewer, delivers and unregisters in one step. Clearing the notifyees lets the
    // same waiter be told of again with one notice each time, and leaves it no pointer to a viewer
    // whose window the notice may have closed.
    void Tell(zVWItem& theViewer, uint16_t theCommand, zReplicateWaiter& theWaiter)
    {
        theWaiter.AddBureaucratNotifyee(&theViewer, theCommand, zWaiterNotifyee::kAlways);
        theWaiter.Deliver();
        theWaiter.ClearNotifyees();
    }

    void TearDown() override
    {
        // The waiters go before the base class takes down what the windows and the store stand on.
        myWaiters.clear();
        ItemWindowTest::TearDown();
    }

    // A top viewer of an item, built, whose layout's second element embeds an item viewer (no
    // ZOIDPROP: the build makes none) at 12, 8 with a border.
    zVWItem& OpenEmbedding()
    {
        const zOID item = StoreDesignAndItem(
            Design(kDesign, Layout(1, 1, {{zVWItem::kViewerType, 1, {}},
                                          {zVWItem::kViewerType, 2, {{kXPOS, 12u}, {kYPOS, 8u}, {kBORDERWIDTH, 2u}}},
                                          {kTestLeaf, 3, {}}})),
            "Minutes");
        zVWItem& top = OpenWaiting(item);
        // The rebuild command is sent by hand with no waiter behind it. The second element names
        // no item and so gets no viewer, which leaves its place free for Embed.
        top.HandleCommand(zVWItem::kCmdRebuild, nullptr, 0);
        EXPECT_TRUE(top.IsState(zVWView::VW_LAID_OUT_STATE));
        return top;
    }

    // An item viewer of theItem for the top's second element, as the builder makes one, after its
    // loading has started: it may build, or waits as one that shares the top's request.
    zVWItem& Embed(zVWItem& theTop, const zOID& theItem, bool theIsWaiting)
    {
        zInspectParameters record;
        record.myItemzOID = theItem;
        record.myLayout = theTop.GetLayout();
        record.myOwnsIndexBlock = 1;
        // The element after the first is the embedded viewer's in OpenEmbedding's layout. The top
        // must therefore come from there, since a layout with another order would give a wrong
        // element here.
        const zBDElem* element = theTop.GetLayout()->GetFirstElement()->GetNext();
        auto viewer = std::make_unique<zVWItem>(&theTop, &theTop, element, &myIndexBlock, zVWItem::kViewerType, record);
        zVWItem& embedded = *viewer;
        // The viewer joins the top before its loading starts, so that it already has its enclosure
        // and its place when StartLoading runs.
        theTop.AddSubviewer(std::move(viewer));
        // With the pending mark off, StartLoading finds nothing to wait for and answers false even
        // for an item that is absent. Only afterwards is the mark set to what the caller asked
        // for.
        embedded.SetLoadPending(false);
        EXPECT_FALSE(embedded.StartLoading(0, nullptr));
        embedded.SetLoadPending(theIsWaiting);
        return embedded;
    }

    std::vector<std::unique_ptr<TestWaiter>> myWaiters;
    // The embedded viewers are given a pointer to this, so it is a member that outlives Embed
    // rather than a local of it.
    uint16_t myIndexBlock = 1;
};

}   // namespace

TEST_F(ItemViewerLoadingTest, TheWaitersNoticeBuildsTheViewerWhenTheItemIsInTheStore)
{
    const zOID item = StoreDesignAndItem(ItemDesign(kDesign), "Minutes");
    zVWItem& viewer = OpenWaiting(item);
    ASSERT_FALSE(viewer.IsState(zVWView::VW_LAID_OUT_STATE));
    TestWaiter& waiter = WaiterFor(item);
    // The viewer is made to remember the waiter, so that the check after the rebuild can show that
    // it has dropped it.
    viewer.SetPendingWaiter(&waiter);

    Tell(viewer, zVWItem::kCmdRebuild, waiter);
    EXPECT_TRUE(viewer.IsState(zVWView::VW_LAID_OUT_STATE));
    EXPECT_FALSE(viewer.IsLoadPending());
    EXPECT_EQ(viewer.GetPendingWaiter(), nullptr) << "forgotten at the end of the rebuild";
    EXPECT_EQ(CountNotices(zVWItem::kNotFetchedNotice) + CountNotices(zVWItem::kNotInStoreNotice), 0u);
    // A window closes only when the queued work runs. Counting after that shows that no closing
    // was left behind by the rebuild.
    myDriver->RunUntilIdle();
    EXPECT_EQ(myApplication->GetDocWindowCount(), 1u);
}

TEST_F(ItemViewerLoadingTest, ARefusalOrAnItemStillMissingIsReportedAndClosesTheWindow)
{
    struct Case {
        const char* myName;
        uint16_t myStatus;   // 0: no answer
        bool myStored;
        uint16_t myNotice;
    };
    // The first three rows have the item in the store and are still refused, so the service's
    // status outranks what is held. In the last row no status speaks, and the absent item alone
    // brings the other notice.
    const Case cases[] = {
        {"the item does not exist", zStatusResponseSM::kNonexistentItem, true, zVWItem::kNotFetchedNotice},
        {"no permission to read it", zStatusResponseSM::kReadPermissions, true, zVWItem::kNotFetchedNotice},
        {"the user did not connect", zStatusResponseSM::kCircuitClosed, true, zVWItem::kNotFetchedNotice},
        {"an answer without the item", 0, false, zVWItem::kNotInStoreNotice},
    };
    const zOID stored = StoreDesignAndItem(ItemDesign(kDesign), "Minutes");
    const zOID absent{4101, 0, 0, 0, 1, 77};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        const zOID item = c.myStored ? stored : absent;
        zVWItem& viewer = OpenWaiting(item);
        // The object is made even when the status is 0, but then the waiter is given null instead,
        // which stands for no answer at all.
        zStatusResponseSM answer(c.myStatus);
        TestWaiter& waiter = WaiterFor(item, c.myStatus ? &answer : nullptr);
        // Notices pile up from one case to the next, so each case is measured against the count
        // just before it.
        const size_t before = CountNotices(c.myNotice);
        Tell(viewer, zVWItem::kCmdRebuild, waiter);
        EXPECT_EQ(CountNotices(c.myNotice), before + 1);
        myDriver->RunUntilIdle();
        EXPECT_EQ(myApplication->GetDocWindowCount(), 0u) << "the window that waited is closed";
        myWaiters.clear();
    }
}

TEST_F(ItemViewerLoadingTest, TheSmallerNoticesRebuildOnlyUnderTheirConditions)
{
    const zOID item = StoreDesignAndItem(ItemDesign(kDesign), "Minutes");
    {
        SCOPED_TRACE("8646 while the waiter still awaits the item, then once it no longer does");
        zVWItem& viewer = OpenWaiting(item);
        TestWaiter& waiter = WaiterFor(item);
        // The item is in the store from the start, so it is the waiter's word alone that holds
        // this rebuild back. The same viewer is told twice, and builds only at the second notice.
        waiter.myAwaiting = true;
        Tell(viewer, zVWItem::kCmdRebuildWhenArrived, waiter);
        EXPECT_FALSE(viewer.IsState(zVWView::VW_LAID_OUT_STATE));
        waiter.myAwaiting = false;
        Tell(viewer, zVWItem::kCmdRebuildWhenArrived, waiter);
        EXPECT_TRUE(viewer.IsState(zVWView::VW_LAID_OUT_STATE));
        // The window is closed before the next block opens the same item again. The viewer
        // reference above is dead from here on.
        zInspectorDirector::FindForItem(item)->CloseAll(true, 0);
        myDriver->RunUntilIdle();
    }
    {
        SCOPED_TRACE("8642 before the item is in the store, 8640 in any case");
        const zOID absent{4101, 0, 0, 0, 1, 78};
        zVWItem& viewer = OpenWaiting(absent);
        // This waiter awaits nothing, as myAwaiting starts false, so only the missing item can
        // stop the rebuild.
        Tell(viewer, zVWItem::kCmdRebuildWhenStored, WaiterFor(absent));
        EXPECT_FALSE(viewer.IsState(zVWView::VW_LAID_OUT_STATE));
        zVWItem& stored = OpenWaiting(item);
        Tell(stored, zVWItem::kCmdRebuildWhenStored, WaiterFor(item));
        EXPECT_TRUE(stored.IsState(zVWView::VW_LAID_OUT_STATE));
        // Laid out already: the notice builds nothing again.
        const int32_t subviewers = stored.GetSubviewerCount();
        Tell(stored, zVWItem::kCmdRebuildUnlessLaidOut, WaiterFor(item));
        EXPECT_EQ(stored.GetSubviewerCount(), subviewers);
    }
}

TEST_F(ItemViewerLoadingTest, OffLineAViewerOfAHeldItemBuildsAtOnceWithoutAWaiter)
{
    const zOID item = StoreDesignAndItem(ItemDesign(kDesign), "Minutes");
    zVWItem& viewer = OpenWaiting(item);
    // False means that there is nothing to wait for and the caller may build at once. The call
    // also takes off the pending mark that OpenWaiting put in the record.
    EXPECT_FALSE(viewer.StartLoading(0, nullptr));
    EXPECT_FALSE(viewer.IsLoadPending());
    EXPECT_EQ(viewer.GetPendingWaiter(), nullptr);
}

TEST_F(ItemViewerLoadingTest, SurchargedContentIsAskedForOnlyWhenTheUserAgreesToItsPrice)
{
    myDesignzOID = StoreDesign(ItemDesign(kDesign));
    ReopenStore();
    // A document whose priced content is not here yet.
    const zOID priced = zDocument::CreateNew(false, zDocument::kItemType, 4101);
    {
        // The block ends the lock before a viewer is opened on the document.
        zItemLocker locker(priced);
        auto* document = locker.GetPtrAs<zDocument>();
        document->SetTitle("Priced");
        document->SetDocSurcharge(100);
        // The content is first given a kind and then marked as not held for that same kind. The
        // two values must agree, or IsContentHeld would not turn false and no price would be
        // asked.
        document->SetContentKind(0x0200);
        document->ClearContentHeld(0x0200);
        ASSERT_FALSE(document->IsContentHeld());
        ASSERT_EQ(document->GetSurcharge(2), 100);
    }
    zVWItem& viewer = OpenWaiting(priced);
    ASSERT_TRUE(viewer.IsLoadPending());
    const size_t boxes = myNotices.GetCount();

    // Answers are queued ahead, because the box is put up and answered inside StartLoading.
    myNotices.AnswerNextBox(zCheckSurcharge::kCancel);
    try {
        viewer.StartLoading(0, nullptr);
        ADD_FAILURE() << "a refused price must stop the loading";
    } catch (const xKesGeneral& e) {
        EXPECT_EQ(e.GetCode(), zVWItem::kUserDeclinedNotice);
        EXPECT_EQ(e.GetSpareWord(), 1) << "answered already: nothing more is said";
    }
    // A refusal leaves the viewer waiting as before, which is what lets the same viewer be asked
    // again below.
    EXPECT_TRUE(viewer.IsLoadPending());

    // Agreed: the loading goes on to ask for the connection, which the user refuses.
    myNotices.AnswerNextBox(2);
    myDriver->AnswerNextDialog([](cDialogBox& d) { cUiDriver::PressButton(d, zConnectionHelper::kCancel); });
    EXPECT_THROW(viewer.StartLoading(0, nullptr), xUserDidntConnect);
    // An empty queue proves that the dialog really came up, and so that the loading got past the
    // price.
    EXPECT_EQ(myDriver->GetPendingAnswerCount(), 0u);
    // One box for each StartLoading: from n before the first call to n + 1 after the refusal and n
    // + 2 after the agreement. The connection dialog is not among them.
    EXPECT_EQ(myNotices.GetCount(), boxes + 2) << "asked each time";
}

TEST_F(ItemViewerLoadingTest, OffLineAnItemNotHeldAsksToConnectAndARefusalIsAlreadyAnswered)
{
    myDesignzOID = StoreDesign(ItemDesign(kDesign));
    ReopenStore();
    // A service's item whose secondary record is not here.
    const zOID partial = zItem::Create(zOID{4101, 0, 0, 0, 2, 40}, kPlainItemClass);
    {
        zItemLocker locker(partial);
        // Clearing one part is enough for IsContentHeld to turn false, so the item exists in the
        // store and still counts as not held.
        locker.GetPtrAs<zItem>()->ClearContentHeld(0x80);
        ASSERT_FALSE(locker.GetPtrAs<zItem>()->IsContentHeld());
    }
    // Both ways out of the dialog that do not connect must end alike: the same exception, no
    // further notice, and a viewer that still waits but has no waiter.
    for (const uint16_t answer : {zConnectionHelper::kCancel, zConnectionHelper::kAddToInbox}) {
        SCOPED_TRACE(answer);
        zVWItem& viewer = OpenWaiting(partial);
        const size_t notices = myNotices.GetCount();
        myDriver->AnswerNextDialog([&](cDialogBox& d) { d.EndDialog(answer); });
        // Starts at 0, so that a 1 afterwards can only have come from the caught exception.
        uint16_t spare = 0;
        try {
            viewer.StartLoading(0, nullptr);
            ADD_FAILURE() << "a refusal must stop the loading";
        } catch (const xUserDidntConnect& e) {
            spare = e.GetSpareWord();
        }
        EXPECT_EQ(spare, 1) << "the question was the answer: nothing more is said";
        EXPECT_EQ(myDriver->GetPendingAnswerCount(), 0u);
        EXPECT_EQ(myNotices.GetCount(), notices);
        EXPECT_TRUE(viewer.IsLoadPending());
        EXPECT_EQ(viewer.GetPendingWaiter(), nullptr);
        // Each pass opens a window of its own on the same item, so the one from this pass is
        // closed first.
        viewer.GetInspectorDirector()->CloseAll(true, 0);
        myDriver->RunUntilIdle();
    }
}

TEST_F(ItemViewerLoadingTest, UntilItIsBuiltAnEmbeddedViewerStandsInAnEmptyTextPaneAtItsPlace)
{
    zVWItem& top = OpenEmbedding();
    // The embedded viewer shows the top's own item, which is in the store, so the rebuild further
    // down can succeed.
    zVWItem& embedded = Embed(top, top.GetItemzOID(), false);
    auto* standIn = dynamic_cast<zTextPane*>(embedded.GetOwnPane());
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->GetText(), "");
    EXPECT_TRUE(standIn->IsVisible());
    EXPECT_EQ(embedded.GetBorderPane(), nullptr) << "a stand-in has no border";
    const cRect place = standIn->GetRect();
    EXPECT_EQ(place.GetWidth(), zVWItem::kStandInWidth);
    EXPECT_EQ(place.GetHeight(), zVWItem::kStandInHeight);

    embedded.HandleCommand(zVWItem::kCmdRebuild, nullptr, 0);
    EXPECT_TRUE(embedded.IsState(zVWView::VW_LAID_OUT_STATE));
    EXPECT_EQ(dynamic_cast<zTextPane*>(embedded.GetOwnPane()), nullptr) << "the build's pane replaced it";
    ASSERT_NE(embedded.GetBorderPane(), nullptr) << "the design's border comes with the build";
    EXPECT_EQ(embedded.GetBorderPane()->GetRect().GetTopLeft(), place.GetTopLeft());
}

TEST_F(ItemViewerLoadingTest, AnEmbeddedViewerWhoseItemIsRefusedSaysWhyInItsPaneAndStaysUnbuilt)
{
    struct Case {
        uint16_t myStatus;   // 0: no refusal in the answer
        bool myIsStored;
        const char* myText;  // null: the viewer is built
    };
    const Case cases[] = {
        {0, true, nullptr},
        {zStatusResponseSM::kNonexistentFolder, true, "KESERR_VW_SM_NONEXISTENTFOLDER"},
        {zStatusResponseSM::kNonexistentItem, true, "KESERR_VW_SM_NONEXISTENTITEM"},
        {zStatusResponseSM::kReadPermissions, true, "KESERR_VW_SM_READPERMISSIONS"},
        {zStatusResponseSM::kItemUnavailable, true, "KESERR_VW_SM_ITEMUNAVAILABLE"},
        {zStatusResponseSM::kNotSupported, true, "KESERR_VW_SM_NOTSUPPORTED"},
        {zStatusResponseSM::kInvalidRequest, true, "KESERR_VW_SM_INVALIDREQUEST"},
        {zStatusResponseSM::kCircuitAborted, true, "KESERR_VW_CONNECTIONFAILURE"},
        {zStatusResponseSM::kCircuitClosed, true, "KESERR_VW_USERDIDNTCONNECT"},
        {0, false, ""},
    };
    zVWItem& top = OpenEmbedding();
    const zOID absent{4101, 0, 0, 0, 1, 79};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.myStatus) + (c.myIsStored ? " stored" : " absent"));
        // The viewer waits as one that shares the top's request, so that the waiter's notice
        // decides its fate.
        zVWItem& embedded = Embed(top, c.myIsStored ? top.GetItemzOID() : absent, true);
        zStatusResponseSM answer(c.myStatus);
        TestWaiter& waiter = WaiterFor(embedded.GetItemzOID(), c.myStatus ? &answer : nullptr);
        const size_t notices = myNotices.GetCount();
        Tell(embedded, zVWItem::kCmdRebuild, waiter);
        myDriver->RunUntilIdle();
        EXPECT_EQ(myNotices.GetCount(), notices) << "no notice for an embedded viewer";
        EXPECT_EQ(myApplication->GetDocWindowCount(), 1u) << "the window stays";
        auto* standIn = dynamic_cast<zTextPane*>(embedded.GetOwnPane());
        if (c.myText) {
            ASSERT_NE(standIn, nullptr);
            EXPECT_EQ(standIn->GetText(), c.myText);
            EXPECT_FALSE(embedded.IsState(zVWView::VW_LAID_OUT_STATE));
        } else {
            EXPECT_EQ(standIn, nullptr);
            EXPECT_TRUE(embedded.IsState(zVWView::VW_LAID_OUT_STATE));
        }
        // Taking the viewer out leaves the element free for the next case, whose viewer is again
        // the top's child at index 0.
        top.RemoveSubviewerAt(0);
        myWaiters.clear();
    }
}
