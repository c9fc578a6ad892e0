/*
 * Owns the circuits of the connection, puts waiters on them and takes them down again. A request
 * by catalog uses a live circuit or a known id, else makes a circuit without an id and asks for
 * the mapping; ApplyMapping later gives that circuit its id or merges it into the one that has it.
 * Tick retires circuits that have been quiet too long, and CloseAll starts the disconnect.
 * Removing the last circuit deletes the manager itself, so Tick and CloseAll hold a weak pointer
 * to myAlive and check it before they touch members again.
 */
#include "protocol/circuit_manager.h"

#include "platform/core/date_time_format.h"
#include "platform/frame/app_holders.h"
#include "protocol/catalog_id_waiter.h"
#include "protocol/circuit_keeper.h"
#include "protocol/db_comm_queue_entry.h"
#include "protocol/oodb_chore.h"
#include "protocol/service_message.h"
#include "protocol/timed_error.h"
#include "protocol/waiter.h"
#include "store/object_store_settings.h"

#include <algorithm>

namespace {

zCircuitManager* theManager = nullptr;
// A flag and not a count: one Release undoes several Holds. It lives outside the manager and so
// outlasts it.
uint16_t theHoldFlag = 0;
zCircuitManager::Clock theClock;
std::function<void()> theConnectionGoneHook;
std::function<intptr_t()> theActiveContextSource;

}   // namespace

void zCircuitManager::SetClock(Clock theNewClock) { theClock = std::move(theNewClock); }
// The circuits stamp their activity several times per message: the stamp is made here from the
// inline clock instead of through another call.
cTimeStamp zCircuitManager::Now() { return theClock ? theClock() : cTimeStamp(cDateTimeFormat::Now()); }
void zCircuitManager::SetConnectionGoneHook(std::function<void()> theHook) { theConnectionGoneHook = std::move(theHook); }
void zCircuitManager::SetActiveContextSource(std::function<intptr_t()> theSource) { theActiveContextSource = std::move(theSource); }
zCircuitManager* zCircuitManager::Get() { return theManager; }

void zCircuitManager::Hold() { theHoldFlag = 1; }

void zCircuitManager::Release()
{
    theHoldFlag = 0;
    if (theManager && zOODBChore::Exists())
        zOODBChore::Get().RepostDeferred();
}

bool zCircuitManager::IsHeld() { return theManager && theHoldFlag; }

zCircuitManager::zCircuitManager(cView* theOwner, uint32_t theIntervalMs)
    : cTimer(theOwner, theIntervalMs), myTickMs(theIntervalMs), myLastTick(Now()), myLastWarning(myLastTick)
{
    zOODBChore::Get();
    const zObjectStoreSettings& settings = zObjectStoreSettings::Get();
    // Seconds in 32 bits: a long idle time-out never wraps into an early one.
    myIdleTimeout = uint32_t(std::max<int32_t>(settings.myCircuitIdleTimeout, 0));
    myOpenTimeout = uint32_t(std::max<int32_t>(settings.myCircuitOpenTimeout, 0));
    const int32_t idleMinutes = ReadAppProfileInt("Preferences", "Idle", 0);
    // Minutes in the profile, seconds here: 10 gives 600. The upper bound keeps the product within
    // 32 bits, signed or not: 35791394 * 60 is 2147483640, just under 2147483647.
    myIdleWarning = uint32_t(std::clamp<int32_t>(idleMinutes, 0, 35791394)) * 60;
    theManager = this;
    zCircuitRouter::Install(this);
}

zCircuitManager::~zCircuitManager()
{
    // Set first: RemoveCircuit below would otherwise call DeleteCircuitManager on the last circuit
    // and delete this object a second time.
    myBeingDestroyed = 1;
    // A warning not yet shown has nothing left to warn of.
    zTimedError::Discard();
    *myAlive = false;
    // The manager's own waiters go before the orphans are gathered: those are deleted by hand, and
    // a waiter held by a unique_ptr must not be among them.
    myHomeWaiter.reset();
    myCatalogWaiters.clear();
    // Waiters still waiting when the connection layer goes can never be answered: they go with
    // it (a follower goes with the waiter it follows).
    std::vector<zWaiter*> orphans;
    // One waiter can sit on several circuits, so the search keeps it from being listed, and
    // deleted, twice.
    for (auto& c : myCircuits)
        for (zWaiter* w : c->GetWaiters())
            if (!w->GetTarget() && std::find(orphans.begin(), orphans.end(), w) == orphans.end())
                orphans.push_back(w);
    for (zWaiter* w : orphans) {
        RemoveWaiterEverywhere(w);
        w->SetCircuit(nullptr);
    }
    for (zWaiter* w : orphans)
        delete w;
    while (!myCircuits.empty())
        RemoveCircuit(myCircuits.back().get());
    if (theManager == this) {
        theManager = nullptr;
        zCircuitRouter::Install(nullptr);
    }
    zOODBChore::Delete();
}

