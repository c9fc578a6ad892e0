/*
 * Starts the replication of the mail top folder as a task with a fixed id. Run locks the folder,
 * asks it to replicate and waits on the waiter it gets; without one, the status alone decides the
 * end.
 */
#include "tasks/check_mail_task.h"

#include "items/item.h"
#include "items/item_locker.h"
#include "platform/frame/kes_general.h"
#include "protocol/replicate_parameters.h"
#include "tasks/new_object_p.h"

#include <exception>

zSMCheckMailTask::zSMCheckMailTask() : zSMTask(kCheckMailTaskzOID, "Check Mail", kMailTopFolderzOID, {true, false, true}) {}

zOID zSMCheckMailTask::Create() { return AddNewObject(std::make_unique<zSMCheckMailTask>()); }

void zSMCheckMailTask::Run()
{
    constexpr uint16_t kReplicateMode = 2;
    try {
        zWaiter* waiter = nullptr;
        uint16_t status = 0;
        {
            // The block ends the folder's lock before the task starts to wait or ends.
            zItemLocker locker(GetItemzOID());
            auto* folder = locker.GetPtrAs<zItem>();
            if (!folder) {
                SetStatus(kFailed);
                return;
            }
            zReplicateParameters parameters(zReplicateParameters::ExtentToFlags(3) | zReplicateParameters::DepthToFlags(2), 1);
            waiter = folder->StartReplication(parameters, status, kReplicateMode);
        }
        // No waiter and status 0 means there is nothing to wait for, so the task finishes inside
        // Run; any other status fails it.
        if (waiter)
            WaitFor(*waiter, 0);
        else if (status == 0)
            FinishInRun(status);
        else
            SetStatus(kFailed);
    } catch (const std::exception&) {
        SetStatus(kFailed);
    }
}
