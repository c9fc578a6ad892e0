/*
 * Exercises the list of items to be deleted: Add notes an id with an option word, and RemoveSome
 * works through the entries in steps and answers false while some are left. List() locks the
 * stored list through the fixture's one locker, which has to be unlocked before Reopen; some tests
 * use a list of their own on the stack instead. PurgeTest adds a folder with a secondary record
 * and two file pods, and checks after a reopen which records, files and content bits remain.
 */
#include "store/to_be_deleted_list.h"

#include "items/folder.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/pod.h"
#include "tests/store/object_store_fixture.h"

#include <vector>

namespace {

class DeletionListTest : public ObjectStoreTest {
protected:
    void TearDown() override
    {
        // The locker is a member and would otherwise outlive the base TearDown, still holding the
        // list while the store is taken down.
        myLocker.Unlock();
        ObjectStoreTest::TearDown();
    }
    // Locks the list anew on each call. The reference holds only while myLocker keeps the lock, so
    // it must not be kept across Unlock or Reopen.
    zToBeDeletedList& List()
    {
        myLocker.Lock(kRemoveListzOID);
        return *myLocker.GetPtrAs<zToBeDeletedList>();
    }
    zItemLocker myLocker;
};

TEST_F(DeletionListTest, AnEmptyListIsEightZeroBytesAfterItsHeader)
{
    zToBeDeletedList list;
    zLinearizer out(0, zLinearizer::StoreForm);
    list.Linearize(out);
    // The object header takes 14 bytes in store form, and the body of an empty list 8.
    ASSERT_EQ(out.GetLength(), 14u + 8u);
    EXPECT_EQ(std::vector<uint8_t>(out.GetBuffer() + 14, out.GetBuffer() + 22), std::vector<uint8_t>(8, 0));
}

TEST_F(DeletionListTest, AddRefusesTheNullIdAndTheDesktopAndKeepsDuplicates)
{
    Open();
    int started = 0;
    zToBeDeletedList::SetRemoveChoreStarter([&] { ++started; });
    EXPECT_FALSE(List().Add(kNullzOID, 0));
    EXPECT_FALSE(List().Add(kDesktopzOID, 0));
    EXPECT_TRUE(List().Add(ServiceID(1), 0));
    EXPECT_TRUE(List().Add(ServiceID(1), 0));
    EXPECT_EQ(List().GetLocalDeletions().GetCount(), 2);
    // Each accepted Add asked for the chore, the duplicate too; the two refused ids did not.
    EXPECT_EQ(started, 2);   // no chore told the list it exists
    // The starter is set on the class and captures a local by reference, so it has to be cleared
    // before the test returns.
    zToBeDeletedList::SetRemoveChoreStarter(nullptr);
}

TEST_F(DeletionListTest, AStepTakesMoreWhenManyArePending)
{
    Open();
    struct Case {
        uint16_t pending;
        uint16_t left;
    };
    // One step takes 20 of 600 entries but 500 of 3000, so a long backlog shrinks faster.
    for (const Case& c : {Case{600, 580}, Case{3000, 2500}}) {
        SCOPED_TRACE(c.pending);
        zToBeDeletedList list;
        for (uint32_t n = 0; n < c.pending; ++n)
            list.Add(ServiceID(10000 + n), 0);   // not in the store: taken without a purge
        EXPECT_FALSE(list.RemoveSome(1));
        EXPECT_EQ(list.GetLocalDeletions().GetCount(), c.left);
    }
}

TEST_F(DeletionListTest, AStepEndsWhenNothingCanBeTaken)
{
    Open();
    const zItemLocker inUse(kGlobalDatazOID);
    zToBeDeletedList list;
    for (uint32_t n = 0; n < 3000; ++n)
        list.Add(kGlobalDatazOID, 0);   // stored, and locked for the whole step
    // Every entry is the same locked item, so a step that went on until it had removed its share
    // would never return. It has to give up after finding nothing to take, and keep the entries.
    EXPECT_FALSE(list.RemoveSome(1));
    EXPECT_EQ(list.GetLocalDeletions().GetCount(), 3000);
}

TEST_F(DeletionListTest, RemovingAStoredItemPurgesIt)
{
    Open();
    Put(ServiceID(5), "gone soon");
    Put(ServiceID(5), "its secondary", kSecondaryIndex);
    List().Add(ServiceID(5), 0);
    EXPECT_TRUE(List().RemoveSome(1));
    EXPECT_FALSE(ServiceID(5).IsInStore(kPrimaryIndex));
    EXPECT_FALSE(ServiceID(5).IsInStore(kSecondaryIndex));
}

TEST_F(DeletionListTest, AnItemThatAFolderHoldsAgainLeavesTheListWithoutAPurge)
{
    Open();
    const zOID folder = zFolder::CreateWithzOID(zItem::Secondary::With, zOID{0x4300u, 4101});
    const zOID moved = zFolder::CreateWithzOID(zItem::Secondary::With, zOID{0x4301u, 4101});
    {
        // Moved within the folder: out of its only folder (onto the list), then in again.
        zItemLocker locker(folder);
        auto* holder = locker.GetPtrAs<zFolder>();
        ASSERT_TRUE(holder->AddChild(moved, kEndPositionzOID));
        ASSERT_TRUE(holder->RemoveChild(moved));
        ASSERT_TRUE(holder->AddChild(moved, kNullzOID));
    }
    // Adding the item to the folder again does not take it off the list; the entry is still there,
    // and RemoveSome has to notice that a folder holds the item.
    ASSERT_EQ(List().GetLocalDeletions().GetCount(), 1);
    EXPECT_TRUE(List().RemoveSome(1));
    myLocker.Unlock();
    Reopen();
    EXPECT_TRUE(moved.IsInStore(kPrimaryIndex));
    EXPECT_TRUE(moved.IsInStore(kSecondaryIndex));
}

TEST_F(DeletionListTest, AFileToCompactStartsOneChoreAndSurvivesReopen)
{
    Open();
    std::vector<uint32_t> started;
    zToBeDeletedList::SetCompactionStarter([&](uint32_t n) { started.push_back(n); });
    List().AddCompactFile(3);
    List().AddCompactFile(3);
    EXPECT_EQ(started, std::vector<uint32_t>{3});
    List().AddServiceDeletion(ServiceID(8), 4);
    // The locker still holds the list object of the store that is about to close.
    myLocker.Unlock();
    Reopen();
    EXPECT_EQ(started, (std::vector<uint32_t>{3, 3}));   // restarted at open
    EXPECT_EQ(List().GetServiceDeletions().GetCount(), 1);
    List().RemoveCompactFile(3);
    EXPECT_TRUE(List().GetFilesToCompact().empty());
    zToBeDeletedList::SetCompactionStarter(nullptr);
}

// Folders in the store, each with a secondary record, a file pod of kind 0x200 (part 3), a file pod
// of kind 0x800 (part 4) and every content bit held, everything written.
class PurgeTest : public DeletionListTest {
protected:
    static constexpr zOID kItem{0x4242u, 4101};

