#pragma once
// zRegistrar: who is interested in which stored object. An object registers for an item's zOID
// with a command; when the store writes the changed item, each registered object gets its command
// posted (zPostDoCommand), to run later from the message loop with a zOIDObject of the id as its
// argument. While one command of a registration waits, further changes post nothing more. A
// command whose registration went before it ran is dropped.
//
// This is the window side of the registrar: the registrations of objects that show or use an
// item. All of it is class-wide.

#include "platform/core/object.h"
#include "items/oid.h"

#include <cstdint>

class cBureaucrat;

class zRegistrar : public cObject {
    OV_CLASS(zRegistrar, cObject)

    // Registers theObject for theID with theCommand; a second registration of the same object for
    // the same id keeps the first and its command.
    static void RegisterWindow(const zOID& theID, cBureaucrat* theObject, uint16_t theCommand);
    static void Unregister(const zOID& theID, const cBureaucrat* theObject);
    static void UnregisterAll(const cBureaucrat* theObject);
    // Posts each registration of theID its command.
    static void PostToWindows(const zOID& theID);
    // The store wrote a changed part of theID (the item, its body or a pod): its windows are told.
    static void NotifyItemChanged(const zOID& theID, uint16_t thePart);
    static bool IsObjectRegistered(const cBureaucrat* theObject);
    static uint32_t CountRegistrations(const zOID& theID);
};
