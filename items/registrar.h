#pragma once
// zRegistrar: the table of who is interested in which stored object. Windows register for the item
// they show (the window registry), watchers for one attribute of an item (the value registry);
// posted commands ask it, before they deliver, whether their target is still registered, so a
// command never reaches an object that went away after it was posted. When the store writes a
// changed item, each window registered for it gets its command posted (zPostDoCommand) with a
// zOIDObject of the id; while one such command waits, further changes post nothing more.
//
// Class-wide: no instance data. Registrations never own the registered objects.

#include "platform/core/object.h"
#include "items/oid.h"

#include <cstdint>

// One interest of one object in one id.
class zRegistration : public cObject {
    OV_CLASS(zRegistration, cObject)

    zRegistration(const cObject* theObject, const zOID& theID, uint16_t theCommand, uint16_t theValue)
        : myObject(theObject), myID(theID), myCommand(theCommand), myValue(theValue) {}

    const cObject* GetObject() const { return myObject; }
    const zOID& GetzOID() const { return myID; }
    uint16_t GetCommand() const { return myCommand; }
    uint16_t GetValue() const { return myValue; }
    // The posted command that waits for this registration, if any.
    const cObject* GetPending() const { return myPending; }
    void SetPending(const cObject* thePending) { myPending = thePending; }

private:
    const cObject* myObject;   // not owned
    zOID myID;
    uint16_t myCommand;
    uint16_t myValue;
    const cObject* myPending = nullptr;   // not owned
};

class zRegistrar : public cObject {
    OV_CLASS(zRegistrar, cObject)

    enum class Registry : uint8_t { Windows, Values };

    // Registers theObject for theID; a second registration of the same object for the same id
    // keeps the first one (with its command and value).
    static void RegisterWindow(const zOID& theID, const cObject* theObject, uint16_t theCommand);
    static void RegisterWithValue(const zOID& theID, const cObject* theObject, uint16_t theCommand, uint16_t theAttribute);
    // Removes the object's registration for the id; nothing when there is none. Unregistering a
    // window also removes the attribute watchers that it encloses (through their supervisors).
    static void Unregister(const zOID& theID, const cObject* theObject, Registry theRegistry = Registry::Windows);
    // Every registration of the object, windows first.
    static void UnregisterAll(const cObject* theObject);
    // The registration of the object for the id, or null.
    static const zRegistration* Find(const zOID& theID, const cObject* theObject, Registry theRegistry);

    // Posts each window registered for theID its command (one waiting command per registration).
    static void PostToWindows(const zOID& theID);
    // The store wrote a changed part of theID (the item, its secondary or a pod): its windows are told.
    static void NotifyItemChanged(const zOID& theID, uint16_t thePart);
    static uint32_t CountRegistrations(const zOID& theID);

    // Whether any registration has exactly this object.
    static bool IsObjectRegistered(const cObject* theObject);
    // The posted commands' test: without a registration, whether the target is registered at all;
    // with one, whether it is still held and still names the target.
    static bool IsTargetRegistered(const cObject* theTarget, const cObject* theRegistration);
};
