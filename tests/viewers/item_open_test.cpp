// Opening an item through its own open operation, off line: an item the store holds only in part
// opens after its wait with the layout asked for; for a surrogate the user is asked to connect,
// and a refusal leaves nothing behind.
#include "viewers/inspect_notifyee.h"

#include "bookdesign/bd_layout.h"
#include "items/item.h"
#include "items/item_surrogate.h"
#include "protocol/connection_helper.h"
#include "viewers/item_notifyee.h"
#include "tests/viewers/item_window_fixture.h"

namespace {

constexpr int32_t kDesign = 92;
constexpr uint16_t kPlainItemClass = 1, kREPLICATEPARAMSPROP = 364;

// Supplies a design whose two layouts can be told apart and items held only in part, so that a
// test can see whether the layout asked for survives the wait.
class ItemOpenTest : public ItemWindowTest {
protected:
    // A reading layout (criteria 1) and an editor's (2), told apart by their top's title.
    static std::unique_ptr<zBDItem> OpenDesign(int32_t theNumber)
    {
        // The viewers ask for no more than the record, which the store has.
        const KV recordOnly{kREPLICATEPARAMSPROP, uint32_t(0x40)};
        auto design = Design(theNumber, Layout(1, 1, {{zVWItem::kViewerType, 1, {{kTITLE, std::string("Reading")}, recordOnly}},
                                                      {kTestLeaf, 2, {}}}));
        design->AppendLayout(Layout(1, 2, {{zVWItem::kViewerType, 1, {{kTITLE, std::string("Editing")}, recordOnly}}}));
        return design;
    }

    // An item of the service that the store holds without its secondary record.
    static zOID StorePartOfServiceItem(uint8_t theNumber)
    {
        // The class is registered before an item of it is created, with the service as its origin.
        RegisterStorableClass(zReadTransferable<zItem>, kPlainItemClass, zDBConstructors::Origin::FromService);
        const zOID id = zItem::Create(zOID{4101, 0, 0, 0, 2, theNumber}, kPlainItemClass);
        zItemLocker locker(id);
        locker.GetPtrAs<zItem>()->SetTitle("Partial");
        // Clearing this flag is what makes the item count as partly held: IsContentHeld turns
        // false, which the test asserts before it opens the item.
        locker.GetPtrAs<zItem>()->ClearContentHeld(0x80);
        return id;
    }

    // Uses EXPECT because the fatal ASSERT macros of GoogleTest work only in functions that return
    // void, and this one returns the locker.
    static zItemLocker Lock(const zOID& theItem)
    {
        zItemLocker locker(theItem);
        EXPECT_NE(locker.GetPtrAs<zItem>(), nullptr);
        return locker;
    }
};

}   // namespace

TEST_F(ItemOpenTest, AnItemHeldInPartOpensAfterItsWaitWithTheLayoutAskedFor)
{
    myDesignzOID = StoreDesign(OpenDesign(kDesign));
    ReopenStore();
    for (uint32_t criteria : {1u, 2u}) {
        SCOPED_TRACE(criteria);
        // Each pass has an item of its own, numbers 11 and 12, so the second does not meet an item
        // already completed or shown by the first.
        const zOID item = StorePartOfServiceItem(uint8_t(10 + criteria));
        {
            zItemLocker locker = Lock(item);
            ASSERT_FALSE(locker.GetPtrAs<zItem>()->IsContentHeld());
            zInspectArguments arguments;
            arguments.mySupervisor = myApplication.get();
            arguments.myEnclosure = myFrame->GetClient();
            arguments.myDesign = zBookDesignID(kDesign);
            arguments.myCriteria = criteria;
            // The open may return before anything is shown; the viewer is looked for only after
            // the lock is released and the driver has run until idle.
            OpenItemInViewer(*locker.GetPtrAs<zItem>(), arguments);
        }
        myDriver->RunUntilIdle();
        zInspectorDirector* director = zInspectorDirector::FindForItem(item);
        ASSERT_NE(director, nullptr);
        auto* viewer = dynamic_cast<zVWItem*>(director->GetViewer(0));
        ASSERT_NE(viewer, nullptr);
        // Layout number and window title are checked separately: criteria 2 must give layout 2 and
        // the title "Editing", not fall back to the reading layout.
        EXPECT_EQ(viewer->GetLayout()->GetLayoutNumber(), criteria);
        EXPECT_EQ(director->GetViewerWindow()->GetTitle().View(), criteria == 1 ? "Reading" : "Editing");
        // The notifyee that carried the open across the wait must be gone once the viewer stands.
        EXPECT_EQ(zInspectNotifyee::GetLiveCount(), 0u);
        director->CloseAll(true, 0);
        myDriver->RunUntilIdle();
    }
}

TEST_F(ItemOpenTest, OffLineASurrogateAsksToConnectAndARefusalLeavesNothingAndSaysNothing)
{
    myDesignzOID = StoreDesign(OpenDesign(kDesign));
    ReopenStore();
    const zOID item{4101, 0, 0, 0, 2, 30};
    const zOID surrogate = zItemSurrogate::EnsureForItem(item);
    // Two ways of not connecting now; both must end the open without a notice, a window or a
    // notifyee.
    for (const uint16_t answer : {zConnectionHelper::kCancel, zConnectionHelper::kAddToInbox}) {
        SCOPED_TRACE(answer);
        const size_t before = myNotices.GetCount();
        // Queued before the open so that it is ready when the dialog appears. The lambda refers to
        // the loop's variable, so it has to run within this pass; the pending answer count below
        // confirms that it was used.
        myDriver->AnswerNextDialog([&](cDialogBox& d) { d.EndDialog(answer); });
        {
            zItemLocker locker = Lock(surrogate);
            // Opens through the surrogate's id, since the store has no item under the real one.
            OpenItemOnDesktop(*locker.GetPtrAs<zItem>(), kDesign, 1);
        }
        myDriver->RunUntilIdle();
        EXPECT_EQ(myDriver->GetPendingAnswerCount(), 0u) << "the user was asked";
        EXPECT_EQ(myNotices.GetCount(), before);
        EXPECT_EQ(myApplication->GetDocWindowCount(), 0u);
        EXPECT_EQ(zItemNotifyee::GetPendingCount(), 0u);
        EXPECT_EQ(zInspectNotifyee::GetLiveCount(), 0u);
    }
}

TEST_F(ItemOpenTest, TheItemsOwnOpenShowsItInAWindowOfItsOwnOnTheDesktop)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Held");
    {
        zItemLocker locker = Lock(item);
        // The item is held in full, so no wait comes between. The last argument, the open flags,
        // is 0 and must lead to layout 1, the reading one.
        locker.GetPtrAs<zItem>()->Open(-1, -1, kDesign, 0);
    }
    myDriver->RunUntilIdle();
    zInspectorDirector* director = zInspectorDirector::FindForItem(item);
    ASSERT_NE(director, nullptr);
    auto* viewer = dynamic_cast<zVWItem*>(director->GetViewer(0));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->GetLayout()->GetLayoutNumber(), 1) << "open flags 0 read the item";
    // The parent is the frame's client, so the window stands on the desktop and not inside another
    // viewer.
    EXPECT_EQ(director->GetViewerWindow()->GetParent(), myFrame->GetClient());
}
