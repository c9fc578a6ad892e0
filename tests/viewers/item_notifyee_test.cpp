// The notifyees of opens that wait for the service: the re-open when the awaited item has come,
// the section's design awaited as well, the outcomes of failed waits, packages confirmed by their
// answers, a newer open into the same window, an open in an embedded viewer's place, and the
// viewers and windows that take their pending notifyee with them.
#include "viewers/item_notifyee.h"

#include "items/item.h"
#include "items/item_surrogate.h"
#include "items/package.h"
#include "platform/ui/pane.h"
#include "protocol/list_response.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/small_responses.h"
#include "protocol/status_response.h"
#include "protocol/waiter_notifyee.h"
#include "tests/viewers/item_window_fixture.h"

namespace {

// The last test builds its outer design as kDesign + 1, which is 91, while the failed section wait
// writes 91 out and expects it to be absent from the store, so a new value here touches both.
constexpr int32_t kDesign = 90;
// CountNotices is asked for these numbers: the first goes with an item the service did not
// deliver, the second with a viewer that could not be opened.
constexpr uint16_t kNotFetched = 13400, kViewerFailed = 13402;

// Puts the waits in the test's hands: a test creates a notifyee, ends a wait through Tell and then
// looks at the viewers, notices and pending count, so the order of arrivals is set by the test and
// not by a service.
class ItemNotifyeeTest : public ItemWindowTest {
protected:
    // The one layout has number 1, so an open with criteria 1 finds it and an open with criteria 7
    // does not, which the test of the embedded viewer relies on.
    static std::unique_ptr<zBDItem> OpenDesign(int32_t theNumber)
    {
        return Design(theNumber, Layout(1, 1, {{zVWItem::kViewerType, 1, {{kRECTANGLE, cRect(10, 20, 310, 220)}}},
                                               {kTestLeaf, 2, {}}}));
    }

    // The application as supervisor and the frame's client as enclosure make this an open on the
    // desktop. Tests that aim at a window or a viewer change those members in the copy they get
    // back.
    zInspectArguments TopLevel(int32_t theDesign = kDesign) const
    {
        zInspectArguments arguments;
        arguments.mySupervisor = myApplication.get();
        arguments.myEnclosure = myFrame->GetClient();
        arguments.myDesign = zBookDesignID(theDesign);
        return arguments;
    }

    // A waiter for theItem that the test ends itself: no circuit, nothing outstanding.
    zReplicateWaiter& WaiterFor(const zOID& theItem)
    {
        // Each waiter has an allocation of its own, so a reference handed out earlier stays valid
        // when the vector grows.
        myWaiters.push_back(std::make_unique<zReplicateWaiter>(theItem, zReplicateParameters(0x12C0, 6), 6, nullptr));
        return *myWaiters.back();
    }

    // theWaiter tells theNotifyee theCommand, as a waiter does when its wait is over.
    void Tell(zReplicateWaiter& theWaiter, zItemNotifyee* theNotifyee, uint16_t theCommand,
              zServiceMessage* theAnswer = nullptr)
    {
        // Notifyee and answer must be in place before Deliver. The notifyee may be destroyed while
        // it is told, so the waiter, which lives on until TearDown, is cleared of it and
        // theNotifyee is not used again here. Running until idle lets posted work finish before
        // the test looks at the result.
        theWaiter.AddBureaucratNotifyee(theNotifyee, theCommand, zWaiterNotifyee::kWhenDone);
        theWaiter.SetAnswer(theAnswer);
        theWaiter.Deliver();
        theWaiter.ClearNotifyees();
        myDriver->RunUntilIdle();
    }

    // Null when the item has no director, which the tests read as "not opened".
    static zVWView* ShownViewer(const zOID& theItem)
    {
        zInspectorDirector* director = zInspectorDirector::FindForItem(theItem);
        return director ? director->GetViewer(0) : nullptr;
    }

    void TearDown() override
    {
        while (zItemNotifyee::GetPendingCount() != 0) {
            // Every test ends its notifyees; one left over is a fault of the test or the code.
            ADD_FAILURE() << "a notifyee is still pending";
            zItemNotifyee::ForgetSupervisor(myApplication.get());
            zItemNotifyee::ForgetSupervisor(nullptr);
        }
        // As members the waiters would otherwise live until the test object is destroyed, which is
        // after the base fixture has been taken down.
        myWaiters.clear();
        ItemWindowTest::TearDown();
    }

    // Owns the waiters until TearDown, so a test may keep using the reference it got from
    // WaiterFor.
    std::vector<std::unique_ptr<zReplicateWaiter>> myWaiters;
};

}   // namespace

