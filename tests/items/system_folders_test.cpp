// The mail boxes, the mail top folder, the archive and the custom folder in a real store, read
// back after a reopen through the constructor table.

#include "items/archive_folder.h"
#include "items/custom_folder.h"
#include "items/mail_box_folder.h"
#include "items/mail_inbox_folder.h"
#include "messaging/note_message.h"
#include "items/transferable.h"
#include "protocol/list_request.h"
#include "store/object_store.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/items/folder_fixture.h"

namespace {

// Runs the folder tests against a store that can be closed and reopened. The helpers look a folder
// up by id through a locker of their own, which ends when the helper returns, so tests pass ids
// around and keep no folder pointers between steps.
class SystemFoldersTest : public FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        // The note test creates a zNoteMessage, so its class is registered along with what the
        // base fixture sets up.
        zNoteMessage::RegisterClass();
    }
    // A plain item last modified at theSeconds.
    static zOID Message(uint32_t theNumber, uint32_t theSeconds)
    {
        const zOID id = NewItem(zOID(theNumber, 4101));
        zItemLocker locker(id);
        // The modification time is the date by which mail folders place a child.
        locker.GetPtrAs<zItem>()->SetLastModified(cTimeStamp(theSeconds));
        return id;
    }
    // Returns the ids by value, so the result outlives the locker and later edits to the folder do
    // not alter it.
    std::vector<zOID> ChildrenOf(const zOID& theFolder)
    {
        zItemLocker locker;
        return Get<zFolder>(locker, theFolder).GetChildIDs();
    }
    // With the default null position the folder picks the place itself, which for mail means by
    // date. kEndPositionzOID asks for the end.
    bool Add(const zOID& theFolder, const zOID& theChild, const zOID& thePosition = kNullzOID)
    {
        zItemLocker locker;
        return Get<zFolder>(locker, theFolder).AddChild(theChild, thePosition, 1);
    }
    bool Remove(const zOID& theFolder, const zOID& theChild)
    {
        zItemLocker locker;
        return Get<zFolder>(locker, theFolder).RemoveChild(theChild);
    }
};

TEST_F(SystemFoldersTest, AMailBoxKeepsItsChildrenInDateOrder)
{
    struct Case {
        const char* myName;
        std::vector<uint32_t> myDates;   // of the children already there
        uint32_t myNew;
        size_t myIndex;                  // where the new child goes
    };
    const Case kCases[] = {
        {"an empty box", {}, 50, 0},
        {"earlier than every child", {20, 30}, 10, 0},
        {"later than every child", {20, 30}, 40, 2},
        {"between two", {20, 30, 40}, 35, 2},
        {"equal: after the equal ones", {20, 30, 30, 40}, 30, 3},
    };
    // Counts on across the cases because they share one store, where every box and message needs
    // an id of its own.
    uint32_t number = 0x100;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        const zOID box = zMailBoxFolder::CreateWithzOID(zOID(number++, 4101));
        ASSERT_FALSE(box.IsNull());
        for (uint32_t date : c.myDates)
            ASSERT_TRUE(Add(box, Message(number++, date)));
        const zOID added = Message(number++, c.myNew);
        EXPECT_TRUE(Add(box, added));
        const std::vector<zOID> children = ChildrenOf(box);
        ASSERT_EQ(children.size(), c.myDates.size() + 1);
        // For "between two", 35 goes behind 20 and 30 to index 2. For "equal", 30 goes behind 20
        // and both 30s to index 3.
        EXPECT_EQ(children[c.myIndex], added);
    }
}

