// Folders through the store: the stored and transfer forms, placing and refusing children, the
// counts and their limits, the attribute table that the database start-up registers, and the
// command rules.

#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/cmd_id.h"
#include "items/db_constructors.h"
#include "platform/core/object_list.h"
#include "protocol/operation_parameters.h"
#include "query/domain.h"
#include "protocol/request_context.h"
#include "store/db_init.h"
#include "store/decompressor.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/items/folder_fixture.h"

namespace {

// Each ID pairs a number with a catalog. In the byte dumps below, 4101 (0x1005) shows as "05 10"
// and 4107 (0x100B) as "0B 10".
const zOID kFolder{0x500u, 4101};
const zOID kA{0x501u, 4101};
const zOID kB{0x502u, 4101};
const zOID kC{0x503u, 4101};
const zOID kManager{0x22u, 4107};

// Returns a copy of the bytes, because the buffer belongs to the local linearizer. theForm selects
// the stored or the transfer layout, so one helper serves both.
std::vector<uint8_t> Linear(zTransferable& theObject, uint16_t theForm)
{
    zLinearizer out(0, theForm);
    theObject.Linearize(out);
    return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetLength());
}

// Looks only at the end of the bytes, which leaves whatever precedes the folder's last fields out
// of the comparison. theCount must not exceed the size, or the pointer would start before the
// buffer.
std::string Tail(const std::vector<uint8_t>& theBytes, size_t theCount)
{
    return ToHex(theBytes.data() + theBytes.size() - theCount, theCount);
}

std::vector<zOID> Children(const zFolder& theFolder)
{
    return {theFolder.GetChildList().GetIDs().begin(), theFolder.GetChildList().GetIDs().end()};
}

// The 44 expected bytes are 12 of dates and counts, 20 of child list and 12 of closing fields.
// Numbers are written low byte first, so the date 0x01020304 starts as "04 03 02 01".
TEST_F(FolderTest, TheStoredFormIsByteExactAndReadsBackAfterAReopen)
{
    NewFolder(kFolder);
    NewFolder(kC);
    NewItem(kA);
    NewItem(kB);
    {
        zItemLocker locker;
        zFolder& folder = Get<zFolder>(locker, kFolder);
        ASSERT_TRUE(folder.AddChild(kA, kNullzOID));
        ASSERT_TRUE(folder.AddChild(kB, kEndPositionzOID));
        // Completing a request records its time stamp as the folder's update date and its extents
        // as the held ones. Not every bit is kept: 0x22C0 goes in and 0x02C0 is stored, without
        // the 0x2000 bit.
        zRequestContext(kFolder, cTimeStamp(0x01020304), 0x22C0).Complete(true);
        folder.SetFolderSession(7);
        folder.SetUnreadCounts(2, 1);
        folder.SetApplicationID(0x00012345);
        folder.SetQueryManager(kManager);
        // The list is "00 00", a count of 2, then 8 bytes for each child: kA is "01 05 00 00", two
        // zero bytes and the catalog "05 10". The count in the last two bytes is written
        // separately from the list.
        EXPECT_EQ(Tail(Linear(folder, zLinearizer::StoreForm), 44),
                  "04 03 02 01 07 00 02 00 01 00 C0 02 "     // date, session, unread, unread children, held
                  "00 00 02 00 01 05 00 00 00 00 05 10 02 05 00 00 00 00 05 10 "   // the child list
                  "45 23 22 00 00 00 00 00 0B 10 02 00");    // application id, query manager, count
    }
    // The inner block has ended, so its lock is gone before the store is reopened. The folder is
    // fetched again below instead of reusing the earlier reference.
    ReopenFolders();
    zItemLocker locker;
    zFolder& folder = Get<zFolder>(locker, kFolder);
    EXPECT_EQ(Children(folder), (std::vector<zOID>{kA, kB}));
    EXPECT_EQ(folder.GetChildCount(), 2);
    EXPECT_EQ(folder.GetContentsUpdateDate().GetValue(), 0x01020304u);
    EXPECT_EQ(folder.GetFolderSession(), 7);
    EXPECT_EQ(folder.GetUnreadCount(), 2);
    EXPECT_EQ(folder.GetUnreadChildrenCount(), 1);
    EXPECT_EQ(folder.GetHeldChildExtents(), 0x2C0);
    EXPECT_EQ(folder.GetApplicationID(), 0x2345u);   // only the low half is written
    EXPECT_EQ(folder.GetQueryManager(), kManager);
    // A new folder stores the default query manager itself, not the null id.
    zItemLocker fresh;
    EXPECT_EQ(Tail(Linear(Get<zFolder>(fresh, kC), zLinearizer::StoreForm), 12), "00 00 00 00 00 00 00 00 0B 10 00 00");
}

