// Task lists, tasks and subscriptions in a real store: the stored forms (pinned by bytes written
// by hand), which list a task belongs to, tokens that delete their task when it leaves the list,
// and subscriptions queueing and withdrawing their tasks, read back after a reopen.

#include "items/folder.h"
#include "store/object_store_settings.h"
#include "tasks/add_item_task.h"
#include "tasks/check_mail_task.h"
#include "tasks/remove_item_task.h"
#include "tasks/replicate_task.h"
#include "tasks/subscribe_task.h"
#include "tasks/subscription.h"
#include "tasks/task.h"
#include "tasks/task_log.h"
#include "tasks/task_manager.h"
#include "tasks/upload_to_folder_task.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/items/item_store_fixture.h"

namespace {

// The class id, zOID, version and state that every stored object starts with.
constexpr size_t kStorablePart = 14;

// Gives what the object's own class writes, as hex: the store form with its first 14 bytes
// skipped. Bytes are parted by one space, so n bytes come out as 3n - 1 characters; the length
// checks below count that way. An object shorter than those 14 bytes would make the length wrap
// round.
std::string StoredTail(zStorable& theObject)
{
    zLinearizer out(0, zLinearizer::StoreForm);
    theObject.Linearize(out);
    return ToHex(out.GetBuffer() + kStorablePart, out.GetLength() - kStorablePart);
}

// Both task lists exist under their fixed ids before each test body starts, so a test can lock
// them at once. Tests pass ids around and take references only through a locker.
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
    // The classes are registered again after the reopen, before a test reads a task or list back.
    // Callers let their lockers go out of scope first and lock anew afterwards; only ids are
    // carried across.
    void ReopenTasks()
    {
        ReopenItems();
        Register();
    }
    // The task starts with status new and in no list; a test that wants it queued adds it itself.
    // The item need not exist in the store: most callers name an id that nothing was made for.
    static zOID NewTask(const zOID& theItem = ServiceID(0x300))
    {
        return zSMReplicateTask::Create(theItem, 0x0FC0, 0, false, 0);
    }
    // A service item whose content is on the service only, so that it needs refreshing.
    static zOID NewServiceOnlyItem(uint32_t theNumber)
    {
        const zOID item = NewItem(ServiceID(theNumber));
        zItemLocker locker;
        // The same bit is named as the item's kind of content and then cleared as held. That gap
        // is what makes Schedule accept the item, while a whole local item is turned down.
        Get(locker, item).SetContentKind(0x0200);
        Get(locker, item).ClearContentHeld(0x0200);
        return item;
    }
    // The list is reached through the caller's locker, so that locker has to outlive every use of
    // the reference.
    static zSMTaskManager& TaskList(zItemLocker& theLocker, const zOID& theID = kTaskManagerzOID)
    {
        return Get<zSMTaskManager>(theLocker, theID);
    }
    // Uses a locker of its own that ends with the call, so a test can ask for a task's status
    // while it holds a list.
    static uint16_t StatusOf(const zOID& theTask)
    {
        zItemLocker locker;
        return Get<zSMTask>(locker, theTask).GetStatus();
    }
};

