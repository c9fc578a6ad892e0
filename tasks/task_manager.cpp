/*
 * Works off a stored queue of tasks one at a time and keeps the tokens, the current index, the
 * list box rows and the status views in step. RunTasks starts the entry at the index; a task that
 * ends inside its Run is booked there by TaskDone, while one that waits comes back through
 * PostTaskFinished and OnTaskFinished, which book it, advance and call RunTasks again. The index
 * is -1 before the first entry and equals the token count after the last. Booking can delete the
 * task, so callers let go of the task's lock before TaskDone. The watches and the two list lockers
 * are shared by the whole process.
 */
#include "tasks/task_manager.h"

#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "items/transferable.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/frame_log.h"
#include "platform/frame/message_box.h"
#include "platform/frame/time_stamp.h"
#include "platform/ui/application.h"
#include "platform/ui/list_box.h"
#include "platform/ui/postable.h"
#include "platform/ui/win_constants.h"
#include "protocol/pod_progress.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/object_store.h"
#include "store/object_store_settings.h"
#include "tasks/new_object_p.h"
#include "tasks/task.h"
#include "tasks/task_list_window.h"
#include "tasks/task_log.h"
#include "tasks/task_services.h"
#include "tasks/task_status_view.h"
#include "tasks/timer_chore.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr uint16_t kLogStrings = 12838;
// The values of the completed and failed lines are indexes into the kLogStrings resource; the
// begun and ended values only tell LogSessionLine which call to make.
enum LogEntry : uint16_t { kCompletedLine = 0, kBegunLine = 1, kEndedLine = 2, kFailedLine = 3 };
constexpr uint16_t kExitCommand = 496;
constexpr uint16_t kConnectCommand = 8468;

// Runs a call once from the message loop; at once when there is no loop to run it.
class zPostedCall : public cPostable {
    OV_CLASS(zPostedCall, cPostable)
public:
    explicit zPostedCall(std::function<void()> theCall) : myCall(std::move(theCall)) {}
    int Run() override
    {
        myCall();
        return 1;
    }
    // Without an application the call runs before Post returns, so a caller must have its own
    // state in order before posting.
    static void Post(std::function<void()> theCall)
    {
        if (cApplication* application = cApplication::GetCurrent())
            application->PostLater(std::make_unique<zPostedCall>(std::move(theCall)));
        else
            theCall();
    }

private:
    std::function<void()> myCall;
};

// One request made through WatchTask. The target is a bare pointer, so a target that goes away
// before its task ends must call ForgetWatcher first.
struct zTaskWatch {
    zOID myTask;
    cBureaucrat* myTarget;   // not owned
    uint16_t myCommand;
};

std::vector<zTaskWatch>& Watches()
{
    static std::vector<zTaskWatch> theWatches;
    return theWatches;
}

// Tells the watchers of theTask, each once; a watcher may watch again or go meanwhile.
void TellWatchers(const zOID& theTask)
{
    // The matching watches leave the shared vector before a handler runs: a handler that calls
    // WatchTask may make that vector reallocate, which would break a loop over it. It also means
    // that a second call for the same end finds only watches added since.
    std::vector<zTaskWatch> told;
    auto& watches = Watches();
    for (auto it = watches.begin(); it != watches.end();) {
        if (it->myTask == theTask) {
            told.push_back(*it);
            it = watches.erase(it);
        } else {
            ++it;
        }
    }
    for (const zTaskWatch& watch : told)
        watch.myTarget->HandleCommand(watch.myCommand, nullptr, 1);
}

bool HasEnded(uint16_t theStatus)
{
    return theStatus == zSMTask::kCompleted || theStatus == zSMTask::kFailed || theStatus == zSMTask::kDropped;
}

// Points at a timer on the stack of AskWhetherToStayConnected, so it is set only while that
// function's box is up and is cleared on both ways out.
zTimerChore* theAnswerTimer = nullptr;

// Hands the box the command a timer delivers, as a press of that button.
class zBoxAnswerer : public cBureaucrat {
public:
    explicit zBoxAnswerer(cMessageBox& theBox) : myBox(theBox) {}
    int HandleCommand(uint16_t theCommand, cObject*, uint16_t) override { return myBox.HandleCommand(theCommand); }

private:
    cMessageBox& myBox;
};

// Never destroyed: a run that ends without UnlockTaskLists must not unlock into a store that is
// gone already.
zItemLocker& TaskListLocker(const zOID& theID)
{
    static auto* theTaskList = new zItemLocker;
    static auto* theSystemTaskList = new zItemLocker;
    // Every id other than the Task List's gets the system list's locker, so only the two fixed ids
    // belong here.
    return theID == kTaskManagerzOID ? *theTaskList : *theSystemTaskList;
}

} // namespace

zSMTaskManager::zSMTaskManager(const zOID& theID) : zStorable(theID) {}

// Reads in exactly the order Linearize writes. The stored form holds only task ids, so each token
// comes back with kDeleteOnReset whatever value it had before, and the session flag starts at 0.
zSMTaskManager::zSMTaskManager(zDecompressor& theSource) : zStorable(theSource)
{
    const uint16_t count = theSource.ReadUShort();
    myTokens.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        zOID task;
        theSource.ReadzOID(task);
        myTokens.push_back(std::make_unique<zSMTaskToken>(task, kDeleteOnReset));
    }
    // The index is stored as 16 bits and may be negative: 0xFFFF read here becomes -1, the state
    // before the first entry.
    myCurrentIndex = int16_t(theSource.ReadUShort());
    for (uint16_t* flag : {&myPaused, &myResetPending, &myRunPending, &mySuspended, &myLogging, &myDisconnectWhenFinished})
        *flag = theSource.ReadByte() != 0 ? 1 : 0;
    // A damaged index names no task rather than one past the list's end.
    if (myCurrentIndex < -1 || myCurrentIndex > int16_t(count))
        myCurrentIndex = -1;
}