void zCircuitManager::SetTimeouts(uint32_t theIdleSeconds, uint32_t theOpenSeconds, uint32_t theWarningSeconds)
{
    myIdleTimeout = theIdleSeconds;
    myOpenTimeout = theOpenSeconds;
    myIdleWarning = theWarningSeconds;
}

void zCircuitManager::SetHomeCatalog(uint16_t theCatalog)
{
    myHomeCatalog = theCatalog;
    myHomeWaiter = std::make_unique<zDumbWaiter>();
    myHomeWaiter->AddToCatalog(theCatalog);
}

static bool IsLive(const zCircuitKeeper& theCircuit, bool theAny)
{
    return theAny || !(theCircuit.HasFlag(zCircuitKeeper::kClosed) || theCircuit.HasFlag(zCircuitKeeper::kLogoutSent));
}

zCircuitKeeper* zCircuitManager::FindCircuitByCatalog(uint16_t theCatalog, bool theAny)
{
    for (auto& c : myCircuits)
        if (c->HasCatalog(theCatalog) && IsLive(*c, theAny))
            return c.get();
    return nullptr;
}

zCircuitKeeper* zCircuitManager::FindCircuitByIDAny(uint32_t theID, bool theAny)
{
    for (auto& c : myCircuits)
        if (c->HasCircuitID(theID) && IsLive(*c, theAny))
            return c.get();
    return nullptr;
}

// Makes the circuit without opening it: the caller must call Open, as AddWaiterForID and
// OpenCircuit do. The pointer stays valid while the vector grows.
zCircuitKeeper* zCircuitManager::OpenCircuitKeeper(uint32_t theID)
{
    myCircuits.push_back(std::make_unique<zCircuitKeeper>(0, theID));
    return myCircuits.back().get();
}

zCircuitKeeper* zCircuitManager::OpenCircuitKeeperForCatalog(uint16_t theCatalog)
{
    myCircuits.push_back(std::make_unique<zCircuitKeeper>(theCatalog, 0));
    zCircuitKeeper* circuit = myCircuits.back().get();
    auto waiter = std::make_unique<zOODBCatIDWaiter>(theCatalog, circuit);
    zOODBCatIDWaiter* sending = waiter.get();
    // The waiter is in the list before the request goes out, so it has its owner, and
    // RemoveCircuit can reach it, whatever the sending sets off.
    myCatalogWaiters.push_back(std::move(waiter));
    sending->SendRequest();
    return circuit;
}

zCircuitKeeper* zCircuitManager::AddWaiterForCatalog(uint16_t theCatalog, zWaiter* theWaiter)
{
    zCircuitKeeper* circuit = FindCircuitByCatalog(theCatalog, false);
    if (!circuit) {
        // A lookup of 0 means the id is not known yet. A known id saves asking the service and may
        // lead to a circuit opened for another catalog.
        if (const uint32_t id = myCatIDMap.Lookup(theCatalog))
            return AddWaiterForID(id, theWaiter);
        circuit = OpenCircuitKeeperForCatalog(theCatalog);
    }
    circuit->AddWaiter(theWaiter);
    theWaiter->SetCircuit(circuit);
    return circuit;
}

zCircuitKeeper* zCircuitManager::AddWaiterForID(uint32_t theID, zWaiter* theWaiter)
{
    zCircuitKeeper* circuit = FindCircuitByIDAny(theID, false);
    if (!circuit) {
        circuit = OpenCircuitKeeper(theID);
        circuit->Open();
    }
    circuit->AddWaiter(theWaiter);
    theWaiter->SetCircuit(circuit);
    return circuit;
}

