// The task lists against the real local service: Connect in the "Open" question fetches the item
// through the system task list before the dialog ends; an item kept updated is brought up to date
// by the Task List at the next connection; a scheduled run connects, works off its Task List and
// exits when the end-of-list question is answered by its timer.

#include "documents/article.h"
#include "items/list_folder.h"
#include "protocol/connection_helper.h"
#include "protocol/item_request.h"
#include "protocol/list_request.h"
#include "shell/user.h"
#include "store/object_store.h"
#include "store/oid_translator.h"
#include "tasks/replicate_task.h"
#include "tasks/subscription.h"
#include "tasks/task.h"
#include "tasks/task_log.h"
#include "tasks/task_manager.h"
#include "tasks/timer_chore.h"
#include "tests/e2e/e2e_fixture.h"

#include <algorithm>

namespace {

// A folder open to contributions, with an article, and an article beside it.
const std::map<std::string, std::string> kTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-news/folder.txt", "Title: News\nAccess: contribute\n"},
    {"top/10-news/10-tides.article", "Title: High Tides\n\nThe sea rises.\n"},
    {"top/20-rail.article", "Title: Light Rail\n\nThe line opens.\n"},
};

class TaskListEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(kTree);
    }

    void SetPassword(const std::string& thePassword)
    {
        if (auto* user = dynamic_cast<zUser*>(GetAppUser()))
            user->SetPassword(thePassword);
    }

    static uint16_t StatusOf(const zOID& theTask)
    {
        zItemLocker locker(theTask);
        auto* task = locker.GetPtrAs<zSMTask>();
        return task ? task->GetStatus() : 0xFFFF;
    }

    std::map<std::string, zOID> myIDs;
};

TEST_F(TaskListEndToEndTest, ConnectInTheOpenQuestionEndsOnceTheSystemTaskListHasFetchedTheItem)
{
    const zOID tides = myIDs.at("top/10-news/10-tides.article");
    StartService();
    StartClient(false);
    SetPassword("orvane");
    ASSERT_FALSE(IsStored(tides));
    const uint64_t mark = myService.TraceMark();
    bool wasStoredWhenAsked = true;
    myDriver->AnswerNextDialog([&](cDialogBox& d) {
        wasStoredWhenAsked = IsStored(tides);
        cUiDriver::PressButton(d, zConnectionHelper::kConnect);
    });
    zConnectionHelper helper(nullptr, tides, {}, false);
    EXPECT_EQ(helper.MakeItemAvailable(), zConnectionHelper::kConnect) << Notices();
    EXPECT_FALSE(wasStoredWhenAsked);
    EXPECT_TRUE(IsConnected());
    // The dialog ended only once the download had brought the item.
    EXPECT_TRUE(IsStored(tides));
    EXPECT_EQ(RequestsSince(mark, zItemRequestSM::kClassID), 1u);
    {
        zItemLocker locker(kSystemTaskManagerzOID);
        auto* list = locker.GetPtrAs<zSMTaskManager>();
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->GetTaskCount(), 1);
        const zOID download = list->GetToken(0).GetTaskzOID();
        zItemLocker task(download);
        auto* retrieve = task.GetPtrAs<zSMReplicateTask>();
        ASSERT_NE(retrieve, nullptr);
        EXPECT_EQ(retrieve->GetReplicatezOID(), tides);
        EXPECT_EQ(retrieve->GetStatus(), zSMTask::kCompleted);
    }

    // The item opens now without another question or request.
    const uint64_t again = myService.TraceMark();
    EXPECT_EQ(helper.MakeItemAvailable(), zConnectionHelper::kConnect);
    EXPECT_EQ(RequestsSince(again, zItemRequestSM::kClassID), 0u);
    EXPECT_EQ(myDriver->GetPendingAnswerCount(), 0u);
}

