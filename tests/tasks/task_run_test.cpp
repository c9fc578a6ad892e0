// Running the task lists in a real store, while a recording circuit stands for the connection:
// the run loop's order, tasks that end inside their run and tasks that wait for a waiter, pause,
// Start Over and suspension, the hand-over from the system task list through the yield task, the
// end-of-list question answered by its timer, a task kind the program does not run yet, the
// questions before a disconnection, and the download that connect on demand queues.

#include "items/item.h"
#include "platform/ui/application.h"
#include "platform/ui/draw_text.h"
#include "platform/ui/view.h"
#include "shell/kes_panel.h"
#include "shell/status_manager.h"
#include "store/pod.h"
#include "protocol/connection_helper.h"
#include "protocol/waiter.h"
#include "resources/program_resources.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "items/folder.h"
#include "tasks/add_item_task.h"
#include "tasks/check_mail_task.h"
#include "tasks/connect_download.h"
#include "tasks/remove_item_task.h"
#include "tasks/replicate_task.h"
#include "tasks/session_hooks.h"
#include "tasks/subscribe_task.h"
#include "tasks/subscription.h"
#include "tasks/task.h"
#include "tasks/task_log.h"
#include "tasks/task_manager.h"
#include "tasks/task_status_obj.h"
#include "tasks/timer_chore.h"
#include "tasks/toolbar_task_status_obj.h"
#include "tasks/yield_task.h"
#include "tests/fixtures/client/recording_circuit.h"
#include "tests/items/item_store_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A waiter the test ends: it has requests outstanding until the test says otherwise.
class cHeldWaiter : public zWaiter {
public:
    void Answer(uint16_t theStatus)
    {
        myIsWaiting = false;
        SetStatus(theStatus);
        Deliver();
    }
    void Progress() { Deliver(); }

protected:
    bool HasMoreToWait() const override { return myIsWaiting; }

private:
    bool myIsWaiting = true;
};

// A task that does what its script says when it runs: complete, fail, or wait on the test's waiter.
class cScriptedTask : public zSMTask {
    OV_CLASS(cScriptedTask, zSMTask)
public:
    static constexpr uint16_t kClassID = 2210;
    enum Act : uint16_t { kComplete, kFail, kWait };

    cScriptedTask(std::string_view theName, Act theAct, Options theOptions, const zOID& theItem = zOID())
        : zSMTask(theName, theItem, theOptions), myAct(theAct) {}
    explicit cScriptedTask(zDecompressor& theSource) : zSMTask(theSource) { myAct = Act(theSource.ReadUShort()); }

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(cScriptedTask); }
    void Linearize(zLinearizer& theLinearizer) override
    {
        zSMTask::Linearize(theLinearizer);
        theLinearizer.WriteUShort(myAct);
    }
    void Run() override
    {
        theRuns.push_back(GetName().Std());
        if (myAct == kComplete)
            OnWaitDone(kDoneInRun, nullptr);
        else if (myAct == kFail)
            OnWaitDone(kFailedInRun, nullptr);
        else
            WaitFor(*theWaiter, 0);
    }
    // As a subscription does: a discontinued item's task is dropped from its list when booked.
    bool OnFailed(uint16_t theCode) override
    {
        if (theCode == kDiscontinued)
            zSMTask::SetStatus(kDropped);
        return zSMTask::OnFailed(theCode);
    }

    static constexpr uint16_t kDiscontinued = 34;

    static inline std::vector<std::string> theRuns;
    static inline cHeldWaiter* theWaiter = nullptr;

private:
    Act myAct;
};

// Tells what it was sent.
class cCommandLog : public cBureaucrat {
public:
    int HandleCommand(uint16_t theCommand, cObject*, uint16_t) override
    {
        myCommands.push_back(theCommand);
        return 1;
    }
    std::vector<uint16_t> myCommands;
};

class TaskRunTest : public ItemStoreTest {
protected:
    static void SetUpTestSuite() { InstallProgramResources(); }
    void SetUp() override
    {
        ItemStoreTest::SetUp();
        myApplication = std::make_unique<cApplication>();
        // Each test's session log lives in its own home.
        zTaskLog::Destroy();
        RegisterTaskClasses();
        zSMTaskManager::RegisterClass();
        RegisterSubscriptionClasses();
        RegisterStorableClass(zReadTransferable<cScriptedTask>, cScriptedTask::kClassID);
        ASSERT_TRUE(EnsureTaskList());
        ASSERT_TRUE(EnsureSystemTaskList());
        cScriptedTask::theRuns.clear();
        cScriptedTask::theWaiter = &myWaiter;
    }
    void TearDown() override
    {
        UninstallConnectDownloads();
        RunLoop();
        myCircuit.reset();
        zTaskLog::Destroy();
        myApplication.reset();
        ItemStoreTest::TearDown();
    }

    void Connect() { myCircuit = std::make_unique<cRecordingCircuit>(); }
    // What the message loop would run now: the lists' posted steps.
    void RunLoop()
    {
        while (myApplication->HasPosted())
            myApplication->RunOneStep(myApplication->GetMainLoop(), 0);
    }

