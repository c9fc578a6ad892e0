// Ending an edit and copying an item, through the store: commit files a new item into its folder
// and writes it, revert drops a new item or reads the stored one back, and duplication makes a
// copy of every part under a new id, ready to be committed into a folder.

#include "platform/core/file_faults.h"
#include "items/item_creation_context.h"
#include "items/item_secondary.h"
#include "store/pod.h"
#include "tasks/task_log.h"
#include "tasks/task_manager.h"
#include "tasks/upload_to_folder_task.h"
#include "tests/items/item_store_fixture.h"

namespace {

// SetUp creates this folder, so it is there in each of these tests.
const zOID kOuter = zOID::Local(4101, 660);
// Just an id until a test calls NewFolder with it. Some tests use it as a parent entry without the
// folder existing.
const zOID kServiceFolder{0x300u, 4101};

class ItemCommitTest : public ItemStoreTest {
protected:
    // The base set-up comes first because NewFolder needs a working store.
    void SetUp() override
    {
        ItemStoreTest::SetUp();
        zPod::RegisterClass();
        NewFolder(kOuter);
    }
    // Also answers false when the folder can't be had from the store or is no zFolder, so a false
    // result alone does not prove that the child is missing from an existing folder.
    static bool HasChild(const zOID& theFolder, const zOID& theChild)
    {
        zItemLocker locker(theFolder);
        auto* folder = locker.GetPtrAs<zFolder>();
        return folder && folder->HasChild(theChild);
    }
    // Looks at the primary record alone; unwritten changes in the secondary record do not show
    // here.
    static bool IsChanged(const zOID& theID) { return zHashTable::GetTable()->IsChanged(theID, kPrimaryIndex); }
};

// An item that says which depth its copy was asked for.
class DepthItem : public zItem {
    OV_CLASS(DepthItem, zItem)
    using zItem::zItem;
    // Notes the depth, then lets zItem make the copy, so Duplicate still runs its normal course.
    void CloneInto(zOID& theCopy, zOIDPairCollection& thePairs, uint16_t theDepth, const zOID& theContainer) override
    {
        myDepths.push_back(theDepth);
        zItem::CloneInto(theCopy, thePairs, theDepth, theContainer);
    }
    std::vector<uint16_t> myDepths;
};

// Two creations are open at once: a new folder meant for kOuter, and an item meant for that
// folder. Committing just the item has to finish both, because otherwise the item would be filed
// in a folder that was never written.
TEST_F(ItemCommitTest, CommittingANewItemInANewFolderCommitsTheFolderFirstAndQueuesNothing)
{
    const zOID folder = zFolder::CreateWithzOID(zItem::Secondary::With, zOID::NewLocalzOID(4101, true));
    zItemCreationContext::Begin(folder, kOuter, kNullzOID);
    const zOID item = NewLocalItem();
    zItemCreationContext::Begin(item, folder, kNullzOID);
    {
        zItemLocker locker;
        zItem& made = Get(locker, item);
        made.SetTitle("minutes");
        EXPECT_EQ(made.Commit(kSystemTaskManagerzOID), 1);
    }
    // Zero contexts shows that the folder's creation was closed too, although Commit was called on
    // the item alone.
    EXPECT_EQ(zItemCreationContextCollection::GetCount(), 0u);
    EXPECT_FALSE(IsChanged(item));
    EXPECT_EQ(myNotices.GetCount(), 0u);   // local items have nothing to upload
    // Reopening makes the checks below read what was written, not objects left in memory.
    ReopenItems();
    EXPECT_TRUE(HasChild(kOuter, folder));
    EXPECT_TRUE(HasChild(folder, item));
    zItemLocker locker;
    EXPECT_EQ(Get(locker, item).GetFirstParent(), folder);
    EXPECT_EQ(Get(locker, item).GetTitle(), "minutes");
}

TEST_F(ItemCommitTest, AServiceItemCommittedWithoutATaskListKeepsItsContext)
{
    NewFolder(kServiceFolder);
    // With false as the third argument the new id is of the temporary kind, which the next line
    // confirms before the rest relies on it.
    const zOID item = zItem::Create(zItem::Secondary::With, 4101, false, kStoredItemType);
    ASSERT_EQ(item.GetKind(), zOID::kTemporaryKind);
    zItemCreationContext::Begin(item, kServiceFolder, kNullzOID);
    zItemLocker locker;
    zItem& made = Get(locker, item);
    // A null task list leaves nowhere to queue the upload. The item is still filed and written,
    // but its context stays open so that a later commit can finish the job.
    made.Commit(kNullzOID);
    EXPECT_TRUE(HasChild(kServiceFolder, item));
    EXPECT_FALSE(IsChanged(item));
    EXPECT_TRUE(zItemCreationContextCollection::IsBeingCreated(item));
    // With a task list the upload is queued there, to run at the next connection.
    RegisterTaskClasses();
    zSMTaskManager::RegisterClass();
    ASSERT_TRUE(EnsureSystemTaskList());
    // The second commit names a task list, so the upload can be queued and the context is closed.
    made.Commit(kSystemTaskManagerzOID);
    EXPECT_FALSE(zItemCreationContextCollection::IsBeingCreated(item));
    EXPECT_EQ(myNotices.GetCount(), 0u);
    {
        zItemLocker list(kSystemTaskManagerzOID);
        auto& tasks = *list.GetPtrAs<zSMTaskManager>();
        ASSERT_EQ(tasks.GetTaskCount(), 1);
        zItemLocker task(tasks.GetToken(0).GetTaskzOID());
        auto* upload = task.GetPtrAs<zSMUploadToFolderTask>();
        ASSERT_NE(upload, nullptr);
        EXPECT_EQ(upload->GetChildzOID(), item);
        EXPECT_EQ(upload->GetFolderzOID(), kServiceFolder);
        EXPECT_EQ(upload->GetStatus(), zSMTask::kQueued);
    }
    zTaskLog::Destroy();
}

TEST_F(ItemCommitTest, RevertingANewItemInNoFolderDropsIt)
{
    const zOID item = NewLocalItem();
    zItemCreationContext::Begin(item, kOuter, kNullzOID);
    zItemLocker locker;
    // The context names kOuter, but the item was never filed there. With no stored state to go
    // back to, Revert answers 0 and marks the item for deletion, where reading a stored item back
    // answers 1.
    EXPECT_EQ(Get(locker, item).Revert(true), 0);
    EXPECT_TRUE(IsToBeDeleted(item));
    EXPECT_FALSE(zItemCreationContextCollection::IsBeingCreated(item));
}

TEST_F(ItemCommitTest, RevertingAStoredItemReadsItBackAndKeepsItsParentsAndBusyMark)
{
    const zOID item = NewItem(ServiceID(0x301));
    {
        zItemLocker locker;
        zItem& stored = Get(locker, item);
        stored.SetTitle("as stored");
        stored.AppendParentEntry(kOuter);
        // Fixes the state to return to: the title "as stored" and kOuter as the single parent. The
        // edits below are made after this write.
        zHashTable::GetTable()->WriteBack(item, kPrimaryIndex);
    }
    for (bool busy : {false, true}) {
        SCOPED_TRACE(busy);
        zItemLocker locker;
        zItem& edited = Get(locker, item);
        edited.SetTitle("edited");
        edited.AppendParentEntry(kServiceFolder);
        if (busy)
            edited.SetBusy();
        EXPECT_EQ(edited.Revert(false), 1);
        // The item is looked up again through a new locker after Revert, and the reference taken
        // before it is not used any more.
        zItemLocker fresh;
        zItem& reverted = Get(fresh, item);
        EXPECT_EQ(reverted.GetTitle(), "as stored");
        // The stored form has one parent, kOuter; the second, kServiceFolder, was added after the
        // write. A count of 2 therefore shows that the title went back while the parents did not.
        EXPECT_EQ(reverted.GetParentCount(), 2);   // the parents as they were just before
        EXPECT_EQ(reverted.IsBusy(), busy);
        // Undoes what this round left behind, so the busy round also starts with one parent and no
        // busy mark.
        reverted.ClearBusy();
        reverted.RemoveParentEntry(kServiceFolder);
    }
}

TEST_F(ItemCommitTest, DuplicatingCopiesEveryPartUnderANewIDForItsFolder)
{
    const zOID item = NewLocalItem();
    {
        zItemLocker locker;
        zItem& source = Get(locker, item);
        source.SetTitle("template");
        source.AddParent(kOuter);
        zItemLocker record(item, kSecondaryIndex);
        record.GetPtrAs<zItemSecondary>()->SetKeywords("budget");
        zPod* pod = zPod::Create(item, zPod::kPlainContent);
        pod->Unlock();
        // The item has to know its last part number for the pod to belong to what is copied.
        source.SetLastPart(pod->GetPartNumber());
    }
    zOID copy;
    {
        zItemLocker locker;
        // No folder is given, so the source's first parent is used. The true asks for a local
        // copy; with false the copy gets a temporary id.
        Get(locker, item).Duplicate(copy, kNullzOID, kNullzOID, true, 3);
    }
    ASSERT_FALSE(copy.IsNull());
    EXPECT_NE(copy, item);
    EXPECT_EQ(copy.GetKind(), zOID::kLocalKind);
    EXPECT_TRUE(copy.IsInStore(kSecondaryIndex));
    EXPECT_TRUE(copy.IsInStore(kFirstPodIndex));
    zItemCreationContext& context = zItemCreationContextCollection::Find(copy);
    ASSERT_FALSE(context.IsNullEntry());
    EXPECT_EQ(context.GetFolder(), kOuter);   // the source's first parent
    {
        zItemLocker locker;
        zItem& made = Get(locker, copy);
        EXPECT_EQ(made.GetTitle(), "template");
        // The copy does not take over the source's parents. Its folder stands in the creation
        // context until Commit files it there.
        EXPECT_FALSE(made.HasParents());
        EXPECT_EQ(*made.GetKeywords(), "budget");
        made.Commit(kNullzOID);
    }
    ReopenItems();
    EXPECT_TRUE(HasChild(kOuter, copy));
    zItemLocker locker;
    EXPECT_EQ(*Get(locker, copy).GetKeywords(), "budget");
}

TEST_F(ItemCommitTest, DuplicatingForTheServiceCopiesNoDepthAndAnItemNotHeldIsNotCopied)
{
    const zOID id = ServiceID(0x302);
    // The store takes ownership through the unique_ptr, and the raw pointer is kept to read
    // myDepths later.
    auto* item = static_cast<DepthItem*>(zStorable::AddToStore(std::make_unique<DepthItem>(id, kStoredItemType)));
    // The item was built by hand and not by zItem::Create, so PostCreate and the secondary record
    // have to be supplied here.
    item->PostCreate();
    zItem::CreateSecondary(id);
    zOID copy;
    item->Duplicate(copy, kOuter, kNullzOID, false, 3);
    // Depth 3 was asked for, but CloneInto was called once, with 0.
    EXPECT_EQ(item->myDepths, (std::vector<uint16_t>{0}));
    EXPECT_EQ(copy.GetKind(), zOID::kTemporaryKind);
    // The copy is never committed, so its context is released by hand; otherwise the count at the
    // end would not be 0.
    zItemCreationContextCollection::Find(copy).Release();

    // Without the held secondary record Duplicate makes nothing: the id stays null and no context
    // is opened.
    item->ChangeFlags(zItem::kSecondaryHeld, false);
    zOID none;
    item->Duplicate(none, kOuter, kNullzOID, true, 3);
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(zItemCreationContextCollection::GetCount(), 0u);
}

} // namespace

