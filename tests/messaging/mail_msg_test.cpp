// The mail message in a real store: a new draft, its stored form read back through the
// constructor table after a restart, the service's form with the states a received copy works
// out, the command filter, and the model of sending, replying, forwarding and copying addresses.

#include "items/attribute_ids.h"
#include "items/item_creation_context.h"
#include "messaging/addr_book_entry.h"
#include "platform/core/object_list.h"
#include "items/cmd_id.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/object_store.h"
#include "store/oid_translator.h"
#include "tasks/send_mail_task.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/messaging/mail_fixture.h"

namespace {

// Runs mail messages through a real store and checks what the folders, task lists and creation
// contexts hold afterwards. A test starts from a local draft made by Draft, or from Arrive, which
// turns a local message into bytes through WireForm and feeds them back through Take under a
// service id. It then sends, answers, forwards or deletes the message and reads the outcome
// through item lockers. Lockers are scoped or unlocked by hand so that none is still held when the
// store is reopened or an object is deleted. Tests that call Reopen check the stored records, not
// just the objects in memory.
class MailMessageTest : public MailTest {
protected:
    // Counts up before use, so the first arrival of a test gets 0x5001 and the next 0x5002. A test
    // that takes in several messages needs these distinct ids, and googletest builds a new fixture
    // for each test, so the count starts afresh.
    uint32_t myArrivals = 0x5000;
    // The caller owns the locker because the reference is used only while that locker holds the
    // item.
    static zMailMsg& Message(zItemLocker& theLocker, const zOID& theID) { return Get<zMailMsg>(theLocker, theID); }
    // The user's Send of theMessage off line: its send task.
    static zOID SendOffLine(const zOID& theMessage, uint16_t& theStatus)
    {
        // The locker ends with this function, so callers can lock the task list or reopen the
        // store straight afterwards. What Send returns is dropped here; callers judge the outcome
        // by theStatus.
        zItemLocker locker;
        Message(locker, theMessage).Send(zMailMsg::kUserSend, theStatus);
        return Message(locker, theMessage).GetSendTaskzOID();
    }

    static std::vector<std::string> Lines(const cDynString& theText)
    {
        std::vector<std::string> lines;
        for (const cDynString& token : SplitAddressText(theText.View(), "\r\n"))
            lines.push_back(token.Std());
        return lines;
    }

