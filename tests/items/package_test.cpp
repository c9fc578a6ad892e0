// Packages and the local-only system folders through the store: the key item and what the
// package takes from it, the refusal of a package as key item, the request outcome that needs
// content, and the rules of folders that never go to the service.

#include "items/attribute_ids.h"
#include "items/cmd_id.h"
#include "items/local_only_system_folder.h"
#include "items/package.h"
#include "platform/core/object_list.h"
#include "protocol/request_context.h"
#include "tests/fixtures/client/recording_circuit.h"
#include "tests/items/folder_fixture.h"

#include <optional>

namespace {

const zOID kPackage{0xA00u, 4101};
const zOID kOther{0xA01u, 4101};
const zOID kKey{0xA02u, 4101};
const zOID kPart{0xA03u, 4101};

// A plain item whose "Icon ID" is a fixed variant.
class IconItem : public zItem {
public:
    static constexpr uint16_t kType = 2;
    using zItem::zItem;
    // Given as a distance below 11413, so that the row without a connection can expect exactly
    // 11413 once the package has chosen the not-available variant.
    uint16_t GetIconID() const override { return 11413 - kIconNotAvailable; }
};

class PackageTest : public FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        // Records of type 2 from the service are read back as IconItem instead of a plain zItem,
        // so the GetIconID override survives if the store reloads one.
        RegisterStorableClass(zReadTransferable<IconItem>, IconItem::kType, zDBConstructors::Origin::FromService);
    }
    static zOID NewPackage(const zOID& theID) { return zPackage::CreateWithzOID(zItem::Secondary::With, theID); }
};

TEST_F(PackageTest, AnEmptyPackageHasNoKeyItemAndAnswersNothingOfItsOwn)
{
    NewPackage(kPackage);
    zItemLocker locker;
    zPackage& package = Get<zPackage>(locker, kPackage);
    EXPECT_TRUE(package.GetKeyItem().IsNull());
    EXPECT_EQ(package.GetAttribute(aidIconID).GetLong(), 0);
    EXPECT_EQ(package.GetAttribute(aidTitle).GetLong(), 0);
    EXPECT_FALSE(package.IsContentHeld());
    EXPECT_EQ(package.GetBranches().GetLong(), 0);
    // Setting the key item of an empty package: one child, counted once, that knows its package.
    NewItem(kKey);
    package.SetAttribute(&kKey, aidPackageKeyItem);
    EXPECT_EQ(package.GetKeyItem(), kKey);
    EXPECT_EQ(package.GetChildCount(), 1);
    zItemLocker key;
    EXPECT_EQ(Get(key, kKey).GetParents().IndexOf(kPackage), 0);
}

// The package has one child before and after the swap. Linking kPart without taking kKey out would
// leave a count of 2, and the removal at the end would then stop at 1 instead of 0.
TEST_F(PackageTest, ReplacingTheKeyItemKeepsCountAndParentsInStep)
{
    NewPackage(kPackage);
    NewItem(kKey);
    NewItem(kPart);
    Link(kPackage, kKey);
    zItemLocker locker;
    zPackage& package = Get<zPackage>(locker, kPackage);
    package.SetKeyItem(kPart);
    EXPECT_EQ(package.GetKeyItem(), kPart);
    EXPECT_EQ(package.GetChildCount(), 1);
    zItemLocker old;
    EXPECT_FALSE(Get(old, kKey).HasParents());
    // The package was the old key item's sole parent, so losing that link also marks the item for
    // deletion.
    EXPECT_TRUE(IsToBeDeleted(kKey));
    // Removing the one child leaves the count at 0, not 65535.
    EXPECT_TRUE(package.RemoveChild(kPart));
    EXPECT_EQ(package.GetChildCount(), 0);
}

TEST_F(PackageTest, TheIconIsTheKeyItemsInThePackagesOwnVariant)
{
    NewPackage(kPackage);
    zItem::AddNew(std::make_unique<IconItem>(kKey, IconItem::kType), zItem::Secondary::Without)->PostCreate();
    Link(kPackage, kKey);
    {
        // The key item lacks its secondary record, so only a connection makes it available.
        zItemLocker key;
        Get(key, kKey).ChangeFlags(zItem::kSecondaryHeld, false);
    }
    zItemLocker locker;
    zPackage& package = Get<zPackage>(locker, kPackage);
    struct Case {
        const char* myName;
        bool myProtected;
        bool myConnected;
        uint16_t myIcon;
    };
    // The key item's own icon is the same in the three rows. Protection alone moves the result
    // from 11365 to 11462, 97 higher, and the lack of a connection moves it from 11365 to 11413,
    // 48 higher.
    const Case kCases[] = {
        {"protected and available", true, true, 11462},
        {"unprotected and available", false, true, 11365},
        {"unprotected and not available", false, false, 11413},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        // Made anew in each pass and gone at its end, so the last row runs with no connection
        // although the two before it had one.
        std::optional<cRecordingCircuit> circuit;
        if (c.myConnected)
            circuit.emplace();
        package.SetExplicitProtectionFlag(c.myProtected);
        package.SetStateFlags(zStorable::kFromService, true);
        EXPECT_EQ(package.GetAttribute(aidIconID).GetLong(), c.myIcon);
    }
}