namespace {

TEST_F(ItemCommitTest, ACopiedFolderStartsEmptyAndUnread)
{
    const zOID folder = NewFolder(zOID::Local(4101, 661));
    const zOID child = NewLocalItem();
    zOID copy;
    {
        zItemLocker locker;
        zFolder& source = Get<zFolder>(locker, folder);
        source.AdoptChild(child, kNullzOID);
        // Non-zero counts on the source, so that zeros in the copy can't simply have been copied.
        source.SetUnreadCounts(1, 1);
        source.Duplicate(copy, kOuter, kNullzOID, true, 0);
    }
    ASSERT_FALSE(copy.IsNull());
    zItemLocker locker;
    zFolder& made = Get<zFolder>(locker, copy);
    EXPECT_EQ(made.GetChildCount(), 0);
    EXPECT_EQ(made.GetUnreadCount(), 0);
    EXPECT_EQ(made.GetUnreadChildrenCount(), 0);
    zItemCreationContextCollection::Find(copy).Release();
}

} // namespace

namespace {

// Cuts the commit off at a growing number of places by arming a full disk with a larger budget
// each round: 0, 29, 58 and so on, until one commit gets through. After each failure the edit must
// still be open and the store must still give back "v1".
TEST_F(ItemCommitTest, ACommitThatFailsPartWayLeavesTheCommittedItemToRevertTo)
{
    const zOID item = NewLocalItem();
    zItemCreationContext::Begin(item, kOuter, kNullzOID);
    {
        zItemLocker locker;
        Get(locker, item).SetTitle("v1");
        Get(locker, item).Commit(kNullzOID);
    }
    zItemCreationContext::Begin(item, kOuter, kNullzOID);
    bool committed = false;
    int failures = 0;
    for (uint64_t budget = 0; budget < 8192 && !committed; budget += 29) {
        SCOPED_TRACE(budget);
        zItemLocker locker;
        zItem& edited = Get(locker, item);
        edited.SetTitle("v2");
        edited.SetKeywords("edited");
        // Armed after the edits and just before Commit, so the fault falls on the commit's own
        // writes.
        cFileFaults::Arm(cFileFaults::Fault::DiskFull, budget);
        try {
            edited.Commit(kNullzOID);
            committed = true;
        } catch (const std::exception&) {
        }
        // Read before Disarm, which would hide whether the fault had fired.
        const bool struck = !cFileFaults::IsArmed();
        cFileFaults::Disarm();
        if (committed)
            break;
        // An exception without the fault having fired would have some other cause and prove
        // nothing about the disk, so the test stops.
        ASSERT_TRUE(struck);
        ++failures;
        // The edit is still open, and what the store holds is the item as committed before.
        EXPECT_TRUE(zItemCreationContextCollection::IsBeingCreated(item));
        // Brings the item back to "v1", so the next round edits the same starting state.
        edited.Revert(false);
        zItemLocker fresh;
        EXPECT_EQ(Get(fresh, item).GetTitle(), "v1");
    }
    ASSERT_TRUE(committed);
    EXPECT_GT(failures, 2);   // the secondary record's write and the item's were both cut
    EXPECT_FALSE(zItemCreationContextCollection::IsBeingCreated(item));
    ReopenItems();
    zItemLocker locker;
    EXPECT_EQ(Get(locker, item).GetTitle(), "v2");
    EXPECT_EQ(*Get(locker, item).GetKeywords(), "edited");
}

} // namespace