// The window pointer is cleared before the window is told, so whatever it calls back on this list
// finds no window attached. The rows and status views refer to the list's tokens and state, so
// they are let go here too.
zSMTaskManager::~zSMTaskManager()
{
    HideToolbarStatus();
    if (zTaskListWindow* window = myWindow) {
        myWindow = nullptr;
        window->OnTaskListGone();
    }
    myWindowStatus.reset();
    myListBox = 0;
}

void zSMTaskManager::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zSMTaskManager>, kClassID);
    zTaskLog::Create();
    // The hook reaches the lists through the lockers that LockTaskLists fills; a locker that
    // yields no list is passed over.
    SetPodPartHook([](const zOID& theOwner, uint16_t thePart) {
        for (const zOID& id : {kSystemTaskManagerzOID, kTaskManagerzOID})
            if (auto* list = TaskListLocker(id).GetPtrAs<zSMTaskManager>())
                list->ShowPartArrived(theOwner, thePart);
    });
}

void zSMTaskManager::LockTaskLists()
{
    TaskListLocker(kTaskManagerzOID).Lock(kTaskManagerzOID);
    TaskListLocker(kSystemTaskManagerzOID).Lock(kSystemTaskManagerzOID);
    if (auto* list = TaskListLocker(kTaskManagerzOID).GetPtrAs<zSMTaskManager>())
        list->SetStateFlags(kChanged, true);
}

void zSMTaskManager::UnlockTaskLists()
{
    TaskListLocker(kTaskManagerzOID).Unlock();
    TaskListLocker(kSystemTaskManagerzOID).Unlock();
    // The log goes last, after both lists are let go. The logging methods test Get() for null, so
    // a list that outlives the log simply writes nothing.
    zTaskLog::Destroy();
}

zOID zSMTaskManager::Create(const zOID& theID)
{
    return AddNewObject(std::make_unique<zSMTaskManager>(theID));
}

// The order and widths here must match the reading constructor. With 3 tasks the part after the
// base is 2 + 24 + 2 + 6 = 34 bytes. Token status, the delete flag and the session flag are not
// written.
void zSMTaskManager::Linearize(zLinearizer& theLinearizer)
{
    zStorable::Linearize(theLinearizer);
    theLinearizer.WriteUShort(uint16_t(myTokens.size()));
    for (const auto& token : myTokens)
        theLinearizer.WritezOID(token->GetTaskzOID());
    theLinearizer.WriteShort(myCurrentIndex);
    for (uint16_t flag : {myPaused, myResetPending, myRunPending, mySuspended, myLogging, myDisconnectWhenFinished})
        theLinearizer.WriteByte(flag != 0 ? 1 : 0);
}

void zSMTaskManager::AddTask(const zOID& theTask, bool theRunNext, bool theDeleteOnReset)
{
    InsertToken(std::make_unique<zSMTaskToken>(theTask, theDeleteOnReset ? kDeleteOnReset : 0), theRunNext);
}

// A refused token is destroyed on return and the list stays as it was; no answer is given, so a
// caller that must know looks the task up with IndexOf, as QueueTask does.
void zSMTaskManager::InsertToken(std::unique_ptr<zSMTaskToken> theToken, bool theRunNext)
{
    const zOID task = theToken->GetTaskzOID();
    // A list holds 16-bit counts and indexes.
    if (task.IsNull() || myTokens.size() >= 0x7FFF || !ClaimTask(task))
        return;
    {
        // The pointer is used without a null test because ClaimTask has just succeeded, which it
        // does only when the task could be locked.
        zItemLocker locker(task);
        locker.GetPtrAs<zSMTask>()->SetErrorCode(0);
    }
    theToken->SetStatus(zSMTask::kQueued);
    // The row is given the token's address. Moving the unique_ptr into the vector afterwards keeps
    // that address, and so do later moves within the vector.
    if (cListBox* rows = GetListBox())
        rows->Add(theToken.get());
    myTokens.push_back(std::move(theToken));
    SetStateFlags(kChanged, true);
    // The new token's index equals the current index only when the list had run to its end: with 3
    // finished entries the index is 3, and so is the new token's place. A list that has not
    // started is at -1 and waits for RunTasks.
    const int32_t last = int32_t(myTokens.size()) - 1;
    if (myCurrentIndex == last)
        RunTasks();
    else if (theRunNext)
        DoThisNext(last);
    UpdateDisplay(false);
}

