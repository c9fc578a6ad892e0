// Protection, held content and attached files through the store: the levels and how they pass
// down to items in protected folders, "The List" that explicit protection keeps, what is missing
// or to be uploaded, pruning, and a file attached, stored and exported into a chosen directory.

#include "items/attachment_file_spec.h"
#include "items/list_folder.h"
#include "platform/core/file_errors.h"
#include "store/pod.h"
#include "tests/fixtures/frame/chore_driver.h"
#include "tests/items/item_store_fixture.h"

#include <filesystem>

namespace {

const zOID kItem{0x200u, 4101};
const zOID kFolder = zOID::Local(4101, 650);
const zOID kOuter = zOID::Local(4101, 651);

class ItemProtectionTest : public ItemStoreTest {
protected:
    void SetUp() override
    {
        ItemStoreTest::SetUp();
        zPod::RegisterClass();
        zListFolder::Create(kListFolderzOID);
    }
    static uint16_t ListCount()
    {
        zItemLocker locker;
        return Get<zFolder>(locker, kListFolderzOID).GetChildCount();
    }
    static void Link(const zOID& theFolder, const zOID& theChild)
    {
        zItemLocker locker;
        Get<zFolder>(locker, theFolder).AdoptChild(theChild, kNullzOID);
    }

    cChoreDriver myDriver;
};

TEST_F(ItemProtectionTest, InheritedLevelsSetTheirBitsAndClearingProtectionClearsLevelB)
{
    struct Case {
        uint16_t myLevel;
        bool myProtection;
        bool myLevelB;
    };
    const Case kCases[] = {{3, false, true}, {1, true, false}, {2, true, true}, {0, false, false}};
    NewItem(kItem);
    zItemLocker locker;
    zItem& item = Get(locker, kItem);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myLevel);
        item.SetInheritedProtectionFlag(false);
        item.SetProtectionLevel({c.myLevel, 1});
        EXPECT_EQ(item.IsInheritedProtection(), c.myProtection);
        EXPECT_EQ(item.IsInheritedLevelB(), c.myLevelB);
        EXPECT_EQ(item.GetProtectionLevel(1), c.myLevel);
    }
    item.SetProtectionLevel({2, 1});
    item.SetInheritedProtectionFlag(false);
    EXPECT_EQ(item.GetProtectionLevel(1), 0);   // level 3 cannot outlive the protection it halves
}

TEST_F(ItemProtectionTest, KeepUpdatedPutsTheItemInTheListOnceAndLevelBAddsItAgain)
{
    NewItem(kItem);
    zItemLocker locker;
    zItem& item = Get(locker, kItem);
    item.Protect(false);
    item.Protect(false);
    EXPECT_EQ(ListCount(), 1);
    EXPECT_TRUE(item.IsSubscribed());
    EXPECT_EQ(item.GetProtectionLevel(0), 1);
    EXPECT_FALSE(item.IsBusy());

    {
        // Only LevelB changes: out of the list and back in, at its front.
        const zOID other = NewItem(ServiceID(0x201));
        zItemLocker second;
        Get(second, other).Protect(false);
    }
    item.Protect(true);
    EXPECT_EQ(item.GetProtectionLevel(0), 2);
    EXPECT_EQ(item.GetProtectionLevel(2), 2);
    EXPECT_EQ(item.GetProtectionForChild(0), 2);
    zItemLocker list;
    EXPECT_EQ(Get<zFolder>(list, kListFolderzOID).GetChildList().GetIDs().front(), kItem);
    EXPECT_EQ(ListCount(), 2);

    item.Unprotect();
    EXPECT_FALSE(item.IsSubscribed());
    EXPECT_EQ(ListCount(), 1);
    EXPECT_EQ(item.GetProtectionLevel(2), 0);
}

TEST_F(ItemProtectionTest, WithoutTheListProtectionStillSetsTheLevel)
{
    const zOID item = NewItem(ServiceID(0x202));
    zHashTable::GetTable()->DeletePart(kListFolderzOID, kPrimaryIndex);
    zItemLocker locker;
    Get(locker, item).Protect(true);
    EXPECT_EQ(Get(locker, item).GetProtectionLevel(0), 2);
}

