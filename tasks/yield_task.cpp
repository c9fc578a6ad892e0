/*
 * Passes the turn from the system task list to another one: creation can suspend that list, and
 * the run resumes it.
 */
#include "tasks/yield_task.h"

#include "items/item_locker.h"
#include "tasks/new_object_p.h"
#include "tasks/task_manager.h"

zOID zSMYieldTask::Create(const zOID& theList, std::string_view theName, Options theOptions, bool theSuspend)
{
    const zOID made = AddNewObject(std::make_unique<zSMYieldTask>(theList, theName, theOptions));
    // The list is suspended once the task exists, since this task's run is what resumes it.
    if (!made.IsNull() && theSuspend) {
        zItemLocker locker(theList);
        if (auto* list = locker.GetPtrAs<zSMTaskManager>())
            list->Suspend();
    }
    return made;
}

void zSMYieldTask::Run()
{
    {
        // The system list's work is done: the toolbar shows the Task List's from here on.
        zItemLocker locker(kSystemTaskManagerzOID);
        if (auto* system = locker.GetPtrAs<zSMTaskManager>())
            system->HideToolbarStatus();
    }
    {
        // The task's item is the list given to Create.
        zItemLocker locker(GetItemzOID());
        if (auto* list = locker.GetPtrAs<zSMTaskManager>())
            list->Resume();
    }
    SetStatus(kCompleted);
}
