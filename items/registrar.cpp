#include "items/registrar.h"

#include "items/post_do_command.h"
#include "platform/ui/bureaucrat.h"
#include "platform/ui/doc_window.h"
#include "documents/drag_object.h"
#include "documents/oid_object.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "store/object_cache.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using Registrations = std::vector<std::unique_ptr<zRegistration>>;
using Dictionary = std::map<zOID, Registrations>;

// Both registries. At exit they go before bureaucrats that live in static storage, so they take
// the destruction hook with them: a bureaucrat destroyed later finds nothing to forget.
struct Registries {
    ~Registries() { cBureaucrat::SetDestroyHook(nullptr); }
    Dictionary myWindows;
    Dictionary myValues;
};

Registries& TheRegistries()
{
    static Registries theRegistries;
    return theRegistries;
}

Dictionary& TheDictionary(zRegistrar::Registry theRegistry)
{
    Registries& registries = TheRegistries();
    return theRegistry == zRegistrar::Registry::Windows ? registries.myWindows : registries.myValues;
}

// The last window FindWindow answered; reset by every registration and removal, so that it never
// answers a registration that has gone.
struct WindowCache {
    zOID myID;
    cBureaucrat* myWindow = nullptr;
};
WindowCache theWindowCache;

void ResetCache() { theWindowCache = WindowCache(); }

zRegistrar::WatchTest theWatchTest = nullptr;

void ForgetDestroyed(const cBureaucrat* theBureaucrat) { zRegistrar::UnregisterAll(theBureaucrat); }

// A bureaucrat that goes without unregistering would leave plain pointers behind.
void InstallHooks()
{
    // Made before the hook goes in, so that they are destroyed (and remove it) first.
    TheRegistries();
    static const bool theInstalled = [] {
        cBureaucrat::SetDestroyHook(&ForgetDestroyed);
        return true;
    }();
    (void)theInstalled;
}

void Register(const zOID& theID, const cObject* theObject, uint16_t theCommand, uint16_t theValue,
              zRegistrar::Registry theRegistry)
{
    InstallHooks();
    ResetCache();
    if (zRegistrar::Find(theID, theObject, theRegistry))
        return;
    TheDictionary(theRegistry)[theID].push_back(std::make_unique<zRegistration>(theObject, theID, theCommand, theValue));
}

// The registrations of an id as plain pointers, so that a walk is not disturbed by what it does.
std::vector<zRegistration*> Snapshot(const zOID& theID, zRegistrar::Registry theRegistry)
{
    std::vector<zRegistration*> list;
    const Dictionary& dictionary = TheDictionary(theRegistry);
    if (const auto at = dictionary.find(theID); at != dictionary.end())
        for (const auto& registration : at->second)
            list.push_back(registration.get());
    return list;
}

// The live registration at theAddress, null when none is there (any more). Only addresses are
// compared: a registration that went may have left nothing readable behind.
zRegistration* FindLive(const cObject* theAddress)
{
    for (zRegistrar::Registry registry : {zRegistrar::Registry::Windows, zRegistrar::Registry::Values})
        for (const auto& [id, registrations] : TheDictionary(registry))
            for (const auto& registration : registrations)
                if (static_cast<const cObject*>(registration.get()) == theAddress)
                    return registration.get();
    return nullptr;
}

// The copy of a notification's argument for a further taker; null for an argument that has none.
cObject* CopyArgument(const cObject& theArgument)
{
    if (const auto* drag = dynamic_cast<const zDragObject*>(&theArgument))
        return drag->Copy().release();
    if (const auto* key = dynamic_cast<const zOIDObject*>(&theArgument))
        return new zOIDObject(key->GetzOID(), key->GetCompanion());
    return nullptr;
}

bool AreEqualArguments(const cObject* theA, const cObject* theB)
{
    if (theA == theB)
        return true;
    if (!theA || !theB)
        return false;
    if (const auto* a = dynamic_cast<const zOIDObject*>(theA))
        return a->IsEqual(*theB);
    const auto* a = dynamic_cast<const zDragObject*>(theA);
    const auto* b = dynamic_cast<const zDragObject*>(theB);
    if (!a || !b || a->GetClass() != b->GetClass() || a->GetFirstzOID() != b->GetFirstzOID() ||
        a->GetSecondzOID() != b->GetSecondzOID())
        return false;
    const auto* ca = dynamic_cast<const zChildListChangeObject*>(a);
    const auto* cb = dynamic_cast<const zChildListChangeObject*>(b);
    return !ca || (ca->GetThirdzOID() == cb->GetThirdzOID() && ca->GetCode() == cb->GetCode());
}