TEST_F(ItemProtectionTest, AnItemInAProtectedFolderInheritsAndProtectionStopsTwoStepsDown)
{
    NewItem(kItem);
    NewFolder(kFolder);
    NewFolder(kOuter);
    struct Case {
        const char* myName;
        bool myLevelB;
        uint16_t myInherited;   // what the folder's child inherits on joining
    };
    for (const Case& c : {Case{"protected", false, 3}, Case{"protected at LevelB", true, 1}}) {
        SCOPED_TRACE(c.myName);
        zItemLocker locker;
        zItem& folder = Get(locker, kFolder);
        folder.SetProtectionLevel({uint16_t(c.myLevelB ? 2 : 1), 0});
        zItemLocker child;
        zItem& item = Get(child, kItem);
        item.SetInheritedProtectionFlag(false);
        item.RemoveParent(kFolder);
        item.AddParent(kFolder);
        EXPECT_EQ(item.GetProtectionLevel(1), c.myInherited);
        // A folder level lowers what it passes on by one step.
        EXPECT_EQ(item.ComputeInheritedProtection(), c.myLevelB ? 1 : 0);
    }
    // A cycle among unprotected folders ends the walk with nothing inherited.
    Link(kOuter, kFolder);
    Link(kFolder, kOuter);
    zItemLocker locker;
    Get(locker, kFolder).SetExplicitProtectionFlag(false);
    EXPECT_EQ(Get(locker, kOuter).ComputeInheritedProtection(), 0);
}

TEST_F(ItemProtectionTest, MissingContentIsWhatExistsOnTheServiceAndIsNotHeld)
{
    const zOID local = NewLocalItem();
    zItemLocker locker;
    zItem& item = Get(locker, local);
    EXPECT_EQ(item.GetMissingContent(0x2C0), 0);   // a new item holds 0x80 and 0x200
    item.SetContentKind(0x400);
    item.SetContentKind(0x800);
    EXPECT_EQ(item.GetFlags() & zItem::kContentKinds, 0x300u);
    EXPECT_EQ(item.GetMissingContent(0x0FC0), 0x0C00);
    // Kind 0x20 of the flag word is no content kind: it never makes 0x80 exist.
    item.ChangeFlags(zItem::kSecondaryHeld, false);
    item.ChangeFlags(0x20, true);
    item.SetForceFilePods(false);
    EXPECT_EQ(item.GetMissingContent(0x80), 0x80);   // the secondary record exists for every item
    item.SetForceFilePods(true);
    EXPECT_EQ(item.GetMissingContent(0x80), 0x880);
    item.SetContentKind(0);
    EXPECT_EQ(item.GetFlags() & zItem::kContentKinds, 0u);
}

TEST_F(ItemProtectionTest, NewContentMakesAProtectedItemUnread)
{
    NewItem(kItem);
    zItemLocker locker;
    zItem& item = Get(locker, kItem);
    item.SetProtectionLevel({1, 0});
    item.SetRead(true);
    item.SetContentFlag800(true);
    EXPECT_TRUE(item.IsUnread());
    EXPECT_EQ(item.GetReplicateFlags() & 0x800, 0x800);
}

TEST_F(ItemProtectionTest, UploadCoversTheLocallyMadeOrChangedParts)
{
    const zOID local = NewLocalItem();
    {
        zItemLocker locker;
        EXPECT_EQ(Get(locker, local).GetContentToUpload(), 0xC0);   // the item and its secondary record
    }
    const zOID received = NewItem(ServiceID(0x203));
    for (uint16_t part : {kPrimaryIndex, kSecondaryIndex}) {
        zItemLocker locker(received, part);
        locker.GetPtr()->SetStateFlags(zStorable::kFromService, true);
    }
    zItemLocker locker;
    zItem& item = Get(locker, received);
    EXPECT_EQ(item.GetContentToUpload(), 0);
    zPod* pod = zPod::Create(received, zPod::kPlainContent);
    pod->Unlock();
    item.SetLastPart(pod->GetPartNumber());
    EXPECT_EQ(item.GetContentToUpload(), pod->GetFlags() & 0x0FC0);
    item.SetTitle("changed here");
    EXPECT_EQ(item.GetContentToUpload() & 0x40, 0x40);
}