// Compares addresses without looking into the circuit, so it may be asked about a pointer whose
// circuit has since been deleted. The loops over copied lists depend on that.
bool zCircuitManager::HasCircuit(const zCircuitKeeper* theCircuit) const
{
    return std::any_of(myCircuits.begin(), myCircuits.end(), [&](auto& c) { return c.get() == theCircuit; });
}

bool zCircuitManager::OwnsWaiter(const zWaiter* theWaiter) const
{
    return theWaiter == myHomeWaiter.get()
           || std::any_of(myCatalogWaiters.begin(), myCatalogWaiters.end(), [&](auto& w) { return w.get() == theWaiter; });
}

// Does nothing for a circuit not in the list. Removing the last one deletes this manager, so a
// caller must not touch members afterwards without checking that it still exists.
void zCircuitManager::RemoveCircuit(zCircuitKeeper* theCircuit)
{
    auto found = std::find_if(myCircuits.begin(), myCircuits.end(), [&](auto& c) { return c.get() == theCircuit; });
    if (found == myCircuits.end())
        return;
    // Taken out of the list before it is destroyed, so that code run by its destructor no longer
    // finds it through the manager.
    std::unique_ptr<zCircuitKeeper> gone = std::move(*found);
    myCircuits.erase(found);
    // A mapping request still out keeps a pointer to the circuit made for it, which must be
    // cleared because the answer may come after the circuit has gone.
    for (auto& w : myCatalogWaiters)
        if (auto* catalogWaiter = dynamic_cast<zOODBCatIDWaiter*>(w.get()); catalogWaiter && catalogWaiter->GetNewCircuit() == theCircuit)
            catalogWaiter->ForgetNewCircuit();
    gone.reset();
    if (myCircuits.empty() && !myBeingDestroyed)
        DeleteCircuitManager();
}

void zCircuitManager::RemoveWaiterEverywhere(zWaiter* theWaiter)
{
    for (auto& c : myCircuits)
        c->RemoveWaiter(theWaiter);
}

void zCircuitManager::SweepSoon()
{
    // An interval already at kSweepMs is left alone, so repeated calls do not set it again. Tick
    // puts the normal interval back.
    if (!myBeingDestroyed && GetIntervalMs() != kSweepMs)
        SetInterval(kSweepMs);
}

void zCircuitManager::ForgetBureaucrat(cBureaucrat* theBureaucrat)
{
    for (auto& c : myCircuits)
        c->ForgetBureaucrat(theBureaucrat);
}

void zCircuitManager::ForgetStorable(const zOID& theID)
{
    for (auto& c : myCircuits)
        c->ForgetStorable(theID);
}

// Example: catalog 7 waits on circuit A, which has no id, and the answer is 500. If no live
// circuit has 500, A takes it and opens; if B has it, B gains catalog 7, A's messages and waiters
// move to B, and A is removed.
void zCircuitManager::ApplyMapping(zCircuitKeeper* theCircuit, uint16_t theCatalog, uint32_t theCircuitID)
{
    myCatIDMap.Add(theCatalog, theCircuitID);
    const uint32_t id = myCatIDMap.Lookup(theCatalog);
    if (!HasCircuit(theCircuit) || id == 0)
        return;
    zCircuitKeeper* existing = FindCircuitByIDAny(id, false);
    if (!existing) {
        theCircuit->SetCircuitID(id);
        theCircuit->AddCatalog(theCatalog);
        theCircuit->Open();
        return;
    }
    existing->AddCatalog(theCatalog);
    for (zDBCommQueueEntry* entry : theCircuit->GetQueue().TakeAll()) {
        // An open entry for the circuit being dropped is of no use on the existing one, so it is
        // detached and deleted instead of moved.
        if (entry->GetKind() == zDBCommQueueEntry::kOpen) {
            entry->ClearCircuit();
            delete entry;
            continue;
        }
        // The messages queued for the catalog go on the circuit that serves it.
        entry->SetCircuit(existing);
        existing->GetQueue().Insert(entry);
    }
    theCircuit->MoveWaitersTo(*existing);
    RemoveCircuit(theCircuit);
    // Get() is static, so the test reads no member of a manager that the removal may have deleted.
    if (zCircuitManager::Get() == this)
        zOODBChore::Get().RunQueue(*existing);
}