// Whether theWindow encloses theObject: the chain of supervisors above the object (not the object
// itself) reaches it.
bool IsEnclosedBy(const cObject* theObject, const cObject* theWindow)
{
    const auto* bureaucrat = dynamic_cast<const cBureaucrat*>(theObject);
    for (const cBureaucrat* up = bureaucrat ? bureaucrat->GetSupervisor() : nullptr; up; up = up->GetSupervisor())
        if (up == theWindow)
            return true;
    return false;
}

template <class Predicate>
void RemoveWhere(Dictionary& theDictionary, Predicate theTest)
{
    for (auto at = theDictionary.begin(); at != theDictionary.end();) {
        std::erase_if(at->second, [&](const auto& registration) { return theTest(*registration); });
        at = at->second.empty() ? theDictionary.erase(at) : std::next(at);
    }
}

// Posts a notification to the registrations of a walk: a skipped registration swallows it, and
// the argument goes to the first taker and copies of it to the others.
template <class Accepts>
void PostToEach(const std::vector<zRegistration*>& theRegistrations, cObject* theArgument, Accepts theAccepts)
{
    std::unique_ptr<cObject> atHand(theArgument);
    // A skip stands for an arrival that a waiter told its bureaucrat of itself, and swallows the
    // store's notice of that arrival. A child added or removed is news to every watcher: it
    // passes, and leaves the skip for the notice it was raised for.
    const bool mayBeSkipped = dynamic_cast<const zChildListChangeObject*>(theArgument) == nullptr;
    for (zRegistration* registration : theRegistrations) {
        if (!theAccepts(*registration) || (mayBeSkipped && registration->TakeSkip()))
            continue;
        if (!atHand) {
            if (!theArgument)
                break;
            atHand.reset(CopyArgument(*theArgument));
            if (!atHand)
                break;
        }
        // theArgument stays readable: the command that took it lives until the loop runs it.
        cObject* argument = atHand.get();
        if (registration->PostCommand(argument))
            (void)atHand.release();
    }
}

void NotifyParentsOf(const zOID& theID, const zWaiter* theWaiter)
{
    // The store notifies from inside its write-back and eviction: the item is asked only when it
    // is in memory, never loaded.
    zHashTable* table = zHashTable::GetTable();
    zCacheEntry* entry = table ? table->FindCached(theID, kPrimaryIndex) : nullptr;
    const auto* item = entry && entry->IsResident() ? dynamic_cast<const zItem*>(entry->GetObject()) : nullptr;
    if (!item)
        return;
    std::vector<zOID> parents;
    for (uint16_t i = 0; i < item->GetParents().GetCount(); ++i)
        parents.push_back(item->GetParents().Get(i));
    for (const zOID& parent : parents)
        zRegistrar::NotifyAttributeWatchers(parent, theWaiter, new zDragObject(theID, parent),
                                            zRegistrar::kBranchesAttribute);
}

} // namespace

zRegistration::~zRegistration()
{
    PruneGone();
    for (zPostDoCommand* command : myPending)
        command->ForgetRegistration();
}

bool zRegistration::TakeSkip()
{
    if (mySkipCount == 0)
        return false;
    mySkipCount = 0;
    return true;
}

void zRegistration::PruneGone()
{
    // A command leaves the queue when it has run or was deleted; only those still queued wait.
    std::set<const zPostDoCommand*> queued;
    for (const zPostDoCommand* command = zPostDoCommand::GetHead(); command; command = command->GetNext())
        queued.insert(command);
    std::erase_if(myPending, [&](const zPostDoCommand* command) { return queued.count(command) == 0; });
}

bool zRegistration::PostCommand(cObject* theArgument)
{
    PruneGone();
    for (const zPostDoCommand* command : myPending)
        if (AreEqualArguments(command->GetArgument(), theArgument))
            return false;
    auto* target = dynamic_cast<cBureaucrat*>(const_cast<cObject*>(myObject));
    if (!target)
        return false;
    // The command queues itself and belongs to the queue from here.
    myPending.push_back(new zPostDoCommand(this, target, myCommand, theArgument, 0));
    return true;
}