void zSMTaskManager::InsertTaskAt(const zOID& theTask, int32_t thePosition, bool theDeleteOnReset)
{
    // A task stands in one place of one list.
    if (theTask.IsNull() || myTokens.size() >= 0x7FFF || IndexOf(theTask) >= 0 || !ClaimTask(theTask))
        return;
    // Positions outside the list are pulled in: in a list of 4, position 9 becomes 4 (the end) and
    // -2 becomes 0.
    const int32_t at = std::clamp(thePosition, 0, int32_t(myTokens.size()));
    auto token = std::make_unique<zSMTaskToken>(theTask, theDeleteOnReset ? kDeleteOnReset : 0);
    token->SetStatus(zSMTask::kQueued);
    {
        zItemLocker locker(theTask);
        locker.GetPtrAs<zSMTask>()->SetErrorCode(0);
    }
    if (cListBox* rows = GetListBox())
        rows->Insert(at, token.get());
    // A task put before the current one, or in its place, leaves that one current; only a list
    // that had run to its end runs the new task at once.
    if (at < myCurrentIndex || (at == myCurrentIndex && IsValidIndex(at)))
        ++myCurrentIndex;
    myTokens.insert(myTokens.begin() + at, std::move(token));
    SetStateFlags(kChanged, true);
    // With 5 tasks and the index at 2, an insertion at 1 or 2 has already moved the index to 3, so
    // nothing starts here. With the index at 5, the end, an insertion at 5 leaves it alone and the
    // new task is now current.
    if (myCurrentIndex == at)
        RunTasks();
    UpdateDisplay(false);
}

bool zSMTaskManager::QueueTask(const zOID& theList, const zOID& theTask)
{
    if (theTask.IsNull())
        return false;
    bool isTaken = false;
    {
        zItemLocker locker(theList);
        if (auto* list = locker.GetPtrAs<zSMTaskManager>()) {
            list->InsertToken(std::make_unique<zSMTaskToken>(theTask, kDeleteOnReset), false);
            isTaken = list->IndexOf(theTask) >= 0;
        }
    }
    // The list's lock is released by now. A null list or a refusal both end here, and without the
    // deletion the task would stay in the store with no list to run it.
    if (!isTaken && theTask.IsAvailable())
        theTask.DeletePartFromStore(kPrimaryIndex);
    return isTaken;
}

zOID zSMTaskManager::GetFolderTaskList()
{
    return zObjectStoreSettings::Get().myUserTaskListOnly != 0 ? kTaskManagerzOID : kSystemTaskManagerzOID;
}

int32_t zSMTaskManager::IndexOf(const zOID& theTask) const
{
    for (size_t i = 0; i < myTokens.size(); ++i)
        if (myTokens[i]->GetTaskzOID() == theTask)
            return int32_t(i);
    return -1;
}

void zSMTaskManager::RemoveTask(const zOID& theTask)
{
    const int32_t at = IndexOf(theTask);
    if (at >= 0)
        RemoveAt(at);
}

// Three cases: an entry after the current one just leaves; one before it pulls the index down, so
// removing entry 0 with the index at 3 makes it 2; the current one is stopped and booked first if
// it was active. After its removal the same index names the entry that followed, which is why
// RunTasks can go on from there.
void zSMTaskManager::RemoveAt(int32_t theIndex)
{
    if (!IsValidIndex(theIndex))
        return;
    SetStateFlags(kChanged, true);
    const zOID task = myTokens[size_t(theIndex)]->GetTaskzOID();
    // Kept only to compare addresses after TaskDone, which may already have removed and destroyed
    // this token; it is not dereferenced.
    const zSMTaskToken* entry = myTokens[size_t(theIndex)].get();
    bool runAfter = false;
    if (theIndex == myCurrentIndex) {
        bool wasActive = false;
        {
            zItemLocker locker(task);
            auto* current = locker.GetPtrAs<zSMTask>();
            // An ended task that has been booked is not active any more. That keeps the nested
            // call from TaskDone, which removes a dropped task, from booking it a second time.
            wasActive = current && (NeedsBooking(*current) || current->GetStatus() == zSMTask::kPaused);
            if (wasActive)
                StopForGood(*current, 1);
        }
        if (wasActive) {
            TaskDone();
            // A task to be dropped has left the list in its booking, which leaves the index
            // before the entry that now follows: the entry at theIndex is another task's.
            if (!IsValidIndex(theIndex) || myTokens[size_t(theIndex)].get() != entry) {
                AdvanceToNext();
                RunTasks();
                UpdateDisplay(false);
                return;
            }
            runAfter = true;
        }
    } else if (theIndex < myCurrentIndex) {
        --myCurrentIndex;
    }
    if (cListBox* rows = GetListBox()) {
        // Read before the row goes, since deleting it may change the selection. Removing the
        // selected row 4 selects row 3; removing an unselected row 2 selects row 2, or the last
        // row if that is smaller.
        const bool wasSelected = rows->GetSelectedIndex() == theIndex;
        rows->DeleteAt(theIndex);
        rows->SelectRow(wasSelected ? theIndex - 1 : std::min(theIndex, rows->GetCount() - 1));
        if (myWindow)
            myWindow->SelectionChanged();
    }
    // Taken out of the vector but kept alive, because the task must be released from this list
    // while the token still exists: letting the token go may delete the task from the store.
    std::unique_ptr<zSMTaskToken> token = std::move(myTokens[size_t(theIndex)]);
    myTokens.erase(myTokens.begin() + theIndex);
    const zOID named = token->GetTaskzOID();
    if (!named.IsNull() && named.IsAvailable()) {
        ReleaseTask(named);
        token->SetStatus(zSMTask::kNew);
    }
    token.reset();
    // Uses the id copied at the start, since the token is gone. Watchers are told after the entry
    // has left, so a handler that looks at the list no longer finds the task in it.
    TellWatchers(task);
    if (runAfter)
        RunTasks();
    UpdateDisplay(false);
}

