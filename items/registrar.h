#pragma once
// zRegistrar: the table of who is interested in which stored object. Windows register for the item
// they show (the window registry), watchers for one attribute of an item (the value registry).
// Notifications never call a registrant: each goes out as a posted command (zPostDoCommand) that
// the message loop runs later, at most one waiting command per registration and argument, and a
// posted command asks the registrar, before it delivers, whether its target is still registered,
// so a command never reaches an object that went away after it was posted. The registrant's
// handler only borrows the command's argument (a change object): the command deletes it after
// the call, whether the handler took the command or passed it on.
//
// Class-wide: no instance data. Registrations never own the registered objects; a bureaucrat that
// is destroyed takes its registrations with it.

#include "platform/core/object.h"
#include "items/oid.h"

#include <cstdint>
#include <vector>

class cBureaucrat;
class zPostDoCommand;
class zWaiter;

// One interest of one object in one id.
class zRegistration : public cObject {
    OV_CLASS(zRegistration, cObject)

    zRegistration(const cObject* theObject, const zOID& theID, uint16_t theCommand, uint16_t theValue)
        : myObject(theObject), myID(theID), myCommand(theCommand), myValue(theValue) {}
    // The commands still waiting no longer refer to it.
    ~zRegistration() override;
    zRegistration(const zRegistration&) = delete;
    zRegistration& operator=(const zRegistration&) = delete;

    const cObject* GetObject() const { return myObject; }
    const zOID& GetzOID() const { return myID; }
    uint16_t GetCommand() const { return myCommand; }
    uint16_t GetValue() const { return myValue; }
    uint16_t GetSkipCount() const { return mySkipCount; }
    void Skip() { ++mySkipCount; }
    // A non-zero skip count swallows this notification and is cleared, however high it was.
    bool TakeSkip();

    // Posts the registration's command with theArgument unless a command of this registration with
    // an equal argument still waits. Answers true when it posted: theArgument is then the
    // command's.
    bool PostCommand(cObject* theArgument);
    void ForgetPosted(const zPostDoCommand* theCommand);

private:
    // Forgets the commands that have run or gone since they were posted.
    void PruneGone();

    const cObject* myObject;   // not owned
    zOID myID;
    uint16_t myCommand;
    uint16_t myValue;
    uint16_t mySkipCount = 0;
    std::vector<zPostDoCommand*> myPending;   // not owned
};

class zRegistrar : public cObject {
    OV_CLASS(zRegistrar, cObject)

    enum class Registry : uint8_t { Windows, Values };
    // The attribute watchers' values that the registrar itself knows.
    static constexpr uint16_t kChildrenAttribute = 46;   // receives every attribute of its item
    static constexpr uint16_t kBranchesAttribute = 203;
    static constexpr uint16_t kConnectedCommand = 9027;
    static constexpr uint16_t kDisconnectedCommand = 9028;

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
    // The id of the object's first registration, the null id when it has none.
    static zOID FindzOIDOf(const cObject* theObject, Registry theRegistry);
    // The registrations of theID in registration order (empty when none).
    static std::vector<const zRegistration*> GetRegistrations(const zOID& theID, Registry theRegistry);
    static uint32_t CountRegistrations(const zOID& theID, Registry theRegistry = Registry::Windows);

    // The document window registered for the item, following a temporary id to its permanent one;
    // null when none.
    static cBureaucrat* FindWindow(const zOID& theID);

    // The browsers' visit of theID's windows, which acts on none of them; answers true.
    static bool VisitWindows(const zOID& theID, uint16_t theFirst, uint16_t theSecond);
    // Each window registration of theID gets its command with a zOIDObject of the id.
    static void PostToWindows(const zOID& theID);
    // Posts theArgument (ownership passes) to the value registrations of theID for theAttribute
    // and to its "Children" watchers; each further taker gets a copy. Objects that theWaiter
    // already tells of its answer are left out.
    static void NotifyAttributeWatchers(const zOID& theID, const zWaiter* theWaiter, cObject* theArgument,
                                        uint16_t theAttribute);
    // An item changed in the store: its windows, then its parents' watchers (a zDragObject of the
    // item and the parent, as a "Branches" change).
    static void NotifyItemChanged(const zOID& theID, uint16_t thePart);
    // A folder's child list arrived for theWaiter: as NotifyItemChanged, without theWaiter's own.
    static void NotifyChildListArrived(const zOID& theID, const zWaiter* theWaiter);
    // One child added (code 0) or removed (1): the folder's watchers of theAttribute.
    static void NotifyChildListChange(const zOID& theChild, const zOID& thePosition, const zOID& theFolder,
                                      uint16_t theCode, uint16_t theAttribute);
    // A temporary id became permanent: its registrations move, each keeping its own value.
    static void MoveRegistrations(const zOID& theOld, const zOID& theNew);
    // 9027 (connected) or 9028 to every registered window once.
    static void BroadcastConnectionState(bool theConnected);
    static void BroadcastCommand(uint16_t theCommand);
    // The next notification of theObject about the item (its windows) and about it within its
    // parents (their watchers) is swallowed.
    static void SuppressNextNotification(const cObject* theObject, const zOID& theID);
    // A waiter told theBureaucrat of an arrival of theID itself: the store's notification of the
    // same change would tell it twice, so the next one is swallowed.
    static void CountDelivery(const zOID& theID, const cBureaucrat* theBureaucrat);

    // Whether any registration has exactly this object.
    static bool IsObjectRegistered(const cObject* theObject);
    // The posted commands' test: without a registration, whether the target is registered at all;
    // with one, whether it is still held and still names the target. The command being delivered
    // (the head of the posted queue) is no longer waiting afterwards.
    static bool IsTargetRegistered(const cObject* theTarget, const cObject* theRegistration);

    // How a waiter says that it tells an object itself; installed by the service layer.
    using WatchTest = bool (*)(const zWaiter* theWaiter, const cObject* theObject);
    static void SetWatchTest(WatchTest theTest);
};
