// "The List" in a real store: keeping items updated through it, their subscriptions and tasks,
// what may be added to it directly, and its stored subscription list read back after a reopen.

#include "tasks/subscribe_task.h"
#include "tests/items/inbox_fixture.h"

namespace {

class ListFolderTest : public InboxTest {
protected:
    // The caller supplies the locker so that the lock outlives this call. The returned pointer
    // should be used only while that locker still holds the subscription.
    static zSubscription* SubscriptionOf(zItemLocker& theLocker, const zOID& theSubscription)
    {
        theLocker.Lock(theSubscription);
        return theLocker.GetPtrAs<zSubscription>();
    }
    // Takes the count under a locker of its own that ends with the call, so a test never holds the
    // task manager between two checks.
    uint16_t TaskListCount()
    {
        zItemLocker locker;
        return Get<zSMTaskManager>(locker, kTaskManagerzOID).GetTaskCount();
    }
};

TEST_F(ListFolderTest, KeepingAnItemUpdatedPutsItFirstWithOneSubscriptionAndInTheInbox)
{
    const zOID earlier = Document("Earlier", 0);
    const zOID item = Document("Kept", 0);
    // The repeated id is deliberate: keeping an item updated twice must add neither a second child
    // nor a second subscription, so three calls leave two of both.
    for (const zOID& id : {earlier, item, item}) {
        zItemLocker locker;
        Get(locker, id).Protect(false);
    }
    EXPECT_EQ(ChildrenOf(kListFolderzOID), (std::vector<zOID>{item, earlier}));
    ASSERT_EQ(List().GetSubscriptions().GetCount(), 2);
    const zOID subscription = List().FindSubscription(item);
    // The subscription list runs in the order of the children, newest first, while the Inbox check
    // below finds the same item at the end.
    EXPECT_EQ(List().GetSubscriptions()[0], subscription);
    EXPECT_EQ(ChildrenOf(kInboxFolderzOID).back(), item);
    zItemLocker locker;
    EXPECT_TRUE(Get(locker, item).IsSubscribed());

    // Its subscription's task waits in the Task List: the item lacks content the service has.
    zItemLocker held;
    zSubscription* kept = SubscriptionOf(held, subscription);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetItemzOID(), item);
    zItemLocker task(kept->GetTaskzOID());
    ASSERT_NE(task.GetPtrAs<zSMSubscribeTask>(), nullptr);
    EXPECT_EQ(task.GetPtrAs<zSMTask>()->GetStatus(), zSMTask::kQueued);
    // One waiting task for each of the two items; the second Protect of the same item queued no
    // third.
    EXPECT_EQ(TaskListCount(), 2);
}

TEST_F(ListFolderTest, AnItemThatHoldsItsContentQueuesNoUpdate)
{
    // The third argument is what sets this item apart from those of the test before, whose tasks
    // were queued. It still enters The List, but there is nothing to fetch.
    const zOID item = Document("Whole", 0, true);
    zItemLocker locker;
    Get(locker, item).Protect(false);
    EXPECT_TRUE(List().HasChild(item));
    EXPECT_EQ(TaskListCount(), 0);
}

TEST_F(ListFolderTest, StoppingTakesTheItemOutOfTheListAndTheInboxAndDeletesItsSubscription)
{
    const zOID item = Document("Kept", 0);
    const zOID other = NewLocalFolder();
    Link(other, item);   // a folder that keeps the item when the Inbox lets it go
    zItemLocker locker;
    zItem& kept = Get(locker, item);
    kept.Protect(false);
    const zOID subscription = List().FindSubscription(item);
    // Declared outside the block because the id is needed after the subscription is gone. The
    // block ends the test's own lock on the subscription before Unprotect has to delete it.
    zOID task;
    {
        zItemLocker held;
        task = SubscriptionOf(held, subscription)->GetTaskzOID();
    }
    kept.Unprotect();
    EXPECT_FALSE(kept.IsSubscribed());
    EXPECT_FALSE(List().HasChild(item));
    EXPECT_FALSE(Inbox().HasChild(item));
    EXPECT_EQ(List().GetSubscriptions().GetCount(), 0);
    // The ids are plain values and outlive their objects, so they can still be asked whether
    // anything is stored under them.
    EXPECT_FALSE(subscription.IsAvailable());
    EXPECT_FALSE(task.IsAvailable());
    EXPECT_EQ(TaskListCount(), 0);
}

