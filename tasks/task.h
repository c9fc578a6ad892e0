#pragma once
// zSMTask: one piece of service work kept in the local store, so that it survives a restart and
// runs in a later session. A task list holds tokens that name tasks; a task belongs to at most one
// list at a time, and its status says where it stands (new, queued, running, done, failed).
//
// Stored form after the storable part:
//   name (16-bit length, characters), flags (16), status (16), item (zOID), task list (zOID),
//   error code (16)

#include "items/storable.h"
#include "platform/core/dyn_string.h"

#include <cstdint>
#include <memory>
#include <string_view>

class zWaiter;

class zSMTask : public zStorable {
    OV_CLASS(zSMTask, zStorable)

    static constexpr uint16_t kClassID = 2094;

    enum Status : uint16_t {
        kRunning = 0,
        kCompleted = 1,
        kQueued = 2,
        kPaused = 3,
        kNew = 4,       // in no list
        kFailed = 5,
        kDropped = 6,   // finished, and the list drops it
    };
    // The codes a task hands its own OnWaitDone when it ends without a waiter: done or failed
    // inside Run (the run loop books the end), or later (the task tells its list itself).
    enum Completion : uint16_t {
        kDoneInRun = 1234,
        kFailedInRun = 1235,
        kDoneLater = 1236,
        kFailedLater = 1237,
    };
    enum Flags : uint16_t {
        kRepeating = 0x0001,
        kDeletable = 0x0002,
        kInterruptible = 0x0004,
        kHasCompleted = 0x0008,
    };
    // The creation flags of a new task.
    struct Options {
        bool myRepeating = false;
        bool myDeletable = false;
        bool myInterruptible = false;
    };

    // A new task with a new local-only id of catalog 0: status new, in no list.
    zSMTask(std::string_view theName, const zOID& theItem, Options theOptions);
    // The same under a fixed id.
    zSMTask(const zOID& theID, std::string_view theName, const zOID& theItem, Options theOptions);
    explicit zSMTask(zDecompressor& theSource);

    uint32_t GetSize() const override { return sizeof(zSMTask); }
    uint16_t GetClassID() const override { return kClassID; }
    uint16_t GetPartNumber() const override { return kPrimaryIndex; }
    void Linearize(zLinearizer& theLinearizer) override;

    const cDynString& GetName() const { return myName; }
    // Stores the name and marks the task changed.
    void SetName(std::string_view theName);
    uint16_t GetFlags() const { return myFlags; }
    uint16_t GetStatus() const { return myStatus; }
    // Stores the status and marks the task changed.
    virtual void SetStatus(uint16_t theStatus);
    virtual bool IsRepeating() const { return (myFlags & kRepeating) != 0; }
    virtual bool SetRepeating(bool theOn);
    bool HasCompleted() const { return (myFlags & kHasCompleted) != 0; }
    // Set by the list each time the task completes.
    void MarkCompleted();
    virtual const zOID& GetItemzOID() const { return myItemzOID; }
    const zOID& GetTaskList() const { return myTaskListzOID; }
    // Takes theList when the task is in no list (or theList is null, which frees it); otherwise
    // answers whether theList is the one that holds it already.
    bool SetTaskList(const zOID& theList);
    uint16_t GetErrorCode() const { return myErrorCode; }
    void SetErrorCode(uint16_t theCode);
    // Stops a running task that may be stopped (failed, error 1); answers whether it is not, or no
    // longer, running.
    virtual bool Interrupt();

    // The work: ends inside (completed or failed) or registers the task with a waiter, whose end
    // comes back through OnWaitDone.
    virtual void Run();
    // False for a kind whose work this program does not do yet: the run loop passes it by.
    virtual bool IsRunnable() const { return true; }
    // The end of a wait (theWaiter, with the code the task registered under), or one of the
    // completion codes without a waiter. Decides completed or failed and, when the run loop is
    // not the caller, tells the list.
    virtual void OnWaitDone(uint16_t theCode, zWaiter* theWaiter);
    uint16_t OnWaiterNotify(uint16_t theValue, zWaiter* theWaiter) override;
    virtual bool OnSucceeded();
    virtual bool OnFailed(uint16_t theCode);
    // The statuses a waiter may leave that count as success.
    virtual bool IsSuccessCode(uint16_t theCode, uint16_t theFlag) const;
    // The text the session log and the Task List show for the task.
    virtual cDynString GetDescription() const { return myName; }
    // The item the Task List opens for the task; null when none.
    virtual zOID GetTargetzOID() const { return zOID(); }
    // True for a task whose owner queues it again after it has left its list: a token never
    // deletes it, also a token read back from a stored list (which keeps no delete flags).
    virtual bool IsKeptWhenLeaving() const { return false; }

protected:
    // Registers the task with theWaiter under theCode, to be told at every delivery.
    void WaitFor(zWaiter& theWaiter, uint16_t theCode);
    // The same; without a waiter (nothing was sent) the task ends at once with theEnd, one of the
    // completion codes.
    void WaitForOrEnd(zWaiter* theWaiter, uint16_t theCode, uint16_t theEnd);
    // Ends the task inside Run with the status a replication left when it started no wait: done
    // when that counts as success, otherwise failed with it.
    void FinishInRun(uint16_t theStatus);
    // The task's notifyees leave every waiter, so that no later delivery reaches it.
    void ForgetWaiters();

private:
    cDynString myName;
    uint16_t myFlags = 0;
    uint16_t myStatus = kNew;
    zOID myItemzOID;
    zOID myTaskListzOID;
    uint16_t myErrorCode = 0;
};

// Registers the readers of the task classes.
void RegisterTaskClasses();
