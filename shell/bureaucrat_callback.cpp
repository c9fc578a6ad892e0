/*
 * Turns a callback's code into a command for its target, if any.
 */
#include "shell/bureaucrat_callback.h"

#include "platform/ui/bureaucrat.h"

void zBureaucratCallback::Invoke(uint16_t theCode)
{
    if (myTarget)
        myTarget->HandleCommand(theCode, this, 1);
}
