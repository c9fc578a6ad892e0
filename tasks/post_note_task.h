#pragma once
// zSMPostNoteTask: the upload of a discussion note, posted into its discussion or branch. It runs,
// waits and ends as the upload task does; the service's answer 12 also counts as posted.
//
// Stored form: that of the upload task (note, discussion, position).

#include "tasks/upload_to_folder_task.h"

class zSMPostNoteTask : public zSMUploadToFolderTask {
    OV_CLASS(zSMPostNoteTask, zSMUploadToFolderTask)

    static constexpr uint16_t kClassID = 2096;
    // The service's answer for a note it had already.
    static constexpr uint16_t kAlreadyPosted = 12;

    // Named "Adding", a blank and the note's title in double quotes.
    zSMPostNoteTask(const zOID& theNote, const zOID& theDiscussion, const zOID& thePosition);
    explicit zSMPostNoteTask(zDecompressor& theSource) : zSMUploadToFolderTask(theSource) {}

    // The task in the store, the note put into Outgoing Mail; its id, or the null id.
    static zOID Create(const zOID& theNote, const zOID& theDiscussion, const zOID& thePosition);

    uint32_t GetSize() const override { return sizeof(zSMPostNoteTask); }
    uint16_t GetClassID() const override { return kClassID; }
    zOID GetTargetzOID() const override { return GetFolderzOID(); }
    bool IsSuccessCode(uint16_t theCode, uint16_t theFlag) const override;
};
