// Filing against the real local service: an item made here and committed into a folder of the
// service goes up through the system task list at the next connection, with its parts, and takes
// the service's id everywhere in the store; a folder the member may not write refuses it and the
// local copy stays; items are added to and taken out of folders; a change to an item the service
// holds goes up as an update; a line that drops in the middle of an upload leaves nothing on the
// service and the task runs again at the next connection.

#include "items/item_creation_context.h"
#include "protocol/status_response.h"
#include "tasks/add_item_task.h"
#include "tasks/remove_item_task.h"
#include "tasks/task_manager.h"
#include "tasks/upload_to_folder_task.h"
#include "tests/e2e/e2e_fixture.h"

#include <algorithm>

namespace {

const std::map<std::string, std::string> kTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-news/folder.txt", "Title: News\nAccess: contribute\n"},
    {"top/10-news/10-tides.article", "Title: High Tides\n\nThe sea rises.\n"},
    {"top/20-notes/folder.txt", "Title: Notes\nAccess: contribute\n"},
    {"top/30-archive/folder.txt", "Title: Archive\n"},
    {"top/30-archive/10-rail.article", "Title: Light Rail\n\nThe line opens.\n"},
};

// Whether theIDs name theID as they stand, a temporary id not taken for the service's.
bool Names(const std::vector<zOID>& theIDs, const zOID& theID)
{
    return std::find(theIDs.begin(), theIDs.end(), theID) != theIDs.end();
}

// Whether theIDs hold the object theID names, under either of its ids.
bool Holds(const std::vector<zOID>& theIDs, zOID theID)
{
    return std::any_of(theIDs.begin(), theIDs.end(), [&](zOID theOther) { return theOther.IsSameObject(theID); });
}

class FilingEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(kTree);
        myNews = myIDs.at("top/10-news");
        myNotes = myIDs.at("top/20-notes");
        myArchive = myIDs.at("top/30-archive");
    }

    // The program started and connected as theMember, the folders of the tree fetched, and off
    // line again for the work to queue.
    void PrepareOffLine(const std::string& theMember = "demo", const std::string& thePassword = "orvane")
    {
        StartService();
        StartClient(true, theMember, thePassword);
        // The top folder first: a fetched folder that no folder of the store holds only passes through.
        for (const zOID& folder : {myIDs.at("top"), myNews, myNotes, myArchive})
            ASSERT_EQ(Fetch(folder), 0) << myService.ReadLog();
        Disconnect();
    }

    void Disconnect()
    {
        myApp->Disconnect();
        ASSERT_TRUE(Eventually([&] { return !IsConnected() && !myApp->GetConnection(); })) << Notices();
    }

    void Reconnect(const std::string& theMember = "demo", const std::string& thePassword = "orvane")
    {
        myCodes.clear();
        myApp->Connect(theMember, thePassword, std::make_unique<cCodeRecorder>(myCodes));
        ASSERT_TRUE(EventuallyTold()) << myService.ReadLog();
        ASSERT_EQ(myCodes.front(), zzKesApp::ID_CMD_CONNECTED) << Notices() << myService.ReadLog();
    }

    // An article made here under a temporary id, with a file pod of theContent, committed into
    // theFolder as an editor's save does: the system task list takes its upload.
    static zOID FileNewArticle(const zOID& theFolder, const std::string& theContent)
    {
        const zOID made = NewArticleWithFile(theContent);
        zItemCreationContext::Begin(made, theFolder, kEndPositionzOID);
        zItemLocker locker(made);
        if (auto* item = locker.GetPtrAs<zItem>())
            item->Commit(kSystemTaskManagerzOID);
        return made;
    }

    // The task of theList that is of class Task and works on theChild; null when none.
    template <class Task>
    static zOID FindTask(const zOID& theList, const zOID& theChild)
    {
        zItemLocker locker(theList);
        auto* list = locker.GetPtrAs<zSMTaskManager>();
        if (!list)
            return zOID();
        for (uint16_t i = 0; i < list->GetTaskCount(); ++i) {
            const zOID task = list->GetToken(i).GetTaskzOID();
            zItemLocker held(task);
            if (auto* found = held.GetPtrAs<Task>(); found && Permanent(found->GetChildzOID()) == Permanent(theChild))
                return task;
        }
        return zOID();
    }

    static uint16_t StatusOf(const zOID& theTask)
    {
        zItemLocker locker(theTask);
        auto* task = locker.GetPtrAs<zSMTask>();
        return task ? task->GetStatus() : 0xFFFF;
    }

    static uint16_t ErrorOf(const zOID& theTask)
    {
        zItemLocker locker(theTask);
        auto* task = locker.GetPtrAs<zSMTask>();
        return task ? task->GetErrorCode() : 0xFFFF;
    }

    static bool HasEnded(const zOID& theTask)
    {
        const uint16_t status = StatusOf(theTask);
        return status == zSMTask::kCompleted || status == zSMTask::kFailed;
    }

    void RestartService()
    {
        ASSERT_EQ(myService.Stop(), 0);
        StartService();
    }

    std::map<std::string, zOID> myIDs;
    zOID myNews, myNotes, myArchive;
};