    static zOID Scripted(std::string_view theName, cScriptedTask::Act theAct, zSMTask::Options theOptions = {false, true, true},
                         const zOID& theItem = zOID())
    {
        auto task = std::make_unique<cScriptedTask>(theName, theAct, theOptions, theItem);
        zStorable* made = zStorable::AddToStore(std::move(task));
        made->Unlock();
        return made->GetzOID();
    }
    static zSMTaskManager& List(zItemLocker& theLocker, const zOID& theID = kTaskManagerzOID)
    {
        return Get<zSMTaskManager>(theLocker, theID);
    }
    static uint16_t StatusOf(const zOID& theTask)
    {
        zItemLocker locker;
        return Get<zSMTask>(locker, theTask).GetStatus();
    }
    static uint16_t ErrorOf(const zOID& theTask)
    {
        zItemLocker locker;
        return Get<zSMTask>(locker, theTask).GetErrorCode();
    }
    // "waiting" (on the current waiter) and "next" queued in the Task List and the list run, so
    // that "waiting" waits.
    struct Pair {
        zOID myWaiting;
        zOID myNext;
    };
    static Pair RunWaitingThenNext(zSMTaskManager& theList, bool theDeleteWaiting = true)
    {
        const Pair pair{Scripted("waiting", cScriptedTask::kWait), Scripted("next", cScriptedTask::kComplete)};
        theList.AddTask(pair.myWaiting, false, theDeleteWaiting);
        theList.AddTask(pair.myNext, false, true);
        theList.RunTasks();
        return pair;
    }
    // A new round of a table test on theList: its own waiter, no runs yet, the disconnect handling
    // of the round before undone.
    static zSMTaskManager& BeginRound(zItemLocker& theLocker, cHeldWaiter& theWaiter, const zOID& theList = kTaskManagerzOID)
    {
        cScriptedTask::theRuns.clear();
        cScriptedTask::theWaiter = &theWaiter;
        auto& list = List(theLocker, theList);
        list.ClearSessionFlag();
        return list;
    }
    static std::string LogText() { return zTaskLog::Get() ? zTaskLog::Get()->GetText().Std() : std::string(); }
    using Runs = std::vector<std::string>;

    std::unique_ptr<cApplication> myApplication;
    std::unique_ptr<cRecordingCircuit> myCircuit;
    cHeldWaiter myWaiter;
};