bool zSMTaskManager::MoveToken(int32_t theFrom, int32_t theTo)
{
    if (theFrom == theTo)
        return true;
    if (!IsValidIndex(theFrom) || !IsValidIndex(theTo))
        return false;
    if (cListBox* rows = GetListBox()) {
        // The row goes in before the old one leaves, as the list's own entries do.
        rows->Insert(theFrom < theTo ? theTo + 1 : theTo, myTokens[size_t(theFrom)].get());
        // With two copies of the row present, the old one's place depends on the direction. Moving
        // 1 to 3 inserts at 4 and deletes 1, which leaves the row at 3; moving 3 to 1 inserts at 1
        // and deletes 4.
        rows->DeleteAt(theFrom < theTo ? theFrom : theFrom + 1);
    }
    std::unique_ptr<zSMTaskToken> moved = std::move(myTokens[size_t(theFrom)]);
    myTokens.erase(myTokens.begin() + theFrom);
    myTokens.insert(myTokens.begin() + theTo, std::move(moved));
    if (theFrom < theTo && mySessionBegun)
        --myCurrentIndex;
    SetStateFlags(kChanged, true);
    UpdateDisplay(false);
    return true;
}

// Places the task according to how far the list has come. When the index names an entry but no
// session has begun, none of the cases below applies and the order stays as it is.
void zSMTaskManager::DoThisNext(int32_t theIndex)
{
    SetStateFlags(kChanged, true);
    if (!IsValidIndex(theIndex) || !IsConnected())
        return;
    // This reference stays good through MoveToken, which moves the owning pointer and not the
    // token itself.
    zSMTaskToken& token = *myTokens[size_t(theIndex)];
    {
        zItemLocker locker(token.GetTaskzOID());
        auto* task = locker.GetPtrAs<zSMTask>();
        if (task && task->GetStatus() == zSMTask::kCompleted) {
            token.SetStatus(zSMTask::kQueued);
            task->SetErrorCode(0);
        }
    }
    if (mySessionBegun) {
        // With the index at 3, entry 5 moves to 4. Entry 1 moves to 3 instead: the running task
        // slides down to 2, MoveToken lowers the index with it, and the moved task again stands
        // right after it.
        MoveToken(theIndex, theIndex > myCurrentIndex ? myCurrentIndex + 1 : myCurrentIndex);
    } else if (myCurrentIndex == -1) {
        // Not started in this connection (it may wait for the system task list): it runs first.
        MoveToken(theIndex, 0);
    } else if (myCurrentIndex == int32_t(myTokens.size())) {
        // The list had run to its end: with 4 entries the index goes from 4 to 3, the chosen task
        // is moved to 3, the last place, and it is started as the current one.
        --myCurrentIndex;
        MoveToken(theIndex, myCurrentIndex);
        RunTasks();
    }
}

bool zSMTaskManager::ClaimTask(const zOID& theTask)
{
    zItemLocker locker(theTask);
    auto* task = locker.GetPtrAs<zSMTask>();
    return task && task->SetTaskList(GetzOID());
}

bool zSMTaskManager::ReleaseTask(const zOID& theTask)
{
    zItemLocker locker(theTask);
    auto* task = locker.GetPtrAs<zSMTask>();
    // A list gives up only tasks that name it as theirs, so removing an entry cannot detach a task
    // that belongs to the other list.
    if (!task || task->GetTaskList() != GetzOID())
        return false;
    return task->SetTaskList(zOID());
}

zOID zSMTaskManager::GetCurrentTask() const
{
    return IsValidIndex(myCurrentIndex) ? myTokens[size_t(myCurrentIndex)]->GetTaskzOID() : zOID();
}

bool zSMTaskManager::NeedsBooking(const zSMTask& theTask) const
{
    // A booked task keeps its ended status, so status alone cannot show whether the booking is
    // still due; myBookedTask tells the two apart. RunTasks clears it before each start, so the
    // same task run again is booked again.
    return theTask.GetStatus() == zSMTask::kRunning || (HasEnded(theTask.GetStatus()) && theTask.GetzOID() != myBookedTask);
}

// Returns what Interrupt answered, even when the task is then failed by force. The error code and
// status are set before OnFailed, so that call sees the final state.
bool zSMTaskManager::StopForGood(zSMTask& theTask, uint16_t theError)
{
    const bool isStopped = theTask.Interrupt();
    // A task that did not end is not done: booked as failed, it stays queued for the next session
    // instead of leaving as completed.
    const uint16_t status = theTask.GetStatus();
    if (status == zSMTask::kRunning || status == zSMTask::kQueued || status == zSMTask::kPaused) {
        theTask.SetErrorCode(theError);
        theTask.SetStatus(zSMTask::kFailed);
        theTask.OnFailed(theError);
    }
    return isStopped;
}

zSMTask* zSMTaskManager::LockCurrent(zItemLocker& theLocker) const
{
    // An index that names no entry gives the null id here, so callers must test the result. The
    // pointer is good only while theLocker keeps its lock.
    theLocker.Lock(GetCurrentTask());
    return theLocker.GetPtrAs<zSMTask>();
}