// Members may file only the classes that are not built yet (library messages, notes): an editor files the article.
// The disconnection ends as soon as the service has answered it: the fetches asked for the
// mapping of a catalog on the way, and nothing of that keeps the line up until a time-out of the
// circuits, whose clock stands still here, has run out.
TEST_F(FilingEndToEndTest, TheLineDropsOnceTheServiceHasAnsweredTheDisconnection)
{
    StartService();
    StartClient();
    for (const zOID& folder : {myIDs.at("top"), myNews})
        ASSERT_EQ(Fetch(folder), 0) << myService.ReadLog();
    const cTimeStamp frozen = cTimeStamp::Now();
    zCircuitManager::SetClock([frozen] { return frozen; });
    Disconnect();
    zCircuitManager::SetClock({});
}

TEST_F(FilingEndToEndTest, AnItemFiledOffLineGoesUpAtTheNextConnectionAndBothSidesAgreeAfterARestart)
{
    PrepareOffLine("host", "host-pw");
    const std::string content = Pattern(7000);
    const zOID made = FileNewArticle(myNews, content);
    ASSERT_EQ(made.GetKind(), zOID::kTemporaryKind);
    const zOID task = FindTask<zSMUploadToFolderTask>(kSystemTaskManagerzOID, made);
    ASSERT_FALSE(task.IsNull()) << "the commit queued the upload";
    EXPECT_EQ(StatusOf(task), zSMTask::kQueued);
    EXPECT_TRUE(Holds(ChildrenOf(myNews), made));
    EXPECT_TRUE(Holds(ChildrenOf(kMailOutgoingFolderzOID), made)) << "waiting in Outgoing Mail";

    const uint64_t mark = myService.TraceMark();
    Reconnect("host", "host-pw");
    ASSERT_TRUE(Eventually([&] { return HasEnded(task); })) << myService.ReadLog();
    ASSERT_EQ(StatusOf(task), zSMTask::kCompleted) << ErrorOf(task) << myService.ReadLog();
    EXPECT_TRUE(myService.WaitForTrace(mark, "end of group: 0", ClientTurn()));
    const zOID item = Permanent(made);
    ASSERT_EQ(item.GetKind(), zOID::kServiceKind);

    // Both programs start again: the client's store names the item by the service's id only.
    StopClient();
    RestartService();
    StartClient(true, "host", "host-pw");
    EXPECT_TRUE(Names(ChildrenOf(myNews), item)) << "the folder names the service's id";
    EXPECT_FALSE(Names(ChildrenOf(myNews), made));
    EXPECT_FALSE(Holds(ChildrenOf(kMailOutgoingFolderzOID), item));
    {
        zItemLocker locker(item);
        auto* stored = locker.GetPtrAs<zItem>();
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->GetFirstParent(), myNews);
        EXPECT_TRUE(stored->HasState(zStorable::kFromService));
    }
    EXPECT_TRUE(PodContent(item, kFirstPodIndex) == content);
    EXPECT_TRUE(FindTask<zSMUploadToFolderTask>(kSystemTaskManagerzOID, item).IsNull()) << "done, and gone";

    // The service holds what was sent: a store that never saw the item fetches it whole.
    StopClient();
    ForgetStore();
    StartClient(true, "host", "host-pw");
    ASSERT_EQ(Fetch(myNews), 0);
    EXPECT_TRUE(Holds(ChildrenOf(myNews), item));
    ASSERT_EQ(Fetch(item), 0);
    zItemLocker locker(item);
    ASSERT_NE(locker.GetPtrAs<zItem>(), nullptr);
    EXPECT_EQ(locker.GetPtrAs<zItem>()->GetTitle().Std(), "Field notes");
    EXPECT_TRUE(IsStored(item, kSecondaryIndex));
    EXPECT_TRUE(PodContent(item, kFirstPodIndex) == content);
}

