#pragma once
// zSMTaskManager: a persistent, ordered list of tasks that the program works off one at a time
// while connected. Two exist under fixed ids: the Task List (the user's work) and the system task
// list (work the program queues for prompt sending). The list holds tokens; every token names a
// task whose list is this one.
//
// Stored form after the storable part:
//   task count n (16), the tasks' zOIDs (n x 8), current index (16, signed), then one byte each
//   (0 or 1): paused, reset pending, run pending, suspended, logging, disconnect when finished

#include "items/storable.h"
#include "tasks/task_token.h"

#include <cstdint>
#include <memory>
#include <vector>

class zSMTaskManager : public zStorable {
    OV_CLASS(zSMTaskManager, zStorable)

    static constexpr uint16_t kClassID = 2099;
    // The token value that folders and items pass: deleted from the store when it leaves the list.
    static constexpr uint32_t kDeleteOnReset = 0x00010000;

    explicit zSMTaskManager(const zOID& theID);
    explicit zSMTaskManager(zDecompressor& theSource);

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
    // task is queued (status 2, error cleared).
    void InsertToken(std::unique_ptr<zSMTaskToken> theToken, bool theRunNext);
    // Takes out the token that names theTask; nothing when none does.
    void RemoveTask(const zOID& theTask);
    void RemoveAt(int32_t theIndex);
    bool ClaimTask(const zOID& theTask);
    bool ReleaseTask(const zOID& theTask);
    bool IsValidIndex(int32_t theIndex) const { return theIndex >= 0 && theIndex < int32_t(myTokens.size()); }
    zOID GetCurrentTask() const;
    int16_t GetCurrentIndex() const { return myCurrentIndex; }
    uint16_t GetTaskCount() const { return uint16_t(myTokens.size()); }
    const zSMTaskToken& GetToken(uint16_t theIndex) const { return *myTokens.at(theIndex); }
    int32_t IndexOf(const zOID& theTask) const;

    bool IsDisconnectWhenFinished() const { return myDisconnectWhenFinished != 0; }
    void SetDisconnectWhenFinished(bool theOn, bool theUpdateWindow);
    bool IsSessionBegun() const { return mySessionBegun != 0; }
    bool IsLogging() const { return myLogging != 0; }
    // Refreshes what shows the list. The list keeps no window or status object of its own yet,
    // so there is nothing to bring up to date.
    void UpdateDisplay(bool theRepaint);

private:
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
};

// Make sure the Task List and the system task list are in the store, creating an empty list under
// the fixed id when one is missing; each answers whether its list is there afterwards.
bool EnsureTaskList();
bool EnsureSystemTaskList();