// May be called at any time: it returns without effect when unconnected, suspended, at the list's
// end or while the current task is still running. Otherwise it opens the session if needed and
// starts entries until one has to wait, the list ends or a flag stops it.
void zSMTaskManager::RunTasks()
{
    if (!IsConnected() || mySuspended)
        return;
    // A postponed Start Over will rebuild the queue, so nothing starts now; the request is
    // remembered and OnTaskFinished carries it out after the reset.
    if (myResetPending) {
        myRunPending = 1;
        SetStateFlags(kChanged, true);
        return;
    }
    if (myCurrentIndex == -1)
        AdvanceToNext();
    if (!IsValidIndex(myCurrentIndex))
        return;
    if (!mySessionBegun) {
        LogSessionLine(kBegunLine);
        mySessionBegun = 1;
        SetStateFlags(kChanged, true);
    }
    // Only the entry's status changes; the index stays on it, so Continue starts this same entry.
    if (myPaused) {
        myTokens[size_t(myCurrentIndex)]->SetStatus(zSMTask::kPaused);
        UpdateDisplay(true);
        return;
    }
    {
        // Continue, Resume or an insertion can come here while a task is waiting for its answer;
        // starting the entry again would run it twice.
        zItemLocker locker;
        const zSMTask* current = LockCurrent(locker);
        if (current && current->GetStatus() == zSMTask::kRunning)
            return;
    }
    for (;;) {
        zSMTaskToken& token = *myTokens[size_t(myCurrentIndex)];
        bool isBooked = false;
        bool isWaiting = false;
        {
            zItemLocker locker(token.GetTaskzOID());
            auto* task = locker.GetPtrAs<zSMTask>();
            if (!task) {
                // Gone from the store: Start Over drops its entry.
            } else if (!task->IsRunnable()) {
                if (cFrameLog* log = GetFrameLog())
                    log->LogLine("Task list: \"" + task->GetDescription().Std() + "\" is not available yet; left queued");
            } else {
                // Cleared before the start so that this run's end counts as unbooked, even when
                // the same task was the last one booked.
                myBookedTask = zOID();
                token.SetStatus(zSMTask::kRunning);
                task->SetErrorCode(0);
                UpdateDisplay(true);
                task->Run();
                // Read while the lock still holds the task. An ended status means it finished
                // inside Run and is booked below; any other means it waits, and its end arrives
                // later through OnTaskFinished.
                const uint16_t status = task->GetStatus();
                isBooked = HasEnded(status);
                isWaiting = !isBooked;
            }
        }
        // The task's lock is off before its end is booked: booking may delete it.
        if (isWaiting)
            return;
        // An entry that was passed over has no result to log or book, but it may be the last one,
        // so EndEntry still has to check for the session's end. TaskDone makes that call itself.
        if (isBooked)
            TaskDone();
        else
            EndEntry();
        // The task's run may have changed the list (a suspension, a Start Over, a removal).
        if (!AdvanceToNext() || mySuspended || myResetPending)
            return;
        // The nested call marks the next entry as paused and returns from its own pause test, so
        // this goes one level deep only.
        if (myPaused) {
            RunTasks();
            return;
        }
    }
}

void zSMTaskManager::PostTaskFinished(const zOID& theList, const zOID& theTask)
{
    // Only the ids are captured. By the time the call runs, the list may have moved on or the task
    // may be gone, so both are looked up afresh.
    zPostedCall::Post([theList, theTask] {
        zItemLocker locker(theList);
        auto* list = locker.GetPtrAs<zSMTaskManager>();
        if (!list || list->GetCurrentTask() != theTask)
            return;
        zItemLocker task(theTask);
        auto* finished = task.GetPtrAs<zSMTask>();
        // A stop, a removal or a Start Over has already booked this end, and booking it again
        // would advance the list past an entry. A task gone from the store is let through, so the
        // list does not stall on it.
        if (finished && !list->NeedsBooking(*finished))
            return;
        task.Unlock();
        list->OnTaskFinished();
    });
}

void zSMTaskManager::OnTaskFinished()
{
    TaskDone();
    AdvanceToNext();
    UpdateDisplay(true);
    if (myResetPending) {
        // An index past the last entry makes ResetTasks skip its handling of a running task, so it
        // cannot postpone itself again; it then sets the index to -1, and a remembered run starts
        // from the top.
        myCurrentIndex = int16_t(myTokens.size());
        myResetPending = 0;
        ResetTasks();
        if (myRunPending) {
            myRunPending = 0;
            RunTasks();
        }
        SetStateFlags(kChanged, true);
        UpdateDisplay(true);
        return;
    }
    RunTasks();
}

// Needs the index still on the ended entry and leaves advancing to the caller. The order matters:
// the result is logged while the entry exists, and the task is marked as booked before a dropped
// one is removed.
void zSMTaskManager::TaskDone()
{
    SetStateFlags(kChanged, true);
    if (!IsValidIndex(myCurrentIndex))
        return;
    zSMTaskToken& token = *myTokens[size_t(myCurrentIndex)];
    // A copy, because removing a dropped entry destroys the token while the id is still needed for
    // the watchers.
    const zOID task = token.GetTaskzOID();
    LogTaskResult(token);
    myBookedTask = task;
    uint16_t status = zSMTask::kFailed;
    {
        zItemLocker locker(task);
        if (auto* current = locker.GetPtrAs<zSMTask>()) {
            status = current->GetStatus();
            // Any status other than dropped or failed counts as completed here, so a stop that
            // must not count as done has to set a failure first, as StopForGood does.
            if (status != zSMTask::kDropped && status != zSMTask::kFailed) {
                token.SetStatus(zSMTask::kCompleted);
                current->MarkCompleted();
            }
        }
    }
    // Dropping entry 2 leaves the index at 2, which now names the follower; it is lowered to 1 so
    // that the caller's AdvanceToNext arrives at 2 and skips nothing. For entry 0 this gives -1,
    // which AdvanceToNext accepts as well.
    if (status == zSMTask::kDropped) {
        RemoveAt(myCurrentIndex);
        // The entry that follows takes the dropped one's place and runs next.
        --myCurrentIndex;
    }
    TellWatchers(task);
    EndEntry();
    CommitSoon();
}

