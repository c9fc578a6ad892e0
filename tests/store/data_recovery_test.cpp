/*
 * Damages a store on purpose, runs the data recovery tool or a single check of it, and tests what
 * was mended, removed or left alone. Folders are built one side of a link at a time, so a broken
 * link is just a side that no call wrote. Some tests then cut an index file short, which makes the
 * next open rebuild it and leave checks pending. Results are read from the tool's counters, the
 * stored objects, the log and the message presenter. The pending mark, the log and the presenter
 * outlive a tool object, so the fixture sets them back around each test.
 */
#include "store/data_recovery.h"

#include "items/folder.h"
#include "platform/frame/frame_log.h"
#include "platform/ui/show_message.h"
#include "store/persistent_store.h"
#include "store/pod.h"
#include "store/storable_file.h"
#include "store/to_be_deleted_list.h"
#include "tests/store/object_store_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class DataRecoveryTest : public ObjectStoreTest {
protected:
    void SetUp() override
    {
        ObjectStoreTest::SetUp();
        SetFrameLog(std::make_unique<cFrameLog>(cFrameLog::kApplicationLogName));
        // The mark is static: one left by an earlier test would make a start-up run do work that
        // this test did not ask for.
        zDataRecoveryTool::SetChecksPending(false);
    }
    void TearDown() override
    {
        ObjectStoreTest::TearDown();
        SetFrameLog(nullptr);
        SetMessagePresenter({});
        zDataRecoveryTool::SetChecksPending(false);
    }

    zObjectStore& OpenStore()
    {
        zObjectStore& store = Open();
        zPod::RegisterClass();
        return store;
    }
    // A store whose own objects hold no faults, so that a run counts only the test's.
    void OpenMendedStore()
    {
        OpenStore();
        // The walk follows the index keys: only what was written is seen.
        zHashTable::GetTable()->FlushAll();
        // Forced runs the checks though no rebuild has left them pending.
        zDataRecoveryTool().Run(zDataRecoveryTool::Forced);
        // The repairs are flushed too, so that the next walk over the index keys meets the mended
        // objects.
        zHashTable::GetTable()->FlushAll();
    }
    // A folder with the given parents and children, as stored; no repair of its own.
    static void MakeFolder(const zOID& theID, std::initializer_list<zOID> theParents, std::initializer_list<zOID> theChildren = {})
    {
        // A folder that exists is added to, not replaced, so several calls can build one folder.
        // kLocalFolder, for example, gets its parent in one call and its children in later ones.
        const bool isNew = !theID.IsInStore(kPrimaryIndex);
        if (isNew)
            zFolder::CreateWithzOID(zItem::Secondary::Without, theID);
        zItemLocker locker(theID);
        auto* folder = locker.GetPtrAs<zFolder>();
        // A failed ASSERT leaves this helper and not the test that called it; the test runs on
        // with the folder unfinished.
        ASSERT_NE(folder, nullptr);
        // A new item claims a secondary record and a content pod; these folders have neither.
        if (isNew)
            folder->ChangeFlags(zItem::kSecondaryHeld | zItem::kContent200Held, false);
        // The entry goes into this folder's list alone. For a whole link the other folder needs a
        // call of its own, and leaving that call out is how the tests make a fault.
        for (const zOID& parent : theParents)
            folder->AppendParentEntry(parent);
        for (const zOID& child : theChildren)
            folder->AppendChildEntry(child);
        // The mark comes before the write-back, which puts the record and its key into the store,
        // where a walk over the keys can find them.
        folder->SetStateFlags(zStorable::kMarkChanged, true);
        zHashTable::GetTable()->WriteBack(theID, kPrimaryIndex);
    }
    // The caller owns the locker, because the returned pointer is good only while that locker
    // holds the object. The result is null if the object is not a folder.
    static zFolder* Lock(zItemLocker& theLocker, const zOID& theID)
    {
        theLocker.Lock(theID);
        return theLocker.GetPtrAs<zFolder>();
    }
    // An item that cannot be had also answers false, so a false result alone does not prove that
    // the item is still there.
    static bool HasParent(const zOID& theID, const zOID& theParent)
    {
        zItemLocker locker(theID);
        auto* item = locker.GetPtrAs<zItem>();
        return item && item->GetParents().IndexOf(theParent) >= 0;
    }
    static bool HasChild(const zOID& theFolder, const zOID& theChild)
    {
        zItemLocker locker(theFolder);
        auto* folder = locker.GetPtrAs<zFolder>();
        return folder && folder->HasChild(theChild);
    }
    // Looks in the local deletions of the stored remove list, where an entry is an id paired with
    // 0. The item itself may still be in the store.
    static bool IsToBeDeleted(const zOID& theID)
    {
        zItemLocker locker(kRemoveListzOID);
        auto* list = locker.GetPtrAs<zToBeDeletedList>();
        return list && list->GetLocalDeletions().IndexOf({theID, 0}) >= 0;
    }
    std::string LogText() const
    {
        std::ifstream log(GetFrameLog()->GetPath());
        std::stringstream text;
        text << log.rdbuf();
        return text.str();
    }
    // The check of unread counts is not among these; the test that needs it turns on its own
    // setting.
    static void EnableAllChecks()
    {
        zObjectStoreSettings& settings = zObjectStoreSettings::Get();
        settings.myEnableReferenceCheck = 1;
        settings.myEnableOrphanCheck = 1;
        settings.myEnablePodFileCheck = 1;
    }
    // The store is closed before its index file is cut to 100 bytes, so the open that follows
    // meets the damage and rebuilds the keys from the record files.
    void DamageIndexAndReopen()
    {
        Close();
        fs::resize_file(DataPath("sdata.xxy"), 100);
        OpenStore();
        EnableAllChecks();
    }
};