    void SetUp() override
    {
        DeletionListTest::SetUp();
        Open();
        // Set before MakeItem, because a pod gets its form when it is created.
        zObjectStoreSettings::Get().myMinSPodFileSize = 0;   // every pod a file pod
        myFiles = MakeItem(kItem);
        Reopen();
    }
    // Answers the files in a fixed order that the tests rely on: [0] is the 0x200 pod, [1] the
    // 0x800 pod. They are copies, so they can still be asked about after the pods are gone.
    static std::vector<cFileSpec> MakeItem(const zOID& theID)
    {
        zFolder::CreateWithzOID(zItem::Secondary::With, theID);
        zPodInfo info;
        std::vector<cFileSpec> files{CreatePod(theID, zPod::kPlainContent, info)->GetFileSpec()};
        zPod* fileKind = CreatePod(theID, zPod::kPlainContent, info);
        fileKind->ChangeFlags(zPod::kFileKind);
        files.push_back(fileKind->GetFileSpec());
        zItemLocker item(theID);
        // Marks all content as held at the outset, so that the bits missing later are those that a
        // purge cleared.
        item.GetPtrAs<zItem>()->ChangeFlags(zItem::kHeldExtents, true);
        return files;
    }
    // Reopens after the step, so the caller's checks see what was written. The list must be empty
    // after one step for this to pass.
    void Remove(const zOID& theID, uint16_t theOptions)
    {
        List().Add(theID, theOptions);
        EXPECT_TRUE(List().RemoveSome(1));
        myLocker.Unlock();
        Reopen();
    }
    // Answers 0 both for an item without content bits and for one that is no longer stored; the
    // caller checks separately which it is.
    static uint32_t HeldBits(const zOID& theID)
    {
        zItemLocker item(theID);
        auto* stored = item.GetPtrAs<zItem>();
        return stored ? stored->GetFlags() & zItem::kHeldExtents : 0;
    }

