#include "platform/frame/chore_scheduler.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

namespace {

uint64_t SteadyNowMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The place of a priority word in the running order: twice the word, with the three kinds put
// between the numbered priorities (1 before 4, 0 between 6 and 7, 2 after 9).
uint32_t RankOf(uint16_t thePriority)
{
    switch (thePriority) {
    case cChore::HighPriority:    return 7;
    case cChore::DefaultPriority: return 13;
    case cChore::LowPriority:     return 19;
    default:                      return 2u * thePriority;
    }
}

} // namespace

struct cChoreScheduler::Entry {
    enum class State { Due, Waiting, Sleeping, Retired };

    std::unique_ptr<cChore> myChore;
    State myState = State::Due;
    uint64_t myDueMs = 0;
    uint64_t myRound = 0;      // the round in which it last ran
    uint64_t mySequence = 0;   // the order of handing over
    uint32_t myWakeArgument = 0;
    bool myHasWakeUp = false;   // a wake-up came that the next step takes
    bool myIsInStep = false;
    bool myIsWakeUpRegistered = false;
};

cChoreScheduler::cChoreScheduler() : myClock(SteadyNowMs) {}

cChoreScheduler::cChoreScheduler(Clock theClock) : myClock(std::move(theClock)) {}

cChoreScheduler::~cChoreScheduler()
{
    StopAll();
}

void cChoreScheduler::SetClock(Clock theClock)
{
    myClock = theClock ? std::move(theClock) : Clock(SteadyNowMs);
}

cChore* cChoreScheduler::Schedule(std::unique_ptr<cChore> theChore)
{
    if (!theChore)
        return nullptr;
    Entry& entry = myEntries.emplace_back();
    entry.myChore = std::move(theChore);
    entry.mySequence = ++mySequence;
    return entry.myChore.get();
}

cChoreScheduler::Entry* cChoreScheduler::Find(const cChore* theChore)
{
    for (Entry& entry : myEntries)
        if (entry.myChore.get() == theChore && entry.myState != Entry::State::Retired)
            return &entry;
    return nullptr;
}

bool cChoreScheduler::Contains(const cChore* theChore) const
{
    return const_cast<cChoreScheduler*>(this)->Find(theChore) != nullptr;
}

size_t cChoreScheduler::GetChoreCount() const
{
    size_t count = 0;
    for (const Entry& entry : myEntries)
        count += entry.myState != Entry::State::Retired;
    return count;
}

// The due chore that runs next: one not yet run in this round, best rank first, then the oldest.
// When every due chore has had its step in this round, the next round begins.
cChoreScheduler::Entry* cChoreScheduler::FindDue(uint64_t theNow)
{
    for (int pass = 0; pass < 2; ++pass) {
        Entry* best = nullptr;
        bool anyDue = false;
        for (Entry& entry : myEntries) {
            if (entry.myIsInStep)
                continue;
            if (entry.myState == Entry::State::Waiting && entry.myDueMs <= theNow)
                entry.myState = Entry::State::Due;
            if (entry.myState != Entry::State::Due)
                continue;
            anyDue = true;
            if (entry.myRound >= myRound)
                continue;
            if (!best || RankOf(entry.myChore->GetPriority()) < RankOf(best->myChore->GetPriority()))
                best = &entry;
        }
        if (best || !anyDue)
            return best;
        ++myRound;
    }
    return nullptr;
}

bool cChoreScheduler::HasDueChore() const
{
    const uint64_t now = myClock();
    for (const Entry& entry : myEntries) {
        if (entry.myIsInStep)
            continue;
        if (entry.myState == Entry::State::Due || (entry.myState == Entry::State::Waiting && entry.myDueMs <= now))
            return true;
    }
    return false;
}

uint64_t cChoreScheduler::GetMsUntilDue() const
{
    const uint64_t now = myClock();
    uint64_t soonest = kNever;
    for (const Entry& entry : myEntries) {
        if (entry.myIsInStep)
            continue;
        if (entry.myState == Entry::State::Due)
            return 0;
        if (entry.myState == Entry::State::Waiting)
            soonest = std::min(soonest, entry.myDueMs <= now ? 0 : entry.myDueMs - now);
    }
    return soonest;
}