const zOID kLocalFolder = zOID::Local(4101, 500);
const zOID kTaskRoot = zOID::Local(4111, 0);

TEST_F(DataRecoveryTest, MendsReferencesFlagsOrphansAndLostPodFilesOfADamagedStore)
{
    OpenMendedStore();
    const zOID service = ServiceID(100), kept = ServiceID(1), unlisted = ServiceID(2), unheld = ServiceID(3),
               orphaned = ServiceID(4), stray = ServiceID(5), flagged = ServiceID(6);
    MakeFolder(kLocalFolder, {kDesktopzOID});
    MakeFolder(kDesktopzOID, {}, {kLocalFolder});
    MakeFolder(service, {kLocalFolder});
    MakeFolder(kLocalFolder, {}, {service});
    MakeFolder(kept, {service});
    MakeFolder(unlisted, {kLocalFolder});            // its local parent lacks it
    MakeFolder(unheld, {service});                   // its service parent lacks it
    MakeFolder(orphaned, {ServiceID(999)});          // its parent is gone
    MakeFolder(stray, {kLocalFolder});
    MakeFolder(kLocalFolder, {}, {stray});
    MakeFolder(flagged, {service});
    MakeFolder(service, {}, {kept, stray, flagged});  // stray's parent list lacks the service folder
    MakeFolder(kTaskRoot, {});                         // a root by design
    {
        zItemLocker locker;
        zFolder* item = Lock(locker, flagged);
        // MakeFolder cleared both flags. Raised again, they claim a secondary record and a content
        // pod that this folder does not have.
        item->ChangeFlags(zItem::kSecondaryHeld | zItem::kContent200Held, true);
        item->SetStateFlags(zStorable::kMarkChanged, true);
    }
    // A part whose item is gone, and a file pod whose file is gone.
    Put(ServiceID(50), "orphan pod", kFirstPodIndex);
    // With a minimum of 0 even an empty pod gets a file of its own; with 4096, set below, an empty
    // pod stays in memory. The two pods thus differ in whether there is a file to lose.
    zObjectStoreSettings::Get().myMinSPodFileSize = 0;
    zPod* pod = zPod::Create(kept, zPod::kPlainContent);
    // Part number and path are taken while the pod is still locked, since the pointer is not to be
    // used after Unlock.
    const uint16_t podPart = pod->GetPartNumber();
    const fs::path podFile = pod->GetFileSpec().ToPath();
    pod->Unlock();
    zObjectStoreSettings::Get().myMinSPodFileSize = 4096;
    zPod* inMemory = zPod::Create(stray, zPod::kPlainContent);   // no file to lose
    ASSERT_TRUE(inMemory->IsInMemory());
    const uint16_t inMemoryPart = inMemory->GetPartNumber();
    inMemory->Unlock();
    // Closing comes first, so that the pod's record is in the store and its file on disk before
    // the file is taken away.
    Close();
    ASSERT_TRUE(fs::exists(podFile));
    fs::remove(podFile);

    fs::resize_file(DataPath("sdata.xxy"), 100);
    OpenStore();   // finds the damaged index and rebuilds it
    // The rebuild during the open sets this mark, and the start-up run below depends on it.
    ASSERT_TRUE(zDataRecoveryTool::AreChecksPending());
    EnableAllChecks();
    zDataRecoveryTool tool;
    ASSERT_TRUE(tool.Run(zDataRecoveryTool::AtStartUp));
    EXPECT_FALSE(zDataRecoveryTool::AreChecksPending());
    EXPECT_FALSE(fs::exists(DataPath("recover.ndx")));

    // One for each broken link made above: unlisted, unheld, orphaned and stray. The other folders
    // are linked from both sides or, like kTaskRoot, need no parent.
    EXPECT_EQ(tool.GetReferencingErrors(), 4u);
    EXPECT_EQ(tool.GetItemIntegrityErrors(), 2u);
    // Which side is mended depends on the parent. A local folder gains the child it lacked, while
    // a service folder's list is taken as right: unheld loses its parent entry and, left with no
    // parent, is put up for deletion.
    EXPECT_TRUE(HasChild(kLocalFolder, unlisted));
    EXPECT_FALSE(HasParent(unheld, service));
    EXPECT_TRUE(IsToBeDeleted(unheld));
    EXPECT_FALSE(HasParent(orphaned, ServiceID(999)));
    EXPECT_TRUE(IsToBeDeleted(orphaned));
    // The same rule the other way round: the service folder lists stray, so stray gains the
    // parent.
    EXPECT_TRUE(HasParent(stray, service));
    EXPECT_FALSE(IsToBeDeleted(kept));
    EXPECT_FALSE(IsToBeDeleted(kDesktopzOID));
    EXPECT_FALSE(IsToBeDeleted(kTaskRoot));
    EXPECT_FALSE(ServiceID(50).IsInStore(kFirstPodIndex));
    // The part goes because its file is gone, while the owner, kept, stays. The pod in memory
    // below has no file to look for and must not be taken for a lost one.
    EXPECT_FALSE(kept.IsInStore(podPart));
    EXPECT_TRUE(stray.IsInStore(inMemoryPart));
    {
        zItemLocker locker;
        zFolder* item = Lock(locker, flagged);
        EXPECT_FALSE(item->HasFlag(zItem::kSecondaryHeld | zItem::kContent200Held));
    }
    const std::string log = LogText();
    EXPECT_NE(log.find("data recovery: index files rebuilt"), std::string::npos) << log;
    EXPECT_NE(log.find("belongs to no item: removed"), std::string::npos) << log;
    EXPECT_NE(log.find("lost its file: removed"), std::string::npos) << log;
    EXPECT_NE(log.find("added to the parents of its child " + std::string(stray.FormatHex().View())), std::string::npos) << log;

    // Every repair was marked for writing: it is there after the store was closed and opened.
    Reopen();
    EXPECT_TRUE(HasChild(kLocalFolder, unlisted));
    EXPECT_TRUE(HasParent(stray, service));
    EXPECT_FALSE(HasParent(orphaned, ServiceID(999)));
    EXPECT_TRUE(IsToBeDeleted(orphaned));
}