TEST_F(TaskListTest, AStoredListOfThreeTasksIsItsIdsItsIndexAndSixFlagBytes)
{
    zSMTaskManager list(kTaskManagerzOID);
    // An empty list is 10 bytes: the count 0 in two bytes, low byte first, no ids, the current
    // index -1 as FF FF, then the six flag bytes.
    EXPECT_EQ(StoredTail(list), "00 00 FF FF 00 00 00 00 01 00");
    zItemLocker locker;
    auto& stored = TaskList(locker);
    for (uint32_t number : {0x11u, 0x22u, 0x33u}) {
        const zOID task = NewTask(ServiceID(number));
        stored.AddTask(task, false, true);
    }
    const std::string tail = StoredTail(stored);
    // Two bytes of count, three ids of 8 bytes, two of index and six of flags make 34 bytes, so 3
    // * 34 - 1 = 101 characters.
    EXPECT_EQ(tail.size(), size_t(3 * (2 + 24 + 2 + 6) - 1));
    EXPECT_EQ(tail.substr(0, 5), "03 00");
    // The last 8 bytes take 8 * 3 - 1 = 23 characters. They equal the end of the empty list:
    // adding tasks off line leaves the index at -1 and the flags as they were.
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
        // Naming the list a task is already in succeeds again, while another list is refused until
        // the null id has released the task. The release comes last, so the reopened task must
        // show no list.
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
    // The id is fixed, so a second task cannot be made beside the first: the call answers with the
    // null id and the stored task stays.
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
    // The count can only be back at 0 if nothing else holds the list, which is why this test takes
    // no locker of its own.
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
    // The last argument becomes the token's delete flag: true lets the task be deleted when it
    // leaves the list, false leaves it in the store.
    list.AddTask(dropped, false, true);
    list.AddTask(kept, false, false);
    EXPECT_EQ(StatusOf(kept), zSMTask::kQueued);
    // A task in one list is refused by the other.
    zItemLocker system;
    TaskList(system, kSystemTaskManagerzOID).AddTask(kept, false, false);
    EXPECT_EQ(TaskList(system, kSystemTaskManagerzOID).GetTaskCount(), 0);

    list.RemoveTask(dropped);
    list.RemoveTask(kept);
    // Removing a task that has already left changes nothing; the count stays 0 and the kept task
    // is not deleted.
    list.RemoveTask(kept);
    EXPECT_EQ(list.GetTaskCount(), 0);
    EXPECT_FALSE(dropped.IsAvailable());
    ASSERT_TRUE(kept.IsAvailable());
    // Adding made the status queued; leaving the list puts it back to new, so the task can be
    // queued again later.
    EXPECT_EQ(StatusOf(kept), zSMTask::kNew);
}