    // A message as the service sends it: the record and body of one made here, written in the
    // wire form under a service id, and read back by the constructor table as an arrival is.
    zOID Arrive(const zAddress& theSender, std::string_view theTo, std::string_view theCc = "")
    {
        // This message serves only as a source of bytes; it is deleted below, and what the caller
        // gets is the arrival under the other id.
        const zOID made = zMailMsg::Create();
        const zOID id(++myArrivals, zMailMsg::kMailCatalog);
        std::vector<uint8_t> record, body;
        {
            zItemLocker locker;
            auto& message = Message(locker, made);
            // Create has put the logged-in member in as sender, so the wanted sender has to
            // replace it before the record is written.
            message.SetFromAddress(theSender);
            message.SetToDisplay(theTo);
            message.SetCcDisplay(theCc);
            message.ResolveRecipients(1);   // as its sender sent it
            record = WireForm(message, id);
            // The body is a separate object under the same id but the secondary index. It is
            // written under the same new id as the record, so the two belong together again after
            // arrival.
            zItemLocker bodyLocker(made, kSecondaryIndex);
            auto* secondary = bodyLocker.GetPtrAs<zMailMsgSecondary>();
            // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and
            // so cannot be used in a function that returns an id.
            EXPECT_NE(secondary, nullptr);
            if (secondary)
                body = WireForm(*secondary, id);
        }
        // The block above has ended, so neither locker still holds the source when it is deleted.
        // From here on only the arriving copy can answer the test.
        made.DeleteFromStore(zOID::Removal::WithItem);
        Take(record);
        Take(body);
        return id;
    }
    // The object's wire form with theID in place of its own (after the class id).
    static std::vector<uint8_t> WireForm(zStorable& theObject, const zOID& theID)
    {
        zLinearizer writer(512, zLinearizer::WireForm);
        theObject.Linearize(writer);
        // Copied out because the writer's buffer belongs to the writer, which is gone when the
        // function returns.
        std::vector<uint8_t> bytes(writer.GetBuffer(), writer.GetBuffer() + writer.GetLength());
        zLinearizer id(8, zLinearizer::WireForm);
        id.WritezOID(theID);
        // The id takes bytes 2 to 9, behind the two bytes of the class id. Both writers use the
        // wire form, so the new id has the same byte layout as the one it replaces, and the length
        // of the record does not change.
        std::copy(id.GetBuffer(), id.GetBuffer() + 8, bytes.begin() + 2);
        return bytes;
    }
    // Returns void so that ASSERT can be used: a record that does not yield a storable object ends
    // the function before anything is added to the store.
    static void Take(const std::vector<uint8_t>& theBytes)
    {
        zDecompressor reader(theBytes.data(), uint32_t(theBytes.size()), zLinearizer::WireForm);
        std::unique_ptr<zTransferable> made = CreateStorable(reader);
        // The cast comes before the release, so if it fails the first pointer still owns the
        // object and frees it. After the release, the new unique_ptr takes over the same object
        // and passes it on to the store.
        auto* storable = dynamic_cast<zStorable*>(made.get());
        ASSERT_NE(storable, nullptr);
        made.release();
        zStorable::AddToStore(std::unique_ptr<zStorable>(storable))->Unlock();
    }
};

TEST_F(MailMessageTest, ANewMessageIsTheUsersDraftWithCopyOnSendAsKeepCopiesSays)
{
    struct Case {
        const char* myKeepCopies;   // null: absent
        bool myCopyOnSend;
    };
    // The absent case has to run first: the later ones write KeepCopies into the profile, and
    // nothing here removes it again. "2" shows that the setting is not read as "anything but
    // zero"; of the values tried, just "1" and a missing entry turn the copy on.
    for (const Case& c : {Case{nullptr, true}, Case{"1", true}, Case{"0", false}, Case{"2", false}}) {
        SCOPED_TRACE(c.myKeepCopies ? c.myKeepCopies : "absent");
        if (c.myKeepCopies) {
            ASSERT_TRUE(myProfile->ProfileWriteString("Preferences", "KeepCopies", c.myKeepCopies));
        }
        const zOID id = zMailMsg::Create();
        zItemLocker locker;
        zMailMsg& message = Message(locker, id);
        EXPECT_EQ(id.GetType(), zMailMsg::kMailCatalog);
        EXPECT_EQ(message.GetFromAddress().GetType(), 1);
        EXPECT_EQ(message.GetFromAddress().GetAddress().Std(), "demo");
        EXPECT_TRUE(message.IsDraft());
        EXPECT_FALSE(message.IsAddressedToMe());
        EXPECT_TRUE(message.GetSendTaskzOID().IsNull());
        EXPECT_EQ(message.GetCopyOnSend(), c.myCopyOnSend);
        EXPECT_EQ(message.GetDesignID(), zMailMsg::kMailDesign);
        EXPECT_EQ(message.GetIconID(), zMailMsg::kMailIcon);
    }
}

TEST_F(MailMessageTest, TheOwnAddressFollowsTheMemberWhoIsLoggedIn)
{
    EXPECT_EQ(GetMyAddress().GetAddress().Std(), "demo");
    // The own address follows the current user at the time of the call. Both GetMyAddress and a
    // message created afterwards have to give "second", so a value kept from the first call would
    // fail here.
    SetAppUser(std::make_unique<cTestMember>("second"));
    EXPECT_EQ(GetMyAddress().GetAddress().Std(), "second");
    const zOID id = zMailMsg::Create();
    zItemLocker locker;
    EXPECT_EQ(Message(locker, id).GetFromAddress().GetAddress().Std(), "second");
}

TEST_F(MailMessageTest, AStoredMessageReadsBackAfterARestartWithItsStateTaskAndRecipients)
{
    // The message passed to Create becomes the target of the reply link, whose title "Question" is
    // checked at the end along with the id.
    const zOID answered = Draft("second", "Question");
    const zOID id = zMailMsg::Create(answered);
    // The task is not added to a task list; the test needs just an id that the message must carry
    // through the restart.
    const zOID task = zSMSendMailTask::Create(id);
    {
        zItemLocker locker;
        zMailMsg& message = Message(locker, id);
        message.SetTitle("Answer");
        message.SetToDisplay("Jane Roe\r\nIN:a@example.org");
        message.SetCcDisplay("CIS:71234,567");
        message.SetReturnReceiptReq(true);
        message.SetSendTaskzOID(task);
        zItemLocker body;
        // Sets the type by hand, without a resolution. If the types were worked out from the
        // display text again after the restart, this value would be lost, so it shows that the
        // list itself is stored.
        message.GetToList(body)->Get(0)->SetType(1);   // as a resolution leaves it
    }
    Reopen();
    zItemLocker locker;
    zMailMsg& message = Message(locker, id);
    EXPECT_EQ(message.GetTitle().Std(), "Answer");
    EXPECT_EQ(message.GetFromAddress().GetAddress().Std(), "demo");
    EXPECT_TRUE(message.IsDraft());
    EXPECT_TRUE(message.GetCopyOnSend());
    EXPECT_TRUE(message.GetReturnReceiptReq());
    EXPECT_EQ(message.GetSendTaskzOID(), task);
    EXPECT_EQ(Lines(message.GetToDisplay()), (std::vector<std::string>{"Jane Roe", "IN:a@example.org"}));
    // With two recipients the short form shows the first one followed by dots.
    EXPECT_EQ(message.GetShortToDisplay().Std(), "To: Jane Roe...");
    EXPECT_EQ(message.GetCcDisplay().Std(), "CIS:71234,567");
    zItemLocker body;
    ListOfzAddress* to = message.GetToList(body);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(to->Get(0)->GetType(), 1) << "what the resolution set survives";
    EXPECT_EQ(to->Get(1)->GetType(), 2);
    EXPECT_EQ(message.GetCcList(body, false)->Get(0)->GetType(), 5);
    const std::optional<zLinkAttribute> link = message.GetReplyToLink();
    // Stops the test when there is no link, since the lines below dereference the optional.
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(*link->GetzOID(), answered);
    EXPECT_EQ(link->GetTitle()->Std(), "Question");
}

TEST_F(MailMessageTest, TheServiceFormLeavesTheLocalStateOut)
{
    const zOID id = Draft("second");
    // Eight different bytes make the order visible. The store form writes the first half and then
    // the second, each with its low byte first: 44 33 22 11, then 88 77 66 55.
    const zOID task = zOID::FromHalves(0x11223344, 0x55667788);
    zItemLocker locker;
    zMailMsg& message = Message(locker, id);
    message.SetSendTaskzOID(task);
    zLinearizer store(512, zLinearizer::StoreForm);
    message.Linearize(store);
    zLinearizer wire(512, zLinearizer::WireForm);
    message.Linearize(wire);
    // The sender: member "demo", shown as typed, one part.
    const std::string sender = "01 00 04 00 64 65 6D 6F 04 00 64 65 6D 6F 00 00";
    // The sender reads as 16-bit values with the low byte first: type 1, length 4 and "demo",
    // length 4 and "demo" again as the shown name, then a zero. HexOf gives text, so the sizes
    // compared below count characters and not bytes.
    const std::string stored = HexOf(store);
    const std::string sent = HexOf(wire);
    // Then, in the store only, draft and copy on send, and the send task.
    const std::string local = " 03 00 44 33 22 11 88 77 66 55";
    // Guards the subtraction below: the sizes are unsigned, so a text that is too short would wrap
    // round to a huge start position and make substr throw.
    ASSERT_GE(stored.size(), sender.size() + local.size());
    // Only the end is compared, because the title and the other parts come before it. The local
    // part begins with a blank so that it joins the sender's last byte in the hex text.
    EXPECT_EQ(stored.substr(stored.size() - sender.size() - local.size()), sender + local);
    ASSERT_GE(sent.size(), sender.size());
    EXPECT_EQ(sent.substr(sent.size() - sender.size()), sender) << "the sender ends the record";
}

TEST_F(MailMessageTest, AReceivedCopyWorksOutWhetherItIsForTheUserAndForOthers)
{
    struct Case {
        const char* mySender;
        const char* myTo;
        const char* myCc;
        bool myToMe;
        bool myToOthers;
    };
    // The first two rows differ only in the sender: mail from someone else counts as sent to
    // others even when the user is its one recipient, while mail from the user to the user does
    // not. The third row shows that a cc: to someone else is enough to change that.
    const Case cases[] = {
        {"second", "demo", "", true, true},         // another member to the user alone
        {"demo", "demo", "", true, false},          // the user to the user alone
        {"demo", "demo", "third", true, true},      // ... with someone on cc:
        {"demo", "second", "", false, true},
        {"second", "third", "demo", false, true},   // on cc: only is not "addressed to me"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mySender) + " -> " + c.myTo + " / " + c.myCc);
        // The wire form carries neither the draft state nor the send task, so the values checked
        // below have to be worked out on arrival from the sender and the two recipient lists.
        const zOID id = Arrive(zAddress(1, c.mySender), c.myTo, c.myCc);
        zItemLocker locker;
        zMailMsg& message = Message(locker, id);
        EXPECT_TRUE(message.IsReceivedCopy());
        EXPECT_FALSE(message.IsDraft());
        EXPECT_TRUE(message.GetSendTaskzOID().IsNull());
        EXPECT_EQ(message.IsAddressedToMe(), c.myToMe);
        EXPECT_EQ(message.IsSentToOthers(), c.myToOthers);
        EXPECT_EQ(message.GetFromAddress().GetAddress().Std(), c.mySender);
    }
}

TEST_F(MailMessageTest, SendIsOfferedOnlyForAnAddressedDraftAndTheAnswersNeverByTheMessage)
{
    // Offers the message a fixed set of command ids and returns those it leaves in, in their
    // order. The ids are copied out before DeleteAll, since that frees the command objects still
    // in the list.
    auto filtered = [](zMailMsg& theMessage) {
        cObjectList commands;
        for (uint16_t id : {8474, 8475, 8476, 8477, 8472})
            commands.Add(new zCmdId(id));
        theMessage.FilterCommands(commands);
        std::vector<uint16_t> kept;
        for (int32_t at = 0; at < commands.GetCount(); ++at)
            kept.push_back(static_cast<zCmdId*>(commands.GetAt(at))->GetBase());
        commands.DeleteAll();
        return kept;
    };
    // The two drafts differ only in their To: text, so a difference in the result for 8477 comes
    // from the recipients.
    const zOID addressed = Draft("second");
    const zOID empty = Draft("");
    zItemLocker locker;
    const std::vector<uint16_t> forAddressed = filtered(Message(locker, addressed));
    EXPECT_NE(std::find(forAddressed.begin(), forAddressed.end(), 8477), forAddressed.end());
    for (uint16_t answer : {8474, 8475, 8476})
        EXPECT_EQ(std::find(forAddressed.begin(), forAddressed.end(), answer), forAddressed.end()) << answer;
    const std::vector<uint16_t> forEmpty = filtered(Message(locker, empty));
    EXPECT_EQ(std::find(forEmpty.begin(), forEmpty.end(), 8477), forEmpty.end());
}

TEST_F(MailMessageTest, SendingOffLineQueuesOneTaskAfterCheckMailAndMovesTheDraftToOutgoingMail)
{
    // This task is queued first, yet the test expects the later one ahead of it: a send task goes
    // in directly behind Check Mail and not at the end of the list.
    const zOID other = zSMSendMailTask::Create(Draft("third"));
    {
        zItemLocker locker;
        Get<zSMTaskManager>(locker, kTaskManagerzOID).AddTask(other, false, true);
    }
    const zOID id = Draft("second\r\nIN:reader@example.org");
    // Starts at a value other than the expected 0, so the check below proves that Send has set it.
    uint16_t status = 9;
    zItemLocker locker;
    EXPECT_EQ(Message(locker, id).Send(zMailMsg::kUserSend, status), nullptr);
    EXPECT_EQ(status, 0);
    zMailMsg& message = Message(locker, id);
    EXPECT_FALSE(message.IsDraft());
    const zOID task = message.GetSendTaskzOID();
    ASSERT_FALSE(task.IsNull());
    EXPECT_EQ(Tasks(kTaskManagerzOID), (std::vector<zOID>{kCheckMailTaskzOID, task, other}));
    EXPECT_TRUE(Tasks(kSystemTaskManagerzOID).empty());
    EXPECT_TRUE(Contains(kMailOutgoingFolderzOID, id));
    EXPECT_FALSE(Contains(kMailDraftsFolderzOID, id));
    {
        zItemLocker taskLocker;
        EXPECT_EQ(Get<zSMSendMailTask>(taskLocker, task).GetName().Std(), "Send mail - Lunch");
    }
    // The member name typed alone is sent as one.
    zItemLocker body;
    EXPECT_EQ(message.GetToList(body)->Get(0)->GetType(), 1);
    // The second Send should not run while this test still holds the body. The other locker is
    // given up before the restart for a similar reason; both were declared at function level and
    // would otherwise last to the end of the test.
    body.Unlock();

    // The second Send returns null like the first but adds nothing: the list still has Check Mail,
    // this message's task and the other one.
    EXPECT_EQ(message.Send(zMailMsg::kUserSend, status), nullptr);
    EXPECT_EQ(Tasks(kTaskManagerzOID).size(), 3u) << "a message is queued once";

    // The queued message and its task outlive a restart: moving it never left it in no folder.
    locker.Unlock();
    Reopen();
    EXPECT_TRUE(id.IsInStore(kPrimaryIndex));
    EXPECT_TRUE(task.IsInStore(kPrimaryIndex));
    EXPECT_EQ(Tasks(kTaskManagerzOID), (std::vector<zOID>{kCheckMailTaskzOID, task, other}));
    EXPECT_TRUE(Contains(kMailOutgoingFolderzOID, id));
}

// A send task queued off line holds its message's temporary id in a record whose own id is local.
// The message's answer must rewrite that record too: once the translator has let the pair go, the
// task still finds its message.
TEST_F(MailMessageTest, AQueuedSendTaskStillFindsItsMessageOnceThePairIsDropped)
{
    const zOID id = Draft("second");
    uint16_t status = 9;
    const zOID task = SendOffLine(id, status);
    ASSERT_EQ(status, 0);
    // Puts the message and its task into their stored form first, so the change of id below has to
    // reach records and not just objects in memory.
    Reopen();
    zOIDTranslator& translator = *zObjectStore::Get()->GetTranslator();
    ASSERT_TRUE(translator.IsPending(id));
    const zOID permanent(9000, id.GetType());
    // The permanent id keeps the type of the temporary one. The loop that follows learns one pair
    // more than the translator keeps, with numbers from 10001 and 500001 up, so none of them meets
    // 9000 or the message's own id.
    ASSERT_TRUE(translator.ApplyNewzOID(id, permanent));
    // Ids learned later push the pair out.
    for (uint32_t n = 1; n <= zOIDTranslator::kKeptPairs + 1; ++n)
        translator.LearnPair(zOID(id.GetType(), zOID::kTemporaryOrigin, 500000 + n), zOID(10000 + n, id.GetType()));
    // Translate works on the object itself, so it gets a copy. The false result is the condition
    // for the rest of the test: from here on the old id can no longer be turned into the new one.
    zOID old = id;
    ASSERT_FALSE(old.Translate()) << "the pair is gone";
    // The task is now read from the store again. With the pair gone it can name the permanent id
    // only if its stored record was rewritten when the new id was applied.
    Reopen();
    zItemLocker locker;
    EXPECT_EQ(Get<zSMSendMailTask>(locker, task).GetItemzOID(), permanent);
    EXPECT_TRUE(Contains(kMailOutgoingFolderzOID, permanent));
}

TEST_F(MailMessageTest, ANameIsResolvedByTheOneAddressBookEntryThatMatchesIt)
{
    {
        zItemLocker locker;
        auto& book = Get<zAddressBook>(locker, kPersonalAddressBookzOID);
        book.AddAddressEntry(zAddress(2, "jane@example.org", zDisplayName("Jane", "Roe")));
        book.AddAddressEntry(zAddress(1, "pat1", zDisplayName("Pat")));
        book.AddAddressEntry(zAddress(1, "pat2", zDisplayName("Pat")));
    }
    // "Roe" is just part of one entry's name and matches neither of the two entries called Pat, so
    // there is exactly one match.
    const zOID one = Draft("Roe");
    uint16_t status = 9;
    zItemLocker locker;
    Message(locker, one).Send(zMailMsg::kUserSend, status);
    EXPECT_EQ(status, 0);
    {
        zItemLocker body;
        // The typed text has given way to what the entry holds: its type 2, its address and its
        // name, which sorts with the last name first.
        const zAddress& resolved = *Message(locker, one).GetToList(body)->Get(0);
        EXPECT_EQ(resolved.GetType(), 2);
        EXPECT_EQ(resolved.GetAddress().Std(), "jane@example.org");
        EXPECT_EQ(resolved.GetDisplayName().GetSortName().Std(), "Roe, Jane");
    }
}

TEST_F(MailMessageTest, GivingUpTheTaskPutsTheMessageBackIntoDraftsAndDeletingItTakesTheTaskOut)
{
    const zOID id = Draft("second");
    uint16_t status = 0;
    zOID task = SendOffLine(id, status);
    {
        zItemLocker locker;
        // Only the task is removed; the message is not called. Its return to Drafts, its draft
        // state and its cleared task id all have to follow from the removal.
        Get<zSMTaskManager>(locker, kTaskManagerzOID).RemoveTask(task);
    }
    {
        zItemLocker locker;
        EXPECT_TRUE(Message(locker, id).IsDraft());
        EXPECT_TRUE(Message(locker, id).GetSendTaskzOID().IsNull());
    }
    EXPECT_TRUE(Contains(kMailDraftsFolderzOID, id));
    EXPECT_FALSE(Contains(kMailOutgoingFolderzOID, id));

    // Queued again, then the message itself goes.
    task = SendOffLine(id, status);
    // Check Mail and the new send task. Without this check, the final comparison could pass
    // although nothing had been queued the second time.
    ASSERT_EQ(Tasks(kTaskManagerzOID).size(), 2u);
    // The message leaves its folder before it is deleted from the store. The send task is not
    // touched here, so its disappearance from the list has to follow from the deletion.
    RemoveFromFolder(kMailOutgoingFolderzOID, id);
    id.DeleteFromStore(zOID::Removal::WithItem);
    EXPECT_EQ(Tasks(kTaskManagerzOID), (std::vector<zOID>{kCheckMailTaskzOID}));
}

TEST_F(MailMessageTest, OnceSentTheMessageIsASavedCopyInSentMailOrInNoFolderAtAll)
{
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        // Written before the draft is made, because a message takes its copy-on-send state from
        // the profile at creation.
        ASSERT_TRUE(myProfile->ProfileWriteInt("Preferences", "KeepCopies", keep ? 1 : 0));
        const zOID id = Draft("second");
        uint16_t status = 0;
        zItemLocker locker;
        Message(locker, id).Send(zMailMsg::kUserSend, status);
        // Called directly after Send, without a delivery in between, so the test covers just the
        // step that clears the task and files or drops the message.
        Message(locker, id).OnSent();
        EXPECT_TRUE(Message(locker, id).GetSendTaskzOID().IsNull());
        EXPECT_EQ(Message(locker, id).IsSavedCopy(), keep);
        EXPECT_FALSE(Contains(kMailOutgoingFolderzOID, id));
        EXPECT_EQ(Contains(kMailSentFolderzOID, id), keep);
        // Without a kept copy the message ends up in no folder, not merely outside the two checked
        // above. The locker still holds it, so it can be asked.
        EXPECT_EQ(Message(locker, id).HasParents(), keep);
    }
}