TEST_F(TaskRunTest, TasksThatEndInsideTheirRunAreWorkedOffInOnePassAndLogged)
{
    const zOID first = Scripted("first", cScriptedTask::kComplete);
    const zOID second = Scripted("second", cScriptedTask::kFail);
    const zOID third = Scripted("third", cScriptedTask::kComplete);
    zItemLocker locker;
    auto& list = List(locker);
    for (const zOID& task : {first, second, third})
        list.AddTask(task, false, true);
    list.RunTasks();
    EXPECT_TRUE(cScriptedTask::theRuns.empty()) << "off line nothing runs";

    Connect();
    list.RunTasks();
    EXPECT_EQ(cScriptedTask::theRuns, (Runs{"first", "second", "third"}));
    EXPECT_EQ(StatusOf(first), zSMTask::kCompleted);
    EXPECT_EQ(StatusOf(second), zSMTask::kFailed);
    EXPECT_EQ(ErrorOf(second), 1);
    EXPECT_EQ(list.GetCurrentIndex(), 3);
    EXPECT_FALSE(list.IsSessionBegun());
    const std::string log = LogText();
    EXPECT_NE(log.find("*Session begun "), std::string::npos) << log;
    EXPECT_NE(log.find("\tCompleted first\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\tThe task \"second\" did not complete successfully. Error Code: 1\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("*Session ended "), std::string::npos) << log;

    // A list that has run to its end starts a task added to it at once.
    list.AddTask(Scripted("late", cScriptedTask::kComplete), false, true);
    EXPECT_EQ(cScriptedTask::theRuns.back(), "late");

    // Start Over drops the completed one-shot tasks and queues the failed one again.
    list.ResetTasks();
    ASSERT_EQ(list.GetTaskCount(), 1);
    EXPECT_EQ(list.GetToken(0).GetTaskzOID(), second);
    EXPECT_EQ(StatusOf(second), zSMTask::kQueued);
    EXPECT_EQ(ErrorOf(second), 0);
    EXPECT_FALSE(first.IsAvailable()) << "its token deleted it as it left";
}

TEST_F(TaskRunTest, AWaitingTaskHoldsTheListUntilItsWaiterIsDone)
{
    Connect();
    const struct {
        uint16_t myStatus;
        uint16_t myTaskStatus;
        uint16_t myError;
    } kCases[] = {
        {0, zSMTask::kCompleted, 0},
        {1005, zSMTask::kCompleted, 0},   // counts as success
        {33, zSMTask::kCompleted, 0},
        {14, zSMTask::kFailed, 14},
        {1003, zSMTask::kFailed, 1003},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.myStatus);
        cScriptedTask::theRuns.clear();
        cHeldWaiter waiter;
        cScriptedTask::theWaiter = &waiter;
        zItemLocker locker;
        auto& list = List(locker);
        const auto [waiting, next] = RunWaitingThenNext(list);
        EXPECT_EQ(cScriptedTask::theRuns, Runs{"waiting"});
        EXPECT_EQ(StatusOf(waiting), zSMTask::kRunning);

        // An arrival that leaves requests outstanding changes nothing.
        waiter.Progress();
        RunLoop();
        EXPECT_EQ(StatusOf(waiting), zSMTask::kRunning);

        waiter.Answer(c.myStatus);
        EXPECT_EQ(StatusOf(waiting), c.myTaskStatus);
        EXPECT_EQ(ErrorOf(waiting), c.myError);
        EXPECT_EQ(cScriptedTask::theRuns.size(), 1u) << "the list moves on from the message loop";
        RunLoop();
        EXPECT_EQ(cScriptedTask::theRuns, (Runs{"waiting", "next"}));
        EXPECT_EQ(StatusOf(next), zSMTask::kCompleted);

        // A second end of the same wait changes nothing.
        waiter.Answer(0);
        RunLoop();
        EXPECT_EQ(StatusOf(waiting), c.myTaskStatus);
        list.ResetTasks();
        while (list.GetTaskCount() != 0)
            list.RemoveAt(0);
    }
}

TEST_F(TaskRunTest, PauseLetsTheRunningTaskFinishAndHoldsTheNext)
{
    Connect();
    zItemLocker locker;
    auto& list = List(locker);
    const auto [waiting, next] = RunWaitingThenNext(list);
    list.Pause();
    myWaiter.Answer(0);
    RunLoop();
    EXPECT_EQ(StatusOf(waiting), zSMTask::kCompleted);
    EXPECT_EQ(StatusOf(next), zSMTask::kPaused);
    EXPECT_EQ(cScriptedTask::theRuns, Runs{"waiting"});

    list.Continue();
    EXPECT_EQ(cScriptedTask::theRuns, (Runs{"waiting", "next"}));
    EXPECT_EQ(StatusOf(next), zSMTask::kCompleted);
}

TEST_F(TaskRunTest, StartOverWaitsForATaskThatCannotBeStopped)
{
    Connect();
    const zOID stubborn = Scripted("stubborn", cScriptedTask::kWait, {false, true, false});
    const zOID done = Scripted("done", cScriptedTask::kComplete);
    const zOID repeating = Scripted("repeating", cScriptedTask::kComplete, {true, false, true});
    zItemLocker locker;
    auto& list = List(locker);
    list.AddTask(done, false, true);
    list.AddTask(repeating, false, true);
    list.RunTasks();
    list.AddTask(stubborn, false, true);
    ASSERT_EQ(StatusOf(stubborn), zSMTask::kRunning);

    list.ResetTasks();
    EXPECT_TRUE(list.IsResetPending());
    list.RunTasks();
    EXPECT_EQ(list.GetTaskCount(), 3) << "nothing leaves while the task runs";

    cScriptedTask::theRuns.clear();
    myWaiter.Answer(0);
    RunLoop();
    EXPECT_FALSE(list.IsResetPending());
    // The reset dropped the completed one-shot tasks; the run asked for meanwhile followed.
    ASSERT_EQ(list.GetTaskCount(), 1);
    EXPECT_EQ(list.GetToken(0).GetTaskzOID(), repeating);
    EXPECT_EQ(cScriptedTask::theRuns, Runs{"repeating"});
}

TEST_F(TaskRunTest, RemovingTheRunningTaskStopsItAndTheListGoesOn)
{
    Connect();
    zItemLocker locker;
    auto& list = List(locker);
    const zOID waiting = RunWaitingThenNext(list, false).myWaiting;
    list.RemoveAt(0);
    EXPECT_EQ(StatusOf(waiting), zSMTask::kNew);
    EXPECT_EQ(ErrorOf(waiting), 1);
    EXPECT_EQ(cScriptedTask::theRuns, (Runs{"waiting", "next"}));
    // The waiter's late end reaches a task that no longer runs.
    myWaiter.Answer(0);
    RunLoop();
    EXPECT_EQ(StatusOf(waiting), zSMTask::kNew);
}

TEST_F(TaskRunTest, AnEndStillOnItsWayIsBookedOnceWhenTheListIsStoppedFirst)
{
    const auto count = [](const std::string& theText, const std::string& thePart) {
        size_t n = 0;
        for (size_t at = theText.find(thePart); at != std::string::npos; at = theText.find(thePart, at + 1))
            ++n;
        return n;
    };
    Connect();
    for (const bool isRemoved : {true, false}) {
        SCOPED_TRACE(isRemoved);
        cHeldWaiter waiter;
        zItemLocker locker;
        auto& list = BeginRound(locker, waiter);
        const size_t before = count(LogText(), "Completed waiting");
        RunWaitingThenNext(list);
        // The waiter is done; its booking waits for the message loop, and the list is stopped first.
        waiter.Answer(0);
        if (isRemoved) {
            list.RemoveAt(0);
            EXPECT_EQ(cScriptedTask::theRuns, (Runs{"waiting", "next"})) << "the list goes on";
        } else {
            list.OnDisconnecting();
            list.OnDisconnected();
        }
        RunLoop();
        EXPECT_EQ(count(LogText(), "Completed waiting"), before + 1);
        while (list.GetTaskCount() != 0)
            list.RemoveAt(0);
        list.ResetTasks();
    }
    cScriptedTask::theWaiter = &myWaiter;
}

TEST_F(TaskRunTest, RemovingATaskWhoseDropIsStillOnItsWayTakesOutThatTaskAlone)
{
    Connect();
    // The tasks before and after the one to drop: first of three, or the list's last entry.
    const struct {
        Runs myBefore;
        Runs myAfter;
    } kCases[] = {
        {{}, {"next", "last"}},
        {{"before"}, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.myBefore.size());
        cHeldWaiter waiter;
        zItemLocker locker;
        auto& list = BeginRound(locker, waiter);
        std::vector<zOID> kept;
        const auto add = [&](const Runs& theNames) {
            for (const std::string& name : theNames) {
                kept.push_back(Scripted(name, cScriptedTask::kComplete));
                list.AddTask(kept.back(), false, true);
            }
        };
        add(c.myBefore);
        const zOID dropped = Scripted("dropped", cScriptedTask::kWait);
        list.AddTask(dropped, false, true);
        add(c.myAfter);
        list.RunTasks();
        ASSERT_EQ(StatusOf(dropped), zSMTask::kRunning);

        // The waiter ends the task as one to drop; its entry goes before that booking comes.
        waiter.Answer(cScriptedTask::kDiscontinued);
        list.RemoveTask(dropped);
        RunLoop();
        EXPECT_FALSE(dropped.IsAvailable());
        ASSERT_EQ(list.GetTaskCount(), kept.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(list.GetToken(uint16_t(i)).GetTaskzOID(), kept[i]);
            EXPECT_EQ(StatusOf(kept[i]), zSMTask::kCompleted);
        }
        Runs runs = c.myBefore;
        runs.push_back("dropped");
        runs.insert(runs.end(), c.myAfter.begin(), c.myAfter.end());
        EXPECT_EQ(cScriptedTask::theRuns, runs) << "each task runs once";
        EXPECT_EQ(list.GetCurrentIndex(), int16_t(kept.size()));
        EXPECT_FALSE(list.IsSessionBegun());
        list.ResetTasks();
    }
    cScriptedTask::theWaiter = &myWaiter;
}

TEST_F(TaskRunTest, DoThisNextPutsTheTaskRightAfterTheRunningOne)
{
    const zOID done = Scripted("done", cScriptedTask::kComplete);
    const zOID waiting = Scripted("waiting", cScriptedTask::kWait);
    const zOID a = Scripted("a", cScriptedTask::kComplete);
    const zOID b = Scripted("b", cScriptedTask::kComplete);
    const zOID c = Scripted("c", cScriptedTask::kComplete);
    zItemLocker locker;
    auto& list = List(locker);
    for (const zOID& task : {done, waiting, a, b, c})
        list.AddTask(task, false, true);
    const auto order = [&] {
        std::vector<zOID> ids;
        for (uint16_t i = 0; i < list.GetTaskCount(); ++i)
            ids.push_back(list.GetToken(i).GetTaskzOID());
        return ids;
    };
    list.DoThisNext(3);
    EXPECT_EQ(order(), (std::vector<zOID>{done, waiting, a, b, c})) << "off line nothing moves";

    Connect();
    // Before the list has started in this connection the task goes first.
    list.DoThisNext(4);
    EXPECT_EQ(order(), (std::vector<zOID>{c, done, waiting, a, b}));
    list.RunTasks();
    ASSERT_EQ(list.GetCurrentTask(), waiting);
    list.DoThisNext(4);
    EXPECT_EQ(order(), (std::vector<zOID>{c, done, waiting, b, a}));
    // A completed task is queued again and follows the running one; the running one stays current.
    list.DoThisNext(1);
    EXPECT_EQ(order(), (std::vector<zOID>{c, waiting, done, b, a}));
    EXPECT_EQ(list.GetCurrentTask(), waiting);
    EXPECT_EQ(StatusOf(done), zSMTask::kQueued);

    myWaiter.Answer(0);
    RunLoop();
    EXPECT_EQ(cScriptedTask::theRuns, (Runs{"c", "done", "waiting", "done", "b", "a"}));
}

// A task inserted at a place: before (or at) the running one it waits its turn and the running
// one stays current; at the end of a list that has run to its end it runs at once; a place past
// the end is the end.
TEST_F(TaskRunTest, AnInsertedTaskWaitsItsTurnUnlessTheListHadRunToItsEnd)
{
    const zOID first = Scripted("first", cScriptedTask::kComplete);
    const zOID waiting = Scripted("waiting", cScriptedTask::kWait);
    zItemLocker locker;
    auto& list = List(locker);
    list.AddTask(first, false, true);
    list.AddTask(waiting, false, true);
    const auto order = [&] {
        Runs names;
        for (uint16_t i = 0; i < list.GetTaskCount(); ++i) {
            zItemLocker held;
            names.push_back(Get<zSMTask>(held, list.GetToken(i).GetTaskzOID()).GetName().Std());
        }
        return names;
    };
    Connect();
    list.RunTasks();
    ASSERT_EQ(list.GetCurrentTask(), waiting);
    list.InsertTaskAt(Scripted("before", cScriptedTask::kComplete), 0, true);
    list.InsertTaskAt(Scripted("in its place", cScriptedTask::kComplete), list.GetCurrentIndex(), true);
    EXPECT_EQ(order(), (Runs{"before", "first", "in its place", "waiting"}));
    EXPECT_EQ(list.GetCurrentTask(), waiting);
    EXPECT_EQ(StatusOf(waiting), zSMTask::kRunning);
    EXPECT_EQ(cScriptedTask::theRuns, (Runs{"first", "waiting"}));

    myWaiter.Answer(0);
    RunLoop();
    ASSERT_EQ(list.GetCurrentIndex(), list.GetTaskCount());
    list.InsertTaskAt(Scripted("at the end", cScriptedTask::kComplete), 100, true);
    EXPECT_EQ(order().back(), "at the end");
    EXPECT_EQ(cScriptedTask::theRuns, (Runs{"first", "waiting", "at the end"}));
}

// An add or remove whose request cannot be sent (a local folder: the service knows nothing of it)
// ends at once instead of holding the list: done when the item is local too, failed otherwise.
TEST_F(TaskRunTest, AFolderTaskThatCanSendNothingEndsAtOnce)
{
    const zOID localFolder = zFolder::CreateNew(zItem::Secondary::With, 4101, true);
    const zOID localItem = NewLocalItem();
    const zOID serviceItem = NewItem(ServiceID(0x77));
    struct Case {
        const char* myName;
        zOID myTask;
        uint16_t myStatus;
    } const kCases[] = {
        {"add of a local item", zSMAddItemTask::Create(localFolder, localItem, kNullzOID, zOID()), zSMTask::kCompleted},
        {"add of a service item", zSMAddItemTask::Create(localFolder, serviceItem, kNullzOID, zOID()), zSMTask::kFailed},
        {"remove of a local item", zSMRemoveItemTask::Create(localFolder, localItem, zOID()), zSMTask::kCompleted},
        {"remove of a service item", zSMRemoveItemTask::Create(localFolder, serviceItem, zOID()), zSMTask::kFailed},
    };
    zItemLocker locker;
    auto& list = List(locker);
    Connect();
    for (const Case& c : kCases)
        list.AddTask(c.myTask, false, false);
    list.RunTasks();
    EXPECT_EQ(list.GetCurrentIndex(), list.GetTaskCount()) << "the list went through to its end";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        EXPECT_EQ(StatusOf(c.myTask), c.myStatus);
    }
    EXPECT_TRUE(myCircuit->mySent.empty());
}