TEST_F(TaskListTest, AListReadBackDeletesItsTasksWhenTheyLeave)
{
    const zOID task = NewTask();
    {
        zItemLocker locker;
        // Added with the delete flag off, so the deletion at the end can come only from the token
        // as it was read back.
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
    // An id of 8 bytes and a word of 2 make 10 bytes, or 29 characters; the last 5 characters are
    // the word.
    EXPECT_EQ(tail.size(), size_t(10 * 3 - 1));   // the task's id and the reserved word 0
    EXPECT_EQ(tail.substr(tail.size() - 5), "00 00");
    EXPECT_TRUE(made.Schedule(false));
    // The task is in the list already, so a second call reports false and the count below stays 1.
    EXPECT_FALSE(made.Schedule(false));
    zItemLocker locker;
    EXPECT_EQ(TaskList(locker).GetTaskCount(), 1);
    // The id is copied now because the subscription gives it up when it withdraws with true, and
    // the test still has to ask whether that task is there.
    const zOID task = made.GetTaskzOID();

    // With false the task only leaves the list and can be scheduled again. With true, further
    // down, it is deleted too and the subscription's task id becomes null, so a later Schedule has
    // nothing to queue and returns false.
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
    // The token now says delete, yet the task has to survive. A plain RemoveAt on a list read back
    // deletes its task, so Withdraw must keep the subscription's task from that.
    EXPECT_TRUE(read.Withdraw(false));
    ASSERT_TRUE(task.IsAvailable()) << "the subscription's task stays in the store";
    EXPECT_EQ(StatusOf(task), zSMTask::kNew);
    EXPECT_EQ(read.GetTaskzOID(), task);
    EXPECT_TRUE(read.Schedule(false)) << "and is queued again";
}

TEST_F(TaskListTest, AnItemThatNeedsNothingIsNotQueuedAndAMissingOneIs)
{
    // The local item has all its content, so there is nothing to fetch. The other id has no object
    // in the store, which counts as needing a fetch.
    const zOID whole = NewLocalItem();
    const zOID missing = ServiceID(0x71);
    zItemLocker locker;
    for (const auto& [item, queued] : {std::pair{whole, false}, std::pair{missing, true}}) {
        SCOPED_TRACE(queued);
        const zOID subscription = zUpdateSubscription::Create(item);
        zItemLocker held;
        EXPECT_EQ(Get<zUpdateSubscription>(held, subscription).Schedule(false), queued);
    }
    // Both rounds share one list, so the single entry is the missing item's task.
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
    // No task list is stored under this id, so the call is refused and subscriptions go on using
    // the Task List.
    EXPECT_FALSE(zSubscription::SetTaskList(ServiceID(0x82)));
    EXPECT_EQ(zSubscription::GetTaskList(), kTaskManagerzOID);
}

// Ids go through the same store form as the tasks, so the expected text follows the stored byte
// order instead of repeating it by hand.
std::string HexOf(const zOID& theID)
{
    zLinearizer out(0, zLinearizer::StoreForm);
    out.WritezOID(theID);
    return ToHex(out.GetBuffer(), out.GetLength());
}

// The folder tasks keep their ids in their own order after the task's part, and name what they
// do by the items' titles.
TEST_F(TaskListTest, TheFolderTasksReadBackAsStoredUnderTheirNames)
{
    const zOID folder = NewFolder(ServiceID(0x90));
    const zOID item = NewItem(ServiceID(0x91));
    const zOID position = ServiceID(0x92);
    {
        zItemLocker locker;
        Get<zFolder>(locker, folder).SetTitle("News");
        Get(locker, item).SetTitle("Tides");
    }
    const zOID upload = zSMUploadToFolderTask::Create(item, folder, position);
    const zOID add = zSMAddItemTask::Create(folder, item, position, zOID());
    const zOID remove = zSMRemoveItemTask::Create(folder, item, zOID());
    // The upload writes the item before the folder, the add and the remove write the folder first,
    // and the remove has no position. Swapping two ids in a Linearize would fail here.
    const std::string ids[] = {HexOf(item) + " " + HexOf(folder) + " " + HexOf(position),
                               HexOf(folder) + " " + HexOf(item) + " " + HexOf(position),
                               HexOf(folder) + " " + HexOf(item)};
    const zOID tasks[] = {upload, add, remove};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        zItemLocker locker;
        const std::string tail = StoredTail(Get<zSMTask>(locker, tasks[i]));
        // Only the end is compared, because the part before it holds the task's name, whose length
        // differs from task to task.
        EXPECT_EQ(tail.substr(tail.size() - ids[i].size()), ids[i]);
    }
    ReopenTasks();
    zItemLocker locker;
    auto& readUpload = Get<zSMUploadToFolderTask>(locker, upload);
    EXPECT_EQ(readUpload.GetName(), "Upload Tides to News");
    // Repeating no, deletable yes, interruptible yes for the upload; the add and remove run to their end.
    EXPECT_EQ(readUpload.GetFlags(), zSMTask::kDeletable | zSMTask::kInterruptible);
    EXPECT_EQ(readUpload.GetItemzOID(), item);
    EXPECT_EQ(readUpload.GetTargetzOID(), item);
    EXPECT_EQ(readUpload.GetPositionzOID(), position);
    zItemLocker addLocker;
    auto& readAdd = Get<zSMAddItemTask>(addLocker, add);
    EXPECT_EQ(readAdd.GetName(), "Add Tides to News");
    EXPECT_EQ(readAdd.GetFlags(), zSMTask::kDeletable);
    EXPECT_TRUE(readAdd.GetTargetzOID().IsNull());
    EXPECT_EQ(readAdd.GetPositionzOID(), position);
    zItemLocker removeLocker;
    auto& readRemove = Get<zSMRemoveItemTask>(removeLocker, remove);
    EXPECT_EQ(readRemove.GetName(), "Remove Tides from News");
    EXPECT_EQ(readRemove.GetChildzOID(), item);
    // Only 0 is a success for them; the base takes 1005 too.
    EXPECT_FALSE(readAdd.IsSuccessCode(1005, 0));
    EXPECT_FALSE(readRemove.IsSuccessCode(33, 0));
    EXPECT_TRUE(readUpload.IsSuccessCode(1005, 0));
}

