// The Inbox and nested inbox folders in a real store: where children go, "The List" following
// them in and out, the surcharge question on an add, moving between inbox folders, the command
// filter, and the folder read back as its own class.

#include "items/cmd_id.h"
#include "platform/core/object_list.h"
#include "tests/items/inbox_fixture.h"

namespace {

class InboxFolderTest : public InboxTest {
protected:
    // Uses EXPECT_TRUE because the ASSERT macros return without a value and can't be used in a
    // function that returns one.
    zOID NestedInbox()
    {
        const zOID nested = zInboxFolder::CreateNew();
        EXPECT_TRUE(Inbox().AddChild(nested, kEndPositionzOID, 0));
        return nested;
    }
    bool InList(const zOID& theItem) { return List().HasChild(theItem); }
};

// The Inbox places children by kind and ignores the position asked for. The document asks for
// first place and ends up last. The second folder asks for the end but lands straight after the
// fixed children, ahead of the first folder.
TEST_F(InboxFolderTest, FoldersFollowTheFixedChildrenNewestFirstAndDocumentsGoLast)
{
    const zOID document = Document("Paper", 0);
    const zOID first = zFolder::CreateNew(zItem::Secondary::With, 4101, true);
    const zOID second = zFolder::CreateNew(zItem::Secondary::With, 4101, true);
    EXPECT_TRUE(Inbox().AddChild(document, kNullzOID, 0));
    EXPECT_TRUE(Inbox().AddChild(first, kNullzOID, 0));
    EXPECT_TRUE(Inbox().AddChild(second, kEndPositionzOID, 0));
    EXPECT_EQ(ChildrenOf(kInboxFolderzOID),
              (std::vector<zOID>{kMailTopFolderzOID, kDownloadsFolderzOID, second, first, document}));
    // The document is already a child, so adding it again is refused.
    EXPECT_FALSE(Inbox().AddChild(document, kEndPositionzOID, 0));
}

TEST_F(InboxFolderTest, ANestedInboxFolderTakesThePositionGivenAndPutsTheChildInTheList)
{
    const zOID nested = NestedInbox();
    const zOID a = Document("A", 0);
    const zOID b = Document("B", 0);
    const zOID c = Document("C", 0);
    zItemLocker locker;
    auto& folder = Get<zInboxFolder>(locker, nested);
    EXPECT_TRUE(folder.AddChild(a, kEndPositionzOID, 0));
    EXPECT_TRUE(folder.AddChild(b, kEndPositionzOID, 0));
    // Here the position counts: c goes after a, which turns a, b into a, c, b.
    EXPECT_TRUE(folder.AddChild(c, a, 0));
    EXPECT_EQ(folder.GetChildIDs(), (std::vector<zOID>{a, c, b}));
    EXPECT_TRUE(InList(c));
    // Taken out of an inbox folder, the child is out of the list too.
    EXPECT_TRUE(folder.RemoveChild(c));
    EXPECT_FALSE(InList(c));
    // A default ID means that no subscription was found, so removing the child ended its
    // subscription as well as its place in the list.
    EXPECT_EQ(List().FindSubscription(c), zOID());
}

// Adding an ordinary item to an inbox folder also puts it in "The List". The fixed children and
// nested inbox folders are exempt, both when first added and when one is taken out and put back.
TEST_F(InboxFolderTest, FixedChildrenAndInboxFoldersNeverEnterTheList)
{
    const zOID nested = NestedInbox();
    EXPECT_EQ(List().GetChildCount(), 0);
    EXPECT_TRUE(Inbox().RemoveChild(nested));
    EXPECT_TRUE(Inbox().RemoveChild(kDownloadsFolderzOID));
    EXPECT_TRUE(Inbox().AddChild(kDownloadsFolderzOID, kMailTopFolderzOID, 0));
    EXPECT_EQ(List().GetChildCount(), 0);
    EXPECT_EQ(List().GetSubscriptions().GetCount(), 0);
}

TEST_F(InboxFolderTest, AnAddWithTheValueAsksTheSurchargeQuestionAndDecliningAddsNothing)
{
    SetThreshold(10);
    const zOID priced = Document("Priced", 11);
    // The answer has to be queued before the add, because the box is raised and answered inside
    // that call. Here 3 declines and 2, further down, accepts.
    myNotices.AnswerNextBox(3);
    // The last argument, 1, turns the question on. The surcharge of 11 is above the threshold of
    // 10, so the box appears, and declining leaves both the Inbox and the list unchanged.
    EXPECT_FALSE(Inbox().AddChild(priced, kEndPositionzOID, 1));
    EXPECT_EQ(BoxCount(), 1u);
    EXPECT_FALSE(Inbox().HasChild(priced));
    EXPECT_FALSE(InList(priced));

    myNotices.AnswerNextBox(2);
    EXPECT_TRUE(Inbox().AddChild(priced, kEndPositionzOID, 1));
    EXPECT_TRUE(InList(priced));
    // Without the value nothing is asked.
    EXPECT_TRUE(Inbox().AddChild(Document("Also priced", 50), kEndPositionzOID, 0));
    // Still the two boxes from before: a surcharge of 50 is well over the threshold, but the last
    // add passed 0.
    EXPECT_EQ(BoxCount(), 2u);
}

TEST_F(InboxFolderTest, AnUnreadItemCountsInAnInboxFolderAndNotInAPlainLocalOne)
{
    const zOID plainFolder = NewLocalFolder();
    const zOID nested = NestedInbox();
    const zOID loose = Document("Loose", 0);
    const zOID kept = Document("Kept", 0);
    Link(plainFolder, loose);
    {
        zItemLocker locker;
        ASSERT_TRUE(Get<zInboxFolder>(locker, nested).AddChild(kept, kEndPositionzOID, 0));
    }
    // Both items get the same call, so the different counts below come only from the kind of
    // folder each one is in.
    for (const zOID& id : {loose, kept}) {
        zItemLocker locker;
        Get(locker, id).SetRead(false);
    }
    zItemLocker locker;
    EXPECT_EQ(Get<zFolder>(locker, plainFolder).GetUnreadCount(), 0);
    // An item in an inbox folder is kept updated, and only a protected item can be unread.
    EXPECT_EQ(Get<zInboxFolder>(locker, nested).GetUnreadCount(), 1);
}

TEST_F(InboxFolderTest, MovingBetweenInboxFoldersKeepsTheSubscription)
{
    const zOID from = NestedInbox();
    const zOID to = NestedInbox();
    const zOID item = Document("Moving", 0);
    const zOID before = Document("Before", 0);
    zItemLocker source;
    auto& fromFolder = Get<zInboxFolder>(source, from);
    ASSERT_TRUE(fromFolder.AddChild(before, kEndPositionzOID, 0));
    ASSERT_TRUE(fromFolder.AddChild(item, kEndPositionzOID, 0));
    // Kept to compare after the move. The same ID then shows that the subscription was carried
    // over and not ended and made again.
    const zOID subscription = List().FindSubscription(item);

    zItemLocker target;
    auto& toFolder = Get<zInboxFolder>(target, to);
    // The source folder is passed as its locker, which must already hold it.
    EXPECT_TRUE(toFolder.MoveChild(source, kNullzOID, item));
    EXPECT_EQ(toFolder.GetChildIDs(), std::vector<zOID>{item});
    EXPECT_EQ(fromFolder.GetChildIDs(), std::vector<zOID>{before});
    EXPECT_EQ(List().FindSubscription(item), subscription);
    // The item left its old folder, yet the move must not treat it as an item that has lost its
    // last parent and queue it for deletion.
    EXPECT_FALSE(IsToBeDeleted(item));

    // An add that fails (the child is there already) leaves it where it was.
    ASSERT_TRUE(fromFolder.AddChild(item, kNullzOID, 0));
    // Moving back uses a separate locker for the source, since the roles of the two folders are
    // now swapped. The item is in both, so the add to fromFolder is refused with error 4 and
    // neither list changes.
    zItemLocker back;
    back.Lock(to);
    EXPECT_FALSE(fromFolder.MoveChild(back, kNullzOID, item));
    EXPECT_EQ(fromFolder.GetMoveError(), 4);
    EXPECT_EQ(fromFolder.GetChildIDs(), (std::vector<zOID>{item, before}));
    EXPECT_EQ(toFolder.GetChildIDs(), std::vector<zOID>{item});

    // Not a child of the source; no source at all.
    EXPECT_FALSE(toFolder.MoveChild(source, kNullzOID, ServiceID(0x900)));
    EXPECT_EQ(toFolder.GetMoveError(), 0x10);
    zItemLocker none;
    EXPECT_FALSE(toFolder.MoveChild(none, kNullzOID, item));
    EXPECT_EQ(toFolder.GetMoveError(), 1);
}

TEST_F(InboxFolderTest, TheInboxOffersNoCutDeleteOrRenameAndANestedOneKeepsThem)
{
    struct Case {
        uint16_t myBase;
        bool myInInbox;
    };
    // The flag applies to the Inbox only; the nested folder must keep all five commands.
    const Case kCases[] = {{513, false}, {516, false}, {8521, false}, {8472, true}, {8490, true}};
    // Whether the command survives every filter of the folder's classes.
    auto offered = [](zInboxFolder& theFolder, uint16_t theBase) {
        cObjectList commands;
        commands.Add(new zCmdId(theBase));
        theFolder.FilterCommands(commands);
        // Has to be read before DeleteAll, which empties the list.
        const bool kept = commands.GetCount() == 1;
        commands.DeleteAll();
        return kept;
    };
    const zOID nested = NestedInbox();
    zItemLocker locker;
    auto& nestedFolder = Get<zInboxFolder>(locker, nested);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myBase);
        EXPECT_EQ(offered(Inbox(), c.myBase), c.myInInbox);
        EXPECT_TRUE(offered(nestedFolder, c.myBase));
    }
}

TEST_F(InboxFolderTest, TheInboxComesBackAsAProtectedInboxFolder)
{
    const zOID nested = NestedInbox();
    // The fixture's own lockers are released before the store is reopened. nested is only an ID,
    // so it can still be used to fetch the folder afterwards.
    ReopenInbox();
    for (const zOID& id : {kInboxFolderzOID, nested}) {
        zItemLocker locker;
        auto& folder = Get<zInboxFolder>(locker, id);
        EXPECT_TRUE(folder.IsExplicitProtection());
        EXPECT_EQ(folder.GetDesignID(), zInboxFolder::kMailBoxDesign);
    }
    // The order of the children survives too, with the nested folder after the two fixed ones.
    EXPECT_EQ(ChildrenOf(kInboxFolderzOID), (std::vector<zOID>{kMailTopFolderzOID, kDownloadsFolderzOID, nested}));
    // A child inherits the protection that every inbox folder passes on.
    const zOID item = Document("Inside", 0);
    ASSERT_TRUE(Inbox().AddChild(item, kEndPositionzOID, 0));
    zItemLocker locker;
    EXPECT_GT(Get(locker, item).GetProtectionLevel(1), 0);
}

} // namespace
