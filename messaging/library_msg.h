#pragma once
// zLibraryMsg: a message of a file library, a document whose download or upload may be pending as
// a task. The Downloads folder and Outgoing Mail give up that task when the message leaves them;
// the files, the download flow and its stored fields come with the rest of the messaging classes.

#include "documents/document.h"

class zLibraryMsg : public zDocument {
    OV_CLASS(zLibraryMsg, zDocument)

    static constexpr uint16_t kClassID = 65;

    explicit zLibraryMsg(uint16_t theCatalog = 4101) : zDocument(kClassID, theCatalog) {}
    explicit zLibraryMsg(zDecompressor& theSource) : zDocument(theSource) {}

    uint32_t GetSize() const override { return sizeof(zLibraryMsg); }
    const zOID& GetPendingTaskzOID() const { return myPendingTaskzOID; }
    bool HasPendingTask() const { return !myPendingTaskzOID.IsNull(); }
    // Marks the message changed.
    void SetPendingTaskzOID(const zOID& theTask);
    // Forgets the pending task; unless theKeep, the task is taken out of its list too.
    void CancelPendingTask(bool theKeep);
    // Gives up a queued upload: the task leaves its list and the message leaves Outgoing Mail.
    // Nothing when no task is pending; with theToDrafts the task is left alone and the message
    // goes back to Drafts.
    void CancelSend(bool theToDrafts);

private:
    zOID myPendingTaskzOID;
};
