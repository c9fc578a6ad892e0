/*
 * Keeps a circuit's entries sorted by priority and deletes or hands them over. An entry's
 * destructor unlinks it from its circuit's queue, so the deleting methods take the entry out and
 * clear its circuit first.
 */
#include "protocol/db_comm_queue.h"

#include "protocol/db_comm_queue_entry.h"
#include "protocol/oodb_chore.h"

#include <algorithm>

zDBCommQueue::~zDBCommQueue()
{
    while (!myEntries.empty()) {
        zDBCommQueueEntry* entry = myEntries.back();
        myEntries.pop_back();
        entry->ClearCircuit();
        delete entry;
    }
}

void zDBCommQueue::Insert(zDBCommQueueEntry* theEntry)
{
    // Strictly lower, so equals keep their order: a 3 queued into 5, 3, 3, 1 lands just before the
    // 1.
    auto at = std::find_if(myEntries.begin(), myEntries.end(),
                           [&](const zDBCommQueueEntry* e) { return e->GetPriority() < theEntry->GetPriority(); });
    myEntries.insert(at, theEntry);
}

bool zDBCommQueue::Holds(const zDBCommQueueEntry* theEntry) const
{
    return std::find(myEntries.begin(), myEntries.end(), theEntry) != myEntries.end();
}

void zDBCommQueue::DeleteEntry(zDBCommQueueEntry* theEntry)
{
    Unlink(theEntry);
    theEntry->ClearCircuit();
    delete theEntry;
}

uint16_t zDBCommQueue::CancelWrite(uint16_t theMessageNumber)
{
    auto found = std::find_if(myEntries.begin(), myEntries.end(),
                              [&](const zDBCommQueueEntry* e) { return e->GetMessageNumber() == theMessageNumber; });
    // Only the first match is considered; if it has already been issued, nothing is cancelled.
    if (found == myEntries.end() || (*found)->IsRunning() || (*found)->IsIssued())
        return 0;
    DeleteEntry(*found);
    return 1;
}

void zDBCommQueue::DeleteUnfinished(bool theOnlyIdle)
{
    // Collected first, because DeleteEntry changes the vector being walked. A running entry is
    // kept in both modes; one issued but not completed goes only when theOnlyIdle is false.
    std::vector<zDBCommQueueEntry*> doomed;
    for (auto it = myEntries.rbegin(); it != myEntries.rend(); ++it) {
        zDBCommQueueEntry* e = *it;
        if (!e->IsCompleted() && (!theOnlyIdle || (!e->IsRunning() && !e->IsIssued())) && !e->IsRunning())
            doomed.push_back(e);
    }
    for (zDBCommQueueEntry* e : doomed)
        DeleteEntry(e);
}

std::vector<zDBCommQueueEntry*> zDBCommQueue::TakeAll()
{
    std::vector<zDBCommQueueEntry*> all;
    all.swap(myEntries);
    return all;
}
