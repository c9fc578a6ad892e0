#include "protocol/oodb_chore.h"

#include "platform/ui/application.h"
#include "platform/ui/postable.h"
#include "protocol/circuit_keeper.h"
#include "protocol/circuit_manager.h"
#include "protocol/db_comm_queue_entry.h"
#include "protocol/status_response.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace {

std::unique_ptr<zOODBChore> theGate;

// A posted pump dispatches completions in the order they came, each lapsing when its entry is
// deleted first. A completion joins the pump that was posted last while nothing has been posted
// after it, or the pump that is running while nothing waits in the application's queue and no
// loop runs inside one of its dispatches; otherwise it gets a pump of its own at the queue's end.
// So a completion never overtakes anything posted before it, and those that come while a pump
// runs (an arriving message makes two, its pending data and its read, and the next message is
// often there at once) are dispatched in the same round instead of a round of the loop each.
// A pump's round ends when its completions do: the channel's queue and the line's output are
// bounded, so the window system's events soon get their turn.
class cCompletionPump : public cPostable {
public:
    cCompletionPump() { theLive.push_back(this); }
    ~cCompletionPump() override
    {
        if (theOpen == this)
            theOpen = nullptr;
        theLive.erase(std::remove(theLive.begin(), theLive.end(), this), theLive.end());
        // A pump that goes unrun (with its application's queue) takes its completions with it.
        for (zDBCommQueueEntry* entry : myBatch)
            if (entry)
                entry->DropPosting();
    }

    // Posts theEntry's completion: with the open pump, or with a new one.
    static void Post(zDBCommQueueEntry& theEntry)
    {
        theEntry.AddPosting();
        cApplication* app = cApplication::GetCurrent();
        if (!app) {
            cCompletionPump pump;
            pump.myBatch.push_back(&theEntry);
            pump.Run();
            return;
        }
        if (theOpen && theOpen->CanTakeMore(*app)) {
            theOpen->myBatch.push_back(&theEntry);
            return;
        }
        PostNew({&theEntry}, *app);
    }

    // theEntry is being deleted: its places in the pumps lapse.
    static void Forget(const zDBCommQueueEntry* theEntry)
    {
        for (cCompletionPump* pump : theLive)
            std::replace(pump->myBatch.begin(), pump->myBatch.end(), const_cast<zDBCommQueueEntry*>(theEntry),
                         static_cast<zDBCommQueueEntry*>(nullptr));
    }

    int Run() override
    {
        cApplication* app = cApplication::GetCurrent();
        myRunDepth = app ? app->GetStepDepth() : 0;
        // After a dispatch that throws, the completions left keep a turn, at the queue's end.
        struct cRest {
            cCompletionPump& myPump;
            ~cRest()
            {
                if (theOpen == &myPump)
                    theOpen = nullptr;
                if (cApplication* app = cApplication::GetCurrent(); app && !myPump.myBatch.empty())
                    PostNew(std::exchange(myPump.myBatch, {}), *app);
            }
        } rest{*this};
        while (!myBatch.empty()) {
            zDBCommQueueEntry* entry = myBatch.front();
            myBatch.pop_front();
            if (!entry)
                continue;
            entry->DropPosting();
            if (zOODBChore::Exists())
                zOODBChore::Get().Dispatch(*entry);
        }
        return 1;
    }

private:
    static void PostNew(std::deque<zDBCommQueueEntry*> theBatch, cApplication& theApp)
    {
        auto pump = std::make_unique<cCompletionPump>();
        pump->myBatch = std::move(theBatch);
        theOpen = pump.get();
        theApp.PostLater(std::move(pump));
    }

    bool CanTakeMore(const cApplication& theApp) const
    {
        if (myRunDepth < 0)
            return theApp.IsLastPosted(this);
        return !theApp.HasPosted() && theApp.GetStepDepth() == myRunDepth;
    }

    static inline cCompletionPump* theOpen = nullptr;   // the pump a new completion may join
    static inline std::vector<cCompletionPump*> theLive;   // every pump, run or waiting
    // Not owned: an entry deleted first is forgotten here (null), so its completion lapses.
    std::deque<zDBCommQueueEntry*> myBatch;
    int myRunDepth = -1;   // the loop's depth while the pump runs
};

// Raised for the life of a completion step.
class cCounterRaised {
public:
    explicit cCounterRaised(zOODBChore& theGate) : myGate(theGate) { myGate.Raise(); }
    ~cCounterRaised() { myGate.Lower(); }
    cCounterRaised(const cCounterRaised&) = delete;
    cCounterRaised& operator=(const cCounterRaised&) = delete;
private:
    zOODBChore& myGate;
};

}   // namespace

zOODBChore& zOODBChore::Get()
{
    if (!theGate)
        theGate = std::make_unique<zOODBChore>();
    return *theGate;
}

void zOODBChore::Delete()
{
    theGate.reset();
}

bool zOODBChore::Exists()
{
    return theGate != nullptr;
}

void zOODBChore::Post(zDBCommQueueEntry& theEntry)
{
    cCompletionPump::Post(theEntry);
}

void zOODBChore::ForgetPosted(const zDBCommQueueEntry* theEntry)
{
    cCompletionPump::Forget(theEntry);
}