TEST_F(DataRecoveryTest, ANewStoreHasNoReferencesToMend)
{
    OpenStore();
    // Without the flush the walk could pass over new objects that have no key yet, and a count of
    // 0 would prove little.
    zHashTable::GetTable()->FlushAll();
    EnableAllChecks();
    zDataRecoveryTool tool;
    ASSERT_TRUE(tool.Run(zDataRecoveryTool::Forced));
    EXPECT_EQ(tool.GetReferencingErrors(), 0u);
    EXPECT_TRUE(HasParent(kTopzOID, kDesktopzOID));
    EXPECT_TRUE(HasChild(kDesktopzOID, kQueryManagersFolderzOID));
}

TEST_F(DataRecoveryTest, NothingRunsAtStartUpWithoutARebuild)
{
    OpenStore();
    // The missing parent serves as a probe: the entry stays as long as no check runs and goes once
    // one does.
    MakeFolder(ServiceID(3), {ServiceID(999)});
    bool boxed = false;
    SetMessagePresenter([&](std::string_view, std::string_view, uint16_t) { boxed = true; return 1; });
    zObjectStoreSettings::Get().myEnableReporting = 1;
    // Having nothing to do also counts as success, so the answer is true both here and after the
    // rebuild; the probe and the message box tell the two apart.
    EXPECT_TRUE(RunDataRecoveryTool());
    EXPECT_TRUE(HasParent(ServiceID(3), ServiceID(999)));
    EXPECT_FALSE(boxed);
    EXPECT_FALSE(fs::exists(DataPath("recover.ndx")));

    zDataRecoveryTool::Rebuild();
    EXPECT_TRUE(zDataRecoveryTool::AreChecksPending());
    EXPECT_TRUE(RunDataRecoveryTool());
    EXPECT_FALSE(HasParent(ServiceID(3), ServiceID(999)));
    EXPECT_TRUE(boxed);
}