// Returns 1 if the message was awaiting its answer, and lets the queue run on now that one fewer
// is out. Otherwise the write queued under that number is cancelled and the result is 0, as for an
// unknown circuit.
uint16_t zCircuitManager::RequestAnswered(zCircuitKeeper* theCircuit, uint16_t theMessageNumber, uint16_t thePriority)
{
    if (!theCircuit || !HasCircuit(theCircuit))
        return 0;
    if (theCircuit->GetAwaiting().Remove(theMessageNumber, thePriority)) {
        zOODBChore::Get().RunQueue(*theCircuit);
        return 1;
    }
    theCircuit->GetQueue().CancelWrite(theMessageNumber);
    return 0;
}

// Returns 1 in each case. A cancel is sent for a message that awaits its answer; for another, the
// queued write is cancelled instead.
uint16_t zCircuitManager::RequestCancelled(zCircuitKeeper* theCircuit, uint16_t theMessageNumber, uint16_t thePriority)
{
    if (!theCircuit || !HasCircuit(theCircuit))
        return 1;
    if (theCircuit->GetAwaiting().Remove(theMessageNumber, thePriority)) {
        theCircuit->SendCancel(theMessageNumber, thePriority);
        zOODBChore::Get().RunQueue(*theCircuit);
        return 1;
    }
    theCircuit->GetQueue().CancelWrite(theMessageNumber);
    return 1;
}

void zCircuitManager::CloseAll()
{
    if (myClosing)
        return;
    myClosing = 1;
    // Not 0, so that Tick gets past its zero test during the disconnect even if time-outs were
    // off; the limit applied then comes from the open time-out.
    myIdleTimeout = kClosingIdleTimeout;
    // The home waiter keeps its circuit from being idle; the disconnect lets it go.
    if (myHomeWaiter) {
        RemoveWaiterEverywhere(myHomeWaiter.get());
        myHomeWaiter.reset();
    }
    // So do the waiters of the catalog mappings, which stay on the home circuit until a tick lets
    // the answered ones go: the closed circuit would wait for that tick before the line could drop.
    // No mapping matters once the line goes; the manager still owns them.
    for (auto& waiter : myCatalogWaiters) {
        RemoveWaiterEverywhere(waiter.get());
        waiter->SetCircuit(nullptr);
    }
    std::weak_ptr<bool> alive = myAlive;
    // Close can remove circuits, so the walk goes over a copy, newest first, and asks HasCircuit
    // before each call.
    std::vector<zCircuitKeeper*> circuits;
    for (auto& c : myCircuits)
        circuits.push_back(c.get());
    for (auto it = circuits.rbegin(); it != circuits.rend(); ++it) {
        if (alive.expired())
            return;
        if (HasCircuit(*it))
            (*it)->Close(true);
    }
    // Reached with an empty list when there was no circuit to begin with; otherwise removing the
    // last one has already deleted the manager.
    if (!alive.expired() && myCircuits.empty())
        DeleteCircuitManager();
}

