/*
 * Adapts the upload task to discussion notes: it replaces the name and widens the success test,
 * leaving the rest to the base class.
 */
#include "tasks/post_note_task.h"

#include "tasks/folder_task_p.h"

zSMPostNoteTask::zSMPostNoteTask(const zOID& theNote, const zOID& theDiscussion, const zOID& thePosition)
    : zSMUploadToFolderTask(theNote, theDiscussion, thePosition)
{
    SetName("Adding \"" + TitleOf(theNote) + "\"");
}

zOID zSMPostNoteTask::Create(const zOID& theNote, const zOID& theDiscussion, const zOID& thePosition)
{
    return Enter(std::make_unique<zSMPostNoteTask>(theNote, theDiscussion, thePosition));
}

bool zSMPostNoteTask::IsSuccessCode(uint16_t theCode, uint16_t theFlag) const
{
    // Code 12 passes here only with flag 0; otherwise the upload task's test decides.
    return (theCode == kAlreadyPosted && theFlag == 0) || zSMUploadToFolderTask::IsSuccessCode(theCode, theFlag);
}
