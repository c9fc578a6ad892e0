#pragma once
// The paths of a document's attached files (attribute aidFileNames), in order; none when the item
// is not in the store or has no list.

#include "items/attachment_file_spec.h"
#include "items/attribute_ids.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/pointer_list.h"

#include <string>
#include <vector>

inline std::vector<std::string> AttachedPaths(const zOID& theItem)
{
    std::vector<std::string> paths;
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    if (auto list = item ? item->GetAttribute(aidFileNames).TakeObject<zPointerListIterator>() : nullptr)
        for (list->First(); !list->IsDone(); list->Next())
            paths.push_back(static_cast<zAttachmentFileSpec*>(list->GetCurrent())->GetFullPath().Std());
    return paths;
}
