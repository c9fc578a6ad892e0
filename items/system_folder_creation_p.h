#pragma once
// Shared by the system folders' creation functions.

#include "items/item.h"
#include "platform/frame/kes_general.h"

#include <memory>

// Hands theFolder to the store and finishes its creation; the null id when it is not made.
inline zOID AddSystemFolder(std::unique_ptr<zItem> theFolder)
{
    const zOID id = theFolder->GetzOID();
    try {
        zItem::AddNew(std::move(theFolder), zItem::Secondary::With)->PostCreate();
    } catch (const xKesGeneral&) {
        return zOID();
    }
    return id;
}