void zOODBChore::Forget(const zDBCommQueueEntry* theEntry)
{
    myDeferred.erase(std::remove(myDeferred.begin(), myDeferred.end(), theEntry), myDeferred.end());
}

bool zOODBChore::IsGated(const zDBCommQueueEntry& theEntry) const
{
    const zCircuitKeeper* circuit = theEntry.GetCircuit();
    return zCircuitManager::IsHeld() || (circuit && circuit->HasFlag(zCircuitKeeper::kBusy)) || myCounter != 0;
}

void zOODBChore::Lower()
{
    if (myCounter > 0)
        --myCounter;
    if (myCounter == 0)
        RepostDeferred();
}

void zOODBChore::RepostDeferred()
{
    // Once each, when the gates have opened: a closed gate never makes completions circle.
    if (myCounter != 0 || zCircuitManager::IsHeld() || myDeferred.empty())
        return;
    std::vector<zDBCommQueueEntry*> waiting;
    waiting.swap(myDeferred);
    for (zDBCommQueueEntry* entry : waiting) {
        zCircuitKeeper* circuit = entry->GetCircuit();
        if (circuit && entry->GetError() == 0 && circuit->HasFlag(zCircuitKeeper::kClosed)
            && entry->GetKind() != zDBCommQueueEntry::kClose) {
            circuit->GetQueue().DeleteEntry(entry);
            continue;
        }
        Post(*entry);
    }
}

void zOODBChore::Dispatch(zDBCommQueueEntry& theEntry)
{
    zCircuitKeeper* circuit = theEntry.GetCircuit();
    if (!circuit)
        return;
    if (IsGated(theEntry)) {
        if (std::find(myDeferred.begin(), myDeferred.end(), &theEntry) == myDeferred.end())
            myDeferred.push_back(&theEntry);
        return;
    }
    if (theEntry.IsRunning() || !theEntry.IsIssued())
        return;
    std::exception_ptr failure;
    {
        cCounterRaised raised(*this);
        // Every step begins with a flag change of its own, and the finish clears the busy flag.
        circuit->SetFlagUntouched(zCircuitKeeper::kBusy);
        theEntry.SetRunning(true);
        try {
            Step(theEntry);
        } catch (...) {
            failure = std::current_exception();
        }
        // The finish runs also after a throw.
        circuit->ClearFlag(zCircuitKeeper::kBusy);
        theEntry.SetRunning(false);
        circuit->GetQueue().DeleteEntry(&theEntry);
        RunQueue(*circuit);
    }
    zCircuitManager* manager = zCircuitManager::Get();
    if (manager && manager->HasCircuit(circuit) && circuit->HasFlag(zCircuitKeeper::kClosed) && circuit->IsIdle())
        manager->RemoveCircuit(circuit);
    if (failure)
        std::rethrow_exception(failure);
}

void zOODBChore::Step(zDBCommQueueEntry& theEntry)
{
    zCircuitKeeper* circuit = theEntry.GetCircuit();
    if (theEntry.GetError() == 0) {
        theEntry.Run();
        return;
    }
    circuit->ClearFlag(theEntry.GetKind());
    if (theEntry.GetKind() != zDBCommQueueEntry::kClose && !circuit->HasFlag(zCircuitKeeper::kClosed))
        circuit->Abort();
    if (theEntry.GetKind() == zDBCommQueueEntry::kClose)
        circuit->SetFlag(zCircuitKeeper::kClosed);
    circuit->NotifyLocalStatus(zStatusResponseSM::kCircuitAborted);
}

int zOODBChore::RunQueue(zCircuitKeeper& theCircuit)
{
    RepostDeferred();
    if (!theCircuit.GetChannel() || theCircuit.HasFlag(zCircuitKeeper::kOpening | zCircuitKeeper::kClosing | zCircuitKeeper::kBusy))
        return 1;
    zDBCommQueueEntry* next = FindNextToStart(theCircuit);
    if (!next)
        return 1;
    if (next->IsAnswerExpected() && !theCircuit.GetAwaiting().Add(next->GetMessageNumber(), uint16_t(std::clamp<int16_t>(next->GetPriority(), 0, 7))))
        return 1;
    // The start sets its kind's flag, or the busy flag is cleared at once.
    theCircuit.SetFlagUntouched(zCircuitKeeper::kBusy);
    const int result = next->Start();
    theCircuit.ClearFlag(zCircuitKeeper::kBusy);
    return result;
}

zDBCommQueueEntry* zOODBChore::FindNextToStart(zCircuitKeeper& theCircuit) const
{
    const zCircuitManager* manager = zCircuitManager::Get();
    const intptr_t active = manager ? manager->GetActiveContext() : 0;
    zDBCommQueueEntry* first = nullptr;
    for (zDBCommQueueEntry* entry : theCircuit.GetQueue().GetEntries()) {
        if (entry->IsRunning())
            return nullptr;
        if (entry->IsIssued() || theCircuit.HasFlag(entry->GetKind()))
            continue;
        if (entry->GetPriority() > 7)
            return entry;
        if (active != 0 && entry->GetContext() == active)
            return entry;
        if (active == 0 && first)
            return first;
        if (!first)
            first = entry;
    }
    return first;
}
