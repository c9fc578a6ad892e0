#pragma once
// A piece of idle-time work. Once handed to the chore scheduler it is owned by it: the scheduler
// calls DoStep between messages, one step at a time, and acts on the answer of each step.
//
// Step answers: 0 and 3 end the chore, 1 sleeps until a notice wakes it, 2 asks for the next step
// soon, 4 waits for the delay given with it (in units of 10 ms). The answer is preset to 2 before
// every step, so a step that writes no answer is called again.
//
// Priority words: a lower number runs first. The kinds 1 (high), 0 (the default) and 2 (low) sit
// before 4, between 6 and 7, and after 9 on that scale: one scheduler serves both kinds of chore,
// so the lower numbers always run first and the store's chores cannot starve the pod chores.

#include "platform/core/object.h"

#include <cstdint>

class cChore : public cObject {
    OV_CLASS(cChore, cObject)

    enum Answer : uint16_t { Finished = 0, Sleep = 1, Again = 2, Ended = 3, Wait = 4 };
    enum Priority : uint16_t { DefaultPriority = 0, HighPriority = 1, LowPriority = 2 };
    static constexpr uint32_t kDelayUnitMs = 10;
    // The framing event that carries a chore's notice to the chore it wakes.
    static constexpr uint16_t kWakeUpNotice = 1537;

    // What a step answers; myDelay is read with Wait only.
    struct StepAnswer {
        uint16_t myAnswer = Again;
        uint16_t myDelay = 0;
    };

    // The notice a chore sends: its code, the wake-up id of the chore it is meant for, an argument.
    // Wake-up ids are 16-bit, as they travel in the word parameter of a window message.
    struct Notice {
        uint16_t myCode = 0;
        uint16_t myTarget = 0;
        uint32_t myArgument = 0;
    };

    cChore() = default;
    cChore(const cChore&) = delete;
    cChore& operator=(const cChore&) = delete;
    ~cChore() override = default;

    // The chore's own readiness answer for those who ask it; the base answers true. The scheduler
    // does not gate steps on it (chores that answer 0 here still run).
    virtual bool Poll() { return true; }

    // One step. The scheduler calls the two-argument form with the argument of the notice that woke
    // the chore (0 when none did); its default calls the one-argument form, whose default ends.
    virtual void DoStep(uint32_t theWakeArgument, StepAnswer& theAnswer);
    virtual void DoStep(StepAnswer& theAnswer);

    // Called once when the chore ends: after its final answer, after a failed step, or at StopAll.
    virtual void Stop() {}

    uint16_t GetPriority() const { return myPriority; }
    void SetPriority(uint16_t thePriority) { myPriority = thePriority; }
    Notice& GetNotice() { return myNotice; }
    const Notice& GetNotice() const { return myNotice; }
    uint16_t GetWakeUpId() const { return myWakeUpId; }
    void SetWakeUpId(uint16_t theId) { myWakeUpId = theId; }

    // Sends the chore's notice with theArgument: posted as the framing event of the notice's code,
    // it wakes the chore registered for the notice's target with theArgument as its wake argument.
    void SendNotice(uint32_t theArgument);

protected:
    uint16_t myPriority = DefaultPriority;
    Notice myNotice;
    uint16_t myWakeUpId = 0;
};
