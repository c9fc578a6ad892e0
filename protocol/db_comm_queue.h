#pragma once
// zDBCommQueue: a circuit's entries, highest priority first, equal priorities in the order they
// were queued. The queue owns them: an entry leaves it deleted (DeleteEntry, CancelWrite, the
// clean-ups) or handed to another circuit (TakeAll).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class zDBCommQueueEntry;

class zDBCommQueue {
public:
    zDBCommQueue() = default;
    ~zDBCommQueue();
    zDBCommQueue(const zDBCommQueue&) = delete;
    zDBCommQueue& operator=(const zDBCommQueue&) = delete;

    // Before the first entry of lower priority.
    void Insert(zDBCommQueueEntry* theEntry);
    // Takes the entry out without deleting it.
    void Unlink(zDBCommQueueEntry* theEntry) { myEntries.erase(std::remove(myEntries.begin(), myEntries.end(), theEntry), myEntries.end()); }
    // Takes the entry out and deletes it (and its place in the gate's deferred list).
    void DeleteEntry(zDBCommQueueEntry* theEntry);
    // Deletes the first write with theMessageNumber when it is neither running nor issued: 1;
    // otherwise (also when there is none) 0.
    uint16_t CancelWrite(uint16_t theMessageNumber);
    // Deletes, from the last to the first, every entry not completed and, with theOnlyIdle, also
    // neither running nor issued.
    void DeleteUnfinished(bool theOnlyIdle);
    // Empties the queue without deleting; the caller takes the entries.
    std::vector<zDBCommQueueEntry*> TakeAll();
    size_t Count() const { return myEntries.size(); }
    const std::vector<zDBCommQueueEntry*>& GetEntries() const { return myEntries; }
    bool Holds(const zDBCommQueueEntry* theEntry) const;

private:
    friend class zDBCommQueueEntry;
    // Owned. A few entries at a time, made and deleted for every message: a vector keeps its room.
    std::vector<zDBCommQueueEntry*> myEntries;
};
