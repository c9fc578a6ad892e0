#include "protocol/oodb_chore.h"

#include "platform/ui/application.h"
#include "platform/ui/postable.h"
#include "protocol/circuit_keeper.h"
#include "protocol/circuit_manager.h"
#include "protocol/db_comm_queue_entry.h"
#include "protocol/status_response.h"

#include <algorithm>
#include <deque>

namespace {

std::unique_ptr<zOODBChore> theGate;

// Completions wait here in the order they came, each lapsing when its entry is deleted first.
// One posted pump dispatches them, also those that come while it runs, up to kPumpBatch; then it
// posts itself again, so that the window system's events get their turn. A message that arrives
// makes two completions (its pending data, its read), and the next is often there at once: one
// trip through the application's queue for each would make the loop's round the cost of a download.
constexpr size_t kPumpBatch = 256;
std::deque<std::weak_ptr<zDBCommQueueEntry*>> theReady;
bool theIsPumpPosted = false;

class cCompletionPump : public cPostable {
public:
    // A pump that goes with its application's queue takes the waiting completions with it, as
    // each one's own posting would have gone.
    ~cCompletionPump() override
    {
        if (!myIsPosted)
            return;
        theIsPumpPosted = false;
        theReady.clear();
    }

    int Run() override
    {
        myIsPosted = false;
        theIsPumpPosted = false;
        // Also when a dispatch throws: the completions after it still get their turn.
        struct cRepost {
            ~cRepost()
            {
                if (!theReady.empty())
                    PostPump();
            }
        } repost;
        for (size_t done = 0; done < kPumpBatch && !theReady.empty(); ++done) {
            std::shared_ptr<zDBCommQueueEntry*> entry = theReady.front().lock();
            theReady.pop_front();
            if (entry && zOODBChore::Exists())
                zOODBChore::Get().Dispatch(**entry);
        }
        return 1;
    }

    static void PostPump()
    {
        if (theIsPumpPosted)
            return;
        cApplication* app = cApplication::GetCurrent();
        if (!app) {
            cCompletionPump().Run();
            return;
        }
        auto pump = std::make_unique<cCompletionPump>();
        pump->myIsPosted = true;
        theIsPumpPosted = true;
        app->PostLater(std::move(pump));
    }

private:
    bool myIsPosted = false;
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
    theReady.push_back(theEntry.GetHandle());
    cCompletionPump::PostPump();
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
        circuit->SetFlag(zCircuitKeeper::kBusy);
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
    theCircuit.SetFlag(zCircuitKeeper::kBusy);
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