TEST_F(TaskRunTest, ATaskKindNotBuiltYetIsPassedByStillQueued)
{
    ASSERT_EQ(zSMCheckMailTask::Create(), kCheckMailTaskzOID);
    const zOID after = Scripted("after", cScriptedTask::kComplete);
    zItemLocker locker;
    auto& list = List(locker);
    list.AddTask(kCheckMailTaskzOID, false, true);
    list.AddTask(after, false, true);
    Connect();
    list.RunTasks();
    EXPECT_EQ(StatusOf(kCheckMailTaskzOID), zSMTask::kQueued);
    EXPECT_EQ(cScriptedTask::theRuns, Runs{"after"});
    EXPECT_EQ(list.GetCurrentIndex(), 2);
    EXPECT_FALSE(list.IsSessionBegun()) << "the list ended";
    list.ResetTasks();
    EXPECT_EQ(list.GetTaskCount(), 1) << "the check-mail task stays for the next run";
}

TEST_F(TaskRunTest, TheSystemTaskListRunsFirstAndItsYieldTaskHandsOver)
{
    const zOID user = Scripted("user", cScriptedTask::kComplete);
    const zOID system = Scripted("system", cScriptedTask::kWait);
    {
        zItemLocker locker;
        List(locker).AddTask(user, false, true);
        List(locker, kSystemTaskManagerzOID).AddTask(system, false, true);
    }
    Connect();
    SessionConnecting();
    EXPECT_TRUE(SessionConnected());
    zItemLocker userList;
    zItemLocker systemList;
    EXPECT_TRUE(List(userList).IsSuspended());
    EXPECT_EQ(cScriptedTask::theRuns, Runs{"system"});
    EXPECT_EQ(StatusOf(user), zSMTask::kQueued);
    ASSERT_EQ(List(systemList, kSystemTaskManagerzOID).GetTaskCount(), 2);
    const zOID yield = List(systemList, kSystemTaskManagerzOID).GetToken(1).GetTaskzOID();
    {
        zItemLocker locker(yield);
        ASSERT_NE(locker.GetPtrAs<zSMYieldTask>(), nullptr);
    }

    myWaiter.Answer(0);
    RunLoop();
    EXPECT_FALSE(List(userList).IsSuspended());
    EXPECT_EQ(cScriptedTask::theRuns, (Runs{"system", "user"}));
    EXPECT_EQ(StatusOf(yield), zSMTask::kCompleted);
    EXPECT_EQ(LogText().find("Completed system"), std::string::npos) << "only the Task List is logged";
    EXPECT_NE(LogText().find("Completed user"), std::string::npos);

    // The disconnection starts both lists over: the yield task leaves and is deleted.
    EXPECT_TRUE(SessionDisconnecting(true));
    myCircuit.reset();
    SessionDisconnected();
    EXPECT_EQ(List(systemList, kSystemTaskManagerzOID).GetTaskCount(), 0);
    EXPECT_FALSE(yield.IsAvailable());
}

