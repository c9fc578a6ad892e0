#pragma once
// Shared by the folder tasks (upload, add, remove).

#include "items/item.h"
#include "items/item_locker.h"
#include "tasks/task.h"

#include <string>

// theID's title; empty for an item that is not in the store.
inline std::string TitleOf(const zOID& theID)
{
    zItemLocker locker(theID);
    auto* item = locker.GetPtrAs<zItem>();
    return item ? item->GetTitle().Std() : std::string();
}

// How a folder task ends when its request could not be sent: a local item needs nothing of the
// service, anything else has failed.
inline uint16_t EndWithoutRequest(const zOID& theChild)
{
    return theChild.GetKind() == zOID::kLocalKind ? zSMTask::kDoneInRun : zSMTask::kFailedInRun;
}