// The stored test: the store writing a new item back in idle time does not make it stored while
// it is being made for a service folder that does not hold it yet (its window would commit it
// there); made for a local folder, or for none, a written item is stored.
TEST_F(ItemCommitTest, AWrittenBackNewItemIsStoredUnlessMadeForAServiceFolderNotHoldingItYet)
{
    // Nothing has been filed in this folder yet, which is what the first case depends on.
    NewFolder(kServiceFolder);
    struct Case {
        const char* myName;
        zOID myFolder;
        bool myIsStored;
    };
    for (const Case& c : {Case{"for a service folder", kServiceFolder, false}, Case{"for a local folder", kOuter, true},
                          Case{"for no folder", kNullzOID, true}}) {
        SCOPED_TRACE(c.myName);
        const zOID item = zItem::Create(zItem::Secondary::With, 4101, false, kStoredItemType);
        if (!c.myFolder.IsNull())
            zItemCreationContext::Begin(item, c.myFolder, kNullzOID);
        zItemLocker locker;
        EXPECT_FALSE(Get(locker, item).IsStored()) << "never written";
        // Writes the item without committing it, as the store may do by itself. From here on the
        // answer depends on the folder in the context.
        ASSERT_EQ(zHashTable::GetTable()->WriteBack(item, kPrimaryIndex), 1);
        EXPECT_EQ(Get(locker, item).IsStored(), c.myIsStored);
        // No task list is given, so for the service folder it is the filing of the item, and not
        // the end of its context, that turns the answer to true.
        Get(locker, item).Commit(kNullzOID);
        EXPECT_TRUE(Get(locker, item).IsStored()) << "committed";
    }
}
