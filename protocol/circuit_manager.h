#pragma once
// zCircuitManager: exists once while the client is connected. It keeps the circuits, finds or
// opens the circuit for a message's catalog or circuit id (through the catalog-id map), runs the
// periodic tick that applies the circuit time-outs and raises the idle warning, closes every
// circuit on disconnect, and offers the broadcast and hold operations the waiters use. It is the
// program's circuit router while it exists, and deletes itself with its last circuit.
//
// Time-outs, per circuit and measured from its last activity: an opening circuit, or any circuit
// once the disconnect has begun, open time-out / 4 (15 s); a circuit waiting for data, the idle
// time-out (600 s); any other, twice the open time-out (120 s). The home circuit is exempt until
// the disconnect. An idle time-out of 0 turns time-outs and the idle warning off.

#include "platform/frame/time_stamp.h"
#include "items/oid.h"
#include "platform/ui/timer.h"
#include "protocol/circuit_port.h"
#include "protocol/db_cat_id_map.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class cBureaucrat;
class cView;
class zCircuitKeeper;
class zWaiter;
class zDumbWaiter;

class zCircuitManager : public cTimer, public zCircuitRouter {
    OV_CLASS(zCircuitManager, cTimer)

    static constexpr uint32_t kTickMs = 30000;
    // The tick brought forward to take a closed circuit away once its last waiter has gone.
    static constexpr uint32_t kSweepMs = 1;
    static constexpr uint16_t kIdleWarningCode = 13185;
    static constexpr uint16_t kIdleCountdownSeconds = 60;
    static constexpr uint32_t kClosingIdleTimeout = 15;

    // The clock of the time-outs; tests install their own.
    using Clock = std::function<cTimeStamp()>;
    static void SetClock(Clock theClock);
    static cTimeStamp Now();
    // Called when the manager has gone: the application's connection-changed operation.
    static void SetConnectionGoneHook(std::function<void()> theHook);
    // The context (inspector director) of the window the user is looking at; none by default.
    static void SetActiveContextSource(std::function<intptr_t()> theSource);

    zCircuitManager(cView* theOwner, uint32_t theIntervalMs);
    ~zCircuitManager() override;

    static zCircuitManager* Get();

    void SetHomeCatalog(uint16_t theCatalog);
    uint16_t GetHomeCatalog() const { return myHomeCatalog; }

    zCircuitKeeper* FindCircuitByCatalog(uint16_t theCatalog, bool theAny);
    zCircuitKeeper* FindCircuitByIDAny(uint32_t theID, bool theAny);
    zCircuitKeeper* OpenCircuitKeeper(uint32_t theID);
    zCircuitKeeper* OpenCircuitKeeperForCatalog(uint16_t theCatalog);
    zCircuitKeeper* AddWaiterForCatalog(uint16_t theCatalog, zWaiter* theWaiter);
    zCircuitKeeper* AddWaiterForID(uint32_t theID, zWaiter* theWaiter);
    void RemoveCircuit(zCircuitKeeper* theCircuit);
    void RemoveWaiterEverywhere(zWaiter* theWaiter);
    // A closed circuit lost its last waiter: it goes at the next tick, brought forward. Not at
    // once, since the circuit may be telling its waiters.
    void SweepSoon();
    void ForgetBureaucrat(cBureaucrat* theBureaucrat);
    void ForgetStorable(const zOID& theID);
    // The mapping of a catalog arrived for the circuit that was opened for it: theCircuit gets the
    // id and opens, or hands its entries and waiters to the circuit that has the id already.
    void ApplyMapping(zCircuitKeeper* theCircuit, uint16_t theCatalog, uint32_t theCircuitID);
    uint16_t RequestAnswered(zCircuitKeeper* theCircuit, uint16_t theMessageNumber, uint16_t thePriority);
    uint16_t RequestCancelled(zCircuitKeeper* theCircuit, uint16_t theMessageNumber, uint16_t thePriority);
    bool HasCircuit(const zCircuitKeeper* theCircuit) const;
    // The home waiter and the catalog-mapping waiters belong to the manager.
    bool OwnsWaiter(const zWaiter* theWaiter) const;
    const std::vector<std::unique_ptr<zCircuitKeeper>>& GetCircuits() const { return myCircuits; }

    // The hold flag (program-wide, effective only while a manager exists).
    static void Hold();
    static void Release();
    static bool IsHeld();

    void CloseAll();
    void Tick() override;

    zDBCatIDMap& GetCatIDMap() { return myCatIDMap; }
    uint32_t GetIdleTimeout() const { return myIdleTimeout; }
    uint32_t GetOpenTimeout() const { return myOpenTimeout; }
    uint32_t GetIdleWarning() const { return myIdleWarning; }
    void SetTimeouts(uint32_t theIdleSeconds, uint32_t theOpenSeconds, uint32_t theWarningSeconds);
    bool IsClosingAll() const { return myClosing != 0; }
    void ClearClosing() { myClosing = 0; }

    // zCircuitRouter
    bool IsClosing() const override { return myClosing != 0; }
    uint32_t LookupCatalog(uint16_t theCatalog) const override { return myCatIDMap.Lookup(theCatalog); }
    zCircuitPort* FindCircuitByID(uint32_t theCircuitID) override;
    zCircuitPort* FindCircuitByCatalog(uint16_t theCatalog) override;
    zCircuitPort* OpenCircuit(uint32_t theCircuitID) override;
    zCircuitPort* OpenCircuitForCatalog(uint16_t theCatalog) override;
    void BroadcastToOtherCircuits(zServiceMessage& theMessage) override;
    void BeginLinearizing() override;
    void EndLinearizing() override;
    intptr_t GetActiveContext() const override;

private:
    std::vector<std::unique_ptr<zCircuitKeeper>> myCircuits;
    uint32_t myTickMs;
    uint16_t myHomeCatalog = 0;
    uint16_t myClosing = 0;
    cTimeStamp myLastTick;
    zDBCatIDMap myCatIDMap;
    uint32_t myIdleTimeout;
    uint32_t myOpenTimeout;
    uint32_t myIdleWarning;
    cTimeStamp myLastWarning;
    uint16_t myBeingDestroyed = 0;
    std::unique_ptr<zDumbWaiter> myHomeWaiter;
    std::vector<std::unique_ptr<zWaiter>> myCatalogWaiters;
    std::shared_ptr<bool> myAlive = std::make_shared<bool>(true);
};

// The singleton's life: made on connecting (an existing one only clears its closing flag), with
// the home catalog 4101; deleted (telling the application that the connection is gone).
zCircuitManager* StartCircuitManager(cView* theOwner, uint32_t theIntervalMs);
void DeleteCircuitManager();
void CloseAllCircuits();