void zCircuitManager::Tick()
{
    if (GetIntervalMs() != myTickMs)
        SetInterval(myTickMs);
    if (theManager != this || IsHeld())
        return;
    const cTimeStamp now = Now();
    if (myIdleTimeout == 0)
        return;
    std::weak_ptr<bool> alive = myAlive;
    std::vector<zCircuitKeeper*> circuits;
    for (auto& c : myCircuits)
        circuits.push_back(c.get());
    // Starts as the number of circuits and loses one for each that is swept or has been quiet
    // longer than the warning period; the warning needs it to reach 0.
    size_t active = circuits.size();
    for (auto it = circuits.rbegin(); it != circuits.rend(); ++it) {
        if (alive.expired())
            return;
        zCircuitKeeper* circuit = *it;
        if (!HasCircuit(circuit))
            continue;
        // A closed circuit whose waiters have gone has nothing left to wait for, home or not.
        if (circuit->HasFlag(zCircuitKeeper::kClosed) && circuit->IsIdle() && !circuit->HasFlag(zCircuitKeeper::kBusy)) {
            --active;
            RemoveCircuit(circuit);
            continue;
        }
        const int64_t quiet = now.SecondsSince(circuit->GetActivityTime());
        if (quiet > int64_t(myIdleWarning))
            --active;
        const bool opening = circuit->HasFlag(zCircuitKeeper::kOpening);
        // The home circuit is recognised by its catalog number, used as a circuit id. The skip
        // comes after the count, so its quiet time still matters for the warning, and a home
        // circuit that is still opening can time out.
        if (circuit->HasCircuitID(myHomeCatalog) && !myClosing && !opening)
            continue;
        // The comparison below is strict: with an open time-out of 60, a plain circuit quiet for
        // 120 s stays and one quiet for 121 s times out.
        const uint32_t limit = myClosing || opening                        ? myOpenTimeout / 4
                               : circuit->HasFlag(zCircuitKeeper::kPendArmed) ? myIdleTimeout
                                                                            : 2 * myOpenTimeout;
        if (quiet > int64_t(limit)) {
            circuit->TimedOut();
            // TimedOut may remove the circuit or the whole manager, so the order of the tests
            // matters: the manager, then the list, then the circuit's own flags.
            if (!alive.expired() && HasCircuit(circuit) && circuit->HasFlag(zCircuitKeeper::kClosed) && circuit->IsIdle())
                RemoveCircuit(circuit);
        } else {
            circuit->RefreshWaiters(now);
            circuit->SetLastCheckTime(now);
        }
    }
    if (alive.expired())
        return;
    myLastTick = now;
    myCatalogWaiters.erase(std::remove_if(myCatalogWaiters.begin(), myCatalogWaiters.end(),
                                          [](auto& w) { return static_cast<zOODBCatIDWaiter*>(w.get())->IsDone(); }),
                           myCatalogWaiters.end());
    // With a warning period of 600, the last warning must also be more than 600 s old, so an idle
    // user is not warned again at the next tick.
    if (active == 0 && myIdleWarning != 0 && now.SecondsSince(myLastWarning) > int64_t(myIdleWarning)) {
        myLastWarning = now;
        zTimedError::Make(GetOwner(), kIdleCountdownSeconds, kIdleWarningCode);
    }
}

zCircuitPort* zCircuitManager::FindCircuitByID(uint32_t theCircuitID) { return FindCircuitByIDAny(theCircuitID, false); }
zCircuitPort* zCircuitManager::FindCircuitByCatalog(uint16_t theCatalog) { return FindCircuitByCatalog(theCatalog, false); }

zCircuitPort* zCircuitManager::OpenCircuit(uint32_t theCircuitID)
{
    zCircuitKeeper* circuit = OpenCircuitKeeper(theCircuitID);
    circuit->Open();
    return circuit;
}

zCircuitPort* zCircuitManager::OpenCircuitForCatalog(uint16_t theCatalog) { return OpenCircuitKeeperForCatalog(theCatalog); }

void zCircuitManager::BroadcastToOtherCircuits(zServiceMessage& theMessage)
{
    // Copied because a waiter told of the message may cause circuits to be removed during the
    // loop.
    std::vector<zCircuitKeeper*> circuits;
    for (auto& c : myCircuits)
        circuits.push_back(c.get());
    for (zCircuitKeeper* c : circuits)
        if (HasCircuit(c) && !c->HasCircuitID(theMessage.GetCatalogID()))
            c->NotifyWaitersOfMessage(theMessage);
}

void zCircuitManager::BeginLinearizing() { zOODBChore::Get().Raise(); }
void zCircuitManager::EndLinearizing() { zOODBChore::Get().Lower(); }
intptr_t zCircuitManager::GetActiveContext() const { return theActiveContextSource ? theActiveContextSource() : 0; }

zCircuitManager* StartCircuitManager(cView* theOwner, uint32_t theIntervalMs)
{
    if (zCircuitManager* existing = zCircuitManager::Get()) {
        // The owner and interval passed in are not used when a manager exists.
        existing->ClearClosing();
        return existing;
    }
    auto* manager = new zCircuitManager(theOwner, theIntervalMs);
    manager->SetHomeCatalog(zServiceMessage::kHomeCatalog);
    return manager;
}

// May run inside a member function of the manager, through RemoveCircuit or CloseAll, which must
// then return without touching members. The hook comes last, when Get() is already null, and is
// not called if there was no manager.
void DeleteCircuitManager()
{
    zCircuitManager* manager = zCircuitManager::Get();
    if (!manager)
        return;
    delete manager;
    if (theConnectionGoneHook)
        theConnectionGoneHook();
}

void CloseAllCircuits()
{
    if (zCircuitManager* manager = zCircuitManager::Get())
        manager->CloseAll();
}
