/*
 * Queues a download for the connection helper and ties its end to a waiting dialog. QueueDownload
 * makes a replicate task, registers the dialog as its watcher and puts it into the system task
 * list; the returned object ends the watch when destroyed, and Withdraw also takes the task back.
 */
#include "tasks/connect_download.h"

#include "items/item_locker.h"
#include "protocol/connection_helper.h"
#include "tasks/replicate_task.h"
#include "tasks/task_manager.h"

#include <memory>

namespace {

class zConnectDownload : public zPendingDownload {
public:
    zConnectDownload(const zOID& theTask, cBureaucrat* theTarget) : myTask(theTask), myTarget(theTarget) {}
    ~zConnectDownload() override { zSMTaskManager::ForgetWatcher(myTarget); }

    void Withdraw() override
    {
        // Forgotten first, so that the target is no longer watching when the task is removed.
        zSMTaskManager::ForgetWatcher(myTarget);
        {
            zItemLocker locker(kSystemTaskManagerzOID);
            if (auto* list = locker.GetPtrAs<zSMTaskManager>())
                list->RemoveTask(myTask);
        }
        // Its token deletes it as it leaves; a task that never got into the list goes here.
        if (myTask.IsAvailable())
            myTask.DeleteFromStore(zOID::Removal::WithItem);
    }

private:
    zOID myTask;
    cBureaucrat* myTarget;   // not owned
};

std::unique_ptr<zPendingDownload> QueueDownload(const zOID& theItem, uint16_t theFlags, cBureaucrat* theTarget)
{
    const zOID task = zSMReplicateTask::Create(theItem, theFlags, 0, false, 0);
    if (task.IsNull())
        return nullptr;
    // Made before the watcher is registered, so that each way out from here ends the watch through
    // the destructor.
    auto download = std::make_unique<zConnectDownload>(task, theTarget);
    zItemLocker locker(kSystemTaskManagerzOID);
    auto* list = locker.GetPtrAs<zSMTaskManager>();
    if (list) {
        zSMTaskManager::WatchTask(task, theTarget, zConnectionHelper::kWaitOver);
        list->InsertToken(std::make_unique<zSMTaskToken>(task, zSMTaskManager::kDeleteOnReset), true);
    }
    // A list that did not take the task counts as failure, like a missing list.
    if (!list || list->IndexOf(task) < 0) {
        // Withdraw locks the list itself and may delete the task, so this lock goes first.
        locker.Unlock();
        download->Withdraw();
        return nullptr;
    }
    return download;
}

} // namespace

void InstallConnectDownloads() { zConnectionHelper::SetDownloadTaskHook(QueueDownload); }

void UninstallConnectDownloads() { zConnectionHelper::SetDownloadTaskHook({}); }
