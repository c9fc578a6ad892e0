#pragma once
// zSMReplicateTask: the task that brings one item from the service into the local store up to a
// content extent (an item the user keeps, or a library message with its files).
//
// Stored form after the task's: the item to bring in (zOID), replicate flags (16), priority (16),
// surcharge (16; only in records of version 1 and up, else 0).

#include "tasks/task.h"

class zItemLocker;
class zLibraryMsg;

class zSMReplicateTask : public zSMTask {
    OV_CLASS(zSMReplicateTask, zSMTask)

    static constexpr uint16_t kClassID = 2100;
    static constexpr uint16_t kItemExtent = 0x0040;
    // Every content part: a library message asked for so downloads its files.
    static constexpr uint16_t kWholeContent = 0x0800;

    // The flags always ask for the item itself (0x40); theLevelCount says how many folder levels
    // below the item come with it (-100 all of them).
    zSMReplicateTask(const zOID& theItem, uint16_t theFlags, uint16_t thePriority, bool theRepeating,
                     uint16_t theSurcharge, int16_t theLevelCount = -100);
    explicit zSMReplicateTask(zDecompressor& theSource);

    // The task in the store; its id, or the null id when it could not be made.
    static zOID Create(const zOID& theItem, uint16_t theFlags, uint16_t thePriority, bool theRepeating,
                       uint16_t theSurcharge, int16_t theLevelCount = -100);

    uint32_t GetSize() const override { return sizeof(zSMReplicateTask); }
    uint16_t GetClassID() const override { return kClassID; }
    void Linearize(zLinearizer& theLinearizer) override;

    // Asks for the item; an item that needs nothing completes the task at once. A library message
    // fetched whole that is still saving the files of a download fails at once.
    void Run() override;
    // A library message fetched whole saves its files when it has arrived, and the task ends when
    // the message reports the save (9047 written, 9048 not).
    void OnWaitDone(uint16_t theCode, zWaiter* theWaiter) override;
    // A download that leaves its list before it completed takes its message out of Downloads.
    void SetStatus(uint16_t theStatus) override;
    // "Update" (or "Updating" while running; "Download", "Downloading" for a library message
    // fetched whole) and the item's title in double quotes; for an item not
    // in the store "Retrieve" (or "Retrieving"), "zOID " and its id.
    cDynString GetDescription() const override;
    zOID GetTargetzOID() const override { return myReplicatezOID; }
    // Registered with the waiter under this code.
    static constexpr uint16_t kWaitCode = 3;

    const zOID& GetReplicatezOID() const { return myReplicatezOID; }
    uint16_t GetReplicateFlags() const { return myReplicateFlags; }
    uint16_t GetPriority() const { return myPriority; }
    uint16_t GetSurcharge() const { return mySurcharge; }
    int16_t GetLevelCount() const { return myLevelCount; }

private:
    // The library message this task downloads whole, when it is in the store.
    zLibraryMsg* GetDownload(zItemLocker& theLocker) const;

    zOID myReplicatezOID;
    uint16_t myReplicateFlags = 0;
    uint16_t myPriority = 0;
    uint16_t mySurcharge = 0;
    int16_t myLevelCount = -100;
    bool myIsSavingInRun = false;   // not stored
};
