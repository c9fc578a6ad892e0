#pragma once
// zToBeDeletedList: the store's list of object parts to remove in idle time, a few at a time (so
// deletions never hold up the user), the parts to delete on the service, and the record files that
// need compaction. A removal waits while the item is in use or was refreshed in this session.
//
// Stored form after the storable part: service deletions and local deletions (each a 16-bit count,
// then zOID and 16-bit value each), then a 32-bit count and the file numbers to compact.

#include "items/simple_list.h"
#include "items/storable.h"

#include <cstdint>
#include <functional>
#include <set>

class zToBeDeletedList : public zStorable {
    OV_CLASS(zToBeDeletedList, zStorable)

    static constexpr uint16_t kClassID = 2090;

    // The store's chores: the removal chore (started when the list has entries and none runs) and a
    // compaction chore per file. Installed by whoever runs chores; without them nothing is started.
    using ChoreStarter = std::function<void()>;
    using CompactionStarter = std::function<void(uint32_t theFileNumber)>;
    static void SetRemoveChoreStarter(ChoreStarter theStarter);
    static void SetCompactionStarter(CompactionStarter theStarter);
    // The removal chore notes whether it exists.
    static void SetRemoveChoreExists(bool theExists);
    static bool RemoveChoreExists();

    zToBeDeletedList();
    explicit zToBeDeletedList(zDecompressor& theSource);
    static void Register();

    // Makes an empty list in the store and releases its entry's lock; answers its id.
    static zOID Create();

    uint16_t GetClassID() const override { return kClassID; }
    uint16_t GetPartNumber() const override { return kPrimaryIndex; }
    void Linearize(zLinearizer& theLinearizer) override;

    // Refuses the null id and The Desktop (0); otherwise appends and makes sure the removal chore
    // runs.
    bool Add(const zOID& theID, uint16_t theOptions);
    // Takes theID's entry off the list again (an object that is kept after all); false when it
    // had none.
    bool Forget(const zOID& theID, uint16_t theOptions);
    void EnsureRemoveChore();
    // One removal step: answers whether the local deletions are empty afterwards. A step ends at
    // the first pass that finds nothing it may take.
    bool RemoveSome(uint16_t theCount);
    void AddCompactFile(uint32_t theFileNumber);
    void RemoveCompactFile(uint32_t theFileNumber);
    void RestartCompactions();
    void AddServiceDeletion(const zOID& theID, uint16_t thePart);

    const ListOfzSOID& GetLocalDeletions() const { return myLocalDeletions; }
    const ListOfzSOID& GetServiceDeletions() const { return myServiceDeletions; }
    const std::set<uint32_t>& GetFilesToCompact() const { return myFilesToCompact; }

private:
    void MarkChanged() { SetStateFlags(kChanged, true); }
    // Scans from the end for an entry it may take; removes it and purges when needed. False when
    // it took none.
    bool TakeOne();

    ListOfzSOID myServiceDeletions;
    ListOfzSOID myLocalDeletions;
    std::set<uint32_t> myFilesToCompact;
};