TEST_F(FilingEndToEndTest, AFolderTheMemberMayNotWriteRefusesTheUploadAndTheLocalCopyStays)
{
    PrepareOffLine();
    const std::string content = Pattern(3000);
    const zOID made = FileNewArticle(myArchive, content);
    const zOID task = FindTask<zSMUploadToFolderTask>(kSystemTaskManagerzOID, made);
    ASSERT_FALSE(task.IsNull());
    Reconnect();
    ASSERT_TRUE(Eventually([&] { return HasEnded(task); })) << myService.ReadLog();
    EXPECT_EQ(StatusOf(task), zSMTask::kFailed);
    EXPECT_EQ(ErrorOf(task), zStatusResponseSM::kRefused);
    Disconnect();

    // Nothing was lost here: the item (under the id the service gave it meanwhile), its content
    // and its place, and the task waits for another try.
    StopClient();
    StartClient(false);
    const zOID item = Permanent(made);
    EXPECT_EQ(item.GetKind(), zOID::kServiceKind);
    EXPECT_TRUE(Holds(ChildrenOf(myArchive), item));
    EXPECT_TRUE(Holds(ChildrenOf(kMailOutgoingFolderzOID), item));
    EXPECT_TRUE(PodContent(item, kFirstPodIndex) == content);
    EXPECT_EQ(StatusOf(task), zSMTask::kQueued);

    // Nor did the service take it.
    StopClient();
    ForgetStore();
    StartClient();
    ASSERT_EQ(Fetch(myArchive), 0);
    EXPECT_EQ(ChildrenOf(myArchive), std::vector<zOID>{myIDs.at("top/30-archive/10-rail.article")});
}

