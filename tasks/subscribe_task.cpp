#include "tasks/subscribe_task.h"

#include "tasks/new_object_p.h"

zOID zSMSubscribeTask::Create(const zOID& theItem, uint16_t theFlags, uint16_t thePriority)
{
    return AddNewObject(std::make_unique<zSMSubscribeTask>(theItem, theFlags, thePriority));
}
