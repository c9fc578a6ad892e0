#pragma once
// zSMUploadToFolderTask: sends an item made or changed here to the service, filed into a folder
// there (or, without a folder, as an update of the item the service holds). While it waits in its
// list the item lies in Outgoing Mail; success files it into the local folder too.
//
// Stored form after the task's: the item (zOID), the folder (zOID), the position in the folder
// (zOID, null when none).

#include "tasks/task.h"

class zSMUploadToFolderTask : public zSMTask {
    OV_CLASS(zSMUploadToFolderTask, zSMTask)

    static constexpr uint16_t kClassID = 2106;

    zSMUploadToFolderTask(const zOID& theItem, const zOID& theFolder, const zOID& thePosition);
    explicit zSMUploadToFolderTask(zDecompressor& theSource);

    // The task in the store, the item put into Outgoing Mail; its id, or the null id when it
    // could not be made.
    static zOID Create(const zOID& theItem, const zOID& theFolder, const zOID& thePosition);

    uint32_t GetSize() const override { return sizeof(zSMUploadToFolderTask); }
    uint16_t GetClassID() const override { return kClassID; }
    void Linearize(zLinearizer& theLinearizer) override;

    // The code under which the task waits for its folder's record.
    static constexpr uint16_t kFolderRecordCode = 8860;

    // Sends the item's changed parts with the add to the folder; an item with nothing to send and
    // no folder to go to is done at once. A library message (outside editorial mode) goes to its
    // folder's upload folder, fetching the folder's record first when it is not here.
    void Run() override;
    // The folder's record arrived: the task runs again.
    void OnWaitDone(uint16_t theCode, zWaiter* theWaiter) override;
    // The item leaves Outgoing Mail and joins the local folder; a library message is told.
    bool OnSucceeded() override;
    // Leaving the list takes the item out of Outgoing Mail (a library message back to Drafts).
    void SetStatus(uint16_t theStatus) override;
    zOID GetTargetzOID() const override { return myChildzOID; }

    const zOID& GetChildzOID() const { return myChildzOID; }
    const zOID& GetFolderzOID() const { return myFolderzOID; }
    const zOID& GetPositionzOID() const { return myPositionzOID; }

private:
    bool IsLibraryUpload() const;
    // The upload folder of the library folder, or null.
    zOID GetUploadFolder() const;
    // Ends the task: inside the run loop, or later after the folder's record came.
    void Finish(bool theIsDone);
    // Set while the task runs again after its folder's record arrived, outside the run loop.
    bool myIsRunAgain = false;

    zOID myChildzOID;
    zOID myFolderzOID;
    zOID myPositionzOID;
};