// A member takes out of a folder only what it filed there; an editor takes out anything.
TEST_F(FilingEndToEndTest, ItemsAreAddedToAndTakenOutOfFoldersOnTheService)
{
    PrepareOffLine("host", "host-pw");
    const zOID made = FileNewArticle(myNews, "x");
    Reconnect("host", "host-pw");
    const zOID upload = FindTask<zSMUploadToFolderTask>(kSystemTaskManagerzOID, made);
    ASSERT_TRUE(Eventually([&] { return HasEnded(upload); })) << myService.ReadLog();
    ASSERT_EQ(StatusOf(upload), zSMTask::kCompleted) << ErrorOf(upload);
    const zOID item = Permanent(made);

    // Filed into Notes as well, then taken out of News, as a browser's drag does.
    {
        zItemLocker locker(myNotes);
        auto* notes = locker.GetPtrAs<zFolder>();
        ASSERT_NE(notes, nullptr);
        ASSERT_TRUE(notes->AddChild(item, kEndPositionzOID, 1));
        notes->QueueAddItemTask(item, kEndPositionzOID);
    }
    const zOID add = FindTask<zSMAddItemTask>(kSystemTaskManagerzOID, item);
    ASSERT_FALSE(add.IsNull());
    ASSERT_TRUE(Eventually([&] { return HasEnded(add); })) << myService.ReadLog();
    EXPECT_EQ(StatusOf(add), zSMTask::kCompleted) << ErrorOf(add);
    {
        zItemLocker locker(myNews);
        auto* news = locker.GetPtrAs<zFolder>();
        ASSERT_TRUE(news->RemoveChild(item));
        news->QueueRemoveItemTask(item);
    }
    const zOID remove = FindTask<zSMRemoveItemTask>(kSystemTaskManagerzOID, item);
    ASSERT_FALSE(remove.IsNull());
    ASSERT_TRUE(Eventually([&] { return HasEnded(remove); })) << myService.ReadLog();
    EXPECT_EQ(StatusOf(remove), zSMTask::kCompleted) << ErrorOf(remove);

    // The editor takes a seeded article out of the folder it was seeded into, and files it into
    // Notes first, so that it keeps a folder.
    const zOID tides = myIDs.at("top/10-news/10-tides.article");
    ASSERT_EQ(Fetch(tides), 0);
    {
        zItemLocker locker(tides);
        locker.GetPtrAs<zItem>()->QueueAddRemove(myNotes, kEndPositionzOID, myNews, kSystemTaskManagerzOID);
    }
    const zOID taken = FindTask<zSMRemoveItemTask>(kSystemTaskManagerzOID, tides);
    const zOID filed = FindTask<zSMAddItemTask>(kSystemTaskManagerzOID, tides);
    ASSERT_FALSE(taken.IsNull());
    ASSERT_FALSE(filed.IsNull());
    ASSERT_TRUE(Eventually([&] { return HasEnded(taken) && HasEnded(filed); })) << myService.ReadLog();
    EXPECT_EQ(ErrorOf(filed), 0);
    // The remove went first, while the article had no other folder: the service refused it.
    EXPECT_EQ(ErrorOf(taken), zStatusResponseSM::kRefused);

    // What the service holds now, seen from a store that never saw it.
    StopClient();
    ForgetStore();
    StartClient();
    ASSERT_EQ(Fetch(myNews), 0);
    ASSERT_EQ(Fetch(myNotes), 0);
    EXPECT_FALSE(Holds(ChildrenOf(myNews), item));
    EXPECT_TRUE(Holds(ChildrenOf(myNotes), item));
    EXPECT_TRUE(Holds(ChildrenOf(myNotes), tides));
    EXPECT_TRUE(Holds(ChildrenOf(myNews), tides));

    // A member may not take out what it did not file there.
    const uint64_t mark = myService.TraceMark();
    StopClient();
    StartClient();
    {
        zItemLocker locker(myNews);
        locker.GetPtrAs<zFolder>()->QueueRemoveItemTask(tides);
    }
    const zOID refused = FindTask<zSMRemoveItemTask>(kSystemTaskManagerzOID, tides);
    ASSERT_TRUE(Eventually([&] { return HasEnded(refused); })) << myService.ReadLog();
    EXPECT_EQ(ErrorOf(refused), zStatusResponseSM::kRefused);
    EXPECT_TRUE(myService.WaitForTrace(mark, "remove #", ClientTurn()));
}

