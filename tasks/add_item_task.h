#pragma once
// zSMAddItemTask: adds an item that the service holds to a folder there, placed as the local
// folder placed it. It cannot be stopped while it runs, and any status but 0 fails it.
//
// Stored form after the task's: the folder (zOID), the item (zOID), the position (zOID, null when
// none).

#include "tasks/task.h"

class zSMAddItemTask : public zSMTask {
    OV_CLASS(zSMAddItemTask, zSMTask)

    static constexpr uint16_t kClassID = 2101;

    zSMAddItemTask(const zOID& theFolder, const zOID& theItem, const zOID& thePosition, const zOID& theBaseItem);
    explicit zSMAddItemTask(zDecompressor& theSource);

    // The task in the store; its id, or the null id when it could not be made.
    static zOID Create(const zOID& theFolder, const zOID& theItem, const zOID& thePosition, const zOID& theBaseItem);

    uint32_t GetSize() const override { return sizeof(zSMAddItemTask); }
    uint16_t GetClassID() const override { return kClassID; }
    void Linearize(zLinearizer& theLinearizer) override;

    // Sends the add; when nothing could be sent the task ends at once: done for a local item (the
    // service has nothing to do), failed otherwise, so that the list never waits on nothing.
    void Run() override;
    bool IsSuccessCode(uint16_t theCode, uint16_t theFlag) const override { return theCode == 0 && theFlag == 0; }

    const zOID& GetFolderzOID() const { return myFolderzOID; }
    const zOID& GetChildzOID() const { return myChildzOID; }
    const zOID& GetPositionzOID() const { return myPositionzOID; }

private:
    zOID myFolderzOID;
    zOID myChildzOID;
    zOID myPositionzOID;
};