cChoreScheduler::Step cChoreScheduler::RunStep()
{
    const uint64_t now = myClock();
    Entry* entry = FindDue(now);
    if (!entry) {
        RemoveRetired();
        return GetMsUntilDue() == kNever ? Step::Idle : Step::Waiting;
    }

    entry->myRound = myRound;
    const uint32_t wakeArgument = std::exchange(entry->myWakeArgument, 0);
    entry->myHasWakeUp = false;
    cChore::StepAnswer answer;   // preset to 2: a step that writes no answer is called again
    entry->myIsInStep = true;
    try {
        entry->myChore->DoStep(wakeArgument, answer);
    } catch (...) {
        entry->myIsInStep = false;
        entry->myState = Entry::State::Retired;
        // The failed chore ends here; its own stop failing must not hide the first failure.
        try {
            entry->myChore->Stop();
        } catch (...) {
        }
        RemoveRetired();
        throw;
    }
    entry->myIsInStep = false;

    if (entry->myState != Entry::State::Retired) {
        switch (answer.myAnswer) {
        case cChore::Sleep:
            // A wake-up that came during the step is not lost: the chore is due again at once.
            entry->myState = entry->myHasWakeUp ? Entry::State::Due : Entry::State::Sleeping;
            break;
        case cChore::Again:
            entry->myState = Entry::State::Due;
            break;
        case cChore::Wait:
            entry->myState = Entry::State::Waiting;
            entry->myDueMs = myClock() + uint64_t(answer.myDelay) * cChore::kDelayUnitMs;
            break;
        default:   // 0 finished, 3 and anything unknown end the chore
            entry->myState = Entry::State::Retired;
            break;
        }
    }
    if (entry->myState == Entry::State::Retired) {
        auto it = myEntries.begin();
        while (&*it != entry)
            ++it;
        Retire(it);
    }
    RemoveRetired();
    return Step::Ran;
}

// Stops a chore that has ended. Its stop runs before the entry goes, so a stop that hands over
// new chores or looks at the scheduler finds it consistent. A chore inside its step is stopped
// once that step has returned.
void cChoreScheduler::Retire(std::list<Entry>::iterator theEntry)
{
    theEntry->myState = Entry::State::Retired;
    if (!theEntry->myIsInStep)
        theEntry->myChore->Stop();
}

// Destroys the retired chores, except one still inside its step (a nested loop runs the
// scheduler); it goes once the outer step returns. Destructors may hand over new chores.
void cChoreScheduler::RemoveRetired()
{
    for (auto it = myEntries.begin(); it != myEntries.end();) {
        if (it->myState == Entry::State::Retired && !it->myIsInStep) {
            std::unique_ptr<cChore> chore = std::move(it->myChore);
            it = myEntries.erase(it);
            chore.reset();
        } else {
            ++it;
        }
    }
}

void cChoreScheduler::StopAll()
{
    // Chores handed over by the stop or the destructor of another are stopped too.
    for (;;) {
        bool stoppedAny = false;
        for (auto it = myEntries.begin(); it != myEntries.end(); ++it) {
            if (it->myState == Entry::State::Retired)
                continue;
            stoppedAny = true;
            Retire(it);
        }
        RemoveRetired();
        if (!stoppedAny)
            break;
    }
}

uint16_t cChoreScheduler::NewWakeUpId()
{
    auto isHeld = [this](uint16_t theId) {
        for (const Entry& entry : myEntries)
            if (entry.myState != Entry::State::Retired && entry.myChore->GetWakeUpId() == theId)
                return true;
        return false;
    };
    for (uint32_t tries = 0; tries < 0xFFFF; ++tries) {
        const uint16_t id = myNextWakeUpId++;
        if (myNextWakeUpId == 0)
            myNextWakeUpId = 1;   // 0 stays "no id"
        if (id != 0 && !isHeld(id))
            return id;
    }
    throw std::length_error("every wake-up id is held by a chore");
}

void cChoreScheduler::RegisterWakeUp(cChore& theChore)
{
    if (Entry* entry = Find(&theChore))
        entry->myIsWakeUpRegistered = true;
}

bool cChoreScheduler::WakeUp(uint16_t theId, uint32_t theArgument)
{
    if (theId == 0)
        return false;
    for (Entry& entry : myEntries) {
        if (entry.myState == Entry::State::Retired || !entry.myIsWakeUpRegistered)
            continue;
        if (entry.myChore->GetWakeUpId() != theId)
            continue;
        entry.myWakeArgument = theArgument;
        entry.myHasWakeUp = true;
        if (entry.myState == Entry::State::Sleeping)
            entry.myState = Entry::State::Due;
        return true;
    }
    return false;
}

cChoreScheduler& GetChoreScheduler()
{
    static cChoreScheduler theScheduler;
    return theScheduler;
}