TEST_F(FilingEndToEndTest, AChangeToAnItemOnTheServiceGoesUpAsAnUpdate)
{
    const zOID rail = myIDs.at("top/30-archive/10-rail.article");
    PrepareOffLine("host", "host-pw");
    Reconnect("host", "host-pw");
    ASSERT_EQ(Fetch(rail), 0);
    Disconnect();
    {
        zItemLocker locker(rail);
        auto* item = locker.GetPtrAs<zItem>();
        ASSERT_NE(item, nullptr);
        const bool madeBusy = item->SetBusy();
        item->SetTitle("Light Rail Opens");
        item->Commit(kSystemTaskManagerzOID);
        if (madeBusy)
            item->ClearBusy();
    }
    const zOID task = FindTask<zSMUploadToFolderTask>(kSystemTaskManagerzOID, rail);
    ASSERT_FALSE(task.IsNull());
    {
        zItemLocker locker(task);
        EXPECT_TRUE(locker.GetPtrAs<zSMUploadToFolderTask>()->GetFolderzOID().IsNull()) << "an update files nothing";
    }
    const uint64_t mark = myService.TraceMark();
    Reconnect("host", "host-pw");
    ASSERT_TRUE(Eventually([&] { return HasEnded(task); })) << myService.ReadLog();
    ASSERT_EQ(StatusOf(task), zSMTask::kCompleted) << ErrorOf(task) << myService.ReadLog();
    EXPECT_TRUE(myService.WaitForTrace(mark, "end of group: 0", ClientTurn()));
    EXPECT_EQ(RequestsSince(mark, zServiceMessage::kAddItemToFolderID)
                  + RequestsSince(mark, zServiceMessage::kAddItemToFolderAtPositionID),
              0u);
    EXPECT_TRUE(Holds(ChildrenOf(myArchive), rail)) << "still where it was";

    StopClient();
    RestartService();
    ForgetStore();
    StartClient();
    ASSERT_EQ(Fetch(rail), 0);
    zItemLocker locker(rail);
    ASSERT_NE(locker.GetPtrAs<zItem>(), nullptr);
    EXPECT_EQ(locker.GetPtrAs<zItem>()->GetTitle().Std(), "Light Rail Opens");
}

TEST_F(FilingEndToEndTest, ALineDroppedInTheMiddleOfAnUploadLeavesNothingOnTheServiceAndTheTaskRunsAgain)
{
    PrepareOffLine("host", "host-pw");
    const std::string content = Pattern(20000);
    const zOID made = FileNewArticle(myNews, content);
    const zOID task = FindTask<zSMUploadToFolderTask>(kSystemTaskManagerzOID, made);
    ASSERT_FALSE(task.IsNull());
    // The line goes at the pod's first further part: the record, the secondary record and the
    // pod's first message are staged by then.
    ASSERT_EQ(myService.Control("drop on 1124").back(), "ok");
    Reconnect("host", "host-pw");
    ASSERT_TRUE(Eventually([&] { return !IsConnected() && !myApp->GetConnection(); })) << myService.ReadLog();
    EXPECT_EQ(StatusOf(task), zSMTask::kQueued) << "failed, and queued again by the disconnection";
    // Nothing lost here.
    EXPECT_TRUE(Holds(ChildrenOf(myNews), Permanent(made)));
    EXPECT_TRUE(Holds(ChildrenOf(kMailOutgoingFolderzOID), Permanent(made)));
    EXPECT_TRUE(PodContent(Permanent(made), kFirstPodIndex) == content);

    // The next connection (the fault gone with a restart of both) sends it whole, once.
    StopClient();
    RestartService();
    const uint64_t mark = myService.TraceMark();
    StartClient(true, "host", "host-pw");
    ASSERT_TRUE(Eventually([&] { return HasEnded(task); })) << myService.ReadLog();
    ASSERT_EQ(StatusOf(task), zSMTask::kCompleted) << ErrorOf(task) << myService.ReadLog();
    EXPECT_TRUE(myService.WaitForTrace(mark, "end of group: 0", ClientTurn()));
    const zOID item = Permanent(made);

    StopClient();
    ForgetStore();
    StartClient(true, "host", "host-pw");
    ASSERT_EQ(Fetch(myNews), 0);
    const std::vector<zOID> children = ChildrenOf(myNews);
    EXPECT_EQ(std::count(children.begin(), children.end(), item), 1);
    ASSERT_EQ(Fetch(item), 0);
    EXPECT_TRUE(PodContent(item, kFirstPodIndex) == content);
}

} // namespace
