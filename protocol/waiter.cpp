/*
 * Ties pending work to those who want its result: a waiter registered on a circuit takes arrivals
 * and messages and tells its notifyees through Deliver. Waiters can be chained: a follower shares
 * its target's notifyee list and, when it ends, passes its last answer back. A zWaiter lives on
 * the heap and deletes itself once HasPending is false or, if cancelled, at the next arrival or
 * response, so callers must not touch it after OnItemArrived, OnResponse or ReleaseFollower.
 */
#include "protocol/waiter.h"
#include "protocol/waiter_p.h"

#include "items/item.h"
#include "items/item_locker.h"
#include "items/registrar.h"
#include "protocol/circuit_keeper.h"
#include "protocol/circuit_manager.h"
#include "protocol/status_response.h"
#include "protocol/waiter_notifyee.h"
#include "store/to_be_deleted_list.h"

#include <algorithm>
#include <exception>

namespace {

// Goes up by one for each claimed response; comparing it before and after a call tells whether a
// waiter claimed the message, even if that waiter has deleted itself.
uint32_t theClaimedResponses = 0;

// The program-wide hold flag is raised while a waiter handles an arrival or a message.
class cHoldGuard {
public:
    cHoldGuard() { zCircuitManager::Hold(); }
    ~cHoldGuard() { Release(); }
    // Can be called early; myHeld keeps the destructor from releasing a second time.
    void Release()
    {
        if (myHeld)
            zCircuitManager::Release();
        myHeld = false;
    }

private:
    bool myHeld = true;
};

}   // namespace

uint32_t GetClaimedResponseCount() { return theClaimedResponses; }

void NoteClaimedResponse() { ++theClaimedResponses; }

zWaiter::~zWaiter()
{
    // A follower drops only its share of the list, which the target still uses. The target may
    // delete itself in ReleaseFollower, so that call is the last use of it.
    if (myTarget) {
        zWaiter* target = myTarget;
        myTarget = nullptr;
        myNotifyees.reset();
        target->ReleaseFollower(this);
    } else if (myNotifyees) {
        myNotifyees->clear();
        myNotifyees.reset();
    }
    // Detach clears each follower's target before the delete; otherwise its destructor would call
    // ReleaseFollower on this half-destroyed waiter.
    const std::vector<zWaiter*> followers = std::move(myFollowers);
    myFollowers.clear();
    for (zWaiter* follower : followers) {
        follower->Detach();
        follower->myCancelled = myCancelled;
        delete follower;
    }
    if (zCircuitManager* manager = zCircuitManager::Get())
        manager->RemoveWaiterEverywhere(this);
}

void zWaiter::Detach()
{
    myTarget = nullptr;
    myNotifyees.reset();
}

zCircuitKeeper* zWaiter::AddToCatalog(uint16_t theCatalog)
{
    zCircuitManager* manager = zCircuitManager::Get();
    KeepCircuit(manager ? manager->AddWaiterForCatalog(theCatalog, this) : nullptr);
    return myCircuit;
}

zCircuitKeeper* zWaiter::AddToCircuitID(uint32_t theCircuitID)
{
    zCircuitManager* manager = zCircuitManager::Get();
    KeepCircuit(manager ? manager->AddWaiterForID(theCircuitID, this) : nullptr);
    return myCircuit;
}

void zWaiter::KeepCircuit(zCircuitKeeper* theCircuit)
{
    myCircuit = theCircuit;
    myCircuitID = theCircuit ? theCircuit->GetCircuitID() : 0;
}

void zWaiter::AddNotifyee(std::shared_ptr<zWaiterNotifyee> theNotifyee)
{
    if (!myNotifyees)
        myNotifyees = std::make_shared<NotifyeeList>();
    myNotifyees->push_back(std::move(theNotifyee));
}

void zWaiter::AddStorableNotifyee(const zOID& theID, uint16_t thePart, uint16_t theValue, uint16_t theMode)
{
    if (myTarget)
        myTarget->AddStorableNotifyee(theID, thePart, theValue, theMode);
    else
        AddNotifyee(std::make_shared<zStorableNotifyee>(theMode, theValue, theID, thePart));
}