TEST_F(PackageTest, APackageIsRefusedAsKeyItemButTakenLater)
{
    NewPackage(kPackage);
    NewPackage(kOther);
    NewItem(kKey);
    zItemLocker locker;
    zPackage& package = Get<zPackage>(locker, kPackage);
    // The package is still empty, so its first child would become the key item, and a package may
    // not be that. The refusal comes as kAlreadyChild. Once kKey holds the place, kOther can be
    // added at the end.
    EXPECT_EQ(package.CanAddChild(kOther), zFolder::kAlreadyChild);
    EXPECT_TRUE(package.AddChild(kKey, kNullzOID));
    EXPECT_TRUE(package.AddChild(kOther, kEndPositionzOID));
}

TEST_F(PackageTest, ChildrenFetchedWithoutContentMarkTheRequestFailed)
{
    NewPackage(kPackage);
    NewItem(kKey);
    Link(kPackage, kKey);
    zItemLocker locker;
    zPackage& package = Get<zPackage>(locker, kPackage);
    // Both requests complete with true, so success alone does not decide the flag. The options do:
    // 0x12C0 has the bits 0x0280 on top of 0x1040, and only that request clears the failure.
    zRequestContext(kPackage, cTimeStamp(7000), 0x1040).Complete(true);
    EXPECT_TRUE(package.HasFlag(zFolder::kListRequestFailed));
    zRequestContext(kPackage, cTimeStamp(7000), 0x12C0).Complete(true);
    EXPECT_FALSE(package.HasFlag(zFolder::kListRequestFailed));
}

TEST_F(PackageTest, APackagePassesProtectionToItsChildrenWithoutAStep)
{
    NewPackage(kPackage);
    NewFolder(kPart);
    Link(kPackage, kPart);
    zItemLocker locker;
    Get<zPackage>(locker, kPackage).SetProtectionLevel({2, 0});
    zItemLocker part;
    // The level was set on the package alone, so the 2 read from kPart has come through the parent
    // link.
    EXPECT_EQ(Get(part, kPart).GetProtectionLevel(1), 2);
}

TEST_F(PackageTest, APackageReadsBackAsAPackage)
{
    NewPackage(kPackage);
    NewItem(kKey);
    Link(kPackage, kKey);
    // No locker is open across the reopening, and the key item read afterwards has to come from
    // the stored record, not from the object built above.
    ReopenFolders();
    zItemLocker locker;
    EXPECT_EQ(Get<zPackage>(locker, kPackage).GetKeyItem(), kKey);
}

// The local-only base has no class of its own; a subclass stands in for the downloads folder.
class LocalSystemFolder : public zLocalOnlySystemFolder {
public:
    using zLocalOnlySystemFolder::zLocalOnlySystemFolder;
};

TEST_F(PackageTest, ALocalOnlySystemFolderNeverQueuesAndOffersNoEdits)
{
    LocalSystemFolder folder(uint16_t(4101), zFolder::kFolderType);
    EXPECT_EQ(folder.GetzOID().GetKind(), zOID::kLocalKind);
    EXPECT_EQ(folder.GetIconID(), zFolder::kFolderIcon);
    folder.QueueAddItemTask(kKey, kNullzOID);
    EXPECT_TRUE(NoticeNumbers().empty());

    // The list owns the six commands, so none is deleted by hand. The filter has to strip five of
    // them and leave 8472.
    cObjectList commands(0, cObjectList::Ownership::Owns);
    for (uint16_t base : {513, 514, 516, 8490, 8521, 8472})
        commands.Add(new zCmdId(base));
    folder.FilterCommands(commands);
    ASSERT_EQ(commands.GetCount(), 1);
    EXPECT_EQ(static_cast<zCmdId*>(commands.GetAt(0))->GetBase(), 8472);

    for (uint16_t code : {106, 108, 110, 113})
        EXPECT_EQ(folder.DoItemCommand(code, 1, nullptr), 0) << code;
}

} // namespace
