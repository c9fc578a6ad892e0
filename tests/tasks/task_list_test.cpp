// Task lists, tasks and subscriptions in a real store: the stored forms (pinned by bytes written
// by hand), which list a task belongs to, tokens that delete their task when it leaves the list,
// and subscriptions queueing and withdrawing their tasks, read back after a reopen.

#include "tasks/check_mail_task.h"
#include "tasks/replicate_task.h"
#include "tasks/subscribe_task.h"
#include "tasks/subscription.h"
#include "tasks/task.h"
#include "tasks/task_log.h"
#include "tasks/task_manager.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/items/item_store_fixture.h"

namespace {

// The class id, zOID, version and state that every stored object starts with.
constexpr size_t kStorablePart = 14;

std::string StoredTail(zStorable& theObject)
{
    zLinearizer out(0, zLinearizer::StoreForm);
    theObject.Linearize(out);
    return ToHex(out.GetBuffer() + kStorablePart, out.GetLength() - kStorablePart);
}

class TaskListTest : public ItemStoreTest {
protected:
    void SetUp() override
    {
        ItemStoreTest::SetUp();
        Register();
        ASSERT_TRUE(EnsureTaskList());
        ASSERT_TRUE(EnsureSystemTaskList());
    }
    void TearDown() override
    {
        // Registering the list class made the session log, in this test's home.
        zTaskLog::Destroy();
        ItemStoreTest::TearDown();
    }
    static void Register()
    {
        RegisterTaskClasses();
        zSMTaskManager::RegisterClass();
        RegisterSubscriptionClasses();
    }
    void ReopenTasks()
    {
        ReopenItems();
        Register();
    }
    static zOID NewTask(const zOID& theItem = ServiceID(0x300))
    {
        return zSMReplicateTask::Create(theItem, 0x0FC0, 0, false, 0);
    }
    // A service item whose content is on the service only, so that it needs refreshing.
    static zOID NewServiceOnlyItem(uint32_t theNumber)
    {
        const zOID item = NewItem(ServiceID(theNumber));
        zItemLocker locker;
        Get(locker, item).SetContentKind(0x0200);
        Get(locker, item).ClearContentHeld(0x0200);
        return item;
    }
    static zSMTaskManager& TaskList(zItemLocker& theLocker, const zOID& theID = kTaskManagerzOID)
    {
        return Get<zSMTaskManager>(theLocker, theID);
    }
    static uint16_t StatusOf(const zOID& theTask)
    {
        zItemLocker locker;
        return Get<zSMTask>(locker, theTask).GetStatus();
    }
};

TEST_F(TaskListTest, AStoredListOfThreeTasksIsItsIdsItsIndexAndSixFlagBytes)
{
    zSMTaskManager list(kTaskManagerzOID);
    EXPECT_EQ(StoredTail(list), "00 00 FF FF 00 00 00 00 01 00");
    zItemLocker locker;
    auto& stored = TaskList(locker);
    for (uint32_t number : {0x11u, 0x22u, 0x33u}) {
        const zOID task = NewTask(ServiceID(number));
        stored.AddTask(task, false, true);
    }
    const std::string tail = StoredTail(stored);
    EXPECT_EQ(tail.size(), size_t(3 * (2 + 24 + 2 + 6) - 1));
    EXPECT_EQ(tail.substr(0, 5), "03 00");
    EXPECT_EQ(tail.substr(tail.size() - 23), "FF FF 00 00 00 00 01 00");
}

TEST_F(TaskListTest, ATaskReadsBackAsStoredAndBelongsToOneListAtATime)
{
    const zOID task = NewTask(ServiceID(0x44));
    {
        zItemLocker locker;
        auto& made = Get<zSMReplicateTask>(locker, task);
        // Name "%%1 ", flags deletable and interruptible, status new, the item, no list, no error.
        EXPECT_EQ(StoredTail(made).substr(0, 14 * 3 - 1),
                  "04 00 25 25 31 20 06 00 04 00 44 00 00 00");
        EXPECT_TRUE(made.SetTaskList(kTaskManagerzOID));
        EXPECT_TRUE(made.SetTaskList(kTaskManagerzOID));
        EXPECT_FALSE(made.SetTaskList(kSystemTaskManagerzOID));
        EXPECT_TRUE(made.SetTaskList(zOID()));
    }
    ReopenTasks();
    zItemLocker locker;
    auto& read = Get<zSMReplicateTask>(locker, task);
    EXPECT_EQ(read.GetName(), "%%1 ");
    EXPECT_EQ(read.GetItemzOID(), ServiceID(0x44));
    EXPECT_EQ(read.GetReplicateFlags(), 0x0FC0);
    EXPECT_EQ(read.GetStatus(), zSMTask::kNew);
    EXPECT_TRUE(read.GetTaskList().IsNull());
}

TEST_F(TaskListTest, TheCheckMailTaskIsMadeOnceUnderItsFixedId)
{
    EXPECT_EQ(zSMCheckMailTask::Create(), kCheckMailTaskzOID);
    EXPECT_TRUE(zSMCheckMailTask::Create().IsNull());
    ReopenTasks();
    zItemLocker locker;
    auto& task = Get<zSMCheckMailTask>(locker, kCheckMailTaskzOID);
    EXPECT_EQ(task.GetName(), "Check Mail");
    EXPECT_EQ(task.GetItemzOID(), kMailTopFolderzOID);
    EXPECT_EQ(task.GetFlags(), zSMTask::kRepeating | zSMTask::kInterruptible);
}

TEST_F(TaskListTest, TheTaskListsStayInMemoryWhileLocked)
{
    zSMTaskManager::LockTaskLists();
    EXPECT_GT(kTaskManagerzOID.GetLockCount(), 0u);
    EXPECT_GT(kSystemTaskManagerzOID.GetLockCount(), 0u);
    zSMTaskManager::UnlockTaskLists();
    EXPECT_EQ(kTaskManagerzOID.GetLockCount(), 0u);
}

TEST_F(TaskListTest, RemovingATaskDeletesItOnlyWhenItsTokenSaysSo)
{
    const zOID dropped = NewTask(ServiceID(0x51));
    const zOID kept = NewTask(ServiceID(0x52));
    zItemLocker locker;
    auto& list = TaskList(locker);
    list.AddTask(dropped, false, true);
    list.AddTask(kept, false, false);
    EXPECT_EQ(StatusOf(kept), zSMTask::kQueued);
    // A task in one list is refused by the other.
    zItemLocker system;
    TaskList(system, kSystemTaskManagerzOID).AddTask(kept, false, false);
    EXPECT_EQ(TaskList(system, kSystemTaskManagerzOID).GetTaskCount(), 0);

    list.RemoveTask(dropped);
    list.RemoveTask(kept);
    list.RemoveTask(kept);
    EXPECT_EQ(list.GetTaskCount(), 0);
    EXPECT_FALSE(dropped.IsAvailable());
    ASSERT_TRUE(kept.IsAvailable());
    EXPECT_EQ(StatusOf(kept), zSMTask::kNew);
}

TEST_F(TaskListTest, AListReadBackDeletesItsTasksWhenTheyLeave)
{
    const zOID task = NewTask();
    {
        zItemLocker locker;
        TaskList(locker).AddTask(task, false, false);
    }
    ReopenTasks();
    zItemLocker locker;
    auto& list = TaskList(locker);
    ASSERT_EQ(list.GetTaskCount(), 1);
    EXPECT_TRUE(list.GetToken(0).DeletesOnReset());
    list.RemoveAt(0);
    EXPECT_FALSE(task.IsAvailable());
}

TEST_F(TaskListTest, ASubscriptionQueuesItsTaskOnceAndWithdrawsIt)
{
    const zOID item = NewServiceOnlyItem(0x61);
    const zOID subscription = zUpdateSubscription::Create(item);
    zItemLocker held;
    auto& made = Get<zUpdateSubscription>(held, subscription);
    EXPECT_EQ(made.GetItemzOID(), item);
    const std::string tail = StoredTail(made);
    EXPECT_EQ(tail.size(), size_t(10 * 3 - 1));   // the task's id and the reserved word 0
    EXPECT_EQ(tail.substr(tail.size() - 5), "00 00");
    EXPECT_TRUE(made.Schedule(false));
    EXPECT_FALSE(made.Schedule(false));
    zItemLocker locker;
    EXPECT_EQ(TaskList(locker).GetTaskCount(), 1);
    const zOID task = made.GetTaskzOID();

    EXPECT_TRUE(made.Withdraw(false));
    EXPECT_EQ(TaskList(locker).GetTaskCount(), 0);
    ASSERT_TRUE(task.IsAvailable());
    EXPECT_EQ(StatusOf(task), zSMTask::kNew);
    EXPECT_FALSE(made.Withdraw(false));

    EXPECT_TRUE(made.Schedule(false));
    EXPECT_TRUE(made.Withdraw(true));
    EXPECT_FALSE(task.IsAvailable());
    EXPECT_TRUE(made.GetTaskzOID().IsNull());
    EXPECT_FALSE(made.Schedule(false));
}

TEST_F(TaskListTest, ASubscriptionKeepsItsTaskWhenItLeavesAListReadBack)
{
    const zOID subscription = zUpdateSubscription::Create(NewServiceOnlyItem(0x65));
    zOID task;
    {
        zItemLocker held;
        ASSERT_TRUE(Get<zUpdateSubscription>(held, subscription).Schedule(false));
        task = Get<zUpdateSubscription>(held, subscription).GetTaskzOID();
    }
    // The stored list keeps no token's delete flag: every token read back deletes on reset.
    ReopenTasks();
    zItemLocker held;
    auto& read = Get<zUpdateSubscription>(held, subscription);
    EXPECT_TRUE(read.Withdraw(false));
    ASSERT_TRUE(task.IsAvailable()) << "the subscription's task stays in the store";
    EXPECT_EQ(StatusOf(task), zSMTask::kNew);
    EXPECT_EQ(read.GetTaskzOID(), task);
    EXPECT_TRUE(read.Schedule(false)) << "and is queued again";
}

TEST_F(TaskListTest, AnItemThatNeedsNothingIsNotQueuedAndAMissingOneIs)
{
    const zOID whole = NewLocalItem();
    const zOID missing = ServiceID(0x71);
    zItemLocker locker;
    for (const auto& [item, queued] : {std::pair{whole, false}, std::pair{missing, true}}) {
        SCOPED_TRACE(queued);
        const zOID subscription = zUpdateSubscription::Create(item);
        zItemLocker held;
        EXPECT_EQ(Get<zUpdateSubscription>(held, subscription).Schedule(false), queued);
    }
    EXPECT_EQ(TaskList(locker).GetTaskCount(), 1);
}

TEST_F(TaskListTest, ASubscriptionReadsBackWithItsTask)
{
    const zOID subscription = zUpdateSubscription::Create(ServiceID(0x81));
    zOID task;
    {
        zItemLocker held;
        task = Get<zUpdateSubscription>(held, subscription).GetTaskzOID();
    }
    ReopenTasks();
    zItemLocker held;
    auto& read = Get<zUpdateSubscription>(held, subscription);
    EXPECT_EQ(read.GetTaskzOID(), task);
    EXPECT_EQ(read.GetReserved(), 0);
    EXPECT_EQ(read.GetItemzOID(), ServiceID(0x81));
    zItemLocker locker(task);
    EXPECT_NE(locker.GetPtrAs<zSMSubscribeTask>(), nullptr);
    EXPECT_FALSE(zSubscription::SetTaskList(ServiceID(0x82)));
    EXPECT_EQ(zSubscription::GetTaskList(), kTaskManagerzOID);
}

} // namespace
