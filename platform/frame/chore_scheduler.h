#pragma once
// The one chore scheduler: runs the chores handed to it in idle time, one step at a time.
// The application runs it from its idle hook; a program without windows from its own loop; tests
// through a driver that steps until idle.
//
// Policy: every due chore gets one step per round; within a round the chores run in the order of
// their priority (see chore.h), then in the order they were handed over. So the order follows the
// priorities and a chore that keeps answering 2 delays the others by one step at most, never for
// good. A chore whose step throws is stopped and destroyed, and the failure is passed on to the
// caller of RunStep.

#include "platform/frame/chore.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

class cChoreScheduler {
public:
    // Milliseconds on a monotonic clock; tests install their own.
    using Clock = std::function<uint64_t()>;
    enum class Step { Ran, Waiting, Idle };   // Waiting: chores wait for a delay; Idle: none is due or waiting
    static constexpr uint64_t kNever = UINT64_MAX;

    cChoreScheduler();
    explicit cChoreScheduler(Clock theClock);
    cChoreScheduler(const cChoreScheduler&) = delete;
    cChoreScheduler& operator=(const cChoreScheduler&) = delete;
    ~cChoreScheduler();   // stops and destroys every chore

    // Hands a chore over in one call, so no chore is ever made without being scheduled; it is
    // due at once. Answers the chore, which the scheduler now owns.
    cChore* Schedule(std::unique_ptr<cChore> theChore);

    // Runs one step of the next due chore. A chore in the middle of its step (a modal loop inside a
    // step runs the scheduler again) is not stepped again until that step has returned.
    Step RunStep();
    bool HasDueChore() const;
    // Milliseconds until the next waiting chore falls due: 0 when one is due, kNever when none waits.
    uint64_t GetMsUntilDue() const;
    size_t GetChoreCount() const;
    bool Contains(const cChore* theChore) const;

    // Stops and destroys every chore (at exit). A chore in the middle of its step goes when its step
    // returns.
    void StopAll();

    // The wake-up registry: a fresh id (1 to 65535, none that a living chore holds), a chore
    // registered under its wake-up id, and the wake-up that a chore's notice brings (answers
    // false when no chore is registered for the id).
    uint16_t NewWakeUpId();
    void RegisterWakeUp(cChore& theChore);
    bool WakeUp(uint16_t theId, uint32_t theArgument);

    void SetClock(Clock theClock);
    uint64_t GetNowMs() const { return myClock(); }

private:
    struct Entry;
    Entry* FindDue(uint64_t theNow);
    Entry* Find(const cChore* theChore);
    void Retire(std::list<Entry>::iterator theEntry);
    void RemoveRetired();

    std::list<Entry> myEntries;
    Clock myClock;
    uint64_t myRound = 1;
    uint64_t mySequence = 0;
    uint16_t myNextWakeUpId = 1;
};

// The program's scheduler (the application's chore registry).
cChoreScheduler& GetChoreScheduler();