    std::vector<cFileSpec> myFiles;
};

TEST_F(PurgeTest, TheOptionWordSaysWhatStays)
{
    struct Case {
        const char* name;
        uint16_t options;
        bool item, secondary, kind200, kind800;
        uint32_t held;   // content bits left on the item
    };
    // Bit 0x40 keeps the item, and the other bits count only together with it. A held bit is its
    // option bit shifted left by 16: 0x08C0 keeps the secondary record through 0x80 and the second
    // pod through 0x800, leaving 0x00800000 and 0x08000000, together 0x08800000.
    const Case cases[] = {
        {"0: everything goes", 0x0000, false, false, false, false, 0},
        {"0x40 alone: the item without content", 0x0040, true, false, false, false, 0},
        {"0x40 0x80: item and secondary", 0x00C0, true, true, false, false, 0x00800000},
        {"0x40 0x200: item and the 0x200 pod", 0x0240, true, false, true, false, 0x02000000},
        {"0x40 0x80 0x800: all but the 0x200 pod", 0x08C0, true, true, false, true, 0x08800000},
        {"0x80 without 0x40: everything goes", 0x0080, false, false, false, false, 0},
    };
    uint32_t number = 0x5000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new id for each case, since all cases share one open store and a kept item would get
        // in the way of the next.
        const zOID id(++number, uint16_t(4101));
        const std::vector<cFileSpec> files = MakeItem(id);
        // Without this, a file that was never written would pass below as one that was deleted.
        ASSERT_TRUE(files[0].Exists());
        ASSERT_TRUE(files[1].Exists());
        Remove(id, c.options);
        EXPECT_EQ(id.IsInStore(kPrimaryIndex), c.item);
        EXPECT_EQ(id.IsInStore(kSecondaryIndex), c.secondary);
        EXPECT_EQ(id.IsInStore(kFirstPodIndex), c.kind200);
        EXPECT_EQ(id.IsInStore(kFirstPodIndex + 1), c.kind800);
        EXPECT_EQ(files[0].Exists(), c.kind200);
        EXPECT_EQ(files[1].Exists(), c.kind800);
        EXPECT_EQ(HeldBits(id), c.held);
    }
}

TEST_F(PurgeTest, AFolderWithChildrenLeavesTheListUnpurged)
{
    {
        zItemLocker item(kItem);
        // The child need not be stored itself; its entry in the folder is enough to stop the
        // purge.
        item.GetPtrAs<zFolder>()->AddChild(ServiceID(77), kNullzOID);
    }
    Remove(kItem, 0);
    EXPECT_EQ(List().GetLocalDeletions().GetCount(), 0);
    EXPECT_TRUE(kItem.IsInStore(kPrimaryIndex));
    EXPECT_TRUE(kItem.IsInStore(kSecondaryIndex));
    EXPECT_TRUE(myFiles[0].Exists());
}

TEST_F(PurgeTest, AnItemInUseWaitsForItsLocker)
{
    {
        const zItemLocker item(kItem);
        List().Add(kItem, 0);
        EXPECT_FALSE(List().RemoveSome(1));
        EXPECT_TRUE(kItem.IsInStore(kPrimaryIndex));
    }
    {
        // The options ask only about the item, but its locked secondary record is not deleted
        // under its locker.
        const zItemLocker secondary(kItem, kSecondaryIndex);
        EXPECT_FALSE(List().RemoveSome(1));
        EXPECT_TRUE(kItem.IsInStore(kSecondaryIndex));
    }
    // The entry added at the start has stayed on the list through both refusals, so it is purged
    // now without a new Add.
    EXPECT_TRUE(List().RemoveSome(1));
    EXPECT_FALSE(kItem.IsInStore(kPrimaryIndex));
    EXPECT_FALSE(myFiles[1].Exists());
}

TEST_F(PurgeTest, AContentPodClearsItsKindOnTheItemAndAPlainPodDoesNot)
{
    {
        zItemLocker pod(kItem, kFirstPodIndex);
        // Only the first pod gets this flag. Deleting it clears the 0x200 bit on the item, while
        // the 0x800 bit stays set although its pod is deleted as well.
        pod.GetPtrAs<zPod>()->ChangeFlags(zPod::kSetsOwnerContent);
    }
    kItem.DeletePod(kFirstPodIndex);
    kItem.DeletePod(kFirstPodIndex + 1);
    kItem.DeletePod(kFirstPodIndex + 7);   // not stored: nothing happens
    Reopen();
    EXPECT_FALSE(kItem.IsInStore(kFirstPodIndex));
    EXPECT_FALSE(kItem.IsInStore(kFirstPodIndex + 1));
    EXPECT_FALSE(myFiles[0].Exists());
    EXPECT_FALSE(myFiles[1].Exists());
    EXPECT_EQ(HeldBits(kItem), zItem::kHeldExtents & ~uint32_t(zItem::kContent200Held));
}

} // namespace