TEST_F(ListFolderTest, OnlyListFoldersMayBeAddedDirectly)
{
    const zOID document = Document("Direct", 0);
    // A document gets into The List through Protect, as in the other tests, which also gives it a
    // subscription. Added directly it would be a child without one, so the call is refused.
    EXPECT_FALSE(List().AddChild(document, kNullzOID));
    EXPECT_EQ(ChildrenOf(kListFolderzOID), std::vector<zOID>{});
    zItemLocker locker;
    EXPECT_FALSE(Get(locker, document).HasParents());   // refused before it was touched

    const zOID nested = zListFolder::CreateNew();
    EXPECT_TRUE(List().AddChild(nested, kNullzOID));
    EXPECT_EQ(ChildrenOf(kListFolderzOID), std::vector<zOID>{nested});
    // A nested list folder is a child without a subscription, so the two counts need not agree.
    EXPECT_EQ(List().GetSubscriptions().GetCount(), 0);
    EXPECT_TRUE(List().RemoveChild(nested));
}

TEST_F(ListFolderTest, RemovingAChildWhoseSubscriptionIsMissingStillSucceeds)
{
    const zOID item = Document("Kept", 0);
    zItemLocker locker;
    Get(locker, item).Protect(false);
    const zOID subscription = List().FindSubscription(item);
    // Sets up the odd state, a child whose subscription is already gone. It is an ASSERT because
    // the removal below would otherwise only repeat the ordinary case.
    ASSERT_TRUE(List().RemoveSubscription(subscription));
    EXPECT_TRUE(List().RemoveChild(item));
    EXPECT_FALSE(List().HasChild(item));
}

TEST_F(ListFolderTest, TheListIsProtectedAndKeepsItsSubscriptionsAcrossAReopen)
{
    const zOID item = Document("Kept", 0);
    {
        zItemLocker locker;
        Get(locker, item).Protect(false);
    }
    const zOID subscription = List().FindSubscription(item);
    // The locker above ended with its block, so this test holds no lock on the item while the
    // store is closed and opened again.
    ReopenInbox();
    EXPECT_TRUE(List().IsExplicitProtection());
    EXPECT_EQ(List().GetDesignID(), zListFolder::kFolderDesign);
    ASSERT_EQ(List().GetSubscriptions().GetCount(), 1);
    // The same id as before shows that the subscription was read back and not made anew for the
    // item.
    EXPECT_EQ(List().FindSubscription(item), subscription);
    {
        zItemLocker held;
        zSubscription* read = SubscriptionOf(held, subscription);
        ASSERT_NE(read, nullptr);
        // The base pointer alone would not show that the stored record came back as its own class,
        // hence the cast.
        EXPECT_NE(dynamic_cast<zUpdateSubscription*>(read), nullptr);
        EXPECT_EQ(read->GetReserved(), 0);
    }

    // Taken out after the reopen, it is gone with its subscription.
    zItemLocker locker;
    Get(locker, item).Unprotect();
    EXPECT_FALSE(subscription.IsAvailable());
}

TEST_F(ListFolderTest, AnItemNotInTheStoreIsNeitherAddedNorRemoved)
{
    // This only forms an id; nothing is stored under it. Both calls below must cope with that, and
    // the child count shows that no entry was left behind.
    const zOID absent = ServiceID(0x4444);
    List().AddItem(absent);
    List().RemoveItem(absent);
    EXPECT_EQ(List().GetChildCount(), 0);
    EXPECT_FALSE(zListFolder::IsInListFolder(absent));
}

TEST_F(ListFolderTest, PruningTheTreeOfAKeptItemSparesWhatIsKeptUpdated)
{
    // A plain service item in a local folder: pruned on its own, it keeps only the item itself.
    const zOID folder = NewLocalFolder();
    const zOID loose = NewItem(ServiceID(0x501));
    const zOID kept = NewItem(ServiceID(0x502));
    Link(folder, loose);
    Link(folder, kept);
    {
        zItemLocker locker;
        Get(locker, kept).Protect(false);
    }
    // Without this check the later EXPECT_FALSE would prove nothing, as the item might never have
    // been in the secondary index.
    ASSERT_TRUE(loose.IsInStore(kSecondaryIndex));
    // Both items are linked into the same folder and differ only in the Protect call, so that
    // alone decides which one survives the pruning.
    EXPECT_TRUE(List().PruneTree(kept, folder));
    EXPECT_FALSE(loose.IsInStore(kSecondaryIndex));
    EXPECT_TRUE(kept.IsInStore(kSecondaryIndex));
}

} // namespace
