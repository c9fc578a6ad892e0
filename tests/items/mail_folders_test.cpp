// Outgoing Mail, Downloads and the mail top folder with real messages and task lists: the pending
// work a message gives up when it leaves, the clean-up after a failed new-mail request, and a
// new-mail list applied in date order after the fixed children.

#include "items/attribute_ids.h"
#include "items/item_creation_context.h"
#include "messaging/library_msg.h"
#include "messaging/mail_msg.h"
#include "messaging/note_message.h"
#include "protocol/list_response.h"
#include "protocol/request_context.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tasks/replicate_task.h"
#include "tests/items/inbox_fixture.h"

#include <algorithm>

namespace {

class MailFoldersTest : public InboxTest {
protected:
    void SetUp() override
    {
        InboxTest::SetUp();
        zNoteMessage::RegisterClass();
        zMailOutboxFolder::CreateWithzOID(kMailOutgoingFolderzOID);
    }
    template <class T, class... Args>
    static zOID NewMessage(uint32_t theSeconds = 0, Args... theArguments)
    {
        zItem* made = zItem::AddNew(std::make_unique<T>(theArguments...), zItem::Secondary::With);
        const zOID id = made->GetzOID();
        made->SetLastModified(cTimeStamp(theSeconds));
        made->PostCreate();
        return id;
    }
    // A task waiting in the Task List.
    static zOID QueuedTask()
    {
        const zOID task = zSMReplicateTask::Create(ServiceID(0x300), 0x0FC0, 0, false, 0);
        zItemLocker locker;
        Get<zSMTaskManager>(locker, kTaskManagerzOID).AddTask(task, false, false);
        return task;
    }
    static bool IsQueued(const zOID& theTask)
    {
        zItemLocker locker;
        return Get<zSMTaskManager>(locker, kTaskManagerzOID).IndexOf(theTask) >= 0;
    }
    bool Add(const zOID& theFolder, const zOID& theChild)
    {
        zItemLocker locker;
        return Get<zFolder>(locker, theFolder).AddChild(theChild, kEndPositionzOID, 1);
    }
    bool Remove(const zOID& theFolder, const zOID& theChild)
    {
        zItemLocker locker;
        return Get<zFolder>(locker, theFolder).RemoveChild(theChild);
    }
    void AddFixedChildrenToTheMailTop()
    {
        zMailBoxFolder::CreateWithzOID(kMailDraftsFolderzOID);
        zMailBoxFolder::CreateWithzOID(kMailSentFolderzOID);
        for (const zOID& fixed : {kMailDraftsFolderzOID, kMailOutgoingFolderzOID, kMailSentFolderzOID})
            ASSERT_TRUE(Add(kMailTopFolderzOID, fixed));
    }
};

TEST_F(MailFoldersTest, LeavingOutgoingMailGivesUpThePendingSendOrUpload)
{
    const zOID mail = NewMessage<zMailMsg>(10);
    const zOID library = NewMessage<zLibraryMsg>(20);
    const zOID idle = NewMessage<zMailMsg>(30);
    const zOID sendTask = QueuedTask();
    const zOID uploadTask = QueuedTask();
    {
        zItemLocker locker;
        Get<zMailMsg>(locker, mail).SetSendTaskzOID(sendTask);
        Get<zLibraryMsg>(locker, library).SetPendingTaskzOID(uploadTask);
    }
    for (const zOID& id : {mail, library, idle})
        ASSERT_TRUE(Add(kMailOutgoingFolderzOID, id));

    EXPECT_TRUE(Remove(kMailOutgoingFolderzOID, mail));
    EXPECT_TRUE(Remove(kMailOutgoingFolderzOID, library));
    EXPECT_TRUE(Remove(kMailOutgoingFolderzOID, idle));
    EXPECT_FALSE(Remove(kMailOutgoingFolderzOID, idle));
    EXPECT_FALSE(IsQueued(sendTask));
    EXPECT_FALSE(IsQueued(uploadTask));
    zItemLocker locker;
    EXPECT_TRUE(Get<zMailMsg>(locker, mail).GetSendTaskzOID().IsNull());
    EXPECT_FALSE(Get<zLibraryMsg>(locker, library).HasPendingTask());
    EXPECT_EQ(ChildrenOf(kMailOutgoingFolderzOID), std::vector<zOID>{});
}

TEST_F(MailFoldersTest, ASendGivenUpForDraftsKeepsTheMessageInAFolder)
{
    zMailBoxFolder::CreateWithzOID(kMailDraftsFolderzOID);
    const zOID mail = NewMessage<zMailMsg>();
    const zOID sendTask = QueuedTask();
    ASSERT_TRUE(Add(kMailOutgoingFolderzOID, mail));
    zItemLocker locker;
    auto& message = Get<zMailMsg>(locker, mail);
    message.SetSendTaskzOID(sendTask);
    message.CancelSend(1);
    EXPECT_EQ(ChildrenOf(kMailDraftsFolderzOID), std::vector<zOID>{mail});
    EXPECT_EQ(ChildrenOf(kMailOutgoingFolderzOID), std::vector<zOID>{});
    EXPECT_FALSE(IsToBeDeleted(mail));
    EXPECT_TRUE(message.GetSendTaskzOID().IsNull());
}

TEST_F(MailFoldersTest, LeavingDownloadsTakesTheDownloadOutOfTheTaskList)
{
    const zOID library = NewMessage<zLibraryMsg>();
    const zOID other = Document("Not a library message", 0);
    const zOID download = QueuedTask();
    {
        zItemLocker locker;
        Get<zLibraryMsg>(locker, library).SetPendingTaskzOID(download);
    }
    ASSERT_TRUE(Add(kDownloadsFolderzOID, library));
    ASSERT_TRUE(Add(kDownloadsFolderzOID, other));
    EXPECT_TRUE(Remove(kDownloadsFolderzOID, library));
    EXPECT_TRUE(Remove(kDownloadsFolderzOID, other));
    EXPECT_FALSE(IsQueued(download));
    zItemLocker locker;
    EXPECT_FALSE(Get<zLibraryMsg>(locker, library).HasPendingTask());
    EXPECT_FALSE(Get<zDownloadsFolder>(locker, kDownloadsFolderzOID).IsModifiable());
}

TEST_F(MailFoldersTest, AFailedNewMailRequestDropsTheIncompleteMailAndKeepsItsDate)
{
    AddFixedChildrenToTheMailTop();
    const zOID whole = NewMessage<zMailMsg>(10);
    const zOID partial = NewMessage<zMailMsg>(20);
    const zOID plain = Document("Not mail", 0);
    {
        // Its file content is on the service and not here.
        zItemLocker locker;
        Get<zMailMsg>(locker, partial).SetContentKind(0x0800);
        Get(locker, plain).SetLastModified(cTimeStamp(30));
    }
    for (const zOID& id : {whole, partial, plain})
        ASSERT_TRUE(Add(kMailTopFolderzOID, id));
    cTimeStamp dateBefore;
    {
        zItemLocker locker;
        dateBefore = Get<zMailInboxFolder>(locker, kMailTopFolderzOID).GetContentsUpdateDate();
    }

    zRequestContext(kMailTopFolderzOID, cTimeStamp(5000), 0x0FC0).Complete(true);
    EXPECT_EQ(ChildrenOf(kMailTopFolderzOID).size(), 6u);
    {
        zItemLocker locker;
        auto& top = Get<zMailInboxFolder>(locker, kMailTopFolderzOID);
        dateBefore = top.GetContentsUpdateDate();
        EXPECT_EQ(dateBefore, cTimeStamp(5000));
    }

    zRequestContext(kMailTopFolderzOID, cTimeStamp(9000), 0x0FC0).Complete(false);
    EXPECT_EQ(ChildrenOf(kMailTopFolderzOID), (std::vector<zOID>{kMailDraftsFolderzOID, kMailOutgoingFolderzOID,
                                                                   kMailSentFolderzOID, whole, plain}));
    zItemLocker locker;
    // The next request asks again for what this one did not bring.
    EXPECT_EQ(Get<zMailInboxFolder>(locker, kMailTopFolderzOID).GetContentsUpdateDate(), dateBefore);
}

TEST_F(MailFoldersTest, ANewMailListPutsNewMailInDateOrderAfterTheFixedChildren)
{
    AddFixedChildrenToTheMailTop();
    const zOID old = NewMessage<zMailMsg>(100);
    ASSERT_TRUE(Add(kMailTopFolderzOID, old));
    const zOID later = NewMessage<zMailMsg>(300);
    const zOID earlier = NewMessage<zMailMsg>(50);
    const zOID note = zNoteMessage::Create();
    const zOID absent = ServiceID(0x999);
    zNewMailMessageListResponseSM answer(kMailTopFolderzOID, aidChildren);
    for (const zOID& id : {later, earlier, note, absent})
        answer.GetAddedList().Append(id);
    zItemLocker locker;
    EXPECT_TRUE(Get<zMailInboxFolder>(locker, kMailTopFolderzOID).ApplyListResponse(answer));
    EXPECT_EQ(ChildrenOf(kMailTopFolderzOID), (std::vector<zOID>{kMailDraftsFolderzOID, kMailOutgoingFolderzOID,
                                                                   kMailSentFolderzOID, earlier, old, later, absent}));
    zItemLocker message;
    EXPECT_EQ(Get(message, later).GetParents().GetCount(), 1);
}

// A new-mail answer lists again the mail of the second of the one before. What the last answer
// that was worked off listed is neither filed nor fetched again, also after the store was closed;
// a failed answer's list is not kept, so its mail comes again.
TEST_F(MailFoldersTest, MailTheLastWorkedOffAnswerListedIsNotTakenAgain)
{
    AddFixedChildrenToTheMailTop();
    const zOID kept = NewMessage<zMailMsg>(100);
    const zOID deleted = NewMessage<zMailMsg>(110);
    const zOID fresh = ServiceID(0x998);
    const zOID failed = ServiceID(0x999);
    auto apply = [&](cTimeStamp theTime, std::initializer_list<zOID> theIDs, bool theSuccess) {
        zNewMailMessageListResponseSM answer(kMailTopFolderzOID, aidChildren);
        answer.SetTime(theTime);
        for (const zOID& id : theIDs)
            answer.GetAddedList().Append(id);
        {
            zItemLocker locker;
            EXPECT_TRUE(Get<zMailInboxFolder>(locker, kMailTopFolderzOID).ApplyListResponse(answer));
        }
        zRequestContext(kMailTopFolderzOID, theTime, 0x0FC0).Complete(theSuccess);
        std::vector<zOID> left(answer.GetAddedIds().GetIDs().begin(), answer.GetAddedIds().GetIDs().end());
        return left;
    };
    EXPECT_EQ(apply(cTimeStamp(5000), {kept, deleted}, true), (std::vector<zOID>{kept, deleted}));
    ASSERT_TRUE(Remove(kMailTopFolderzOID, deleted));
    ReopenInbox();
    zMailMsg::RegisterClass();

    // The same second again, and one message more: only that one is left for the fetch.
    EXPECT_EQ(apply(cTimeStamp(5000), {kept, deleted, fresh}, true), std::vector<zOID>{fresh});
    EXPECT_EQ(ChildrenOf(kMailTopFolderzOID), (std::vector<zOID>{kMailDraftsFolderzOID, kMailOutgoingFolderzOID,
                                                                   kMailSentFolderzOID, kept, fresh}));
    // A failed answer keeps neither its date nor its list: what it listed comes again.
    EXPECT_EQ(apply(cTimeStamp(6000), {fresh, failed}, false), std::vector<zOID>{failed});
    EXPECT_EQ(apply(cTimeStamp(6000), {fresh, failed}, true), std::vector<zOID>{failed});
}

// Mail sent to oneself is listed under the id it was sent with, which the sender's copy may still
// have. Sent without a copy kept (uploaded, in no folder) it goes; kept in Sent Mail it moves to a
// local copy of its own there, with its title, state and body. Either way the fetch brings the
// received copy under the id. A copy waiting in Outgoing Mail with its task and one never uploaded
// stay as they are; one still locked is left for the next answer.
TEST_F(MailFoldersTest, ANewMailListLeavesTheIdOfMailSentToOneselfToTheReceivedCopy)
{
    zMailMsg::RegisterClass();
    AddFixedChildrenToTheMailTop();
    const zOID spent = NewMessage<zMailMsg>(100);
    const zOID saved = NewMessage<zMailMsg>(110);
    const zOID queued = NewMessage<zMailMsg>(120);
    const zOID held = NewMessage<zMailMsg>(130);
    const zOID local = NewMessage<zMailMsg>(140);
    for (const zOID& id : {spent, saved, queued, held}) {
        zItemLocker locker;
        Get<zMailMsg>(locker, id).SetStateFlags(zStorable::kFromService, true);
    }
    {
        zItemLocker locker;
        auto& copy = Get<zMailMsg>(locker, saved);
        copy.SetTitle("Note to self");
        copy.SetCopyOnSend(true);
        copy.OnSent();
        ASSERT_TRUE(copy.IsSavedCopy());
    }
    const zOID task = QueuedTask();
    {
        zItemLocker locker;
        Get<zMailMsg>(locker, queued).SetSendTaskzOID(task);
    }
    ASSERT_TRUE(Add(kMailOutgoingFolderzOID, queued));
    zItemLocker holder(held);

    const cTimeStamp asked = [&] {
        zItemLocker locker;
        return Get<zMailInboxFolder>(locker, kMailTopFolderzOID).GetContentsUpdateDate();
    }();
    auto apply = [&](std::initializer_list<zOID> theIDs) {
        zNewMailMessageListResponseSM answer(kMailTopFolderzOID, aidChildren);
        answer.SetTime(cTimeStamp(5000));
        for (const zOID& id : theIDs)
            answer.GetAddedList().Append(id);
        {
            zItemLocker locker;
            EXPECT_TRUE(Get<zMailInboxFolder>(locker, kMailTopFolderzOID).ApplyListResponse(answer));
        }
        zRequestContext(kMailTopFolderzOID, cTimeStamp(5000), 0x0FC0).Complete(true);
        return std::vector<zOID>(answer.GetAddedIds().GetIDs().begin(), answer.GetAddedIds().GetIDs().end());
    };
    EXPECT_EQ(apply({spent, saved, queued, held, local}), (std::vector<zOID>{spent, saved, queued, local}))
        << "the held copy is neither filed nor fetched";
    const std::vector<zOID> children = ChildrenOf(kMailTopFolderzOID);
    EXPECT_EQ(std::find(children.begin(), children.end(), held), children.end());
    {
        zItemLocker locker;
        EXPECT_EQ(Get<zMailInboxFolder>(locker, kMailTopFolderzOID).GetContentsUpdateDate(), asked)
            << "the next answer lists it again";
    }
    for (const zOID& id : {spent, saved}) {
        SCOPED_TRACE(id.FormatHex().Std());
        EXPECT_FALSE(id.IsInStore()) << "left for the fetch";
        EXPECT_FALSE(id.IsInStore(kSecondaryIndex));
        EXPECT_NE(std::find(children.begin(), children.end(), id), children.end()) << "filed for the received copy";
    }
    const std::vector<zOID> sent = ChildrenOf(kMailSentFolderzOID);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().GetKind(), zOID::kLocalKind) << "a copy the service never names";
    {
        zItemLocker locker;
        auto& copy = Get<zMailMsg>(locker, sent.front());
        EXPECT_TRUE(copy.IsSavedCopy());
        EXPECT_EQ(copy.GetTitle().Std(), "Note to self");
        EXPECT_TRUE(sent.front().IsInStore(kSecondaryIndex));
        EXPECT_EQ(copy.GetParents().GetCount(), 1);
        EXPECT_FALSE(zItemCreationContextCollection::IsBeingCreated(sent.front()));
    }
    for (const zOID& id : {queued, held, local}) {
        SCOPED_TRACE(id.FormatHex().Std());
        EXPECT_TRUE(id.IsInStore());
    }
    EXPECT_EQ(ChildrenOf(kMailOutgoingFolderzOID), std::vector<zOID>{queued});
    EXPECT_TRUE(IsQueued(task));

