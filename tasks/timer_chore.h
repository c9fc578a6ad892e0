#pragma once
// zTimerChore: a timer that, each time its interval has elapsed, delivers one command to a target
// as if a button had been pressed. Its maker deletes it as soon as what it answers for is done.

#include "platform/ui/timer.h"

#include <cstdint>

class cBureaucrat;

class zTimerChore : public cTimer {
    OV_CLASS(zTimerChore, cTimer)

    zTimerChore(uint32_t theIntervalMs, uint16_t theCommand, cBureaucrat* theTarget, cView* theOwner)
        : cTimer(theOwner, theIntervalMs), myTarget(theTarget), myCommand(theCommand) {}

    // Hands the command to the target (no argument, word 1); answers 1.
    int Fire() override;
    uint16_t GetCommand() const { return myCommand; }

private:
    cBureaucrat* myTarget;   // not owned
    uint16_t myCommand;
};