void zSMTaskManager::CommitSoon()
{
    static bool isPosted = false;
    if (isPosted)
        return;
    // Set before posting: without a message loop the call runs and its mark is destroyed inside
    // Post, and setting the flag afterwards would leave it on and block later commits.
    isPosted = true;
    // The mark goes with the call, run or not: a program that ends before its loop ran the call
    // leaves none for the next one in this process.
    struct PostedMark {
        ~PostedMark() { isPosted = false; }
    };
    // The mark is shared because std::function may copy what it holds. A plain PostedMark would
    // clear the flag as soon as the first copy was destroyed, while the call was still waiting.
    zPostedCall::Post([mark = std::make_shared<PostedMark>()] {
        if (zObjectStore* store = zObjectStore::Get())
            store->Commit();
    });
}

void zSMTaskManager::EndEntry()
{
    bool hasEnded = false;
    // The last entry is done when the index is at count - 1. It also holds after a drop: removing
    // the last of 3 leaves 2 tokens and index 1, and removing the only one leaves 0 tokens and
    // index -1.
    if (myCurrentIndex >= int32_t(myTokens.size()) - 1) {
        if (mySessionBegun) {
            mySessionBegun = 0;
            hasEnded = true;
            zTaskServices::Get().SetUpdateTime(cTimeStamp::Now());
            LogSessionLine(kEndedLine);
        }
    }
    UpdateDisplay(true);
    // Only a session that ends here has finished the list: a task stopped before the list has
    // begun (one left running by an earlier run, stopped at the connection) ends nothing.
    if (hasEnded && myDisconnectWhenFinished && !myResetPending) {
        // Asked from the message loop, away from the waiter or run that ended the list.
        const zOID self = GetzOID();
        // Carries the list's id and not its address, since the list may be gone from memory when
        // the loop gets here.
        zPostedCall::Post([self] {
            zItemLocker locker(self);
            if (auto* list = locker.GetPtrAs<zSMTaskManager>())
                list->AskWhetherToStayConnected();
        });
    }
}

void zSMTaskManager::AskWhetherToStayConnected()
{
    // The list may have moved on, or the question been settled, before the loop came here.
    if (!myDisconnectWhenFinished || mySessionBegun || myResetPending || !IsConnected())
        return;
    cMessageBox box(nullptr, kFinishedBox);
    zBoxAnswerer answerer(box);
    cApplication* application = cApplication::GetCurrent();
    uint16_t answer = 0;
    {
        // After kAnswerAfterMs, 30 seconds, the timer hands kDisconnectAnswer to the box as if the
        // user had pressed that button. The inner block ends the timer before the answer is acted
        // on.
        zTimerChore timer(kAnswerAfterMs, kDisconnectAnswer, &answerer, application ? application->GetMainWindow() : nullptr);
        theAnswerTimer = &timer;
        try {
            answer = box.Run();
        } catch (...) {
            theAnswerTimer = nullptr;
            throw;
        }
        theAnswerTimer = nullptr;
    }
    // Switched off whatever the answer, so one tick of the setting leads to one question. The
    // connection is tested again below because it may have gone while the box was up.
    SetDisconnectWhenFinished(false, true);
    if (answer == kStayConnected || !IsConnected() || !application)
        return;
    const uint16_t command = zTaskServices::Get().IsScheduledRun() ? kExitCommand : kConnectCommand;
    // Posted and not called directly, so the command runs after this function has returned and its
    // caller's lock on the list is off.
    application->PostMessage(application->GetMainWindow(), WM_POSTEDCOMMAND, command, 0);
}

zTimerChore* zSMTaskManager::GetAnswerTimer() { return theAnswerTimer; }

// Steps from -1 or a valid index and stays put at the end: 3 tasks give 0, 1, 2, 3 and then 3
// again. The answer is whether the index now names an entry.
bool zSMTaskManager::AdvanceToNext()
{
    if (myCurrentIndex == -1 || IsValidIndex(myCurrentIndex)) {
        ++myCurrentIndex;
        SetStateFlags(kChanged, true);
        UpdateDisplay(false);
    }
    return myCurrentIndex < int32_t(myTokens.size());
}

// Starts nothing itself: it leaves the index at -1 for the next RunTasks. Failed tasks are queued
// again with their error cleared, as are completed ones that repeat.
void zSMTaskManager::ResetTasks()
{
    if (IsValidIndex(myCurrentIndex)) {
        bool isStopped = false;
        {
            zItemLocker locker;
            zSMTask* current = LockCurrent(locker);
            if (current && current->GetStatus() == zSMTask::kRunning) {
                // This task must be left to end by itself, so the whole reset waits.
                // OnTaskFinished sees the flag and calls back here.
                if ((current->GetFlags() & zSMTask::kInterruptible) == 0) {
                    myResetPending = 1;
                    SetStateFlags(kChanged, true);
                    return;
                }
                current->Interrupt();
                isStopped = true;
            }
            // An end whose booking is still on its way is booked now.
            isStopped = isStopped || (current && NeedsBooking(*current));
        }
        if (isStopped)
            TaskDone();
    }
    // The position advances only when the entry stays, because RemoveAt moves the next entry into
    // the same place.
    for (int32_t i = 0; i < int32_t(myTokens.size());) {
        zSMTaskToken& token = *myTokens[size_t(i)];
        bool isDropped = false;
        {
            zItemLocker locker(token.GetTaskzOID());
            auto* task = locker.GetPtrAs<zSMTask>();
            isDropped = !task || (task->GetStatus() == zSMTask::kCompleted && !task->IsRepeating());
            if (!isDropped) {
                token.SetStatus(zSMTask::kQueued);
                task->SetErrorCode(0);
            }
        }
        if (isDropped)
            RemoveAt(i);
        else
            ++i;
    }
    myCurrentIndex = -1;
    SetStateFlags(kChanged, true);
    UpdateDisplay(true);
}