TEST_F(TaskRunTest, TheEndOfListQuestionIsAnsweredByItsTimer)
{
    const struct {
        bool myFire;
        uint16_t myAnswer;
    } kCases[] = {{true, zSMTaskManager::kDisconnectAnswer}, {false, zSMTaskManager::kStayConnected}};
    Connect();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.myAnswer);
        uint32_t interval = 0;
        myNotices.SetModalStep([&] {
            zTimerChore* timer = zSMTaskManager::GetAnswerTimer();
            if (!timer || !c.myFire)
                return false;
            interval = timer->GetIntervalMs();
            timer->Fire();
            return true;
        });
        zItemLocker locker;
        auto& list = List(locker);
        list.SetDisconnectWhenFinished(true, true);
        list.AddTask(Scripted("only", cScriptedTask::kComplete), false, true);
        list.RunTasks();
        myNotices.ClearRecords();
        RunLoop();
        ASSERT_EQ(myNotices.GetCount(), 1u);
        EXPECT_EQ(myNotices.Last().myNumber, zSMTaskManager::kFinishedBox);
        EXPECT_EQ(myNotices.Last().myAnswer, c.myAnswer);
        if (c.myFire) {
            EXPECT_EQ(interval, zSMTaskManager::kAnswerAfterMs);
        }
        EXPECT_FALSE(list.IsDisconnectWhenFinished()) << "cleared whatever the answer";
        EXPECT_EQ(zSMTaskManager::GetAnswerTimer(), nullptr);
        list.ResetTasks();
    }
    myNotices.SetModalStep([] { return false; });
}

