#pragma once
// Shared by the task list's creation functions.

#include "items/storable.h"
#include "platform/frame/kes_general.h"

#include <memory>

// Hands theObject to the store and releases the lock that entering it took; its id, or the null
// id when it could not be made.
inline zOID AddNewObject(std::unique_ptr<zStorable> theObject)
{
    try {
        zStorable* made = zStorable::AddToStore(std::move(theObject));
        made->Unlock();
        return made->GetzOID();
    } catch (const xKesGeneral&) {
        return zOID();
    }
}