void zRegistration::ForgetPosted(const zPostDoCommand* theCommand)
{
    std::erase(myPending, theCommand);
}

void zRegistrar::RegisterWindow(const zOID& theID, const cObject* theObject, uint16_t theCommand)
{
    Register(theID, theObject, theCommand, 0, Registry::Windows);
}

void zRegistrar::RegisterWithValue(const zOID& theID, const cObject* theObject, uint16_t theCommand, uint16_t theAttribute)
{
    Register(theID, theObject, theCommand, theAttribute, Registry::Values);
}

const zRegistration* zRegistrar::Find(const zOID& theID, const cObject* theObject, Registry theRegistry)
{
    const Dictionary& dictionary = TheDictionary(theRegistry);
    const auto at = dictionary.find(theID);
    if (at == dictionary.end())
        return nullptr;
    for (const auto& registration : at->second)
        if (registration->GetObject() == theObject)
            return registration.get();
    return nullptr;
}

zOID zRegistrar::FindzOIDOf(const cObject* theObject, Registry theRegistry)
{
    for (const auto& [id, registrations] : TheDictionary(theRegistry))
        for (const auto& registration : registrations)
            if (registration->GetObject() == theObject)
                return id;
    return zOID();
}

std::vector<const zRegistration*> zRegistrar::GetRegistrations(const zOID& theID, Registry theRegistry)
{
    std::vector<const zRegistration*> list;
    for (zRegistration* registration : Snapshot(theID, theRegistry))
        list.push_back(registration);
    return list;
}

uint32_t zRegistrar::CountRegistrations(const zOID& theID, Registry theRegistry)
{
    return uint32_t(Snapshot(theID, theRegistry).size());
}

void zRegistrar::Unregister(const zOID& theID, const cObject* theObject, Registry theRegistry)
{
    ResetCache();
    Dictionary& dictionary = TheDictionary(theRegistry);
    const auto at = dictionary.find(theID);
    if (at == dictionary.end())
        return;
    std::erase_if(at->second, [&](const auto& registration) { return registration->GetObject() == theObject; });
    if (at->second.empty())
        dictionary.erase(at);
    // The attribute watchers inside a window go with the window.
    if (theRegistry == Registry::Windows)
        RemoveWhere(TheDictionary(Registry::Values),
                    [&](const zRegistration& theRegistration) { return IsEnclosedBy(theRegistration.GetObject(), theObject); });
}

void zRegistrar::UnregisterAll(const cObject* theObject)
{
    // Window by window, so that the watchers inside each go too.
    for (zOID id = FindzOIDOf(theObject, Registry::Windows); !id.IsNull(); id = FindzOIDOf(theObject, Registry::Windows))
        Unregister(id, theObject, Registry::Windows);
    ResetCache();
    RemoveWhere(TheDictionary(Registry::Values),
                [&](const zRegistration& theRegistration) { return theRegistration.GetObject() == theObject; });
}

cBureaucrat* zRegistrar::FindWindow(const zOID& theID)
{
    if (theWindowCache.myWindow && theWindowCache.myID == theID)
        return theWindowCache.myWindow;
    ResetCache();
    for (zRegistration* registration : Snapshot(theID, Registry::Windows)) {
        auto* window = dynamic_cast<cDocWindow*>(const_cast<cObject*>(registration->GetObject()));
        if (!window)
            continue;
        theWindowCache = WindowCache{theID, window};
        return window;
    }
    zOID translated = theID;
    if (translated.Translate() && translated != theID)
        return FindWindow(translated);
    return nullptr;
}

bool zRegistrar::VisitWindows(const zOID&, uint16_t, uint16_t)
{
    // The walk acts on nobody, so there is nothing to walk: browsers proceed on the answer.
    return true;
}

void zRegistrar::PostToWindows(const zOID& theID)
{
    PostToEach(Snapshot(theID, Registry::Windows), new zOIDObject(theID), [](const zRegistration&) { return true; });
}

void zRegistrar::NotifyAttributeWatchers(const zOID& theID, const zWaiter* theWaiter, cObject* theArgument,
                                         uint16_t theAttribute)
{
    PostToEach(Snapshot(theID, Registry::Values), theArgument, [&](const zRegistration& theRegistration) {
        if (theWaiter && theWatchTest && theWatchTest(theWaiter, theRegistration.GetObject()))
            return false;
        return theRegistration.GetValue() == theAttribute || theRegistration.GetValue() == kChildrenAttribute;
    });
}

