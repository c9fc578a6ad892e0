// zLibraryMsg: contributing a package to a library. Send moves the draft into Outgoing Mail and
// queues its upload; the upload task reports back when it ends.

#include "messaging/library_msg.h"

#include "items/attribute_ids.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "messaging/library_msg_secondary.h"
#include "messaging/mail_msg.h"
#include "tasks/task_manager.h"
#include "tasks/upload_to_folder_task.h"

#include <cctype>

namespace {

// A DOS date: day bits 0-4, month bits 5-8, year bits 9-15 from 1980.
cTimeStamp FromDosDate(uint16_t theDate)
{
    // For example 0x5921 gives day 1, month 9 and year 44 + 1980 = 2024. The word holds no time of
    // day, so the last two arguments stay 0.
    return cTimeStamp(uint16_t((theDate >> 5) & 0x0F), uint16_t(theDate & 0x1F), uint16_t((theDate >> 9) + 1980), 0, 0);
}

} // namespace

// Characters outside the allowed text are skipped, not replaced, and do not count towards the
// limit of seven. If letters are allowed and spaces are not, "My summer pics" becomes "MYSUMME". A
// title with no allowed character gives an empty name.
cDynString zLibraryMsg::MakeDownloadName(std::string_view theTitle)
{
    const cDynString allowed = cDynString::FromResource(kTexts, 4);
    std::string name;
    for (char c : theTitle) {
        if (name.size() == 7)
            break;
        // Letters of either case count: the allowed text holds them in lower case.
        if (allowed.View().find(char(std::tolower(static_cast<unsigned char>(c)))) != std::string_view::npos)
            name += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return cDynString(name);
}

void zLibraryMsg::Send()
{
    zItemLocker bodyLocker(GetzOID(), kSecondaryIndex);
    auto* body = bodyLocker.GetPtrAs<zLibraryMsgSecondary>();
    if (body) {
        body->SetDownloadName(MakeDownloadName(GetTitle().View()).View());
        // The run file must be one of the attached files. The names are compared exactly, case
        // included, and the first match ends the search.
        if (!body->GetRunFileName().IsEmpty()) {
            bool isFound = false;
            if (auto list = GetAttribute(aidFileNames).TakeObject<zPointerListIterator>())
                for (list->First(); !isFound && !list->IsDone(); list->Next()) {
                    zAttachmentFileSpec spec(*static_cast<zAttachmentFileSpec*>(list->GetCurrent()));
                    if (spec.GetNameString().View() != body->GetRunFileName().View())
                        continue;
                    isFound = true;
                    // When the properties can't be taken, the message keeps the file date it had.
                    if (spec.TakeFileProperties())
                        SetFileDate(FromDosDate(spec.GetDate()));
                }
            // An empty or absent attachment list also ends here, and the name is cleared.
            if (!isFound)
                body->SetRunFileName("");
        }
        body->SetUncompressedSize(GetAttachmentsSize());
    }
    SetLibFlag(kDraft, false);
    // Added before it is removed, so the message is in at least one of the two folders throughout
    // the move.
    AddToFolder(kMailOutgoingFolderzOID, GetzOID());
    RemoveFromFolder(kMailDraftsFolderzOID, GetzOID());
    if (GetProduct().IsNull()) {
        zItemLocker folder(myTargetFolderzOID);
        if (auto* target = folder.GetPtrAs<zItem>())
            SetProduct(target->GetProduct());
    }
    // The upload reads the files from disk again into new pods.
    PurgeFilePods();
    if (auto list = GetAttribute(aidFileNames).TakeObject<zPointerListIterator>())
        for (list->First(); !list->IsDone(); list->Next())
            static_cast<zAttachmentFileSpec*>(list->GetCurrent())->SetPodPart(0);
    const zOID task = zSMUploadToFolderTask::Create(GetzOID(), myTargetFolderzOID, zOID());
    if (task.IsNull())
        return;
    {
        zItemLocker list(kTaskManagerzOID);
        if (auto* manager = list.GetPtrAs<zSMTaskManager>())
            manager->AddTask(task, true, true);
    }
    // Kept until OnUploadFinished clears it, whatever the outcome.
    SetPendingTaskzOID(task);
}

// Any status but 1 leaves the message in Outgoing Mail with no pending task.
void zLibraryMsg::OnUploadFinished(uint16_t theStatus)
{
    SetPendingTaskzOID(zOID());
    if (theStatus != 1)
        return;
    // Without this flag the message leaves Outgoing Mail and is not filed in Sent Mail.
    if (HasLibFlag(kCopyOnSend))
        AddToFolder(kMailSentFolderzOID, GetzOID());
    RemoveFromFolder(kMailOutgoingFolderzOID, GetzOID());
}