TEST_F(TaskRunTest, AStaleRunningTaskStoppedAtTheNextConnectionDoesNotEndTheListBeforeItRuns)
{
    // The program went while a task of the Task List ran: the stored list still names it running.
    const zOID stale = Scripted("stale", cScriptedTask::kWait);
    {
        Connect();
        zItemLocker locker;
        auto& list = List(locker);
        list.AddTask(stale, false, true);
        list.AddTask(Scripted("queued", cScriptedTask::kComplete), false, true);
        list.RunTasks();
        ASSERT_EQ(StatusOf(stale), zSMTask::kRunning);
        myCircuit.reset();
    }
    Close();
    OpenItems();
    RegisterTaskClasses();
    zSMTaskManager::RegisterClass();
    RegisterStorableClass(zReadTransferable<cScriptedTask>, cScriptedTask::kClassID);
    {
        zItemLocker locker;
        ASSERT_EQ(List(locker).GetCurrentTask(), stale);
        // A scheduled run asks for the end of the list before it connects.
        List(locker).SetDisconnectWhenFinished(true, true);
        List(locker, kSystemTaskManagerzOID).AddTask(Scripted("system", cScriptedTask::kWait), false, true);
    }
    cScriptedTask::theRuns.clear();
    Connect();
    SessionConnecting();
    SessionConnected();
    myNotices.ClearRecords();
    RunLoop();
    EXPECT_EQ(myNotices.GetCount(), 0u) << "no question while the system list still works";
    zItemLocker locker;
    EXPECT_EQ(StatusOf(stale), zSMTask::kQueued) << "stopped at the connection and queued again";
    EXPECT_TRUE(List(locker).IsDisconnectWhenFinished());
    EXPECT_TRUE(List(locker).IsSuspended());
    EXPECT_EQ(cScriptedTask::theRuns, Runs{"system"});
}

TEST_F(TaskRunTest, TheDisconnectQuestionAsksOnlyWhileTasksOfThisConnectionRun)
{
    EXPECT_TRUE(SessionDisconnecting(true)) << "off line";
    Connect();
    EXPECT_TRUE(SessionDisconnecting(true));
    EXPECT_EQ(myNotices.GetCount(), 0u) << "nothing started: no question";

    const struct {
        bool myUserBusy;
        uint16_t myAnswer;
        bool myProceeds;
        bool myFinishesFirst;
        uint16_t myBox;
    } kCases[] = {
        {true, 2, false, false, 13009},   // Cancel
        {true, 6, false, true, 13009},    // Finish: the Task List disconnects when it is done
        {true, 7, true, false, 13009},    // Disconnect Now
        {false, 6, true, false, 13010},   // only the system list is busy: Finish goes ahead
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.myAnswer);
        myCircuit.reset();
        Connect();
        cHeldWaiter waiter;
        zItemLocker locker;
        auto& list = BeginRound(locker, waiter, c.myUserBusy ? kTaskManagerzOID : kSystemTaskManagerzOID);
        const zOID task = Scripted("busy", cScriptedTask::kWait);
        list.AddTask(task, false, true);
        list.RunTasks();
        myNotices.ClearRecords();
        myNotices.AnswerNextBox(c.myAnswer);
        EXPECT_EQ(SessionDisconnecting(true), c.myProceeds);
        ASSERT_EQ(myNotices.GetCount(), 1u);
        EXPECT_EQ(myNotices.Last().myNumber, c.myBox);
        zItemLocker user;
        EXPECT_EQ(List(user).IsDisconnectWhenFinished(), c.myFinishesFirst);
        EXPECT_EQ(StatusOf(task), c.myProceeds ? zSMTask::kFailed : zSMTask::kRunning);
        List(user).SetDisconnectWhenFinished(false, false);
        list.OnDisconnected();
        list.RemoveAt(0);
        list.ResetTasks();
    }
    cScriptedTask::theWaiter = &myWaiter;
}

TEST_F(TaskRunTest, ARetrieveTaskDescribesItsItemAndEndsAtOnceWhenNothingIsToFetch)
{
    const zOID stored = NewLocalItem();
    {
        zItemLocker locker;
        Get(locker, stored).SetTitle("Spring Storms");
    }
    const zOID untitled = NewLocalItem();
    const zOID missing = ServiceID(0x1234);
    const struct {
        zOID myItem;
        std::string myText;
    } kCases[] = {
        {stored, "Update \"Spring Storms\""},
        {untitled, "Update \"No Title\""},
        {missing, "Retrieve zOID " + missing.FormatHex().Std()},
    };
    for (const auto& c : kCases) {
        zItemLocker locker;
        const zOID task = zSMReplicateTask::Create(c.myItem, 0x0FC0, 0, false, 0);
        EXPECT_EQ(Get<zSMReplicateTask>(locker, task).GetDescription().Std(), c.myText);
        EXPECT_EQ(Get<zSMReplicateTask>(locker, task).GetTargetzOID(), c.myItem);
    }

    Connect();
    const zOID task = zSMReplicateTask::Create(stored, 0x0FC0, 0, false, 0);
    zItemLocker locker;
    auto& list = List(locker);
    list.AddTask(task, false, true);
    list.RunTasks();
    EXPECT_EQ(StatusOf(task), zSMTask::kCompleted);
    EXPECT_TRUE(myCircuit->mySent.empty());
}

