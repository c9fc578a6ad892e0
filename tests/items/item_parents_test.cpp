// Parents and read state through the store: the parent list, the deletion of an item left in no
// folder, the walks over parents and children (cycles included), and the unread counts that a
// read state change carries up the folders.

#include "items/item_creation_context.h"
#include "items/item_surrogate.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/items/item_store_fixture.h"

namespace {

// kItem is a service id while the three folders are local, a difference that the local depth test
// relies on.
const zOID kItem{0x100u, 4101};
const zOID kFolder = zOID::Local(4101, 600);
const zOID kOuter = zOID::Local(4101, 601);
const zOID kOther = zOID::Local(4101, 602);

// The helpers take and release their own locker, so a test can call them between its blocks
// without keeping a lock on the folder or item.
class ItemParentsTest : public ItemStoreTest {
protected:
    // A protected, unread plain item.
    static void MakeUnread(const zOID& theID)
    {
        // Both settings are needed: with the read bit cleared but no protection, IsUnread stays
        // false.
        zItemLocker locker;
        zItem& item = Get(locker, theID);
        item.SetProtectionLevel({1, 0});
        item.SetRead(false);
    }
    static uint16_t UnreadOf(const zOID& theFolder)
    {
        zItemLocker locker;
        return Get<zFolder>(locker, theFolder).GetUnreadCount();
    }
    static uint16_t UnreadChildrenOf(const zOID& theFolder)
    {
        zItemLocker locker;
        return Get<zFolder>(locker, theFolder).GetUnreadChildrenCount();
    }
    // theChild in theFolder, both ways.
    static void Link(const zOID& theFolder, const zOID& theChild)
    {
        zItemLocker locker;
        Get<zFolder>(locker, theFolder).AdoptChild(theChild, kNullzOID);
    }
};

TEST_F(ItemParentsTest, AParentIsAddedOnceAndTheParentListIsStored)
{
    NewItem(kItem);
    NewFolder(kFolder);
    {
        zItemLocker locker;
        zItem& item = Get(locker, kItem);
        EXPECT_TRUE(item.AddParent(kFolder));
        EXPECT_FALSE(item.AddParent(kFolder));
        // No folder was made for kOuter in this test: a parent is listed by its id alone and need
        // not exist.
        EXPECT_TRUE(item.AddParent(kOuter));
        EXPECT_TRUE(item.HasState(zStorable::kChanged));
    }
    ReopenItems();
    zItemLocker locker;
    zItem& item = Get(locker, kItem);
    ASSERT_EQ(item.GetParentCount(), 2);
    EXPECT_EQ(item.GetFirstParent(), kFolder);
    // The order of adding is kept in the store too: kFolder at 0, kOuter at 1.
    EXPECT_EQ(item.GetParents().Get(1), kOuter);
}

TEST_F(ItemParentsTest, OnlyLosingTheLastParentPutsAnItemOnTheDeletionList)
{
    NewItem(kItem);
    const zOID made = NewLocalItem();
    // The guard lives to the end of the test, so the item counts as still being made when its only
    // parent is removed in the loop below.
    zItemCreationContext::Guard context(zItemCreationContext::Begin(made, kFolder, kNullzOID));
    NewFolder(kFolder);
    NewFolder(kOther);
    NewFolder(kListFolderzOID);
    Link(kFolder, kItem);
    Link(kOther, kItem);
    Link(kFolder, made);
    Link(kFolder, kListFolderzOID);
    zItemLocker locker;
    zItem& item = Get(locker, kItem);

    // The result is true although nothing was there to remove, so a caller cannot take true as
    // proof that the item had this parent.
    EXPECT_TRUE(item.RemoveParent(kOuter));   // not a parent: a stray call
    EXPECT_FALSE(IsToBeDeleted(kItem));
    item.RemoveParent(kFolder);
    EXPECT_FALSE(IsToBeDeleted(kItem));       // still in kOther
    item.RemoveParent(kOther);
    EXPECT_TRUE(IsToBeDeleted(kItem));

    struct Case {
        const char* myName;
        zOID myID;
    };
    for (const Case& c : {Case{"an item still being made", made}, Case{"a well-known object", kListFolderzOID}}) {
        SCOPED_TRACE(c.myName);
        zItemLocker kept;
        Get(kept, c.myID).RemoveParent(kFolder);
        // Shows that the last parent really went, so it is the exemption and not a remaining
        // parent that keeps the object off the deletion list.
        EXPECT_EQ(Get(kept, c.myID).GetParentCount(), 0);
        EXPECT_FALSE(IsToBeDeleted(c.myID));
    }
}

TEST_F(ItemParentsTest, DescendantsAreFoundThroughParentsAndCyclesEndTheWalk)
{
    NewItem(kItem);
    NewFolder(kFolder);
    NewFolder(kOuter);
    NewFolder(kOther);
    Link(kOuter, kFolder);
    Link(kFolder, kItem);
    // A damaged graph: kOuter lies in kFolder, which lies in kOuter; kOther holds none of them.
    Link(kFolder, kOuter);
    zItemLocker locker;
    zItem& item = Get(locker, kItem);
    EXPECT_TRUE(item.IsDescendantOf(kFolder, false));
    EXPECT_TRUE(item.IsDescendantOf(kOuter, false));
    // The hardest case for the walk: it goes from kItem to kFolder to kOuter and back to kFolder
    // without meeting the target, so it can only end by noticing the repetition.
    EXPECT_FALSE(item.IsDescendantOf(kOther, false));
    EXPECT_FALSE(item.IsDescendantOf(kItem, false));   // a plain item is no folder to lie in
    zItemLocker folderLocker;
    // Through the cycle kFolder is its own descendant: its parent kOuter has kFolder as a parent.
    EXPECT_TRUE(Get(folderLocker, kFolder).IsDescendantOf(kFolder, false));
    EXPECT_FALSE(Get(folderLocker, kOther).IsDescendantOf(kFolder, false));
    // Local depth and height walk the same cycle and end.
    EXPECT_GE(Get(folderLocker, kFolder).GetLocalDepth(), 1);
    // Only a lower bound is checked, because in a cycle the number of levels depends on where the
    // walk breaks off.
    EXPECT_GE(Get(folderLocker, kOuter).GetLocalHeight(), 1);
}

TEST_F(ItemParentsTest, ARestrictedWalkGoesOnlyThroughSubscribedOrLocalParents)
{
    const zOID serviceFolder = ServiceID(700);
    NewItem(kItem);
    NewFolder(kOuter);
    NewFolder(serviceFolder);
    Link(kOuter, serviceFolder);
    Link(serviceFolder, kItem);
    zItemLocker locker;
    zItem& item = Get(locker, kItem);
    // The only way up is kItem, serviceFolder, kOuter. The middle folder is neither local nor
    // subscribed yet, so the restricted walk stops there.
    EXPECT_FALSE(item.IsDescendantOf(kOuter, true));
    EXPECT_TRUE(item.IsDescendantOf(kOuter, false));
    EXPECT_TRUE(item.IsDescendantOf(serviceFolder, true));   // the target itself is always reached
    zItemLocker folder;
    // Nothing else changes between the checks, so the subscription alone opens the way to kOuter.
    Get(folder, serviceFolder).SetSubscribed(true);
    EXPECT_TRUE(item.IsDescendantOf(kOuter, true));
}

// Depth counts up through the parents and height down through the children. With kItem in kFolder
// in kOuter, kOuter has depth 1 and height 2, and kFolder has depth 2 and height 1.
TEST_F(ItemParentsTest, LocalDepthAndHeightCountTheLocalLevels)
{
    NewItem(kItem);
    NewFolder(kFolder);
    NewFolder(kOuter);
    Link(kOuter, kFolder);
    Link(kFolder, kItem);
    zItemLocker locker;
    EXPECT_EQ(Get(locker, kOuter).GetLocalDepth(), 1);
    EXPECT_EQ(Get(locker, kFolder).GetLocalDepth(), 2);
    EXPECT_EQ(Get(locker, kItem).GetLocalDepth(), 0);      // a service id
    EXPECT_EQ(Get(locker, kFolder).GetLocalHeight(), 1);   // the item counts 0 itself
    EXPECT_EQ(Get(locker, kOuter).GetLocalHeight(), 2);
    EXPECT_EQ(Get(locker, kItem).GetLocalHeight(), 0);
}

TEST_F(ItemParentsTest, ReadStateChangesReachEveryFolderAboveAndSurviveAReopen)
{
    NewItem(kItem);
    NewFolder(kFolder);
    NewFolder(kOuter);
    Link(kOuter, kFolder);
    {
        // A folder with unread children counts as unread only while it holds its content.
        zItemLocker folder;
        Get(folder, kFolder).ChangeFlags(zItem::kContent800Held, true);
    }
    // Made unread before it is linked, so it is the joining that counts it: kFolder goes from 0 to
    // 1, becomes unread itself and so adds 1 to kOuter.
    MakeUnread(kItem);
    Link(kFolder, kItem);
    EXPECT_EQ(UnreadOf(kFolder), 1);
    EXPECT_EQ(UnreadOf(kOuter), 1);   // kFolder became unread

    ReopenItems();
    EXPECT_EQ(UnreadOf(kFolder), 1);
    EXPECT_EQ(UnreadOf(kOuter), 1);
    {
        zItemLocker locker;
        zItem& item = Get(locker, kItem);
        EXPECT_EQ(item.GetReadState(), 1);
        item.SetRead(true);
        EXPECT_EQ(item.GetReadState(), 0);
    }
    // The change runs back the same way: kFolder drops to 0, is no longer unread, and so kOuter
    // drops to 0 as well.
    EXPECT_EQ(UnreadOf(kFolder), 0);
    EXPECT_EQ(UnreadOf(kOuter), 0);
    {
        zItemLocker locker;
        Get(locker, kItem).SetRead(false);
    }
    EXPECT_EQ(UnreadOf(kFolder), 1);
    {
        // MarkRead sets the bit and tells nobody.
        zItemLocker locker;
        zItem& item = Get(locker, kItem);
        EXPECT_TRUE(item.MarkRead());
        EXPECT_FALSE(item.MarkRead());
        EXPECT_FALSE(item.IsUnread());
    }
    // SetRead(true) would have taken this to 0. MarkRead leaves the folder's count alone, and
    // RemoveParent below does not make up for it, since it takes a count back only for an item
    // that is unread when it leaves.
    EXPECT_EQ(UnreadOf(kFolder), 1);
    zItemLocker locker;
    Get(locker, kItem).RemoveParent(kFolder);
    EXPECT_EQ(UnreadOf(kFolder), 1);   // it left as a read item
}

TEST_F(ItemParentsTest, AnUnprotectedItemIsNeverUnreadAndLeavingAFolderTakesItsCount)
{
    NewItem(kItem);
    NewFolder(kFolder);
    {
        zItemLocker locker;
        zItem& item = Get(locker, kItem);
        item.SetRead(false);
        EXPECT_FALSE(item.IsUnread());
    }
    Link(kFolder, kItem);
    EXPECT_EQ(UnreadOf(kFolder), 0);
    // The item is already in the folder, so here the change of state, not the joining, must raise
    // the count from 0 to 1.
    MakeUnread(kItem);
    EXPECT_EQ(UnreadOf(kFolder), 1);
    zItemLocker locker;
    Get(locker, kItem).RemoveParent(kFolder);
    EXPECT_EQ(UnreadOf(kFolder), 0);
}

TEST_F(ItemParentsTest, MarkingAFolderReadMarksItsChildrenAndClearsItsCounts)
{
    NewItem(kItem);
    NewFolder(kFolder);
    NewFolder(kOuter);
    MakeUnread(kItem);
    Link(kFolder, kItem);
    Link(kOuter, kFolder);
    zItemLocker folder;
    zFolder& inner = Get<zFolder>(folder, kFolder);
    EXPECT_FALSE(inner.MarkRead());   // without its content a folder is not unread for its children
    inner.ChangeFlags(zItem::kContent800Held, true);
    // On a folder MarkRead reaches further than on a plain item: it also sets the unread count
    // from 1 to 0 and marks the child read, as the checks below show.
    EXPECT_TRUE(inner.MarkRead());
    EXPECT_EQ(inner.GetUnreadCount(), 0);
    zItemLocker locker;
    EXPECT_FALSE(Get(locker, kItem).IsUnread());
}

TEST_F(ItemParentsTest, AFreshCopyTakesTheLocalStateAndIsNoLongerDiscontinued)
{
    NewItem(kItem);
    NewFolder(kFolder);
    Link(kFolder, kItem);
    zItemLocker locker;
    zItem& stored = Get(locker, kItem);
    stored.SetSubscribed(true);
    stored.SetOutOfDate(true);
    stored.MarkDiscontinued();
    // The second call must not add the suffix again. The title was empty, so the suffix is all
    // there is.
    stored.MarkDiscontinued();
    EXPECT_EQ(stored.GetTitle(), " (Discontinued)");
    zItem fresh(ServiceID(0x100), kStoredItemType);
    // Clears the upper sixteen bits of the flag word, so that whatever they hold afterwards was
    // put there by CopyStateTo.
    fresh.ChangeFlags(0xFFFF0000u, false);
    // The old copy writes into the new one: parents and subscription are carried over, the
    // discontinued and out-of-date marks are not.
    stored.CopyStateTo(fresh);
    EXPECT_EQ(fresh.GetFirstParent(), kFolder);
    EXPECT_TRUE(fresh.IsSubscribed());
    EXPECT_TRUE(fresh.HasFlag(zItem::kFreshCopy));
    EXPECT_FALSE(fresh.IsDiscontinued());
    EXPECT_FALSE(fresh.IsOutOfDate()) << "the service's copy is current";

    zItemSurrogate surrogate(zItemSurrogate::LinkTo(ServiceID(0x101)));
    zItem fromSurrogate(ServiceID(0x101), kStoredItemType);
    // Cleared first, so the check below would catch a surrogate that sets the flag as a stored
    // item does.
    fromSurrogate.ChangeFlags(zItem::kFreshCopy, false);
    surrogate.CopyStateTo(fromSurrogate);
    EXPECT_FALSE(fromSurrogate.HasFlag(zItem::kFreshCopy));
}

// The mark is the item's own: kept in its record, apart from the read bit, and never sent.
TEST_F(ItemParentsTest, TheOutOfDateMarkIsStoredApartFromTheReadStateAndNotSent)
{
    NewItem(kItem);
    {
        zItemLocker locker;
        zItem& item = Get(locker, kItem);
        // Cleared so that the two checks of kChanged see only what SetOutOfDate does: clearing an
        // absent mark changes nothing, setting it marks the item changed.
        item.SetStateFlags(zStorable::kChanged, false);
        item.SetOutOfDate(false);
        EXPECT_FALSE(item.HasState(zStorable::kChanged)) << "no change, no mark";
        const bool wasRead = item.HasFlag(zItem::kRead);
        item.SetOutOfDate(true);
        EXPECT_TRUE(item.HasState(zStorable::kChanged));
        EXPECT_EQ(item.HasFlag(zItem::kRead), wasRead);
        // The same item is written in two forms: the wire form read back here lacks the mark,
        // while the stored record read after ReopenItems has it.
        zLinearizer wire(0, zLinearizer::WireForm);
        item.Linearize(wire);
        zDecompressor in(wire);
        std::unique_ptr<zTransferable> sent = CreateStorable(in);
        // Stops the test if the bytes gave no item, since the static_cast below relies on the
        // type.
        ASSERT_NE(dynamic_cast<zItem*>(sent.get()), nullptr);
        EXPECT_FALSE(static_cast<zItem*>(sent.get())->IsOutOfDate());
    }
    ReopenItems();
    {
        zItemLocker locker;
        zItem& item = Get(locker, kItem);
        EXPECT_TRUE(item.IsOutOfDate());
        // Clearing must reach the store as well, which is why the items are reopened a second
        // time.
        item.SetOutOfDate(false);
    }
    ReopenItems();
    zItemLocker locker;
    EXPECT_FALSE(Get(locker, kItem).IsOutOfDate());
}

} // namespace
