#pragma once
// Shared by the messages that keep a pending task.

#include "items/folder.h"
#include "items/item_locker.h"
#include "tasks/task.h"
#include "tasks/task_manager.h"

// Takes theTask out of the task list that holds it, when both are in the store.
inline void RemoveFromItsTaskList(const zOID& theTask)
{
    zOID listID;
    {
        zItemLocker locker(theTask);
        auto* task = locker.GetPtrAs<zSMTask>();
        if (!task)
            return;
        listID = task->GetTaskList();
    }
    zItemLocker list(listID);
    if (auto* manager = list.GetPtrAs<zSMTaskManager>())
        manager->RemoveTask(theTask);
}

// A message whose send or upload is given up leaves Outgoing Mail: into Drafts first with
// theToDrafts (the task left alone), else with its task taken out of its list. Into Drafts
// before out of Outgoing Mail, so the message is never left in no folder.
inline void GiveUpSend(const zOID& theMessage, const zOID& theTask, bool theToDrafts)
{
    if (theToDrafts) {
        zItemLocker drafts(kMailDraftsFolderzOID);
        if (auto* folder = drafts.GetPtrAs<zFolder>())
            folder->AddChild(theMessage, kNullzOID, 1);
    } else {
        RemoveFromItsTaskList(theTask);
    }
    zItemLocker outgoing(kMailOutgoingFolderzOID);
    if (auto* folder = outgoing.GetPtrAs<zFolder>())
        folder->RemoveChild(theMessage);
}