TEST_F(TaskRunTest, ASubscribeTaskLeavingItsListStopsKeepingTheItemUpdated)
{
    const zOID item = NewItem(ServiceID(0x91));
    {
        zItemLocker locker;
        Get(locker, item).SetSubscribed(true);
    }
    const zOID task = zSMSubscribeTask::Create(item, zUpdateSubscription::kReplicateFlags, 0);
    zItemLocker locker;
    auto& list = List(locker);
    list.AddTask(task, false, false);
    list.RemoveTask(task);
    ASSERT_TRUE(task.IsAvailable());
    zItemLocker held;
    EXPECT_FALSE(Get(held, item).IsSubscribed());
    EXPECT_FALSE(Get<zSMTask>(held, task).IsRepeating()) << "a plain item does not come from the service by itself";
}

TEST_F(TaskRunTest, ADiscontinuedSubscriptionIsDroppedFromTheList)
{
    const zOID item = NewItem(ServiceID(0x92));
    {
        zItemLocker locker;
        Get(locker, item).MarkDiscontinued();
    }
    const zOID task = zSMSubscribeTask::Create(item, zUpdateSubscription::kReplicateFlags, 0);
    const zOID after = Scripted("after", cScriptedTask::kComplete);
    Connect();
    zItemLocker locker;
    auto& list = List(locker);
    list.AddTask(task, false, false);
    list.AddTask(after, false, true);
    list.RunTasks();
    EXPECT_EQ(list.IndexOf(task), -1);
    ASSERT_TRUE(task.IsAvailable()) << "a subscription's task stays in the store";
    EXPECT_EQ(StatusOf(task), zSMTask::kNew);
    EXPECT_EQ(cScriptedTask::theRuns, Runs{"after"}) << "the next task runs in its place";
}

TEST_F(TaskRunTest, TheYieldTaskReadsBackAsStored)
{
    const zOID yield = zSMYieldTask::Create(kTaskManagerzOID, "System Yield Task", {}, true);
    {
        zItemLocker locker;
        EXPECT_TRUE(List(locker).IsSuspended());
    }
    Close();
    OpenItems();
    RegisterTaskClasses();
    zSMTaskManager::RegisterClass();
    zItemLocker locker(yield);
    auto* read = locker.GetPtrAs<zSMYieldTask>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), "System Yield Task");
    EXPECT_EQ(read->GetItemzOID(), kTaskManagerzOID);
    EXPECT_EQ(read->GetFlags(), 0);
    zItemLocker list;
    EXPECT_TRUE(List(list).IsSuspended()) << "the suspension is stored with the list";
}

TEST_F(TaskRunTest, ConnectOnDemandQueuesADownloadThatTellsItsDialogWhenDone)
{
    InstallConnectDownloads();
    const zOID item = NewLocalItem();
    cCommandLog dialog;
    std::unique_ptr<zPendingDownload> download =
        zConnectionHelper::GetDownloadTaskHook()(item, zConnectionHelper::kDownloadFlags, &dialog);
    ASSERT_NE(download, nullptr);
    zItemLocker system;
    auto& list = List(system, kSystemTaskManagerzOID);
    ASSERT_EQ(list.GetTaskCount(), 1);
    const zOID task = list.GetToken(0).GetTaskzOID();
    {
        zItemLocker locker;
        EXPECT_EQ(Get<zSMReplicateTask>(locker, task).GetReplicateFlags(), 0x0040);
        EXPECT_EQ(StatusOf(task), zSMTask::kQueued);
    }

    Connect();
    SessionConnecting();
    SessionConnected();
    EXPECT_EQ(StatusOf(task), zSMTask::kCompleted);
    EXPECT_EQ(dialog.myCommands, std::vector<uint16_t>{zConnectionHelper::kWaitOver});

    // A dialog that went before its download ended is told nothing.
    myCircuit.reset();
    SessionDisconnected();
    cCommandLog gone;
    std::unique_ptr<zPendingDownload> second = zConnectionHelper::GetDownloadTaskHook()(item, 0x40, &gone);
    ASSERT_NE(second, nullptr);
    second.reset();
    Connect();
    SessionConnecting();
    SessionConnected();
    EXPECT_TRUE(gone.myCommands.empty());

    // A withdrawn download leaves no task behind.
    myCircuit.reset();
    SessionDisconnected();
    std::unique_ptr<zPendingDownload> third = zConnectionHelper::GetDownloadTaskHook()(item, 0x40, &gone);
    ASSERT_NE(third, nullptr);
    const zOID thirdTask = list.GetToken(list.GetTaskCount() - 1).GetTaskzOID();
    third->Withdraw();
    third.reset();
    EXPECT_FALSE(thirdTask.IsAvailable());
    EXPECT_EQ(list.IndexOf(thirdTask), -1);
}