TEST_F(TaskListEndToEndTest, AFolderKeptUpdatedIsBroughtUpToDateByTheTaskListAfterAConnect)
{
    const zOID news = myIDs.at("top/10-news");
    StartService();
    StartClient(true, "host", "host-pw");
    ASSERT_EQ(Fetch(news), 0);
    ASSERT_EQ(ChildrenOf(news).size(), 1u);
    {
        zItemLocker locker(kListFolderzOID);
        auto* list = locker.GetPtrAs<zListFolder>();
        ASSERT_NE(list, nullptr);
        list->AddItem(news);
    }
    zOID task;
    {
        zItemLocker locker(kListFolderzOID);
        const zOID subscription = locker.GetPtrAs<zListFolder>()->FindSubscription(news);
        zItemLocker held(subscription);
        ASSERT_NE(held.GetPtrAs<zSubscription>(), nullptr);
        task = held.GetPtrAs<zSubscription>()->GetTaskzOID();
    }
    // On line the Task List, at its end, takes the new task at once.
    ASSERT_TRUE(Eventually([&] { return StatusOf(task) == zSMTask::kCompleted; })) << StatusOf(task);

    // The change on the service: a new child that this store's list does not have.
    const zOID made = zArticle::CreateNew(true, zArticle::kClassID, 4101);
    {
        zItemLocker locker(made);
        auto* item = locker.GetPtrAs<zItem>();
        ASSERT_NE(item, nullptr);
        item->SetTitle("Late News");
        ASSERT_NE(item->SendAddToFolderNow(news, kNullzOID), nullptr);
    }
    ASSERT_TRUE(Eventually([&] {
        zItemLocker locker(Permanent(made));
        auto* item = locker.GetPtrAs<zItem>();
        return item && item->HasState(zStorable::kFromService);
    }));
    const zOID added = Permanent(made);
    ASSERT_EQ(ChildrenOf(news).size(), 1u);
    StopClient();

    // The next connection: the Task List runs the repeating subscription, which asks for the
    // folder's changes since its list's date.
    StartClient(false);
    const uint64_t mark = myService.TraceMark();
    SetPassword("host-pw");
    myCodes.clear();
    myApp->Connect("host", "host-pw", std::make_unique<cCodeRecorder>(myCodes));
    ASSERT_TRUE(Eventually([&] {
        const std::vector<zOID> children = ChildrenOf(news);
        return std::find(children.begin(), children.end(), added) != children.end();
    })) << myService.ReadLog();
    EXPECT_EQ(RequestsSince(mark, zListDeltaRequestSR::kClassID), 1u);
    EXPECT_TRUE(Eventually([&] { return StatusOf(task) == zSMTask::kCompleted; }));
    zItemLocker locker(kTaskManagerzOID);
    auto* list = locker.GetPtrAs<zSMTaskManager>();
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->IndexOf(task), 0) << "the subscription stays in the Task List";
    ASSERT_NE(zTaskLog::Get(), nullptr);
    EXPECT_NE(zTaskLog::Get()->GetText().Std().find("\tCompleted Update \"News\""), std::string::npos)
        << zTaskLog::Get()->GetText().Std();
}

TEST_F(TaskListEndToEndTest, AScheduledRunConnectsWorksOffTheTaskListAndExits)
{
    const zOID rail = myIDs.at("top/20-rail.article");
    StartService();
    StartClient(false);
    {
        // Work queued in an earlier session, off line.
        zItemLocker locker(kTaskManagerzOID);
        auto* list = locker.GetPtrAs<zSMTaskManager>();
        ASSERT_NE(list, nullptr);
        list->AddTask(zSMReplicateTask::Create(rail, 0x0FC0, 0, false, 0), false, true);
    }
    StopClient();

    const uint64_t mark = myService.TraceMark();
    StartWith(ServiceProfile(myService.GetPort()) + "[Security]\nUSER=demo\n", "B");
    ASSERT_TRUE(myApp->IsScheduledRun());
    SetPassword("orvane");
    ASSERT_TRUE(Eventually([] { return IsConnected(); })) << Notices() << myService.ReadLog();
    // Nobody answers the end-of-list question: its timer does, as if its 30 s were over.
    uint32_t interval = 0;
    myRecorder->AnswerNextBox(zSMTaskManager::kDisconnectAnswer, [&](cMessageBox& theBox) {
        EXPECT_EQ(theBox.GetTemplateId(), zSMTaskManager::kFinishedBox);
        if (zTimerChore* timer = zSMTaskManager::GetAnswerTimer()) {
            interval = timer->GetIntervalMs();
            timer->Fire();
        }
    });
    ASSERT_TRUE(RunLoopUntilQuit()) << Notices() << myService.ReadLog();
    EXPECT_EQ(interval, zSMTaskManager::kAnswerAfterMs);
    const auto& records = myRecorder->GetRecords();
    const auto question = std::find_if(records.begin(), records.end(),
                                       [](const cLogPresenter::Record& r) { return r.myNumber == zSMTaskManager::kFinishedBox; });
    ASSERT_NE(question, records.end());
    EXPECT_EQ(question->myAnswer, zSMTaskManager::kDisconnectAnswer);
    // The item came (an item in no folder of the store is collected again later, so the log,
    // which names it by its title, is the witness).
    EXPECT_EQ(RequestsSince(mark, zItemRequestSM::kClassID), 1u);
    ASSERT_NE(zTaskLog::Get(), nullptr);
    EXPECT_NE(zTaskLog::Get()->GetText().Std().find("\tCompleted Update \"Light Rail\""), std::string::npos)
        << zTaskLog::Get()->GetText().Std();
    EXPECT_FALSE(IsConnected());
}