TEST_F(ItemNotifyeeTest, TheArrivalOfTheDesignOpensTheItemAndEndsTheNotifyee)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    zItemNotifyee* notifyee =
        zItemNotifyee::Create(item, TopLevel(), nullptr, zItemNotifyee::Kind::Design, false);
    ASSERT_EQ(ShownViewer(item), nullptr);

    // A notifyee of kind Design is told by the waiter for the design, not by one for the item,
    // which is already stored.
    Tell(WaiterFor(myDesignzOID), notifyee, zItemNotifyee::kCmdArrived);

    EXPECT_NE(dynamic_cast<zVWItem*>(ShownViewer(item)), nullptr);
    EXPECT_EQ(zItemNotifyee::GetPendingCount(), 0u);
    // These flags belong to no single open, so a value left behind by the re-open would also steer
    // the next one.
    EXPECT_FALSE(zInspectFlags::theNoRestore) << "the re-open's flags are cleared afterwards";
    EXPECT_FALSE(zInspectFlags::theAbandon);
    EXPECT_EQ(zItemNotifyee::GetOpenPackageWaiter(), nullptr);
}

TEST_F(ItemNotifyeeTest, ADesignWaitForTheSectionsDesignOpensOnlyWhenThatOneHasCome)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    zItemNotifyee* notifyee =
        zItemNotifyee::Create(item, TopLevel(), nullptr, zItemNotifyee::Kind::Design, false);
    // From here on the design's own arrival is not enough: kCmdArrived must leave the notifyee
    // pending with nothing shown, and kCmdSectionArrived then opens the item.
    notifyee->SetWaitingForSection(true);

    Tell(WaiterFor(myDesignzOID), notifyee, zItemNotifyee::kCmdArrived);
    EXPECT_EQ(ShownViewer(item), nullptr);
    ASSERT_TRUE(zItemNotifyee::IsPending(notifyee));

    // The waiter is again one for the item's own design; it is the command that marks this as the
    // section's arrival.
    Tell(WaiterFor(myDesignzOID), notifyee, zItemNotifyee::kCmdSectionArrived);
    EXPECT_NE(ShownViewer(item), nullptr);
    EXPECT_EQ(zItemNotifyee::GetPendingCount(), 0u);
}

TEST_F(ItemNotifyeeTest, AFailedWaitEndsTheNotifyeeQuietlyOrWithTheNoticeOfTheServicesError)
{
    // Pairs the status that ends the wait with the notices it adds: none when the circuit went
    // away, one when the service refused the item.
    struct Case {
        uint16_t myStatus;
        size_t myNotices;
    };
    const Case cases[] = {
        {zStatusResponseSM::kCircuitAborted, 0}, {zStatusResponseSM::kCircuitClosed, 0},
        {zStatusResponseSM::kNonexistentItem, 1}, {zStatusResponseSM::kNonexistentFolder, 1},
        {zStatusResponseSM::kReadPermissions, 1}, {zStatusResponseSM::kItemUnavailable, 1},
        {zStatusResponseSM::kInvalidRequest, 1}, {zStatusResponseSM::kNotSupported, 1},
    };
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myStatus);
        // The item is in the store already, so a plain completion would open it. That nothing
        // opens below shows that the failure status is weighed before the store is asked.
        zItemNotifyee* notifyee = zItemNotifyee::Create(item, TopLevel(), nullptr, zItemNotifyee::Kind::Surrogate, false);
        // Notices add up over the loop, so each case compares with its own start: the two circuit
        // cases add 0 and the six others 1 each, 6 in the end.
        const size_t before = CountNotices(kNotFetched);
        zStatusResponseSM answer(c.myStatus);
        Tell(WaiterFor(item), notifyee, zItemNotifyee::kCmdArrived, &answer);
        EXPECT_EQ(CountNotices(kNotFetched), before + c.myNotices);
        EXPECT_EQ(zItemNotifyee::GetPendingCount(), 0u);
        EXPECT_EQ(ShownViewer(item), nullptr) << "nothing opened";
        EXPECT_EQ(myApplication->GetDocWindowCount(), 0u) << "the given-up open left no window";
    }
}