TEST_F(DataRecoveryTest, AParentThatFailsToLoadIsNeitherRepairedAwayNorDeleted)
{
    OpenStore();
    const zOID child = ServiceID(7), parent = ServiceID(8);
    MakeFolder(parent, {kDesktopzOID});
    MakeFolder(child, {parent});
    // The address has to be looked up while the store is open; the record is then changed in the
    // closed file.
    const zRecordAddress address = zObjectStore::Get()->GetPersistentStore().FindRecordAddress(parent, kPrimaryIndex);
    Close();
    {
        // The parent's class id becomes one that no class has.
        std::fstream file(DataPath("sdata.xxx"), std::ios::in | std::ios::out | std::ios::binary);
        // The class id lies 6 bytes into the record. Both bytes written are the same, so their
        // order does not matter.
        file.seekp(address.GetOffset() + 6);
        file.write("\xEE\xEE", 2);
    }
    DamageIndexAndReopen();
    zDataRecoveryTool tool;
    // Stays 0 if the run does not throw, and the comparison with 13164 then fails.
    uint16_t code = 0;
    try {
        tool.Run(zDataRecoveryTool::Forced);
    } catch (const xKesGeneral& error) {
        code = error.GetCode();
    }
    // The read error is passed on: the run stops rather than take the parent for missing.
    EXPECT_EQ(code, 13164);
    EXPECT_TRUE(HasParent(child, parent));
    EXPECT_FALSE(IsToBeDeleted(child));
    // The index was rebuilt from the record files, so this also shows that a record of unknown
    // class keeps its key.
    EXPECT_TRUE(parent.IsInStore(kPrimaryIndex));
}

TEST_F(DataRecoveryTest, ReportShowsNotDoneForChecksThatDidNotRun)
{
    OpenMendedStore();
    MakeFolder(ServiceID(3), {ServiceID(999)});
    zObjectStoreSettings::Get().myEnableReporting = 1;
    std::string text, caption;
    uint16_t style = 0;
    SetMessagePresenter([&](std::string_view t, std::string_view c, uint16_t s) {
        text = t;
        caption = c;
        style = s;
        return 1;
    });
    zDataRecoveryTool tool;
    tool.Run(zDataRecoveryTool::Forced);
    EXPECT_EQ(caption, "Data Errors");
    EXPECT_EQ(style, 0x30);
    // The text is compared up to the time, which differs from run to run. The one referencing
    // error is the missing parent 999; nothing here turned on the unread count check, hence Not
    // Done.
    EXPECT_EQ(text.substr(0, text.find("\nTime: ")),
              "\nUnread Count Errors: Not Done\nReferencing Errors: 1\nItem Integrity Errors: 0\nSee log file for more information.");
}

TEST_F(DataRecoveryTest, KeyWalkVisitsEveryKeyOfEveryIndexFile)
{
    OpenStore();
    Put(ServiceID(1), "system");
    Put(zOID::Local(4101, 700), "user");
    size_t system = 0, user = 0;
    zGlobalKeyIterator keys;
    while (keys.Next()) {
        // Adds 1 for each match, so a key met twice would give 2 and fail just as a missed one
        // would.
        system += keys.GetzOID() == ServiceID(1);
        user += keys.GetzOID() == zOID::Local(4101, 700);
    }
    EXPECT_EQ(system, 1u);
    EXPECT_EQ(user, 1u);
}

} // namespace

