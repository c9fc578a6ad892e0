/*
 * Turns each timer tick into one command, or none without a target.
 */
#include "tasks/timer_chore.h"

#include "platform/ui/bureaucrat.h"

int zTimerChore::Fire()
{
    if (myTarget)
        myTarget->HandleCommand(myCommand, nullptr, 1);
    return 1;
}
