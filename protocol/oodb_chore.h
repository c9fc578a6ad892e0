#pragma once
// zOODBChore: the program's one gate over the comm queues. Its serial-operation counter is
// raised while a message is being linearized, while a completion step runs and while a circuit
// closes; a completion that meets the counter, a busy circuit or the circuit manager's hold waits
// in the deferred list and is posted again, once, when the gates open. It starts the next entry
// of a circuit (RunQueue): housekeeping first, then the write of the window the user is looking
// at, then the highest priority.

#include <cstdint>
#include <memory>
#include <vector>

class zCircuitKeeper;
class zDBCommQueueEntry;

class zOODBChore {
public:
    // The gate; made on first use, deleted with the circuit manager.
    static zOODBChore& Get();
    static void Delete();
    static bool Exists();

    void Dispatch(zDBCommQueueEntry& theEntry);
    int RunQueue(zCircuitKeeper& theCircuit);

    void Raise() { ++myCounter; }
    // Lowers the counter; when it reaches 0 the deferred completions are posted again.
    void Lower();
    uint16_t GetCounter() const { return myCounter; }

    // Posts theEntry's completion to the application (once it has completed).
    static void Post(zDBCommQueueEntry& theEntry);
    // Posts the deferred completions again while no gate is closed.
    void RepostDeferred();
    void Forget(const zDBCommQueueEntry* theEntry);
    // The posted completions of theEntry, deleted before they ran, lapse.
    static void ForgetPosted(const zDBCommQueueEntry* theEntry);
    size_t GetDeferredCount() const { return myDeferred.size(); }

private:
    zDBCommQueueEntry* FindNextToStart(zCircuitKeeper& theCircuit) const;
    bool IsGated(const zDBCommQueueEntry& theEntry) const;
    void Step(zDBCommQueueEntry& theEntry);

    uint16_t myCounter = 0;
    std::vector<zDBCommQueueEntry*> myDeferred;   // not owned: the queues own their entries
};
