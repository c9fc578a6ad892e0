#pragma once
// zSMRemoveItemTask: takes an item out of a folder of the service. It cannot be stopped while it
// runs, and any status but 0 fails it.
//
// Stored form after the task's: the folder (zOID), the item (zOID).

#include "tasks/task.h"

class zSMRemoveItemTask : public zSMTask {
    OV_CLASS(zSMRemoveItemTask, zSMTask)

    static constexpr uint16_t kClassID = 2102;

    zSMRemoveItemTask(const zOID& theFolder, const zOID& theItem, const zOID& theBaseItem);
    explicit zSMRemoveItemTask(zDecompressor& theSource);

    // The task in the store; its id, or the null id when it could not be made.
    static zOID Create(const zOID& theFolder, const zOID& theItem, const zOID& theBaseItem);

    uint32_t GetSize() const override { return sizeof(zSMRemoveItemTask); }
    uint16_t GetClassID() const override { return kClassID; }
    void Linearize(zLinearizer& theLinearizer) override;

    // Sends the remove; when nothing could be sent the task ends at once, as the add task does.
    void Run() override;
    bool IsSuccessCode(uint16_t theCode, uint16_t theFlag) const override { return theCode == 0 && theFlag == 0; }

    const zOID& GetFolderzOID() const { return myFolderzOID; }
    const zOID& GetChildzOID() const { return myChildzOID; }

private:
    zOID myFolderzOID;
    zOID myChildzOID;
};
