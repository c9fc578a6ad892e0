// The attribute table is process-wide, so a grid column asks its attribute of every row: an
// attribute asked of an item (or of the secondary record of an item) that is not of the class that
// registered it answers no value and sets nothing, where the accessors used to take the object
// for their own class. The items are real ones in a store with every class of the program
// registered, as a folder window of the Inbox meets them.

#include "documents/document.h"
#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/item_locker.h"
#include "messaging/discussion_folder.h"
#include "messaging/library_msg.h"
#include "messaging/note_message.h"
#include "platform/core/dyn_string.h"
#include "tests/messaging/mail_fixture.h"

namespace {

class AttributeClassTest : public MailTest {
protected:
    void SetUp() override
    {
        MailTest::SetUp();
        myMail = Draft("second", "Lunch");
        myNote = zNoteMessage::Create();
        myDiscussion = zDiscussionFolder::Create(zOID());
        myLibrary = zLibraryMsg::Create(1, zOID(), true);
        zItemLocker locker;
        Get<zLibraryMsg>(locker, myLibrary).SetDownloadPrice(5);
    }

    static zAttributeValue Attribute(const zOID& theItem, uint16_t theID)
    {
        zItemLocker locker;
        return Get<zItem>(locker, theItem).GetAttribute(theID);
    }

    zOID myMail, myNote, myDiscussion, myLibrary;
    zItemLocker myFolderLocker;
};

TEST_F(AttributeClassTest, AnAttributeOfAnotherClassAnswersNoValue)
{
    struct Case {
        const char* myName;
        zOID myItem;
        uint16_t myID;
    };
    const Case cases[] = {
        // The mailbox design's columns on the Inbox's Mail folder row.
        {"a document's attachment flag of a folder", kMailTopFolderzOID, aidHasAttachment},
        {"a document's surcharge of a folder", kMailTopFolderzOID, aidDocSurcharge},
        {"a message's sender of a folder", kMailTopFolderzOID, aidMailFromDisplay},
        {"a message's send task of a folder", kMailTopFolderzOID, aidMailSendTaskzOID},
        {"a note's colour of a folder", kMailTopFolderzOID, aidNoteMsgColor},
        {"a discussion's note count of a folder", kMailTopFolderzOID, aidDiscussionNumNotes},
        {"a library message's price of a folder", kMailTopFolderzOID, aidLibMsgDownloadPrice},
        {"an article's publication of a folder", kMailTopFolderzOID, aidPublication},
        {"an address-book entry's nickname of a folder", kMailTopFolderzOID, aidABENickName},
        {"a person's service of a folder", kMailTopFolderzOID, aidPIEService},
        // Other documents and folders.
        {"a folder's query manager of a message", myMail, aidQueryManager},
        {"a discussion's starter of a message", myMail, aidDiscussionFromDisplay},
        {"a library message's version of a message", myMail, aidLibMsgVersion},
        {"a note's sender of a message", myMail, aidNoteMsgFromDisplay},
        {"an article's word count of a message", myMail, aidWordCount},
        {"a message's draft flag of a library message", myLibrary, aidMailDraft},
        {"a note's addressee flag of a library message", myLibrary, aidNoteMsgReadByAddressee},
        {"a document's attachment flag of a discussion", myDiscussion, aidHasAttachment},
        // Secondary records of another class.
        {"a message body's recipients of a note's body", myNote, aidMailToAddress},
        {"a discussion body's discard days of a message's body", myMail, aidDiscussionDaysBeforeDiscard},
        {"a document body's discard date of a discussion's body", myDiscussion, aidDiscardDate},
        {"a library body's run file of a message's body", myMail, aidLibMsgRunFileName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        EXPECT_TRUE(Attribute(c.myItem, c.myID).IsZero());
    }
}

TEST_F(AttributeClassTest, ItsOwnClassAndItemsWideRowsStillAnswer)
{
    EXPECT_EQ(AttributeText(Attribute(myMail, aidMailToDisplay)), "second");
    EXPECT_TRUE(Attribute(myMail, aidMailDraft).IsTrue());
    EXPECT_EQ(Attribute(myLibrary, aidLibMsgDownloadPrice).GetLong(), 5);
    // Documents register the dynamic flag again; a folder of the service still answers its own.
    const zOID serviceFolder = zFolder::CreateWithzOID(zItem::Secondary::Without, zOID(7777u, 4101));
    EXPECT_TRUE(Attribute(serviceFolder, aidDynamic).IsTrue());
}

// The sanitizer build stops at a setter that takes an object for a class it is not of.
TEST_F(AttributeClassTest, SettingAnAttributeOfAnotherClassChangesNothing)
{
    const cDynString to("third");
    const std::string title(Get<zItem>(myFolderLocker, kMailTopFolderzOID).GetTitle().View());
    myFolderLocker.Unlock();
    {
        zItemLocker locker;
        zItem& folder = Get<zItem>(locker, kMailTopFolderzOID);
        folder.SetAttribute(zAttributeValue(3), aidDocSurcharge);
        folder.SetAttribute(&to, aidMailToDisplay);
        folder.SetAttribute(zAttributeValue(1), aidMailCopyOnSend);
        zItem& message = Get<zItem>(locker, myMail);
        message.SetAttribute(zAttributeValue(9), aidDiscussionDaysBeforeDiscard);
        message.SetAttribute(zAttributeValue(1), aidFolderIsChildlistless);
    }
    EXPECT_EQ(AttributeText(Attribute(kMailTopFolderzOID, aidTitle)), title);
    EXPECT_EQ(AttributeText(Attribute(myMail, aidMailToDisplay)), "second");
    EXPECT_TRUE(Attribute(myMail, aidDiscussionDaysBeforeDiscard).IsZero());
}

} // namespace