void zWaiter::AddBureaucratNotifyee(cBureaucrat* theBureaucrat, uint16_t theCommand, uint16_t theMode)
{
    if (myTarget)
        myTarget->AddBureaucratNotifyee(theBureaucrat, theCommand, theMode);
    else
        AddNotifyee(std::make_shared<zBureaucratNotifyee>(theMode, theCommand, theBureaucrat));
}

void zWaiter::AddFollower(zWaiter* theFollower)
{
    // The list must exist before it is shared, or notifyees added later would reach only one of
    // the two.
    if (!myNotifyees)
        myNotifyees = std::make_shared<NotifyeeList>();
    theFollower->myNotifyees = myNotifyees;
    theFollower->myTarget = this;
    myFollowers.push_back(theFollower);
}

void zWaiter::ReleaseFollower(zWaiter* theFollower)
{
    myFollowers.erase(std::remove(myFollowers.begin(), myFollowers.end(), theFollower), myFollowers.end());
    if (theFollower->myCancelled)
        myCancelled = true;
    // The follower is in its destructor, so what it last received is copied now for the shared
    // notifyees.
    if (!IsBusy()) {
        myAnswer = theFollower->myAnswer;
        myArrivedzOID = theFollower->myArrivedzOID;
        myArrivedPart = theFollower->myArrivedPart;
        Deliver();
    }
    if (!HasPending())
        delete this;
}

bool zWaiter::ClearNotifyees()
{
    if (!myNotifyees)
        return false;
    myNotifyees->clear();
    return true;
}

void zWaiter::ForgetStorable(const zOID& theID, uint16_t thePart, uint16_t theCode)
{
    DropNotifyees(zStorableNotifyee(theID, thePart), theCode);
}

void zWaiter::ForgetBureaucrat(cBureaucrat* theBureaucrat, uint16_t theCode)
{
    DropNotifyees(zBureaucratNotifyee(theBureaucrat), theCode);
}

// Matching entries are reset, not erased, and the waiter is cancelled only when none is live: with
// two live entries and one match it goes on and returns false. An empty list also cancels; no list
// at all does nothing.
bool zWaiter::DropNotifyees(const zWaiterNotifyee& thePattern, uint16_t theCode)
{
    if (!myNotifyees)
        return false;
    bool live = false;
    for (auto& n : *myNotifyees) {
        if (n->IsLive() && n->Matches(thePattern))
            n->Reset(theCode);
        live = live || n->IsLive();
    }
    if (live)
        return false;
    Cancel();
    return true;
}

bool zWaiter::IsWatchedBy(const cBureaucrat* theBureaucrat) const
{
    if (!myNotifyees)
        return false;
    return std::any_of(myNotifyees->begin(), myNotifyees->end(), [&](auto& n) {
        auto* b = dynamic_cast<const zBureaucratNotifyee*>(n.get());
        return b && b->GetBureaucrat() == theBureaucrat;
    });
}

bool zWaiter::HasPending() const
{
    return !myCancelled && (!myFollowers.empty() || HasMoreToWait());
}

void zWaiter::SetAnswer(zServiceMessage* theAnswer)
{
    myAnswer = theAnswer;
    // With no zOID, Deliver counts no item delivery for this message.
    myArrivedzOID = zOID();
}

void zWaiter::OnItemArrived(const zOID& theID, uint16_t thePartNumber)
{
    if (myCancelled) {
        delete this;
        return;
    }
    SetArrival(theID, thePartNumber);
    myArrivalFlag = false;
    cHoldGuard hold;
    bool completed = false;
    if (!TestArrival(theID, thePartNumber, completed)) {
        SetArrival(zOID(), 0);
        return;
    }
    myArrivalFlag = completed;
    Deliver();
    // The hold covers only the test and the delivery; it ends before the item may be put on the
    // deletion list and before this waiter may go.
    hold.Release();
    if (thePartNumber == kPrimaryIndex)
        CollectIfInNoFolder(theID);
    SetArrival(zOID(), 0);
    myArrivalFlag = false;
    if (!HasPending())
        delete this;
}