// Does not touch a running task: that one goes on to its end, and the flag takes effect when
// RunTasks comes to the next entry.
void zSMTaskManager::Pause()
{
    myPaused = 1;
    SetStateFlags(kChanged, true);
    UpdateDisplay(true);
}

void zSMTaskManager::Continue()
{
    // Cleared before RunTasks, which would otherwise only mark the entry as paused again.
    myPaused = 0;
    RunTasks();
    SetStateFlags(kChanged, true);
    UpdateDisplay(true);
}

bool zSMTaskManager::Suspend()
{
    bool isStopped = true;
    bool wasRunning = false;
    if (mySessionBegun) {
        zItemLocker locker;
        if (zSMTask* current = LockCurrent(locker)) {
            // Read before Interrupt, which may change the status this depends on.
            wasRunning = NeedsBooking(*current);
            isStopped = current->Interrupt();
        }
    }
    // When the task cannot stop, the list is not suspended, the task goes on and the answer is
    // false. Without a session there is nothing to stop and the suspension always succeeds.
    if (isStopped) {
        mySuspended = 1;
        // Only a task that ran has an end to book; a queued or paused one stays queued.
        if (wasRunning)
            TaskDone();
    }
    SetStateFlags(kChanged, true);
    return isStopped;
}

void zSMTaskManager::Resume()
{
    mySuspended = 0;
    SetStateFlags(kChanged, true);
    RunTasks();
}

void zSMTaskManager::OnConnected()
{
    SetStateFlags(kChanged, true);
    ShowToolbarStatus();
    // The flags are cleared before ResetTasks, so an old pause or postponed reset does not carry
    // over into this connection. The list is left queued at -1; a later RunTasks has to start it.
    myResetPending = 0;
    myPaused = 0;
    myRunPending = 0;
    if (mySessionBegun) {
        LogLine("*****Session Interrupted*****");
        mySessionBegun = 0;
    }
    ResetTasks();
    UpdateDisplay(false);
    if (myWindow)
        myWindow->EnableStartOver(true);
}

bool zSMTaskManager::OnDisconnecting()
{
    // Both the question before a disconnection and the disconnection itself come here.
    if (myDisconnectHandled)
        return true;
    SetDisconnectWhenFinished(false, true);
    bool result = false;
    bool wasRunning = false;
    {
        zItemLocker locker;
        if (zSMTask* current = LockCurrent(locker)) {
            wasRunning = NeedsBooking(*current);
            // A task with an end still to book is failed with kCutByDisconnect if interrupting
            // does not end it; one that is merely queued or paused is only interrupted and books
            // nothing. With no current task the answer is false.
            result = wasRunning ? StopForGood(*current, kCutByDisconnect) : current->Interrupt();
        }
    }
    if (wasRunning)
        TaskDone();
    // Cleared after TaskDone, so that EndEntry can still log the session's end when the last task
    // was the one cut off.
    mySessionBegun = 0;
    UpdateDisplay(true);
    HideToolbarStatus();
    // From here on, further calls only answer true until ClearSessionFlag is called, which has to
    // happen for each new connection.
    myDisconnectHandled = 1;
    return result;
}

void zSMTaskManager::OnDisconnected()
{
    // A connection lost without the earlier question has not stopped its task yet, so that is done
    // here, before ResetTasks queues the entries again.
    if (!myDisconnectHandled)
        OnDisconnecting();
    if (myWindow)
        myWindow->EnableStartOver(false);
    ResetTasks();
    myPaused = 0;
    UpdateDisplay(true);
}

void zSMTaskManager::SetLogging(bool theOn)
{
    myLogging = theOn ? 1 : 0;
    SetStateFlags(kChanged, true);
}

void zSMTaskManager::WatchTask(const zOID& theTask, cBureaucrat* theTarget, uint16_t theCommand)
{
    // Duplicates are not filtered: a target registered twice for one task receives its command
    // twice. The watch is not tied to a list and stays until the task's end or ForgetWatcher.
    Watches().push_back({theTask, theTarget, theCommand});
}

void zSMTaskManager::ForgetWatcher(const cBureaucrat* theTarget)
{
    auto& watches = Watches();
    // Drops every watch of this target, whichever task it was for.
    std::erase_if(watches, [theTarget](const zTaskWatch& w) { return w.myTarget == theTarget; });
}

void zSMTaskManager::LogLine(std::string_view theText)
{
    if (zTaskLog* log = zTaskLog::Get(); log && myLogging)
        log->AddLine(theText, false);
}

void zSMTaskManager::LogSessionLine(uint16_t theEntry)
{
    if (zTaskLog* log = zTaskLog::Get(); log && myLogging)
        theEntry == kBegunLine ? log->SessionBegun() : log->SessionEnded();
}

// Must run while the entry still names a task in the store. A dropped task gets the failed line,
// since only kCompleted selects the other; the arguments are the description and then the error
// code.
void zSMTaskManager::LogTaskResult(const zSMTaskToken& theToken)
{
    zTaskLog* log = zTaskLog::Get();
    if (!log || !myLogging)
        return;
    zItemLocker locker(theToken.GetTaskzOID());
    auto* task = locker.GetPtrAs<zSMTask>();
    if (!task)
        return;
    cDynString line = cDynString::FromResource(kLogStrings, task->GetStatus() == zSMTask::kCompleted ? kCompletedLine : kFailedLine);
    line.ReplaceArguments({task->GetDescription().View(), std::to_string(task->GetErrorCode())});
    log->AddLine(line.View(), false);
}