// A folder queues the service's side of a change in the system task list, or in the Task List
// with UserTaskListOnly; nothing for a local folder or a local item. An item queues a remove
// before an add, in the list it is given.
TEST_F(TaskListTest, FoldersAndItemsQueueTheirTasksInTheListTheSettingChooses)
{
    const zOID service = NewFolder(ServiceID(0xA0));
    const zOID local = zFolder::CreateNew(zItem::Secondary::With, 4101, true);
    const zOID item = NewItem(ServiceID(0xA1));
    const zOID localItem = NewLocalItem();
    // The locker ends with each call, so neither list is held while the folder queues its tasks.
    const auto count = [](const zOID& theList) {
        zItemLocker locker(theList);
        return locker.GetPtrAs<zSMTaskManager>()->GetTaskCount();
    };
    struct Case {
        const char* myName;
        zOID myFolder;
        zOID myChild;
        int32_t myUserListOnly;
        uint16_t mySystemTasks;
        uint16_t myUserTasks;
    } const kCases[] = {
        {"service folder, service item", service, item, 0, 2, 0},
        {"with UserTaskListOnly", service, item, 1, 0, 2},
        {"local folder", local, item, 0, 0, 0},
        {"local item", service, localItem, 1, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        zObjectStoreSettings::Get().myUserTaskListOnly = c.myUserListOnly;
        // The lists are not emptied between cases, so each case is judged by the growth. The
        // second case, for example, takes the Task List from 0 to 2 while the system list stays at
        // the 2 of the first.
        const uint16_t system = count(kSystemTaskManagerzOID);
        const uint16_t user = count(kTaskManagerzOID);
        {
            zItemLocker locker(c.myFolder);
            locker.GetPtrAs<zFolder>()->QueueAddItemTask(c.myChild, kNullzOID);
            locker.GetPtrAs<zFolder>()->QueueRemoveItemTask(c.myChild);
        }
        EXPECT_EQ(count(kSystemTaskManagerzOID) - system, c.mySystemTasks);
        EXPECT_EQ(count(kTaskManagerzOID) - user, c.myUserTasks);
    }
    // The settings object is shared by the whole program, so the value is put back before the rest
    // of this test and the tests after it.
    zObjectStoreSettings::Get().myUserTaskListOnly = 0;

    zItemLocker locker;
    auto& list = TaskList(locker);
    const uint16_t before = list.GetTaskCount();
    Get(locker, item).QueueAddRemove(service, kNullzOID, local, kTaskManagerzOID);
    // This must hold before the tokens are read by index. The cases above left 2 tasks in the Task
    // List, so the remove is at 2 and the add at 3.
    ASSERT_EQ(list.GetTaskCount(), before + 2);
    zItemLocker first(list.GetToken(before).GetTaskzOID());
    EXPECT_NE(first.GetPtrAs<zSMRemoveItemTask>(), nullptr);
    zItemLocker second(list.GetToken(uint16_t(before + 1)).GetTaskzOID());
    EXPECT_NE(second.GetPtrAs<zSMAddItemTask>(), nullptr);
    EXPECT_TRUE(list.GetToken(before).DeletesOnReset());

    // A task that no list takes does not stay behind in the store.
    const zOID orphan = zSMAddItemTask::Create(service, item, kNullzOID, zOID());
    // The id names no list, so QueueTask returns false and deletes the task itself; the caller has
    // nothing left to clean up.
    EXPECT_FALSE(zSMTaskManager::QueueTask(ServiceID(0xA9), orphan));
    EXPECT_FALSE(orphan.IsAvailable());
}

TEST_F(TaskListTest, InsertingATaskPutsItAtItsPlaceAndPastTheEndAtTheEnd)
{
    const zOID a = NewTask(ServiceID(0xB1));
    const zOID b = NewTask(ServiceID(0xB2));
    const zOID c = NewTask(ServiceID(0xB3));
    const zOID d = NewTask(ServiceID(0xB4));
    zItemLocker locker;
    auto& list = TaskList(locker);
    list.AddTask(a, false, true);
    list.AddTask(b, false, true);
    // Place 1 puts c between a and b. Place 9 lies past the three entries then in the list, so d
    // goes to the end, giving a, c, b, d.
    list.InsertTaskAt(c, 1, true);
    list.InsertTaskAt(d, 9, false);
    list.InsertTaskAt(c, 0, true);   // already in the list: refused
    ASSERT_EQ(list.GetTaskCount(), 4);
    EXPECT_EQ(list.GetToken(0).GetTaskzOID(), a);
    EXPECT_EQ(list.GetToken(1).GetTaskzOID(), c);
    EXPECT_EQ(list.GetToken(2).GetTaskzOID(), b);
    EXPECT_EQ(list.GetToken(3).GetTaskzOID(), d);
    EXPECT_EQ(StatusOf(c), zSMTask::kQueued);
    EXPECT_EQ(list.GetCurrentIndex(), -1) << "off line nothing runs";
    list.RemoveTask(d);
    EXPECT_TRUE(d.IsAvailable()) << "its token keeps it";
}

} // namespace
