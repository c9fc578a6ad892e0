#include "protocol/oodb_chore.h"

#include "platform/ui/application.h"
#include "platform/ui/postable.h"
#include "protocol/circuit_keeper.h"
#include "protocol/circuit_manager.h"
#include "protocol/db_comm_queue_entry.h"
#include "protocol/status_response.h"

#include <algorithm>

namespace {

std::unique_ptr<zOODBChore> theGate;

// An entry's completion on its way through the application's queue; it lapses when the entry is
// deleted first.
class cPostedCompletion : public cPostable {
public:
    explicit cPostedCompletion(std::weak_ptr<zDBCommQueueEntry*> theEntry) : myEntry(std::move(theEntry)) {}
    int Run() override
    {
        if (std::shared_ptr<zDBCommQueueEntry*> entry = myEntry.lock(); entry && zOODBChore::Exists())
            zOODBChore::Get().Dispatch(**entry);
        return 1;
    }
private:
    std::weak_ptr<zDBCommQueueEntry*> myEntry;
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
    auto posted = std::make_unique<cPostedCompletion>(theEntry.GetHandle());
    if (cApplication* app = cApplication::GetCurrent())
        app->PostLater(std::move(posted));
    else
        posted->Run();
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
