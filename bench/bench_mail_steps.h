#pragma once
// What the benchmarks that send mail through the client do alike: a message composed into Drafts
// as a saved draft is, the count of a folder's children, the Task List's state after a round of
// work, and a message's parts made to stand under another id.

#include "items/folder.h"
#include "items/item_locker.h"
#include "localservice/document_text.h"
#include "messaging/mail_msg.h"
#include "tasks/task.h"
#include "tasks/task_manager.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace bench_mail_steps {

// A message to theTo with theTitle and theBody, in Drafts; null when it could not be made.
inline zOID ComposeDraft(const std::string& theTo, const std::string& theTitle, const std::string& theBody)
{
    const zOID id = zMailMsg::Create();
    {
        zItemLocker locker(id);
        auto* message = locker.GetPtrAs<zMailMsg>();
        if (!message)
            return zOID();
        message->SetTitle(theTitle);
        message->SetToDisplay(theTo);
    }
    if (!lsWriteDocumentText(id, theBody))
        return zOID();
    zItemLocker drafts(kMailDraftsFolderzOID);
    drafts.GetPtrAs<zFolder>()->AddChild(id, kEndPositionzOID, 1);
    return id;
}

inline size_t ChildCount(const zOID& theFolder)
{
    zItemLocker locker(theFolder);
    auto* folder = locker.GetPtrAs<zFolder>();
    return folder ? folder->GetChildIDs().size() : 0;
}

// Whether the Task List has run its Check Mail and come to its end.
inline bool IsTaskListWorkedOff()
{
    zItemLocker check(kCheckMailTaskzOID);
    zItemLocker tasks(kTaskManagerzOID);
    auto* task = check.GetPtrAs<zSMTask>();
    auto* list = tasks.GetPtrAs<zSMTaskManager>();
    return task && list && task->GetStatus() == zSMTask::kCompleted && !list->IsSessionBegun();
}

// theParts with theTo's bytes wherever theFrom's stand in them.
inline std::vector<std::vector<uint8_t>> UnderID(std::vector<std::vector<uint8_t>> theParts, const zOID& theFrom,
                                                 const zOID& theTo)
{
    const uint8_t* from = theFrom.GetBytes();
    for (std::vector<uint8_t>& part : theParts)
        for (auto at = std::search(part.begin(), part.end(), from, from + 8); at != part.end();
             at = std::search(at + 8, part.end(), from, from + 8))
            std::copy(theTo.GetBytes(), theTo.GetBytes() + 8, at);
    return theParts;
}

} // namespace bench_mail_steps