namespace {

TEST_F(DataRecoveryTest, TheTreeWalkEndsOnACycleAndOnADeepChain)
{
    OpenStore();
    // A cycle a -> b -> a (as a damaged store can hold), and a chain deeper than any setting allows.
    const zOID a(0x6001u, uint16_t(4101)), b(0x6002u, uint16_t(4101));
    MakeFolder(a, {kTopzOID}, {b});
    MakeFolder(b, {a}, {a});
    zOID previous = a;
    // The chain must be longer than kMaxWalkDepth. With fewer folders the walk would end at the
    // last of them, and the count would say nothing about the bound.
    for (uint32_t n = 0; n < 100; ++n) {
        const zOID next(0x7000u + n, uint16_t(4101));
        MakeFolder(next, {previous});
        // The new folder already names its parent; this adds the other side, which the walk needs
        // to get down from parent to child.
        zItemLocker parent(previous);
        parent.GetPtrAs<zFolder>()->AppendChildEntry(next);
        previous = next;
    }
    zDataRecoveryTool tool;
    // The walk starts at a with depth 0. It goes to b, whose child a has been met already, and
    // down the chain, whose first folder is at depth 1.
    tool.WalkItemTree(zItemLocker(a), 0);
    // a and b once each, and the chain from depth 1 to the bound.
    EXPECT_EQ(tool.GetWalkedCount(), 2 + size_t(zDataRecoveryTool::kMaxWalkDepth));
}

// Adds nothing to the fixture; it gives the pod file check a suite name of its own.
class PodFileCheckTest : public DataRecoveryTest {};

TEST_F(PodFileCheckTest, PodFilesThatNoPodNamesAreDeletedAndNamedOnesStay)
{
    OpenStore();
    const zOID owner = ServiceID(40);
    MakeFolder(owner, {kDesktopzOID});
    // Makes the empty pod take a file, so that there is a named file which the check has to keep.
    zObjectStoreSettings::Get().myMinSPodFileSize = 0;
    zPod* pod = zPod::Create(owner, zPod::kPlainContent);
    const fs::path named = pod->GetFileSpec().ToPath();
    pod->Unlock();
    // What an import cut short leaves: a pod file whose pod record was never written.
    const fs::path stray = myHome.WriteFile("data/S7abc.POD", "partial");
    // The ending alone does not make a pod file: this name lacks the form of one, so the check
    // must leave it even though no pod names it.
    const fs::path other = myHome.WriteFile("data/notes.pod", "not a pod file name");
    zDataRecoveryTool tool;
    tool.CheckPodFiles();
    EXPECT_TRUE(fs::exists(named));
    EXPECT_FALSE(fs::exists(stray));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(tool.GetPodFilesRemoved(), 1u);
}

} // namespace

namespace {

TEST_F(DataRecoveryTest, WrongUnreadCountsAreMendedAndStayMendedAfterAReopen)
{
    OpenMendedStore();
    zObjectStoreSettings::Get().myEnableUnreadCountCheck = 1;
    // Lets stored items of class 1 be read back as zItem. The registration is made again after the
    // reopen below.
    RegisterStorableClass(zReadTransferable<zItem>, 1, zDBConstructors::Origin::FromService);
    // kLocalFolder lies in the root and holds one unread item; a cycle beside it ends the walk.
    const zOID cycled = zOID::Local(4101, 501), back = zOID::Local(4101, 502);
    MakeFolder(kLocalFolder, {kDesktopzOID});
    MakeFolder(cycled, {kDesktopzOID, back}, {back});
    MakeFolder(back, {cycled}, {cycled});
    MakeFolder(kDesktopzOID, {}, {kLocalFolder, cycled});
    const zOID unread = zItem::Create(ServiceID(0x8001), 1);
    {
        zItemLocker locker(unread);
        auto* item = locker.GetPtrAs<zItem>();
        item->SetProtectionLevel({1, 0});
        item->SetRead(false);
        // Both sides of the link are written by hand, here and in the folder, so the item is
        // properly reached from kLocalFolder.
        item->AppendParentEntry(kLocalFolder);
        zItemLocker folder;
        Lock(folder, kLocalFolder)->AppendChildEntry(unread);
        // Both numbers are wrong on purpose: the folder holds one unread item and no folder below
        // it, so the right counts are 1 and 0.
        Lock(folder, kLocalFolder)->SetUnreadCounts(5, 2);
    }
    zHashTable::GetTable()->FlushAll();
    zDataRecoveryTool tool;
    tool.CheckUnreadCounts();
    // Errors are counted by folder: 5 for 1 and 2 for 0 in the same folder make one error. The
    // folders of the cycle add none.
    EXPECT_EQ(tool.GetUnreadCountErrors(), 1u) << LogText();
    // Reading the counts from a store opened anew shows that the mended values were written and
    // not just held in memory.
    Reopen();
    RegisterStorableClass(zReadTransferable<zItem>, 1, zDBConstructors::Origin::FromService);
    zItemLocker folder;
    EXPECT_EQ(Lock(folder, kLocalFolder)->GetUnreadCount(), 1);
    EXPECT_EQ(Lock(folder, kLocalFolder)->GetUnreadChildrenCount(), 0);
    EXPECT_NE(LogText().find("set to 1 and 0"), std::string::npos);
    // A fresh tool starts its count at zero, so 0 here means that the second check found nothing
    // left to mend.
    zDataRecoveryTool again;
    again.CheckUnreadCounts();
    EXPECT_EQ(again.GetUnreadCountErrors(), 0u);
}

} // namespace