    // Let go, it makes way at the next answer, which takes nothing else a second time.
    holder.Unlock();
    EXPECT_EQ(apply({spent, saved, queued, held, local}), std::vector<zOID>{held});
    EXPECT_FALSE(held.IsInStore());
    zItemLocker locker;
    EXPECT_EQ(Get<zMailInboxFolder>(locker, kMailTopFolderzOID).GetContentsUpdateDate(), cTimeStamp(5000));
}

// A mail top folder stored before it kept its last list reads, its children and date as stored.
TEST_F(MailFoldersTest, AMailTopFolderStoredWithoutItsLastListReads)
{
    AddFixedChildrenToTheMailTop();
    zLinearizer out;
    {
        zItemLocker locker;
        Get<zMailInboxFolder>(locker, kMailTopFolderzOID).Linearize(out);
    }
    // The list's time and its empty id list (flag word, count) end the record.
    constexpr uint32_t kListBytes = 4 + 2 + 2;
    ASSERT_GT(out.GetLength(), kListBytes);
    zDecompressor source(out.GetBuffer(), out.GetLength() - kListBytes, zLinearizer::StoreForm);
    zMailInboxFolder folder(source);
    EXPECT_TRUE(source.IsAtEnd());
    EXPECT_EQ(folder.GetChildIDs(), (std::vector<zOID>{kMailDraftsFolderzOID, kMailOutgoingFolderzOID, kMailSentFolderzOID}));
    EXPECT_EQ(folder.GetContentsUpdateDate(), cTimeStamp(1, 1, 1, 0, 0));
}

TEST_F(MailFoldersTest, OutgoingMailAndDownloadsComeBackAsTheirOwnClasses)
{
    ReopenInbox();
    zItemLocker locker;
    EXPECT_FALSE(Get<zMailOutboxFolder>(locker, kMailOutgoingFolderzOID).IsModifiable());
    EXPECT_NE(locker.GetPtrAs<zMailBoxFolder>(), nullptr);
    EXPECT_FALSE(Get<zDownloadsFolder>(locker, kDownloadsFolderzOID).IsModifiable());
}

} // namespace