TEST_F(ItemProtectionTest, PruningDropsWhatTheProtectionDoesNotKeepUnlessItIsInUse)
{
    NewItem(kItem);
    zItemLocker locker;
    zItem& item = Get(locker, kItem);
    {
        zItemLocker secondary(kItem, kSecondaryIndex);
        item.PruneContent();   // in use: nothing goes
    }
    EXPECT_TRUE(kItem.IsInStore(kSecondaryIndex));
    item.SetProtectionLevel({1, 0});
    item.PruneContent();       // a protected item keeps its secondary record
    EXPECT_TRUE(kItem.IsInStore(kSecondaryIndex));
    item.SetExplicitProtectionFlag(false);
    item.PruneContent();
    EXPECT_FALSE(kItem.IsInStore(kSecondaryIndex));
    EXPECT_FALSE(item.HasFlag(zItem::kSecondaryHeld));
}

TEST_F(ItemProtectionTest, AnAttachedFileIsStoredAndExportedIntoTheChosenDirectoryOnly)
{
    NewItem(kItem);
    const auto source = myHome.WriteFile("report.txt", "quarterly figures");
    const std::string downloads = std::string(myHome.GetSpec().GetFullPath().View()) + "downloads/";
    uint16_t part = 0;
    {
        zItemLocker locker;
        zItem& item = Get(locker, kItem);
        zAttachmentFileSpec spec(source.string(), 0, 0, 0, 0, 0);
        ASSERT_TRUE(item.AttachFileSpec(spec));
        myDriver.RunUntilIdle();
        part = spec.GetPodPart();
        EXPECT_GE(part, kFirstPodIndex);
        EXPECT_NE(spec.GetDateTime(), 0u);   // the file's own date and time
        EXPECT_TRUE(item.TestFlag200());     // file content exists
        item.SetLastPart(part);
    }
    ReopenItems();
    zItemLocker locker;
    zItem& item = Get(locker, kItem);
    EXPECT_EQ(item.FindFilePod(), part);
    ASSERT_TRUE(item.ExportFileSpec(zAttachmentFileSpec(downloads + "copy.txt", 0, 0, 0, 0, part)));
    myDriver.RunUntilIdle();
    EXPECT_EQ(myHome.ReadFile("downloads/copy.txt"), "quarterly figures");

    // A name from the service that climbs out of the directory is refused, and nothing is written.
    EXPECT_THROW(item.ExportFileSpec(zAttachmentFileSpec(downloads + "../escaped.txt", 0, 0, 0, 0, part)), xBadFileName);
    EXPECT_FALSE(std::filesystem::exists(myHome / "escaped.txt"));
    // Nor is a link in the directory followed, even one that points at nothing yet.
    std::filesystem::create_symlink(myHome / "elsewhere.txt", myHome / "downloads/linked.txt");
    EXPECT_ANY_THROW(item.ExportFileSpec(zAttachmentFileSpec(downloads + "linked.txt", 0, 0, 0, 0, part)));
    myDriver.RunUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(myHome / "elsewhere.txt"));
}

TEST_F(ItemProtectionTest, ExportingWhatIsNotThereSaysSo)
{
    NewItem(kItem);
    zItemLocker locker;
    zItem& item = Get(locker, kItem);
    item.ChangeFlags(zItem::kFilePodKind, true);
    EXPECT_FALSE(item.ExportFileSpec(zAttachmentFileSpec("/tmp/none.txt", 0, 0, 0, 0, 7)));
    ASSERT_EQ(myNotices.GetCount(), 1u);
    EXPECT_EQ(myNotices.Last().myNumber, 13041);
    // A plain pod is no file: the claim of file content goes too.
    zPod* pod = zPod::Create(kItem, zPod::kPlainContent);
    pod->Unlock();
    item.SetLastPart(pod->GetPartNumber());
    EXPECT_FALSE(item.ExportFileSpec(zAttachmentFileSpec("/tmp/none.txt", 0, 0, 0, 0, pod->GetPartNumber())));
    EXPECT_FALSE(item.TestFlag200());
    EXPECT_EQ(myNotices.GetCount(), 2u);
}

} // namespace
