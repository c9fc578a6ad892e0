/*
 * Carries a status change from a list entry to its stored task, and deletes that task when a flag
 * unpacked from theValue calls for it.
 */
#include "tasks/task_token.h"

#include "items/item_locker.h"
#include "tasks/task.h"

// 0x00010000 sets only myDeleteOnReset, 0x00000001 only myDeleteWithToken.
zSMTaskToken::zSMTaskToken(const zOID& theTask, uint32_t theValue)
    : myDeleteWithToken(uint16_t(theValue)), myDeleteOnReset(uint16_t(theValue >> 16)), myTaskzOID(theTask)
{
}

zSMTaskToken::~zSMTaskToken()
{
    if (myDeleteWithToken != 0 && !myTaskzOID.IsNull() && myTaskzOID.IsAvailable())
        myTaskzOID.DeletePartFromStore(kPrimaryIndex);
}

void zSMTaskToken::SetStatus(uint16_t theStatus)
{
    if (myTaskzOID.IsNull())
        return;
    zItemLocker locker(myTaskzOID);
    auto* task = locker.GetPtrAs<zSMTask>();
    if (!task)
        return;
    // Read before the change, because only a move into kNew deletes; a task already new stays.
    const uint16_t old = task->GetStatus();
    task->SetStatus(theStatus);
    if (theStatus == zSMTask::kNew && old != zSMTask::kNew && myDeleteOnReset != 0 && !task->IsKeptWhenLeaving()) {
        // The lock is dropped before the deletion. Clearing the id then turns later SetStatus
        // calls and the destructor's deletion into no-ops.
        locker.Unlock();
        myTaskzOID.DeletePartFromStore(kPrimaryIndex);
        myTaskzOID.Clear();
    }
    myRunning = theStatus == zSMTask::kRunning ? 1 : 0;
}