void zWaiter::CollectIfInNoFolder(const zOID& theID)
{
    // A fetched item that no folder holds is only passing through the store.
    {
        zItemLocker locker(theID);
        const auto* item = locker.GetPtrAs<zItem>();
        if (!item || item->IsInAnyFolder())
            return;
    }
    zItemLocker list(kRemoveListzOID);
    if (auto* deletions = list.GetPtrAs<zToBeDeletedList>())
        deletions->Add(theID, 0);
}

void zWaiter::OnResponse(zServiceMessage& theMessage)
{
    if (myCancelled) {
        delete this;
        return;
    }
    SetAnswer(&theMessage);
    cHoldGuard hold;
    if (HandleResponse(theMessage)) {
        // Counted before Deliver, so the claim stands even if a notifyee throws.
        NoteClaimedResponse();
        Deliver();
        if (!HasPending()) {
            hold.Release();
            delete this;
            return;
        }
    }
    // theMessage belongs to the caller, so no pointer to it may stay behind.
    SetAnswer(nullptr);
}

void zWaiter::Deliver()
{
    if (!myNotifyees)
        return;
    // Notify may change the list; the copy keeps the loop valid and the notifyees alive, though
    // entries cleared from the list meanwhile are still visited.
    const NotifyeeList copy = *myNotifyees;
    for (const auto& n : copy) {
        // Counted whether or not the mode lets this notifyee be told now.
        if (auto* b = dynamic_cast<zBureaucratNotifyee*>(n.get()))
            if (b->GetMode() != 0 && b->GetBureaucrat() && !myArrivedzOID.IsNull())
                zRegistrar::CountDelivery(myArrivedzOID, b->GetBureaucrat());
        bool tell = false;
        switch (n->GetMode()) {
        case zWaiterNotifyee::kAlways: tell = true; break;
        case zWaiterNotifyee::kOnArrival: tell = myArrivalFlag; break;
        case zWaiterNotifyee::kWhenDone: tell = !IsBusy(); break;
        default: break;
        }
        if (!tell)
            continue;
        try {
            n->Notify(*this);
        } catch (...) {
            // The notifyee that threw is dropped before the exception goes on. A storable one is
            // found by the arrived id and part; with no arrived id, the whole list is cleared.
            if (auto* b = dynamic_cast<zBureaucratNotifyee*>(n.get())) {
                if (b->GetBureaucrat())
                    ForgetBureaucrat(b->GetBureaucrat(), 1);
                else
                    DropNotifyees(*b, 1);
            } else if (myArrivedzOID.IsNull()) {
                ClearNotifyees();
            } else {
                ForgetStorable(myArrivedzOID, myArrivedPart, 1);
            }
            throw;
        }
    }
}

bool zWaiter::HandleLocalStatus(zServiceMessage& theMessage)
{
    if (theMessage.GetMessageNumber() != zServiceMessage::kLocalStatusNumber)
        return false;
    auto* status = dynamic_cast<zStatusResponseSM*>(&theMessage);
    // Status 1004 for a circuit in use sets myStatus to 1004 and makes HasPending false; for
    // another circuit the message is not claimed here. Other local statuses are accepted with no
    // change.
    if (status && (status->GetStatus() == zStatusResponseSM::kCircuitAborted || status->GetStatus() == zStatusResponseSM::kCircuitClosed)) {
        // A circuit's own status carries the circuit's id, not a catalog: looked up as a catalog,
        // the id of a circuit that serves other catalogs than its own would name no circuit.
        if (!UsesCircuit(status->GetCatalogID()))
            return false;
        myCancelled = true;
        myStatus = status->GetStatus();
    }
    return true;
}

void zDumbWaiter::OnResponse(zServiceMessage& theMessage)
{
    auto* status = dynamic_cast<zStatusResponseSM*>(&theMessage);
    if (!status || !status->IsLocal())
        return;
    if (status->GetStatus() != zStatusResponseSM::kCircuitAborted && status->GetStatus() != zStatusResponseSM::kCircuitClosed)
        return;
    // The waiter leaves the circuit's list while the pointer is still known, then forgets it; the
    // object itself stays, unlike a zWaiter that is done.
    if (zCircuitKeeper* circuit = GetCircuit())
        circuit->RemoveWaiter(this);
    SetCircuit(nullptr);
}