TEST_F(TaskListEndToEndTest, RunTheTaskListNowConnectsFirstAndDisconnectsWhenTheListHasFinished)
{
    const zOID rail = myIDs.at("top/20-rail.article");
    StartService();
    StartClient(false);
    SetPassword("orvane");
    {
        zItemLocker locker(kTaskManagerzOID);
        locker.GetPtrAs<zSMTaskManager>()->AddTask(zSMReplicateTask::Create(rail, 0x0FC0, 0, false, 0), false, true);
    }
    const uint64_t mark = myService.TraceMark();
    myApp->HandleCommand(zzKesApp::ID_CMD_RUN_TASKS_NOW, myApp->GetMainWindow(), 1);
    ASSERT_TRUE(Eventually([] { return IsConnected(); })) << Notices() << myService.ReadLog();
    myRecorder->AnswerNextBox(zSMTaskManager::kDisconnectAnswer);
    // "Disconnect" posts Connect, which disconnects; the program stays.
    ASSERT_TRUE(Eventually([&] { return !IsConnected() && !myApp->GetConnection(); })) << Notices();
    EXPECT_FALSE(myApp->IsQuitting());
    EXPECT_EQ(RequestsSince(mark, zItemRequestSM::kClassID), 1u);
    zItemLocker locker(kTaskManagerzOID);
    EXPECT_FALSE(locker.GetPtrAs<zSMTaskManager>()->IsDisconnectWhenFinished());
}

TEST_F(TaskListEndToEndTest, DisconnectingWhileTheTaskListRunsAsksAndFinishLetsTheListEndFirst)
{
    const zOID rail = myIDs.at("top/20-rail.article");
    StartService();
    StartClient();
    // The answer is held back, so that the task is still running when the user disconnects.
    ASSERT_EQ(myService.Control("delay * 1500").back(), "ok");
    const zOID task = zSMReplicateTask::Create(rail, 0x0FC0, 0, false, 0);
    {
        zItemLocker locker(kTaskManagerzOID);
        locker.GetPtrAs<zSMTaskManager>()->AddTask(task, false, true);
    }
    ASSERT_EQ(StatusOf(task), zSMTask::kRunning);
    myRecorder->ClearRecords();
    myRecorder->AnswerNextBox(6);   // "Finish"
    myApp->HandleCommand(zzKesApp::ID_CMD_CONNECT, myApp->GetMainWindow(), 1);
    ASSERT_EQ(myRecorder->GetCount(), 1u);
    EXPECT_EQ(myRecorder->Last().myNumber, 13009);
    EXPECT_TRUE(IsConnected()) << "the Task List finishes first";
    {
        zItemLocker locker(kTaskManagerzOID);
        EXPECT_TRUE(locker.GetPtrAs<zSMTaskManager>()->IsDisconnectWhenFinished());
    }
    myRecorder->AnswerNextBox(zSMTaskManager::kDisconnectAnswer);
    ASSERT_TRUE(Eventually([&] { return !IsConnected() && !myApp->GetConnection(); })) << Notices();
    const auto& records = myRecorder->GetRecords();
    ASSERT_EQ(records.size(), 2u) << Notices();
    EXPECT_EQ(records[1].myNumber, zSMTaskManager::kFinishedBox);
    EXPECT_EQ(StatusOf(task), 0xFFFF) << "completed, and dropped by the disconnection's Start Over";
}

} // namespace