// The bar of a task status object: one slice per pod of the running task's item, each filled in
// steps of one 2048-byte block, the last slice ending at the full bar; a pod of no bytes counts as
// one block. The toolbar's object counts the tasks in its panel's count text.
TEST_F(TaskRunTest, TheStatusObjectsSliceTheBarByPodsAndStepEachSliceByBlocks)
{
    const zOID item = NewItem(ServiceID(0x93));
    // Pods 3 to 5: 5000 bytes (3 blocks), empty, 3000 bytes (2 blocks).
    for (uint32_t size : {5000u, 0u, 3000u}) {
        zPod* pod = zPod::Create(item, zPod::kPlainContent);
        pod->SetExpectedSize(size);
        pod->Unlock();
    }
    {
        zItemLocker locker;
        ASSERT_EQ(Get(locker, item).GetLastPart(), 5);
    }
    cView window(nullptr, cRect(0, 0, 400, 200));
    zKesPanel wide(&window, cRect(0, 0, 340, 40));
    zKesPanel narrow(&window, cRect(0, 50, 340, 90));
    wide.SetGaugeSize(300, 10);
    narrow.SetGaugeSize(110, 10);
    zSMTaskStatusObj onWide(&wide, true);
    zSMTaskStatusObj onNarrow(&narrow, true);

    Connect();
    zItemLocker locker;
    auto& list = List(locker);
    const zOID task = Scripted("fetch", cScriptedTask::kWait, {false, true, true}, item);
    list.AddTask(task, false, true);
    list.RunTasks();
    ASSERT_EQ(StatusOf(list.GetCurrentTask()), zSMTask::kRunning);
    const int32_t current = list.GetCurrentIndex();
    ASSERT_EQ(list.GetCurrentTask(), task);
    for (zSMTaskStatusObj* status : {&onWide, &onNarrow})
        status->ShowTask(list.GetzOID(), list.GetzOID(), current);
    EXPECT_EQ(wide.GetText(), "fetch");
    EXPECT_EQ(wide.IsGaugeHidden(), 0);

    struct Step {
        uint16_t myPart;
        int32_t myWide;
        int32_t myNarrow;
    };
    const Step kSteps[] = {
        {3, 33, 12},  {3, 66, 24},  {3, 100, 36},   // 5000 bytes: three blocks of a slice of 100 (36)
        {4, 200, 72},                               // empty: one block, the whole slice
        {5, 250, 91}, {5, 300, 110},                // the last: what is left of the bar, two blocks
        {5, 300, 110},                              // more than the pod's blocks stays at the full bar
    };
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.myPart);
        onWide.ShowTask(task, item, step.myPart);
        onNarrow.ShowTask(task, item, step.myPart);
        EXPECT_EQ(wide.GetFill(), step.myWide);
        EXPECT_EQ(narrow.GetFill(), step.myNarrow);
    }
    // Another item's parts, or a part past the item's last, move nothing.
    const zOID other = NewItem(ServiceID(0x94));
    onWide.ShowTask(task, other, 3);
    onWide.ShowTask(task, item, 6);
    EXPECT_EQ(wide.GetFill(), 300);

    // A bar whose length is not set yet gives nothing to scale by: the copy keeps its own figures.
    zKesPanel unset(&window, cRect(0, 100, 340, 140));
    unset.SetGaugeSize(0, 10);
    zSMTaskStatusObj fromUnset(&unset, true);
    const double before = onNarrow.GetPosition();
    EXPECT_TRUE(onNarrow.CopyProgressFrom(fromUnset));
    EXPECT_EQ(onNarrow.GetPosition(), before);

    // The toolbar's object, in front on its panel, counts the tasks.
    zKesPanel toolbarPanel(&window, cRect(0, 150, 240, 197));
    cDrawText count(&toolbarPanel, cRect(10, 25, 100, 40), "", zTlbTaskStatusObj::kCountTextId);
    zKesStatusMgr manager(&toolbarPanel);
    zTlbTaskStatusObj onToolbar;
    manager.Show(&onToolbar, true);
    onToolbar.ShowTask(list.GetzOID(), list.GetzOID(), current);
    EXPECT_EQ(count.GetText().Std(), "Task " + std::to_string(current + 1) + " of " + std::to_string(list.GetTaskCount()));
    EXPECT_EQ(toolbarPanel.GetText(), "fetch");
    // Behind another object it shows nothing at all.
    zKesStatusObj front;
    manager.Show(&front, true);
    count.SetText("untouched");
    onToolbar.ShowListState(&list);
    EXPECT_EQ(count.GetText().Std(), "untouched");
    manager.Remove(&front, false);
}

// A task stopped before it ended is not done: removed while paused, or cut by a disconnection
// while it runs and cannot be stopped, it is booked as failed (and logged so), never as completed,
// and the one cut by the disconnection stays queued for the next session.
TEST_F(TaskRunTest, ATaskStoppedBeforeItEndedIsBookedAsFailedNotCompleted)
{
    Connect();
    zItemLocker locker;
    auto& list = List(locker);
    const zOID paused = Scripted("paused", cScriptedTask::kWait);
    list.Pause();
    list.AddTask(paused, false, false);   // kept in the store when it leaves, as a subscription's
    list.RunTasks();
    const int32_t at = list.IndexOf(paused);
    ASSERT_EQ(list.GetCurrentIndex(), at);
    ASSERT_EQ(StatusOf(paused), zSMTask::kPaused);
    list.RemoveAt(at);
    {
        zItemLocker held;
        EXPECT_FALSE(Get<zSMTask>(held, paused).HasCompleted());
    }
    EXPECT_NE(LogText().find("\tThe task \"paused\" did not complete successfully. Error Code: 1\r\n"), std::string::npos)
        << LogText();
    EXPECT_EQ(LogText().find("Completed paused"), std::string::npos);
    list.Continue();

    const zOID stubborn = Scripted("stubborn", cScriptedTask::kWait, {false, true, false});
    list.AddTask(stubborn, false, true);
    list.RunTasks();
    ASSERT_EQ(StatusOf(stubborn), zSMTask::kRunning);
    list.OnDisconnecting();
    list.OnDisconnected();
    EXPECT_NE(list.IndexOf(stubborn), -1) << "Start Over keeps what did not complete";
    EXPECT_EQ(StatusOf(stubborn), zSMTask::kQueued);
    EXPECT_NE(LogText().find("\tThe task \"stubborn\" did not complete successfully. Error Code: 1004\r\n"), std::string::npos)
        << LogText();
}

} // namespace