// The section's design only adds named styles: whatever ended its wait, the item opens in its own
// design, without a notice, and its re-open is marked so as not to ask for the section's again.
TEST_F(ItemNotifyeeTest, AFailedWaitForTheSectionsDesignStillOpensTheItemInItsOwn)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    // This design is never stored; the check of IsInStore below confirms that the item opened
    // without it.
    const zOID section = zBookDesignID(int32_t(91)).GetzOID();
    // The last two statuses give a notice when the wait for the item itself fails; for the
    // section's design they must stay silent.
    for (uint16_t status : {zStatusResponseSM::kCircuitAborted, zStatusResponseSM::kNonexistentItem,
                            zStatusResponseSM::kReadPermissions}) {
        SCOPED_TRACE(status);
        zItemNotifyee* notifyee = zItemNotifyee::Create(item, TopLevel(), nullptr, zItemNotifyee::Kind::Design, false);
        notifyee->SetWaitingForSection(true);
        // Counts notices of any number, not just kNotFetched, so a different message would fail
        // the test too.
        const size_t before = myNotices.GetCount();
        zStatusResponseSM answer(status);
        Tell(WaiterFor(section), notifyee, zItemNotifyee::kCmdSectionArrived, &answer);
        EXPECT_NE(dynamic_cast<zVWItem*>(ShownViewer(item)), nullptr);
        EXPECT_EQ(myNotices.GetCount(), before) << "no notice";
        EXPECT_EQ(zItemNotifyee::GetPendingCount(), 0u);
        EXPECT_FALSE(section.IsInStore());
        // Without this close the next pass would find the director of this one, and ShownViewer
        // would succeed even if the re-open had done nothing.
        zInspectorDirector::FindForItem(item)->CloseAll(true, 0);
        myDriver->RunUntilIdle();
    }
}

TEST_F(ItemNotifyeeTest, ASurrogateKeepsWaitingUntilItsItemIsInTheStore)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    const zOID absent{4101, 0, 0, 0, 0, 177};
    zItemNotifyee* notifyee = zItemNotifyee::Create(item, TopLevel(), nullptr, zItemNotifyee::Kind::Surrogate, false);
    // A completion of another request, a completion that leaves the surrogate in place, and a
    // status that is no failure, change nothing.
    Tell(WaiterFor(absent), notifyee, zItemNotifyee::kCmdArrived);
    // The waiter's id is that of a surrogate still standing for its item, so the completion has
    // brought nothing that could be opened.
    Tell(WaiterFor(zItemSurrogate::EnsureForItem(zOID{4101, 0, 0, 0, 2, 40})), notifyee, zItemNotifyee::kCmdArrived);
    // Unlike the statuses in the table of failed waits, this one must neither end the notifyee nor
    // open the item.
    zStatusResponseSM upToDate(zStatusResponseSM::kUpToDate);
    Tell(WaiterFor(absent), notifyee, zItemNotifyee::kCmdArrived, &upToDate);
    // An assertion, not an expectation, because the next Tell passes the same pointer on and must
    // not run with a notifyee that has ended.
    ASSERT_TRUE(zItemNotifyee::IsPending(notifyee));
    EXPECT_EQ(ShownViewer(item), nullptr);

    Tell(WaiterFor(item), notifyee, zItemNotifyee::kCmdArrived);
    EXPECT_NE(ShownViewer(item), nullptr);
    EXPECT_EQ(zItemNotifyee::GetPendingCount(), 0u);
}

TEST_F(ItemNotifyeeTest, APackageGoesOnOnlyWithAnAnswerThatConfirmsItsKeyItem)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    const zOID package = zPackage::CreateNew(zItem::Secondary::With, 4101, true);
    {
        // The inner scope gives the lock up before the notifyee is told about the package.
        zItemLocker locker(package);
        locker.GetPtrAs<zPackage>()->SetKeyItem(item);
    }
    zItemNotifyee* notifyee = zItemNotifyee::Create(item, TopLevel(), nullptr, zItemNotifyee::Kind::Package, false);

    // This answer does name the key item, but as removed from the package, so a mere search for
    // the id in the answer would wrongly confirm it.
    zListDeltaContentsSM removesKey(package, 0);
    removesKey.GetRemovedList().Append(item);
    Tell(WaiterFor(package), notifyee, zItemNotifyee::kCmdArrived, &removesKey);
    zItemUpToDateSM otherItem(1, zOID{4101, 0, 0, 0, 0, 178});
    Tell(WaiterFor(package), notifyee, zItemNotifyee::kCmdArrived, &otherItem);
    ASSERT_TRUE(zItemNotifyee::IsPending(notifyee));

    // The same kind of answer as the one before, now carrying the key item's id; the id alone
    // makes the difference between waiting on and ending.
    zItemUpToDateSM keyItem(2, item);
    Tell(WaiterFor(package), notifyee, zItemNotifyee::kCmdArrived, &keyItem);
    EXPECT_EQ(zItemNotifyee::GetPendingCount(), 0u);
}