TEST_F(SystemFoldersTest, TheMailTopFolderNeverSortsMailBeforeItsFixedChildren)
{
    const zOID top = zMailInboxFolder::CreateWithzOID(kMailTopFolderzOID);
    // The four fixed children a new store has; the member directory is not among them.
    for (const zOID& fixed : {kMailDraftsFolderzOID, kMailOutgoingFolderzOID, kMailSentFolderzOID})
        zMailBoxFolder::CreateWithzOID(fixed);
    NewFolder(kPersonalAddressBookzOID);
    // Added in this order with an end position, the fixed children take indexes 0 to 3, and mail
    // may start only at 4.
    for (const zOID& fixed : {kMailDraftsFolderzOID, kMailOutgoingFolderzOID, kMailSentFolderzOID, kPersonalAddressBookzOID})
        ASSERT_TRUE(Add(top, fixed, kEndPositionzOID));
    const zOID later = Message(0x200, 300);
    const zOID earlier = Message(0x201, 100);
    const zOID middle = Message(0x202, 200);
    // Dates arrive as 300, 100, 200, so neither appending nor prepending alone would give the
    // expected order.
    EXPECT_TRUE(Add(top, later));
    EXPECT_TRUE(Add(top, earlier));
    EXPECT_TRUE(Add(top, middle));
    // Reopening first means the order compared below comes from the store and not from folders
    // still in memory.
    ReopenFolders();
    EXPECT_EQ(ChildrenOf(top), (std::vector<zOID>{kMailDraftsFolderzOID, kMailOutgoingFolderzOID, kMailSentFolderzOID,
                                                  kPersonalAddressBookzOID, earlier, middle, later}));

    // A fixed child goes where it is told, and stays.
    NewFolder(kMemberDirectorySerfzOID);
    EXPECT_TRUE(Add(top, kMemberDirectorySerfzOID, kMailSentFolderzOID));
    // The position names the child to go behind: the sent folder is at index 2, so the directory
    // lands at 3.
    EXPECT_EQ(ChildrenOf(top)[3], kMemberDirectorySerfzOID);
    EXPECT_FALSE(Remove(top, kMailDraftsFolderzOID));
    EXPECT_TRUE(Remove(top, middle));
    // Seven children, plus the directory, minus the one message removed. The refused removal of
    // the drafts folder takes nothing away.
    EXPECT_EQ(ChildrenOf(top).size(), 7u);
    zItemLocker locker;
    EXPECT_NE(Get<zFolder>(locker, top).GetzOID().IsNull(), true);
    // The locker still holds the folder fetched just above, so this looks at the class it was
    // rebuilt as after the reopen.
    EXPECT_NE(locker.GetPtrAs<zMailInboxFolder>(), nullptr);
}

TEST_F(SystemFoldersTest, AMailBoxRefusesNotesAndChildrenItHolds)
{
    const zOID box = zMailBoxFolder::CreateWithzOID(kMailDraftsFolderzOID);
    const zOID message = Message(0x300, 10);
    ASSERT_TRUE(Add(box, message));
    // A child already in the box is refused, not moved or listed twice.
    EXPECT_FALSE(Add(box, message));

    const zOID noteID = zNoteMessage::Create();
    EXPECT_FALSE(Add(box, noteID));
    // Both refused adds leave the list as it was.
    EXPECT_EQ(ChildrenOf(box), std::vector<zOID>{message});

    // A child the store does not hold goes last rather than be read.
    const zOID absent(0x301, 4101);
    EXPECT_TRUE(Add(box, absent));
    EXPECT_EQ(ChildrenOf(box), (std::vector<zOID>{message, absent}));
}

TEST_F(SystemFoldersTest, TheSystemFoldersComeBackAsTheirOwnClasses)
{
    zMailBoxFolder::CreateWithzOID(kMailSentFolderzOID);
    zMailInboxFolder::CreateWithzOID(kMailTopFolderzOID);
    zArchiveFolder::CreateWithzOID(kArchiveFolderzOID);
    zCustomFolder::CreateWithzOID(kCustomFolderzOID);
    // Takes no id from the caller: the folder receives a new local one.
    const zOID newCustom = zCustomFolder::CreateNew();
    ASSERT_EQ(newCustom.GetKind(), zOID::kLocalKind);
    ReopenFolders();
    zItemLocker locker;
    EXPECT_FALSE(Get<zMailBoxFolder>(locker, kMailSentFolderzOID).IsModifiable());
    EXPECT_FALSE(Get<zMailInboxFolder>(locker, kMailTopFolderzOID).IsModifiable());
    EXPECT_EQ(Get<zArchiveFolder>(locker, kArchiveFolderzOID).GetDesignID(), 24);
    EXPECT_EQ(Get<zCustomFolder>(locker, kCustomFolderzOID).GetDesignID(), 35);
    // The design depends on the id and not only on the class: the custom folder under its fixed id
    // has 35, while a newly created one has 24 like the archive.
    EXPECT_EQ(Get<zCustomFolder>(locker, newCustom).GetDesignID(), 24);
}