TEST_F(MailMessageTest, ReplyAllAnswersTheSenderAndCopiesTheOthersButTheUser)
{
    const zOID id = Arrive(zAddress(1, "second"), "demo\r\nthird\r\nIN:a@example.org", "second\r\nfourth");
    zItemLocker locker;
    zMailMsg& received = Message(locker, id);
    received.SetTitle("Plans");
    const zOID reply = received.ReplyAll();
    zItemLocker replyLocker;
    zMailMsg& answer = Message(replyLocker, reply);
    EXPECT_TRUE(answer.IsDraft());
    EXPECT_TRUE(answer.GetTitle().IsEmpty());
    EXPECT_EQ(Lines(answer.GetToDisplay()), (std::vector<std::string>{"second"}));
    EXPECT_EQ(Lines(answer.GetCcDisplay()), (std::vector<std::string>{"third", "IN:a@example.org", "second", "fourth"}))
        << "the user is left out; repeats are not merged";
    ASSERT_TRUE(answer.GetReplyToLink().has_value());
    EXPECT_EQ(*answer.GetReplyToLink()->GetzOID(), id);
    // Until it is committed, the reply has just a creation context that names Drafts as its
    // folder. Commit then puts it there, although it is passed the null id.
    EXPECT_EQ(zItemCreationContextCollection::Find(reply).GetFolder(), kMailDraftsFolderzOID);
    answer.Commit(kNullzOID);
    EXPECT_TRUE(Contains(kMailDraftsFolderzOID, reply));

    const zOID plain = received.Reply();
    zItemLocker plainLocker;
    EXPECT_EQ(Message(plainLocker, plain).GetCcDisplay().Std(), "");
}