TEST_F(ItemNotifyeeTest, TheWatchedWaiterIsForgottenWhenItsWaitIsOver)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    zReplicateWaiter& watched = WaiterFor(item);
    zItemNotifyee* notifyee = zItemNotifyee::Create(item, TopLevel(), &watched, zItemNotifyee::Kind::Surrogate, false);
    // The command drops the pointer to the watched waiter but does not end the notifyee, which is
    // why the test has to destroy it itself.
    Tell(watched, notifyee, zItemNotifyee::kCmdWatchedWaitOver);
    EXPECT_EQ(notifyee->GetWatchedWaiter(), nullptr);
    zItemNotifyee::DestroyIfPending(notifyee);
    zItemNotifyee::DestroyIfPending(notifyee);   // a second time does nothing
    EXPECT_EQ(zItemNotifyee::GetPendingCount(), 0u);
}

TEST_F(ItemNotifyeeTest, ADesignThatCanNeitherComeNorBeCompiledGivesUpTheOpenOnce)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    // No design is stored under this number, so the arrival told below is followed by a re-open
    // that still cannot find it.
    const int32_t missing = 999;
    zItemNotifyee* notifyee =
        zItemNotifyee::Create(item, TopLevel(missing), nullptr, zItemNotifyee::Kind::Design, false);
    const size_t before = CountNotices(kViewerFailed);
    Tell(WaiterFor(zBookDesignID(missing).GetzOID()), notifyee, zItemNotifyee::kCmdArrived);
    // Exactly one more notice, and no pending notifyee: the failed re-open must not start another
    // wait for the same design.
    EXPECT_EQ(CountNotices(kViewerFailed), before + 1);
    EXPECT_EQ(zItemNotifyee::GetPendingCount(), 0u);
    EXPECT_EQ(myApplication->GetDocWindowCount(), 0u);
}

TEST_F(ItemNotifyeeTest, ANewerOpenIntoTheSameWindowReplacesTheOneThatStillWaits)
{
    const zOID first = StoreDesignAndItem(OpenDesign(kDesign), "First");
    const zOID second = StoreItem("Second");
    zViewerWindow* window = nullptr;
    OpenRecord(first, zViewerWindow::kItemWindowStyle, window);
    zInspectArguments intoWindow = TopLevel();
    // The shared enclosure is what makes the second open replace the first; the items differ.
    intoWindow.myEnclosure = window;

    // Asked by the item each waits for, never by the address of one destroyed (which the next
    // notifyee may take).
    zItemNotifyee::Create(first, intoWindow, nullptr, zItemNotifyee::Kind::Surrogate, false);
    zItemNotifyee* newer = zItemNotifyee::Create(second, intoWindow, nullptr, zItemNotifyee::Kind::Surrogate, false);
    EXPECT_FALSE(zItemNotifyee::IsWaitingFor(first));
    EXPECT_TRUE(zItemNotifyee::IsPending(newer));
    EXPECT_EQ(zItemNotifyee::GetPendingCount(), 1u);

    // These two share an enclosure as well, the frame's client, yet both must stay, so equal
    // enclosures replace each other only when they are not the desktop.
    zItemNotifyee* firstOnDesktop = zItemNotifyee::Create(first, TopLevel(), nullptr, zItemNotifyee::Kind::Surrogate, false);
    zItemNotifyee* secondOnDesktop = zItemNotifyee::Create(second, TopLevel(), nullptr, zItemNotifyee::Kind::Surrogate, false);
    EXPECT_EQ(zItemNotifyee::GetPendingCount(), 3u) << "opens on the desktop do not replace each other";
    EXPECT_TRUE(zItemNotifyee::IsPending(firstOnDesktop));
    EXPECT_TRUE(zItemNotifyee::IsPending(newer));
    // Each notifyee left is ended by hand, since TearDown reports a pending one as a failure.
    zItemNotifyee::DestroyIfPending(firstOnDesktop);
    zItemNotifyee::DestroyIfPending(secondOnDesktop);
    zItemNotifyee::DestroyIfPending(newer);
}