void zSMTaskManager::SetDisconnectWhenFinished(bool theOn, bool theUpdateWindow)
{
    myDisconnectWhenFinished = theOn ? 1 : 0;
    SetStateFlags(kChanged, true);
    if (theUpdateWindow && myWindow)
        myWindow->SetDisconnectCheck(theOn);
}

void zSMTaskManager::UpdateDisplay(bool theRepaint)
{
    if (cListBox* rows = GetListBox()) {
        // At -1 or past the end there is no current row, and the user's selection is left alone.
        if (IsValidIndex(myCurrentIndex))
            rows->SelectRow(myCurrentIndex);
        if (theRepaint)
            rows->Redraw();
    }
    // The list's own id as both subject and item marks this as the list's state, with the index as
    // the part; ShowPartArrived passes the task and its item instead.
    ShowOnStatusObjects(GetzOID(), GetzOID(), myCurrentIndex);
}

cListBox* zSMTaskManager::GetListBox() const
{
    // The lookup by handle gives null when the list box has gone before the list, where a kept
    // pointer would dangle; callers treat null as having no window.
    return dynamic_cast<cListBox*>(cView::FromHandle(myListBox));
}

void zSMTaskManager::OpenWindow()
{
    if (myWindow) {
        myWindow->Show();
        return;
    }
    myWindow = zTaskServices::Get().MakeTaskListWindow(GetzOID());
}

void zSMTaskManager::DetachWindow()
{
    myWindow = nullptr;
    AttachListBox(nullptr);
    myWindowStatus.reset();
}

void zSMTaskManager::AttachListBox(cListBox* theListBox)
{
    myListBox = theListBox ? theListBox->GetHandle() : 0;
    if (!theListBox)
        return;
    // Emptied first so that attaching the same box again does not double the rows. Row i stands
    // for token i from here on, and each change to the tokens must make the same change to the
    // rows.
    theListBox->Empty();
    for (const auto& token : myTokens)
        theListBox->Add(token.get());
}

void zSMTaskManager::AttachStatusObject(std::unique_ptr<zTaskStatusView> theStatus)
{
    myWindowStatus = std::move(theStatus);
    if (!myWindowStatus)
        return;
    // Copied before ShowTask so that a window opened in the middle of a task starts from the
    // progress the toolbar already shows.
    if (zTaskStatusView* toolbar = ToolbarStatus())
        myWindowStatus->TakeProgressFrom(*toolbar);
    myWindowStatus->ShowTask(GetzOID(), GetzOID(), -1);
}

int zSMTaskManager::ShowOnStatusObjects(const zOID& theSubject, const zOID& theItem, int32_t thePart)
{
    if (zTaskStatusView* toolbar = ToolbarStatus())
        toolbar->ShowTask(theSubject, theItem, thePart);
    if (myWindowStatus)
        myWindowStatus->ShowTask(theSubject, theItem, thePart);
    return 1;
}

void zSMTaskManager::ShowPartArrived(const zOID& theItem, uint16_t thePart)
{
    // Most parts that come in are not the running task's: only those move a bar.
    const bool isShown = (myToolbarStatus && myToolbarStatus->GetItemzOID() == theItem)
                         || (myWindowStatus && myWindowStatus->GetItemzOID() == theItem);
    if (!isShown || !IsValidIndex(myCurrentIndex))
        return;
    // The id is taken first and the lock is closed before the display calls, which need only the
    // id.
    const zOID task = GetCurrentTask();
    {
        zItemLocker locker(task);
        auto* current = locker.GetPtrAs<zSMTask>();
        if (!current || current->GetStatus() != zSMTask::kRunning)
            return;
    }
    ShowOnStatusObjects(task, theItem, thePart);
}

zTaskStatusView* zSMTaskManager::ToolbarStatus()
{
    // Made on first use. When the application supplies none, the pointer stays null and the next
    // call asks again.
    if (!myToolbarStatus)
        myToolbarStatus = zTaskServices::Get().MakeToolbarStatus();
    return myToolbarStatus.get();
}

void zSMTaskManager::ShowToolbarStatus()
{
    if (zTaskStatusView* toolbar = ToolbarStatus())
        zTaskServices::Get().ShowOnToolbar(*toolbar);
}

void zSMTaskManager::HideToolbarStatus()
{
    // Tests the member and not ToolbarStatus(), so that hiding, also from the destructor, does not
    // create a status object just to remove it.
    if (myToolbarStatus)
        zTaskServices::Get().RemoveFromToolbar(*myToolbarStatus);
}

cDynString zSMTaskManager::GetSessionLogText() const
{
    const zTaskLog* log = zTaskLog::Get();
    return log ? log->GetText() : cDynString();
}

namespace {

bool EnsureList(const zOID& theID)
{
    if (!zObjectStore::Get())
        return false;
    if (theID.IsAvailable())
        return true;
    // The store may hand out another id than the one asked for. The list is reachable only under
    // its fixed id, so such a list is deleted again and the answer is false.
    const zOID made = zSMTaskManager::Create(theID);
    if (made == theID)
        return true;
    if (!made.IsNull())
        made.DeleteFromStore(zOID::Removal::WithItem);
    return false;
}

} // namespace

bool EnsureTaskList() { return EnsureList(kTaskManagerzOID); }

bool EnsureSystemTaskList() { return EnsureList(kSystemTaskManagerzOID); }