// A reply or a forwarded copy sent before it was ever saved was left "being created" for the
// rest of the run, so a later commit or replication still took it for a new item of Drafts.
TEST_F(MailMessageTest, AnAnswerSentBeforeItWasSavedIsNoLongerBeingCreated)
{
    const zOID id = Arrive(zAddress(1, "second"), "demo", "");
    // Taken before the answers exist, so the last check compares against whatever contexts were
    // already there and does not assume zero.
    const uint32_t before = zItemCreationContextCollection::GetCount();
    zOID answers[2];
    {
        zItemLocker locker;
        answers[0] = Message(locker, id).Reply();
        answers[1] = Message(locker, id).Forward();
    }
    for (const zOID& answer : answers) {
        SCOPED_TRACE(answer.FormatHex().Std());
        // Must hold before the Send, or the opposite result after it would prove nothing.
        ASSERT_TRUE(zItemCreationContextCollection::IsBeingCreated(answer));
        zItemLocker locker;
        zMailMsg& message = Message(locker, answer);
        // The reply already has the sender as recipient, but a forwarded copy has none and could
        // not be sent without this.
        message.SetToDisplay("second");
        uint16_t status = 9;
        message.Send(zMailMsg::kUserSend, status);
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(zItemCreationContextCollection::IsBeingCreated(answer));
        EXPECT_TRUE(Contains(kMailOutgoingFolderzOID, answer));
        EXPECT_FALSE(Contains(kMailDraftsFolderzOID, answer));
    }
    EXPECT_EQ(zItemCreationContextCollection::GetCount(), before);
}
TEST_F(MailMessageTest, AForwardedCopyKeepsTheBodyButHasNoTitleNorRecipients)
{
    const zOID id = Arrive(zAddress(2, "a@example.org", zDisplayName("IN:a@example.org")), "demo", "third");
    zOID copy;
    {
        zItemLocker locker;
        // Gives the source a title, so the empty title of the copy shows that Forward cleared it.
        Message(locker, id).SetTitle("News");
        copy = Message(locker, id).Forward();
    }
    ASSERT_FALSE(copy.IsNull());
    ASSERT_NE(copy, id);
    zItemLocker locker;
    zMailMsg& forwarded = Message(locker, copy);
    EXPECT_TRUE(forwarded.GetTitle().IsEmpty());
    EXPECT_TRUE(forwarded.GetToDisplay().IsEmpty());
    EXPECT_TRUE(forwarded.GetCcDisplay().IsEmpty());
    EXPECT_TRUE(forwarded.IsDraft());
    EXPECT_FALSE(forwarded.IsReceivedCopy());
    // The received message came from someone else; the copy names the user as its sender, as a new
    // draft does.
    EXPECT_EQ(forwarded.GetFromAddress().GetAddress().Std(), "demo");
    EXPECT_TRUE(copy.IsInStore(kSecondaryIndex)) << "the body came along";
}

TEST_F(MailMessageTest, TheOneOtherAddressOfAMessageGoesIntoTheAddressBook)
{
    const zOID id = Arrive(zAddress(1, "second", zDisplayName("Sam", "Second")), "demo");
    zItemLocker locker;
    // The message has two addresses, the sender and the user. The user's own is left out, which
    // makes the count 1.
    EXPECT_EQ(Message(locker, id).CopyAddressesToAddressBook(), 1);
    zItemLocker book;
    const std::vector<zOID> entries = Get<zAddressBook>(book, kPersonalAddressBookzOID).GetChildIDs();
    // An ASSERT because the checks below use entries[0]. Message, book and entry each have a
    // locker of their own, since all three are held at once.
    ASSERT_EQ(entries.size(), 1u);
    zItemLocker entry;
    EXPECT_EQ(Get<zAddrBookEntry>(entry, entries[0]).GetTitle().Std(), "Second, Sam");
    EXPECT_EQ(Get<zAddrBookEntry>(entry, entries[0]).GetAddress().Std(), "second");
}

} // namespace