// The transfer form sends the number of children without saying which they are. A folder read from
// it can therefore report one child while its list is empty.
TEST_F(FolderTest, TheTransferFormCarriesTheServiceCountAndNoList)
{
    NewFolder(kFolder);
    std::vector<uint8_t> bytes;
    {
        zItemLocker locker;
        zFolder& folder = Get<zFolder>(locker, kFolder);
        // No item is created for kA in this test; adding its ID is enough to raise the count to
        // the 1 that the last two bytes show.
        folder.AddChild(kA, kNullzOID);
        // The values are not zero, so the zeros read back below prove that the transfer form
        // leaves the unread counts out.
        folder.SetUnreadCounts(3, 3);
        folder.SetApplicationID(0x00012345);
        bytes = Linear(folder, zLinearizer::WireForm);
    }
    // A new folder's manager is "DEFAULTQUERYMANAGER" (number 0, catalog 4107).
    EXPECT_EQ(Tail(bytes, 12), "45 23 00 00 00 00 00 00 0B 10 01 00");
    zDecompressor source(bytes.data(), uint32_t(bytes.size()), zLinearizer::WireForm);
    // The class of the new object comes from the bytes themselves. The cast then checks that a
    // folder was made, and the assertion stops the test before a null pointer is used.
    std::unique_ptr<zTransferable> read = CreateStorable(source);
    auto* folder = dynamic_cast<zFolder*>(read.get());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->GetChildList().GetCount(), 0);
    EXPECT_EQ(folder->GetChildCount(), 1);
    EXPECT_TRUE(folder->GetContentsUpdateDate().IsZero());
    EXPECT_EQ(folder->GetUnreadCount(), 0);
    EXPECT_EQ(folder->GetUnreadChildrenCount(), 0);
    EXPECT_EQ(folder->GetApplicationID(), 0x2345u);
    EXPECT_EQ(folder->GetQueryManager(), kDefaultQueryManagerzOID);
}

// The position names the child that the new one goes after, apart from the two special IDs for
// first and last. A position that isn't in the folder falls back to second place, or to the only
// place when the folder is empty.
TEST_F(FolderTest, AChildGoesWhereItsPositionSays)
{
    struct Case {
        const char* myName;
        std::vector<zOID> myBefore;
        zOID myPosition;
        std::vector<zOID> myAfter;
    };
    const zOID kNew{0x510u, 4101};
    const Case kCases[] = {
        {"null position: first", {kA, kB}, kNullzOID, {kNew, kA, kB}},
        {"end position: last", {kA, kB}, kEndPositionzOID, {kA, kB, kNew}},
        {"after an existing child", {kA, kB, kC}, kA, {kA, kNew, kB, kC}},
        {"after the last child", {kA, kB}, kB, {kA, kB, kNew}},
        {"unknown position: second", {kA, kB}, kC, {kA, kNew, kB}},
        {"unknown position in an empty folder: alone", {}, kC, {kNew}},
    };
    uint32_t n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        // A new ID for each case gives it an empty folder, so children from an earlier case can't
        // affect the order.
        const zOID id{0x600u + n++, 4101};
        NewFolder(id);
        zItemLocker locker;
        zFolder& folder = Get<zFolder>(locker, id);
        for (const zOID& child : c.myBefore)
            folder.AddChild(child, kEndPositionzOID);
        EXPECT_TRUE(folder.AddChild(kNew, c.myPosition));
        EXPECT_EQ(Children(folder), c.myAfter);
        EXPECT_EQ(folder.GetChildCount(), c.myAfter.size());
    }
}

