#pragma once
// zSMTaskManager: a persistent, ordered list of tasks that the program works off one at a time
// while connected. Two exist under fixed ids: the Task List (the user's work) and the system task
// list (work the program queues for prompt sending). The list holds tokens; every token names a
// task whose list is this one.
//
// Stored form after the storable part:
//   task count n (16), the tasks' zOIDs (n x 8), current index (16, signed), then one byte each
//   (0 or 1): paused, reset pending, run pending, suspended, logging, disconnect when finished

#include "items/item_locker.h"
#include "items/storable.h"
#include "tasks/task_token.h"

#include <string_view>

#include <cstdint>
#include <memory>
#include <vector>

class cBureaucrat;
class cDynString;
class cListBox;
class zSMTask;
class zTaskListWindow;
class zTaskStatusView;
class zTimerChore;

class zSMTaskManager : public zStorable {
    OV_CLASS(zSMTaskManager, zStorable)

    static constexpr uint16_t kClassID = 2099;
    // The token value that folders and items pass: deleted from the store when it leaves the list.
    static constexpr uint32_t kDeleteOnReset = 0x00010000;

    explicit zSMTaskManager(const zOID& theID);
    explicit zSMTaskManager(zDecompressor& theSource);
    // Takes its toolbar status object off the toolbar and closes its window.
    ~zSMTaskManager() override;

    static void RegisterClass();
    // Keeps the Task List and the system task list locked in memory for the whole run (the Task
    // List marked changed); Unlock lets them go.
    static void LockTaskLists();
    static void UnlockTaskLists();
    // An empty list under theID in the store; its id, or the null id when it could not be made.
    static zOID Create(const zOID& theID);

    uint32_t GetSize() const override { return sizeof(zSMTaskManager); }
    uint16_t GetClassID() const override { return kClassID; }
    uint16_t GetPartNumber() const override { return kPrimaryIndex; }
    void Linearize(zLinearizer& theLinearizer) override;

    // Queues theTask at the end; theDeleteOnReset as the token's.
    void AddTask(const zOID& theTask, bool theRunNext, bool theDeleteOnReset);
    // Appends a prepared token when its task is in the store and free or this list's already: the
    // task is queued (status 2, error cleared). A list that had run to its end runs it at once;
    // otherwise theRunNext makes it the next one.
    void InsertToken(std::unique_ptr<zSMTaskToken> theToken, bool theRunNext);
    // Inserts a new token for theTask at thePosition (at most the end) when the task is in the
    // store and in no list: the task is queued. A list whose current index is
    // that position runs it at once.
    void InsertTaskAt(const zOID& theTask, int32_t thePosition, bool theDeleteOnReset);
    // Appends theTask to theList with a token that deletes it when it leaves the list, not to run
    // next; a task no list takes is deleted again. Answers whether theList took it.
    static bool QueueTask(const zOID& theList, const zOID& theTask);
    // The list that folders queue their add and remove tasks in: the Task List when the
    // [ObjectStore] setting UserTaskListOnly is on, else the system task list.
    static zOID GetFolderTaskList();
    // Takes out the token that names theTask; nothing when none does.
    void RemoveTask(const zOID& theTask);
    // A running current task is stopped (when it may be) and booked first; the list goes on.
    void RemoveAt(int32_t theIndex);
    bool MoveToken(int32_t theFrom, int32_t theTo);
    // While connected: the task at theIndex runs next (queued again when it had completed).
    void DoThisNext(int32_t theIndex);
    bool ClaimTask(const zOID& theTask);
    bool ReleaseTask(const zOID& theTask);
    bool IsValidIndex(int32_t theIndex) const { return theIndex >= 0 && theIndex < int32_t(myTokens.size()); }
    zOID GetCurrentTask() const;
    int16_t GetCurrentIndex() const { return myCurrentIndex; }
    uint16_t GetTaskCount() const { return uint16_t(myTokens.size()); }
    const zSMTaskToken& GetToken(uint16_t theIndex) const { return *myTokens.at(theIndex); }
    int32_t IndexOf(const zOID& theTask) const;

    // The run loop: one task at a time, in list order, while connected and neither paused nor
    // suspended. A task that ends inside its Run is booked at once and the next one starts; one
    // that waits reports later through OnTaskFinished.
    void RunTasks();
    void OnTaskFinished();
    // Books the end of the current task (completed unless it failed; a task to be dropped leaves
    // the list); after the last one the session ends and "Disconnect When Finished" is acted on.
    virtual void TaskDone();
    bool AdvanceToNext();
    // Start Over: completed one-shot tasks and tasks gone from the store leave, the rest are
    // queued again. With a running task that cannot be stopped it waits for that task's end.
    void ResetTasks();
    void Pause();
    void Continue();
    // Holds the list until the system task list hands over; answers whether it could stop.
    bool Suspend();
    void Resume();
    bool IsPaused() const { return myPaused != 0; }
    bool IsSuspended() const { return mySuspended != 0; }
    bool IsResetPending() const { return myResetPending != 0; }