TEST_F(SystemFoldersTest, OnlyTheCustomFolderRefusesAddToCustomDirectory)
{
    zCustomFolder::CreateWithzOID(kCustomFolderzOID);
    zArchiveFolder::CreateWithzOID(kArchiveFolderzOID);
    const zOID plain = NewLocalFolder();
    zItemLocker locker;
    EXPECT_EQ(Get<zFolder>(locker, kCustomFolderzOID).DoItemCommand(zCustomFolder::kAddToCustomDirectory, 1, nullptr), 0);
    // The answer of an ordinary folder serves as the yardstick, so the archive is held to the same
    // behaviour without fixing a number here.
    const uint16_t folderAnswer = Get<zFolder>(locker, plain).DoItemCommand(zCustomFolder::kAddToCustomDirectory, 1, nullptr);
    EXPECT_EQ(Get<zFolder>(locker, kArchiveFolderzOID).DoItemCommand(zCustomFolder::kAddToCustomDirectory, 1, nullptr),
              folderAnswer);
}

TEST_F(SystemFoldersTest, TheArchiveKeepsALocalItemItselfAndACopyOfAServiceItem)
{
    zArchiveFolder::CreateWithzOID(kArchiveFolderzOID);
    const zOID local = NewLocalItem();
    EXPECT_TRUE(Add(kArchiveFolderzOID, local, kEndPositionzOID));
    EXPECT_EQ(ChildrenOf(kArchiveFolderzOID), std::vector<zOID>{local});

    const zOID service = NewItem(zOID{4101, 0, 0, 0, 0x12, 0x34});
    // The result is not looked at, as the child list below shows what was added.
    Add(kArchiveFolderzOID, service, kEndPositionzOID);
    const std::vector<zOID> children = ChildrenOf(kArchiveFolderzOID);
    ASSERT_EQ(children.size(), 2u);
    // A different id in second place shows that the archive took a copy and not the service item.
    EXPECT_NE(children[1], service);
    EXPECT_TRUE(children[1].IsInStore() || children[1].IsAvailable());
    zItemLocker locker;
    // The original must not name the archive as a parent, because the archive holds only the copy.
    EXPECT_EQ(Get<zItem>(locker, service).GetParents().GetCount(), 0);
}

// Without a connection a request that goes out fails with "not connected"; one that is not
// needed answers 0 and sends nothing.
TEST_F(SystemFoldersTest, TheMailTopFolderAsksForNewMailUnlessRefreshedThisSession)
{
    zMailInboxFolder::CreateWithzOID(kMailTopFolderzOID);
    zItemLocker locker;
    auto& top = Get<zMailInboxFolder>(locker, kMailTopFolderzOID);
    // Marks the child list as refreshed in the current session, so the call with 1 has nothing to
    // fetch.
    top.StampSession();
    EXPECT_EQ(top.RequestChildList(nullptr, 1, 6), 0);
    // With 2 the request goes out in spite of the stamp, which the connection error proves.
    EXPECT_EQ(KesErrorCodeOf([&] { top.RequestChildList(nullptr, 2, 6); }), zTransferable::kNotConnected);
    // A new session makes the earlier stamp out of date, so the same call that answered 0 above
    // now tries to send.
    zObjectStore::Get()->BeginSession();
    EXPECT_EQ(KesErrorCodeOf([&] { top.RequestChildList(nullptr, 1, 6); }), zTransferable::kNotConnected);
}

} // namespace