// CanAddChild gives the reason for a refusal, while AddChild only says whether it worked. Each
// case checks that the two agree and that the child count moves only on success.
TEST_F(FolderTest, RefusedChildrenChangeNothing)
{
    // A chain of six local folders and a local subtree three levels high.
    std::vector<zOID> chain;
    // Each folder goes into the one before it, so chain[0] is at depth 1 and chain[5] at depth 6.
    for (uint32_t i = 0; i < 6; ++i) {
        chain.push_back(NewLocalFolder());
        if (i)
            Link(chain[i - 1], chain[i]);
    }
    // The height counts folders: top is 3 high and middle 2. The leaf item below low adds nothing;
    // if it did, middle would be 3 high and the last case would reach 9 and be refused.
    const zOID top = NewLocalFolder(), middle = NewLocalFolder(), low = NewLocalFolder();
    const zOID leaf = NewLocalItem();
    Link(top, middle);
    Link(middle, low);
    Link(low, leaf);
    NewItem(kA);
    Link(chain[0], kA);

    struct Case {
        const char* myName;
        zOID myFolder;
        zOID myChild;
        uint16_t myAnswer;
    };
    // For the depth cases, 6 + 3 = 9 is over the limit of 8, while 6 + 2 = 8 just fits. The last
    // case also shows that a folder may have two parents, since middle stays in top.
    const Case kCases[] = {
        {"a child twice", chain[0], kA, zFolder::kAlreadyChild},
        {"a folder into itself", chain[2], chain[2], zFolder::kWouldCycle},
        {"a folder into its own descendant", chain[5], chain[1], zFolder::kWouldCycle},
        {"depth 6 plus height 3 is beyond 8", chain[5], top, zFolder::kTooDeep},
        {"depth 6 plus height 2 is not", chain[5], middle, zFolder::kCanAdd},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        zItemLocker locker;
        zFolder& folder = Get<zFolder>(locker, c.myFolder);
        // Read before the attempt, because the last case really does add its child.
        const uint16_t count = folder.GetChildCount();
        EXPECT_EQ(folder.CanAddChild(c.myChild), c.myAnswer);
        EXPECT_EQ(folder.AddChild(c.myChild, kNullzOID), c.myAnswer == zFolder::kCanAdd);
        EXPECT_EQ(folder.GetChildCount(), count + (c.myAnswer == zFolder::kCanAdd ? 1 : 0));
    }
}

TEST_F(FolderTest, ACountAtItsLimitRefusesTheNextChildRatherThanWrap)
{
    // A service folder that says it holds 65535 children.
    zFolder sent(kFolder);
    sent.SetApplicationID(0);
    std::vector<uint8_t> bytes = Linear(sent, zLinearizer::WireForm);
    // The transfer form ends with the child count, low byte first. Overwriting both bytes with FF
    // gives 65535 without adding that many children.
    bytes[bytes.size() - 2] = 0xFF;
    bytes[bytes.size() - 1] = 0xFF;
    zDecompressor source(bytes.data(), uint32_t(bytes.size()), zLinearizer::WireForm);
    std::unique_ptr<zTransferable> read = CreateStorable(source);
    auto* folder = dynamic_cast<zFolder*>(read.get());
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->GetChildCount(), 0xFFFF);
    // The list itself is empty here, so the refusal comes from the count alone. One more than
    // 65535 would wrap to 0 in two bytes.
    EXPECT_EQ(folder->CanAddChild(kA), zFolder::kListFull);
    EXPECT_FALSE(folder->AddChild(kA, kNullzOID));
    EXPECT_EQ(folder->GetChildCount(), 0xFFFF);
}

TEST_F(FolderTest, RemovingTheLastFolderOfAnItemQueuesItsDeletion)
{
    NewFolder(kFolder);
    NewItem(kA);
    Link(kFolder, kA);
    zItemLocker locker;
    zFolder& folder = Get<zFolder>(locker, kFolder);
    // kB was never put in the folder, so removing it fails and leaves kA in place.
    EXPECT_FALSE(folder.RemoveChild(kB));
    EXPECT_TRUE(folder.RemoveChild(kA));
    EXPECT_EQ(folder.GetChildCount(), 0);
    // kFolder was the item's only parent, so taking it out leaves it with none and queues it for
    // deletion.
    EXPECT_TRUE(IsToBeDeleted(kA));
    // A second locker reads the child while the first still holds the folder. The item can still
    // be fetched at this point, because it has only been queued.
    zItemLocker child;
    EXPECT_FALSE(Get(child, kA).HasParents());
}

TEST_F(FolderTest, UnreadCountsStopAtZeroAndMarkReadNeedsAnUnreadFolder)
{
    NewFolder(kFolder);
    zItemLocker locker;
    zFolder& folder = Get<zFolder>(locker, kFolder);
    // Both counts start at 0, so lowering them by 1 must leave them at 0.
    folder.AdjustUnreadCounts(-1, -1, kA);
    EXPECT_EQ(folder.GetUnreadCount(), 0);
    EXPECT_EQ(folder.GetUnreadChildrenCount(), 0);
    // MarkRead goes by the folder's own unread count. With that at 0 it returns false and leaves
    // the 4 unread children as they were.
    folder.SetUnreadCounts(0, 4);
    EXPECT_FALSE(folder.MarkRead());
    EXPECT_EQ(folder.GetUnreadChildrenCount(), 4);
}