    // The connection's hooks for both lists.
    void ClearSessionFlag() { myDisconnectHandled = 0; }
    void OnConnected();
    // Stops and books the current task; once per connection. Answers whether the task could stop.
    bool OnDisconnecting();
    void OnDisconnected();
    void SetLogging(bool theOn);

    // From a task's end outside the run loop: the list named theList books theTask's end from the
    // message loop, when theTask is still its current task, so that no task is booked (and
    // perhaps deleted) while its waiter is still telling it.
    static void PostTaskFinished(const zOID& theList, const zOID& theTask);
    // After a task's end: the store commits what changed (a message filed as sent, the list's
    // booking) from the message loop, where the idle write-through writes too, so that what the
    // service acknowledged survives a kill. Several ends before the loop comes share one commit.
    static void CommitSoon();

    // Tells theTarget theCommand (argument null) once theTask has left the running: finished,
    // stopped or taken out of its list. The answer Forget gives back stops that.
    static void WatchTask(const zOID& theTask, cBureaucrat* theTarget, uint16_t theCommand);
    static void ForgetWatcher(const cBureaucrat* theTarget);

    // The timer that answers the end-of-list question for the user while the question is up.
    static zTimerChore* GetAnswerTimer();

    bool IsDisconnectWhenFinished() const { return myDisconnectWhenFinished != 0; }
    void SetDisconnectWhenFinished(bool theOn, bool theUpdateWindow);
    bool IsSessionBegun() const { return mySessionBegun != 0; }
    bool IsLogging() const { return myLogging != 0; }
    // Selects the current task's row in the window (repainting the rows with theRepaint) and shows
    // the list's state on its status objects.
    void UpdateDisplay(bool theRepaint);

    // The Task List window: brought forward when open, else made.
    void OpenWindow();
    // The window goes: the list forgets it and its list box, and deletes its status object.
    void DetachWindow();
    // Fills theListBox with a row per token and keeps it up to date from then on (null: none).
    void AttachListBox(cListBox* theListBox);
    // Takes the window's status object, gives it the toolbar's progress and shows the list on it.
    void AttachStatusObject(std::unique_ptr<zTaskStatusView> theStatus);
    // Hands the three values to the toolbar's status object and the window's.
    int ShowOnStatusObjects(const zOID& theSubject, const zOID& theItem, int32_t thePart);
    // A part of the running task's item came in (a pod's further part, written past the waiters).
    void ShowPartArrived(const zOID& theItem, uint16_t thePart);
    void HideToolbarStatus();
    cDynString GetSessionLogText() const;
    zTaskListWindow* GetWindow() const { return myWindow; }
    cListBox* GetListBox() const;
    zTaskStatusView* GetToolbarStatus() const { return myToolbarStatus.get(); }
    zTaskStatusView* GetWindowStatus() const { return myWindowStatus.get(); }

    // Message box 9825 and its answers, the end-of-list question.
    static constexpr uint16_t kFinishedBox = 9825;
    static constexpr uint16_t kStayConnected = 3;
    static constexpr uint16_t kDisconnectAnswer = 13654;
    static constexpr uint32_t kAnswerAfterMs = 30000;

private:
    // What follows every booked or passed-by entry: the session's end after the last one, and
    // the end-of-list question.
    void EndEntry();
    void AskWhetherToStayConnected();
    void LogTaskResult(const zSMTaskToken& theToken);
    void LogLine(std::string_view theText);
    void LogSessionLine(uint16_t theEntry);
    // Whether the current task's end is still to be booked when it is stopped: it runs, or it has
    // ended and the booking of that end (posted when a waiter ended it) has not come yet.
    bool NeedsBooking(const zSMTask& theTask) const;
    // Stops the current task on its removal or a disconnection: a task that does not end when
    // interrupted (paused, or one that cannot be stopped) fails with theError.
    bool StopForGood(zSMTask& theTask, uint16_t theError);
    static constexpr uint16_t kCutByDisconnect = 1004;
    // The task at the current index; its lock held by theLocker.
    zSMTask* LockCurrent(zItemLocker& theLocker) const;

    std::vector<std::unique_ptr<zSMTaskToken>> myTokens;
    int16_t myCurrentIndex = -1;
    uint16_t myPaused = 0;
    uint16_t myResetPending = 0;
    uint16_t myRunPending = 0;
    uint16_t mySuspended = 0;
    uint16_t mySessionBegun = 0;
    uint16_t myLogging = 1;
    uint16_t myDisconnectWhenFinished = 0;
    uint16_t myDisconnectHandled = 0;
    void ShowToolbarStatus();
    // The toolbar's status object, made by the application when first needed; null without one.
    zTaskStatusView* ToolbarStatus();

    zOID myBookedTask;   // the last task whose end was booked, until a task starts running
    uint16_t myListBox = 0;           // the window's list box by handle: the window's view goes first
    zTaskListWindow* myWindow = nullptr;   // not owned; its destructor detaches it
    std::unique_ptr<zTaskStatusView> myToolbarStatus;
    std::unique_ptr<zTaskStatusView> myWindowStatus;
};

// Make sure the Task List and the system task list are in the store, creating an empty list under
// the fixed id when one is missing; each answers whether its list is there afterwards.
bool EnsureTaskList();
bool EnsureSystemTaskList();
