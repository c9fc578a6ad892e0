#include "messaging/library_msg.h"

#include "messaging/pending_task_p.h"

void zLibraryMsg::SetPendingTaskzOID(const zOID& theTask)
{
    myPendingTaskzOID = theTask;
    SetStateFlags(kChanged, true);
}

void zLibraryMsg::CancelPendingTask(bool theKeep)
{
    const zOID task = myPendingTaskzOID;
    if (!theKeep && !task.IsNull())
        RemoveFromItsTaskList(task);
    SetPendingTaskzOID(zOID());
}

void zLibraryMsg::CancelSend(bool theToDrafts)
{
    if (myPendingTaskzOID.IsNull())
        return;
    const zOID task = myPendingTaskzOID;
    SetPendingTaskzOID(zOID());
    GiveUpSend(GetzOID(), task, theToDrafts);
}