TEST_F(FolderTest, TheFolderAttributesAreInTheTableTheStartUpFills)
{
    NewFolder(kFolder);
    zItemLocker locker;
    zFolder& folder = Get<zFolder>(locker, kFolder);
    // The two ids of the child-list-less flag read and write one bit.
    folder.SetAttribute(true, 222);
    EXPECT_TRUE(folder.GetAttribute(aidFolderIsChildlistless).IsTrue());
    folder.SetAttribute(false, aidFolderIsChildlistless);
    EXPECT_FALSE(folder.GetAttribute(222).IsTrue());
    folder.SetAttribute(true, aidFolderNewDiscussionsOK);
    EXPECT_TRUE(folder.IsTopicFolder());
    // Setting a null manager selects the default one, and that ID is what reads back.
    folder.SetAttribute(&kNullzOID, aidQueryManager);
    EXPECT_EQ(*folder.GetAttribute(aidQueryManager).GetPointer<const zOID>(), kDefaultQueryManagerzOID);
    // In memory the whole value is kept. Only the stored and transfer forms cut it to 0x2345.
    folder.SetAttribute(int32_t(0x00012345), aidApplication);
    EXPECT_EQ(folder.GetAttribute(aidApplication).GetLong(), 0x12345);
    // A value written to this attribute has no effect on what is read: 9 goes in and 0 comes back.
    folder.SetAttribute(int32_t(9), aidLocation);
    EXPECT_EQ(folder.GetAttribute(aidLocation).GetLong(), 0);
    EXPECT_TRUE(theAttributeList->IsRegistered(aidPackageKeyItem));
}

TEST_F(FolderTest, TheGrowthReserveAndIconFollowTheFolder)
{
    NewFolder(kFolder);
    zItemLocker locker;
    zFolder& folder = Get<zFolder>(locker, kFolder);
    // The qualified call skips the folder's override, so the expected total separates the item's
    // own reserve from the 800 that the folder adds.
    const uint32_t itemReserve = folder.zItem::GetGrowthReserve(0);
    // These are bare list entries with no items behind them. At 8 bytes each in the stored form,
    // 150 of them take 1200 bytes, yet the folder's share of the reserve is 800.
    for (uint32_t n = 0; n < 150; ++n)
        folder.AppendChildEntry(zOID{0x1000u + n, 4101});
    EXPECT_EQ(folder.GetGrowthReserve(0), 800 + itemReserve);
    EXPECT_EQ(folder.GetIconID(), zFolder::kFolderIcon);
    zItemLocker local;
    EXPECT_EQ(Get<zFolder>(local, NewLocalFolder()).GetIconID(), zFolder::kLocalFolderIcon);
}

TEST_F(FolderTest, FolderCommandsFollowTheFolderKind)
{
    const zOID local = NewLocalFolder();
    NewFolder(kFolder);
    struct Case {
        const char* myName;
        zOID myFolder;
        uint16_t myBase;
        bool myKept;
    };
    const Case kCases[] = {
        {"New Folder in a local folder", local, 8490, true},
        {"New Folder in a service folder", kFolder, 8490, false},
        {"Rename in a service folder", kFolder, 8521, false},
        {"New Discussion outside a topic folder", kFolder, 8473, false},
        {"Also Keep Branches Updated unprotected", kFolder, 8503, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        // The list owns its commands, so a command that the filter keeps is freed at the end of
        // the case.
        cObjectList commands(0, cObjectList::Ownership::Owns);
        commands.Add(new zCmdId(c.myBase));
        zItemLocker locker;
        Get<zFolder>(locker, c.myFolder).FilterCommands(commands);
        // Just one command goes in, so a count of 1 means that the filter kept it and 0 that it
        // was removed.
        EXPECT_EQ(commands.GetCount() == 1, c.myKept);
    }
    zItemLocker locker;
    zFolder& folder = Get<zFolder>(locker, kFolder);
    zDomainRulesParameters rules(4);
    // The answer comes back in two parts: the return value 1 and the word 0xC0 written into the
    // parameter object.
    EXPECT_EQ(folder.DoItemCommand(119, 0, &rules), 1);
    EXPECT_EQ(rules.myWord, 0xC0);
    EXPECT_EQ(folder.DoItemCommand(109, 1, nullptr), 0);   // not from the service
}

TEST_F(FolderTest, SearchingEndsAtTheFindDialogWhichIsNotAvailableYet)
{
    NewFolder(kFolder);
    zItemLocker locker;
    Get<zFolder>(locker, kFolder).StartSearch(zDomainList(), 0);
    // The whole vector is compared, so the search must raise this one notice and no other.
    EXPECT_EQ(NoticeNumbers(), (std::vector<uint16_t>{13258}));
}

} // namespace
