/*
 * Supplies the default steps, which end a chore that overrides neither, and posts a chore's notice
 * as a framing event.
 */
#include "platform/frame/chore.h"

#include "platform/frame/frame_event.h"

void cChore::DoStep(uint32_t, StepAnswer& theAnswer)
{
    DoStep(theAnswer);
}

void cChore::DoStep(StepAnswer& theAnswer)
{
    theAnswer.myAnswer = Finished;
}

void cChore::SendNotice(uint32_t theArgument)
{
    myNotice.myArgument = theArgument;
    cFrameEvent(myNotice.myCode, myNotice.myTarget, static_cast<intptr_t>(theArgument)).Post();
}
