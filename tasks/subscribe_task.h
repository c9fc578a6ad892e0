#pragma once
// zSMSubscribeTask: the retrieve task of an update subscription, which keeps one item up to date
// from the service. Stored in the retrieve task's form.

#include "tasks/replicate_task.h"

class zSMSubscribeTask : public zSMReplicateTask {
    OV_CLASS(zSMSubscribeTask, zSMReplicateTask)

    static constexpr uint16_t kClassID = 2097;

    zSMSubscribeTask(const zOID& theItem, uint16_t theFlags, uint16_t thePriority)
        : zSMReplicateTask(theItem, theFlags, thePriority, false, 0) {}
    explicit zSMSubscribeTask(zDecompressor& theSource) : zSMReplicateTask(theSource) {}

    static zOID Create(const zOID& theItem, uint16_t theFlags, uint16_t thePriority);

    uint32_t GetSize() const override { return sizeof(zSMSubscribeTask); }
    uint16_t GetClassID() const override { return kClassID; }
    // Leaving the list for good (not after a one-shot completion) ends keeping the item updated.
    void SetStatus(uint16_t theStatus) override;
    // The task repeats while its item comes from the service.
    bool IsRepeating() const override;
    bool SetRepeating(bool theOn) override { return theOn; }
    // A discontinued item (34): the list drops the task when it has finished.
    bool OnFailed(uint16_t theCode) override;
    // Its subscription queues it again.
    bool IsKeptWhenLeaving() const override { return true; }

    static constexpr uint16_t kDiscontinued = 34;
};