void zRegistrar::NotifyItemChanged(const zOID& theID, uint16_t)
{
    PostToWindows(theID);
    NotifyParentsOf(theID, nullptr);
}

void zRegistrar::NotifyChildListArrived(const zOID& theID, const zWaiter* theWaiter)
{
    PostToWindows(theID);
    NotifyParentsOf(theID, theWaiter);
}

void zRegistrar::NotifyChildListChange(const zOID& theChild, const zOID& thePosition, const zOID& theFolder,
                                       uint16_t theCode, uint16_t theAttribute)
{
    NotifyAttributeWatchers(theFolder, nullptr, new zChildListChangeObject(theFolder, theChild, thePosition, theCode),
                            theAttribute);
}

void zRegistrar::MoveRegistrations(const zOID& theOld, const zOID& theNew)
{
    if (theOld == theNew)
        return;
    // Each moved registration keeps its own command and value: a "Children" watcher that took
    // the value of a "Branches" one would lose every other notification of its item.
    struct Moved {
        const cObject* myObject;
        uint16_t myCommand;
        uint16_t myValue;
    };
    for (Registry registry : {Registry::Windows, Registry::Values}) {
        std::vector<Moved> moved;
        for (zRegistration* registration : Snapshot(theOld, registry))
            moved.push_back({registration->GetObject(), registration->GetCommand(), registration->GetValue()});
        for (const Moved& m : moved)
            Register(theNew, m.myObject, m.myCommand, m.myValue, registry);
        // Only the old id's entries go: a window's watchers under other ids stay with it.
        Dictionary& dictionary = TheDictionary(registry);
        dictionary.erase(theOld);
    }
    ResetCache();
}

void zRegistrar::BroadcastConnectionState(bool theConnected)
{
    BroadcastCommand(theConnected ? kConnectedCommand : kDisconnectedCommand);
}

void zRegistrar::BroadcastCommand(uint16_t theCommand)
{
    std::vector<cBureaucrat*> targets;
    for (const auto& [id, registrations] : TheDictionary(Registry::Windows))
        for (const auto& registration : registrations)
            if (auto* target = dynamic_cast<cBureaucrat*>(const_cast<cObject*>(registration->GetObject())))
                if (std::find(targets.begin(), targets.end(), target) == targets.end())
                    targets.push_back(target);
    for (cBureaucrat* target : targets)
        new zPostDoCommand(nullptr, target, theCommand, nullptr, 0);
}

void zRegistrar::SuppressNextNotification(const cObject* theObject, const zOID& theID)
{
    for (zRegistration* registration : Snapshot(theID, Registry::Windows))
        if (registration->GetObject() == theObject)
            registration->Skip();
    zItemLocker locker(theID);
    const auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return;
    for (uint16_t i = 0; i < item->GetParents().GetCount(); ++i)
        for (zRegistration* registration : Snapshot(item->GetParents().Get(i), Registry::Values))
            if (registration->GetObject() == theObject)
                registration->Skip();
}

void zRegistrar::CountDelivery(const zOID& theID, const cBureaucrat* theBureaucrat)
{
    SuppressNextNotification(theBureaucrat, theID);
}

bool zRegistrar::IsObjectRegistered(const cObject* theObject)
{
    for (Registry registry : {Registry::Windows, Registry::Values})
        for (const auto& [id, registrations] : TheDictionary(registry))
            for (const auto& registration : registrations)
                if (registration->GetObject() == theObject)
                    return true;
    return false;
}

bool zRegistrar::IsTargetRegistered(const cObject* theTarget, const cObject* theRegistration)
{
    if (!theRegistration)
        return IsObjectRegistered(theTarget);
    // Compared by address among the live registrations only: one removed after the command was
    // posted cleared the command's link, so a freed address is never followed.
    zRegistration* registration = FindLive(theRegistration);
    if (!registration)
        return false;
    registration->ForgetPosted(zPostDoCommand::GetHead());
    return registration->GetObject() == theTarget;
}

void zRegistrar::SetWatchTest(WatchTest theTest) { theWatchTest = theTest; }