TEST_F(ItemNotifyeeTest, AViewerOrWindowThatGoesTakesEveryPendingNotifyeeOfItsOwnWithIt)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    const zOID other = StoreItem("Other");
    TestWindowViewer& viewer = OpenWindow(item);
    zInspectArguments underViewer = TopLevel();
    // Two notifyees under one viewer show that the removal does not stop at the first match: 3 are
    // pending before ForgetSupervisor and 1 after it. The one kept waits for the same item, but
    // under the application.
    underViewer.mySupervisor = &viewer;
    zItemNotifyee::Create(other, underViewer, nullptr, zItemNotifyee::Kind::Surrogate, false);
    zItemNotifyee::Create(other, underViewer, nullptr, zItemNotifyee::Kind::Surrogate, false);
    zItemNotifyee* kept = zItemNotifyee::Create(other, TopLevel(), nullptr, zItemNotifyee::Kind::Surrogate, false);

    zItemNotifyee::ForgetSupervisor(&viewer);
    EXPECT_EQ(zItemNotifyee::GetPendingCount(), 1u);
    EXPECT_TRUE(zItemNotifyee::IsPending(kept));

    // The window of the item's director takes the notifyees of that item, temporary ids or not.
    zItemNotifyee::Create(item, TopLevel(), nullptr, zItemNotifyee::Kind::Surrogate, false);
    // Goes by the item of the window's director, not by supervisor: the notifyee just created
    // hangs under the application, like the kept one, and still has to go.
    zItemNotifyee::ForgetDirectorItem(WindowOf(viewer));
    EXPECT_FALSE(zItemNotifyee::IsWaitingFor(item));
    EXPECT_EQ(zItemNotifyee::GetPendingCount(), 1u);
    EXPECT_TRUE(zItemNotifyee::IsPending(kept));
    zItemNotifyee::DestroyIfPending(kept);
}

TEST_F(ItemNotifyeeTest, AnOpenInAnEmbeddedViewersPlaceGoesOnThereAndReportsItsOwnFailureAfterTheWait)
{
    // Criteria 1 matches the layout of kDesign, so the waiting item takes the place; criteria 7
    // matches none, so the linked item stays and one notice is added.
    struct Case {
        const char* myName;
        uint32_t myCriteria;
        bool myIsShown;
    };
    const Case cases[] = {
        {"shown in the viewer's place", 1, true},
        {"no layout for the criteria", 7, false},
    };
    const zOID shown = StoreItem("Minutes");
    const zOID linked = StoreItem("Agenda");
    // The re-open in the embedded place uses this design, while the enclosing item uses kDesign +
    // 1; both must be stored.
    StoreDesign(OpenDesign(kDesign));
    const zOID item = StoreDesignAndItem(Design(kDesign + 1, Layout(1, 1, {{zVWItem::kViewerType, 1, {}},
                                                                          {zVWItem::kViewerType, 2, {{kZOIDPROP, linked}}},
                                                                          {kTestLeaf, 3, {}}})),
                                         "Report");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        {
            zItemLocker locker(item);
            InspectItem(*locker.GetPtrAs<zItem>(), TopLevel(kDesign + 1));
        }
        auto* top = dynamic_cast<zVWItem*>(ShownViewer(item));
        ASSERT_NE(top, nullptr);
        auto* embedded = dynamic_cast<zVWItem*>(top->GetSubviewerAt(0));
        ASSERT_NE(embedded, nullptr);
        // As ShowItem asked while the design was still on its way.
        zInspectArguments inPlace = TopLevel();
        // Supervisor and enclosure together name the place: the embedded viewer to be replaced and
        // the pane of the outer viewer it sits in.
        inPlace.mySupervisor = embedded;
        inPlace.myEnclosure = top->GetDrawPane();
        inPlace.myCriteria = c.myCriteria;
        // Hands failures to the caller of the open. After the wait that caller has long returned,
        // so the failing case still expects a notice.
        inPlace.myPassesFailures = true;
        zItemNotifyee* notifyee = zItemNotifyee::Create(shown, inPlace, nullptr, zItemNotifyee::Kind::Design, false);
        const size_t before = CountNotices(kViewerFailed);

        Tell(WaiterFor(zBookDesignID(kDesign).GetzOID()), notifyee, zItemNotifyee::kCmdArrived);
        EXPECT_EQ(zItemNotifyee::GetPendingCount(), 0u);
        // Fetched anew, because a successful re-open puts another viewer in this place and the
        // earlier pointer must not be used.
        auto* now = dynamic_cast<zVWItem*>(top->GetSubviewerAt(0));
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->GetItemzOID(), c.myIsShown ? shown : linked);
        EXPECT_EQ(CountNotices(kViewerFailed), before + (c.myIsShown ? 0 : 1)) << "the re-open reports it";
        // Closes the outer window so that the next case starts again with the linked item in the
        // embedded place.
        zInspectorDirector::FindForItem(item)->CloseAll(true, 0);
        myDriver->RunUntilIdle();
    }
}
