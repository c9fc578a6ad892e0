/*
 * Runs one circuit from opening to removal and tells its waiters what arrives on it. Work for the
 * line goes through comm queue entries, which zOODBChore runs or which are started directly.
 * Arrivals and local statuses go to the waiters through TellWaiters, and each waiter decides what
 * concerns it. Closing goes by flags: a logout or abort sets kLogoutSent, kClosed follows, and the
 * manager removes the circuit once it is idle. Waiters are not owned, yet a circuit deletes those
 * that throw or time out unless the manager owns them.
 */
#include "protocol/circuit_keeper.h"

#include "items/simple_list.h"
#include "platform/comm/comm_channel.h"
#include "protocol/cancel_requests.h"
#include "protocol/circuit_manager.h"
#include "protocol/db_comm_queue_entry.h"
#include "protocol/logout_request.h"
#include "protocol/oodb_chore.h"
#include "protocol/service_message.h"
#include "protocol/status_response.h"
#include "protocol/waiter.h"
#include "store/object_store_settings.h"
#include "store/translating_linearizer.h"

#include <algorithm>
#include <exception>

// zAwaitingServerResponse

zAwaitingServerResponse::zAwaitingServerResponse(uint16_t theCapacity)
    : myCapacity(std::max<uint16_t>(theCapacity, 1)), mySlots(size_t(kLevels) * myCapacity, 0)
{
}

uint16_t zAwaitingServerResponse::Add(uint16_t theNumber, uint16_t thePriority)
{
    // Numbers with a meaning of their own are never recorded. The counter skips them, so every
    // other number is a real request whatever the counter has wrapped to since.
    if (theNumber == zServiceMessage::kNoMessageNumber || theNumber == zServiceMessage::kLocalStatusNumber)
        return 1;
    // Priorities above 7 are counted at level 7.
    const uint16_t level = std::min<uint16_t>(thePriority, kLevels - 1);
    uint16_t lowest = 0;
    // Finds the highest full level; everything up to it is refused. With level 3 full and levels 4
    // to 7 not, lowest becomes 4, so priority 3 gets 0 even if level 2 has room, and priority 4 is
    // accepted.
    for (int l = kLevels - 1; l >= 0; --l)
        if (myCounts[l] >= myCapacity) {
            lowest = uint16_t(l + 1);
            break;
        }
    if (level < lowest)
        return 0;
    // The levels lie one after another: with a capacity of 10, level 2 has slots 20 to 29.
    uint16_t* slots = &mySlots[size_t(level) * myCapacity];
    for (uint16_t i = 0; i < myCapacity; ++i)
        if (slots[i] == 0) {
            slots[i] = theNumber;
            ++myCounts[level];
            return 1;
        }
    return 0;
}

uint16_t zAwaitingServerResponse::Remove(uint16_t theNumber, uint16_t thePriority)
{
    // Zero marks a free slot, so a search for it would hit an empty one and take the level's count
    // down wrongly.
    if (theNumber == zServiceMessage::kNoMessageNumber || theNumber == zServiceMessage::kLocalStatusNumber)
        return 0;
    if (thePriority > kAnyLevel)
        return 0;
    for (int l = kLevels - 1; l >= 0; --l) {
        if (thePriority != kAnyLevel && l != thePriority)
            continue;
        uint16_t* slots = &mySlots[size_t(l) * myCapacity];
        for (uint16_t i = 0; i < myCapacity; ++i)
            if (slots[i] == theNumber) {
                // Slot and count change together, since Add judges a level full by its count
                // alone.
                slots[i] = 0;
                --myCounts[l];
                return 1;
            }
    }
    return 0;
}

// zCircuitKeeper

zCircuitKeeper::zCircuitKeeper(uint16_t theCatalog, uint32_t theCircuitID)
    : myCircuitID(theCircuitID), myActivityTime(zCircuitManager::Now()), myLastCheckTime(myActivityTime),
      myAwaiting(uint16_t(std::clamp<int32_t>(zObjectStoreSettings::Get().myMaxWritesWaitingResponse, 1, 1000)))
{
    myCatalogs.reserve(myCatalogCapacity);
    if (theCatalog != 0)
        myCatalogs.push_back(theCatalog);
}

zCircuitKeeper::~zCircuitKeeper()
{
    if (myChannel)
        Shutdown();
    // The waiters outlive the circuit. One that has since been given another circuit keeps that
    // pointer.
    for (zWaiter* waiter : myWaiters)
        if (waiter->GetCircuit() == this)
            waiter->SetCircuit(nullptr);
}

void zCircuitKeeper::Touch()
{
    myActivityTime = zCircuitManager::Now();
}

void zCircuitKeeper::AddCatalog(uint16_t theCatalog)
{
    if (HasCatalog(theCatalog))
        return;
    // The vector grows by itself; this number is kept beside it. The ninth catalog takes it from 8
    // to 16.
    if (myCatalogs.size() == myCatalogCapacity)
        myCatalogCapacity = uint16_t(myCatalogCapacity + 8);
    myCatalogs.push_back(theCatalog);
}

bool zCircuitKeeper::HasCatalog(uint16_t theCatalog) const
{
    return std::find(myCatalogs.begin(), myCatalogs.end(), theCatalog) != myCatalogs.end();
}

void zCircuitKeeper::AddWaiter(zWaiter* theWaiter)
{
    if (IndexOfWaiter(theWaiter) < 0)
        myWaiters.push_back(theWaiter);
}

void zCircuitKeeper::RemoveWaiter(zWaiter* theWaiter)
{
    // Done while the waiter is still listed, because PassTurn finds the next one by its position.
    if (myActiveWaiter == theWaiter)
        PassTurn(theWaiter);
    // PassTurn changes nothing for a waiter that is not listed, so the pointer is dropped here
    // before it can dangle.
    if (myActiveWaiter == theWaiter)
        myActiveWaiter = nullptr;
    myWaiters.erase(std::remove(myWaiters.begin(), myWaiters.end(), theWaiter), myWaiters.end());
    // The writes stay in the queue; they only lose the pointer to a waiter that may be deleted
    // next.
    for (zDBCommQueueEntry* entry : myQueue.GetEntries())
        if (auto* write = dynamic_cast<zDBWriteQueueEntry*>(entry); write && write->GetWaiter() == theWaiter)
            write->ForgetWaiter();
    // Whoever removes the last waiter of a closed circuit, the manager takes it away soon after:
    // the last circuit's going is what tells the program that the line is gone.
    if (HasFlag(kClosed) && IsIdle())
        if (zCircuitManager* manager = zCircuitManager::Get(); manager && manager->HasCircuit(this))
            manager->SweepSoon();
}

int zCircuitKeeper::IndexOfWaiter(const zWaiter* theWaiter) const
{
    auto found = std::find(myWaiters.begin(), myWaiters.end(), theWaiter);
    return found == myWaiters.end() ? -1 : int(found - myWaiters.begin());
}

bool zCircuitKeeper::IsAskedFor(const zOID& theID) const
{
    return std::any_of(myWaiters.begin(), myWaiters.end(), [&](const zWaiter* w) { return w->IsWaitingFor(theID); });
}

int zCircuitKeeper::Open()
{
    // An id of 0 means the mapping has not arrived. That returns 1 as well, so the result does not
    // tell whether a channel exists.
    if (HasFlag(kClosed) || myChannel || myCircuitID == 0)
        return 1;
    // Close does not let the manager remove a busy circuit, so one reached from within Start
    // leaves this object in place.
    SetFlag(kBusy);
    myChannel = std::make_unique<cCommChannel>(uint16_t(myCircuitID));
    (new zDBOpenQueueEntry(this))->Start();
    ClearFlag(kBusy);
    return 1;
}

void zCircuitKeeper::SendBuffer(std::unique_ptr<zLinearizerForHost> theBuffer, uint16_t theRequestCode, uint16_t theMessageNumber,
                                uint16_t theAnswerExpected, zWaiter* theWaiter)
{
    if (!myChannel)
        Open();
    new zDBWriteQueueEntry(this, theRequestCode, theMessageNumber, theAnswerExpected, theWaiter, std::move(theBuffer));
    zOODBChore::Get().RunQueue(*this);
}

int zCircuitKeeper::PendRead()
{
    // A circuit on its way out needs no further read and counts as success; 0 is left for a
    // missing channel.
    if (HasFlag(kClosed) || HasFlag(kLogoutSent))
        return 1;
    if (!myChannel)
        return 0;
    (new zDBPendDataQueueEntry(this))->Start();
    return 1;
}

int zCircuitKeeper::QueueRead(uint16_t theLength)
{
    // Unlike PendRead, this still queues a read after the logout has been sent.
    if (HasFlag(kClosed))
        return 1;
    if (!myChannel)
        return 0;
    new zDBReadQueueEntry(this, theLength);
    return 1;
}

void zCircuitKeeper::NotifyLocalStatus(uint16_t theStatus)
{
    // The line failed or closes: no further part of an arriving pod will be taken.
    myArrivingPods.clear();
    zStatusResponseSM status(theStatus);
    // The catalog field has 16 bits, so the status carries the low half of the circuit id.
    status.SetCatalogID(uint16_t(myCircuitID));
    NotifyWaitersOfMessage(status);
}

void zCircuitKeeper::Close(bool theOnlyIdle)
{
    zCircuitManager* manager = zCircuitManager::Get();
    if (HasFlag(kClosed)) {
        myQueue.DeleteUnfinished(false);
    } else {
        zOODBChore& gate = zOODBChore::Get();
        gate.Raise();
        try {
            // Without a channel there is nothing to log out from. Clearing the flags also clears
            // kLogoutSent, which would otherwise make SendLogoutAndClose return before it sets
            // kClosed.
            if (!myChannel) {
                myFlags = 0;
                Touch();
            }
            if (myQueue.Count() > 0 && theOnlyIdle)
                myQueue.DeleteUnfinished(true);
            // The waiters hear of the closing before the logout is queued.
            if (!IsIdle())
                NotifyLocalStatus(zStatusResponseSM::kCircuitClosed);
            SendLogoutAndClose();
        } catch (...) {
            // A waiter's exception comes out through NotifyLocalStatus, and each Raise needs its
            // Lower on that path too.
            gate.Lower();
            throw;
        }
        gate.Lower();
    }
    // Never while one of our own steps runs: the step's finish removes it.
    if (manager && HasFlag(kClosed) && IsIdle() && !HasFlag(kBusy) && manager->HasCircuit(this))
        manager->RemoveCircuit(this);
}

void zCircuitKeeper::SendLogoutAndClose()
{
    if (HasFlag(kLogoutSent))
        return;
    if (!myChannel) {
        SetFlag(kClosed);
    } else {
        zLogoutRequestSR logout(myCircuitID);
        // The logout goes on this circuit whatever the catalog map says.
        auto buffer = std::make_unique<zLinearizerForHost>(0, zLinearizer::WireForm, 0);
        {
            zOODBChore::Get().Raise();
            logout.Linearize(*buffer);
            zOODBChore::Get().Lower();
        }
        // The logout is queued ahead of the close entry, so that it can go out while the channel
        // is still there. It expects no answer and has no waiter.
        new zDBWriteQueueEntry(this, logout.GetRequestCode(), logout.GetMessageNumber(), 0, nullptr, std::move(buffer));
        new zDBCloseQueueEntry(this);
        zOODBChore::Get().RunQueue(*this);
    }
    // From here on PendRead arms nothing and a second call returns at the top.
    SetFlag(kLogoutSent);
}

void zCircuitKeeper::Abort()
{
    myArrivingPods.clear();
    if (HasFlag(kLogoutSent))
        return;
    // The queue is emptied first; afterwards the new close entry would be among the unfinished
    // ones.
    myQueue.DeleteUnfinished(false);
    // Set although no logout goes out: it keeps a later Abort or SendLogoutAndClose from starting
    // a second close.
    SetFlag(kLogoutSent);
    if (myChannel)
        (new zDBCloseQueueEntry(this))->Start();
    else
        SetFlag(kClosed);
}

void zCircuitKeeper::Shutdown()
{
    myArrivingPods.clear();
    myQueue.DeleteUnfinished(false);
    // Replaces all flags at once, so opening, busy or logout marks do not survive. The plain
    // assignment bypasses SetFlag, hence the Touch.
    myFlags = kClosed;
    Touch();
    myChannel.reset();
}

bool zCircuitKeeper::IsIdle() const
{
    // Queue entries alone do not make a circuit busy: without waiters, two entries are still idle
    // and three are not.
    return myWaiters.empty() && myQueue.Count() <= 2;
}

void zCircuitKeeper::TimedOut()
{
    // Only the armed read is left and nobody waits, so the circuit is closed in the ordinary way,
    // with a logout.
    if (myWaiters.empty() && myQueue.Count() == 1 && HasFlag(kPendArmed)) {
        Close(true);
        return;
    }
    // The first time-out with work outstanding aborts and tells the waiters; they are taken down
    // only if a later time-out finds them still here.
    if (!HasFlag(kLogoutSent)) {
        Abort();
        NotifyLocalStatus(zStatusResponseSM::kCircuitAborted);
        return;
    }
    if (!HasFlag(kClosed)) {
        for (zDBCommQueueEntry* entry : myQueue.GetEntries()) {
            if (entry->GetKind() != zDBCommQueueEntry::kClose)
                continue;
            // A close not yet issued gets another period to finish. If it was issued already, or
            // none is queued, the circuit is declared closed without it.
            if (!entry->IsIssued()) {
                if (!entry->IsRunning())
                    entry->Start();
                return;
            }
            break;
        }
        SetFlag(kClosed);
    }
    myQueue.DeleteUnfinished(false);
    // The waiters still here will never be answered: the circuit takes them down.
    std::vector<zWaiter*> doomed = myWaiters;
    zCircuitManager* manager = zCircuitManager::Get();
    // Walks the copy because RemoveWaiter changes the list. Passing the turn runs other waiters'
    // code, so each one is looked up again before it is touched.
    for (zWaiter* waiter : doomed)
        if (IndexOfWaiter(waiter) >= 0) {
            RemoveWaiter(waiter);
            waiter->SetCircuit(nullptr);
            // The manager's own waiters (home, catalog mappings) are its to delete.
            if (!manager || !manager->OwnsWaiter(waiter))
                delete waiter;
        }
}

void zCircuitKeeper::RefreshWaiters(const cTimeStamp& theNow)
{
    for (zWaiter* waiter : myWaiters)
        if (waiter->GetTimeStamp().GetValue() != theNow.GetValue())
            waiter->SetTimeStamp(theNow);
}

void zCircuitKeeper::SendCancel(uint16_t theMessageNumber, uint16_t thePriority)
{
    // A write caught in the queue is withdrawn here, and the service need not hear of it.
    if (myQueue.CancelWrite(theMessageNumber))
        return;
    ListOfUSHORT numbers;
    numbers.Append(theMessageNumber);
    ListOfUSHORT priorities;
    priorities.Append(thePriority);
    // The request only points at the two local lists. Linearize copies their contents into the
    // buffer, which is all that outlives this call.
    zCancelRequestsSR cancel(myCircuitID, &numbers, &priorities);
    auto buffer = std::make_unique<zLinearizerForHost>(0, zLinearizer::WireForm, 0);
    zOODBChore::Get().Raise();
    cancel.Linearize(*buffer);
    zOODBChore::Get().Lower();
    SendBuffer(std::move(buffer), cancel.GetRequestCode(), cancel.GetMessageNumber(), 0, nullptr);
}

void zCircuitKeeper::MoveWaitersTo(zCircuitKeeper& theOther)
{
    // Goes from the back, so A, B, C join the other circuit as C, B, A behind the waiters it
    // already has.
    for (auto it = myWaiters.rbegin(); it != myWaiters.rend(); ++it) {
        (*it)->SetCircuit(&theOther);
        theOther.AddWaiter(*it);
    }
    // Cleared directly instead of through RemoveWaiter: no turn is passed on, and queued writes
    // keep their waiters.
    myWaiters.clear();
    myActiveWaiter = nullptr;
}

template <class Tell>
void zCircuitKeeper::TellWaiters(Tell theTell)
{
    std::exception_ptr first;
    // Waiters may add or remove others while being told. Those added during the round are not
    // told, and those removed are skipped by the lookup below.
    const std::vector<zWaiter*> copy = myWaiters;
    for (zWaiter* waiter : copy) {
        if (IndexOfWaiter(waiter) < 0)
            continue;
        try {
            theTell(*waiter);
        } catch (...) {
            // The others are still told of the arrival; the first failure goes on afterwards.
            zCircuitManager::Release();
            zCircuitManager* manager = zCircuitManager::Get();
            if (IndexOfWaiter(waiter) >= 0) {
                // Taken out before the delete, so that neither the turn nor a queued write still
                // points at it.
                RemoveWaiter(waiter);
                waiter->SetCircuit(nullptr);
                if (!manager || !manager->OwnsWaiter(waiter))
                    delete waiter;
            }
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void zCircuitKeeper::NotifyWaitersOfObject(const zOID& theID, uint16_t thePartNumber)
{
    TellWaiters([&](zWaiter& w) { w.OnItemArrived(theID, thePartNumber); });
}

void zCircuitKeeper::NotifyWaitersOfMessage(zServiceMessage& theMessage)
{
    TellWaiters([&](zWaiter& w) { w.OnResponse(theMessage); });
}

void zCircuitKeeper::ForgetBureaucrat(cBureaucrat* theBureaucrat)
{
    // A copy again, as the calls may change the list. Here an exception ends the round at once,
    // unlike in TellWaiters.
    const std::vector<zWaiter*> copy = myWaiters;
    for (zWaiter* waiter : copy)
        if (IndexOfWaiter(waiter) >= 0)
            waiter->ForgetBureaucrat(theBureaucrat);
}

void zCircuitKeeper::ForgetStorable(const zOID& theID)
{
    const std::vector<zWaiter*> copy = myWaiters;
    for (zWaiter* waiter : copy)
        if (IndexOfWaiter(waiter) >= 0)
            waiter->ForgetStorable(theID);
}

void zCircuitKeeper::AddArrivingPod(const zOID& theOwner, uint16_t thePart)
{
    // A part is listed once however often it is announced, so one EndArrivingPod is enough.
    if (!IsArrivingPod(theOwner, thePart))
        myArrivingPods.push_back({theOwner, thePart});
}

void zCircuitKeeper::EndArrivingPod(const zOID& theOwner, uint16_t thePart)
{
    std::erase_if(myArrivingPods, [&](const cArrivingPod& p) { return p.myPart == thePart && p.myOwner == theOwner; });
}

bool zCircuitKeeper::IsArrivingPod(const zOID& theOwner, uint16_t thePart) const
{
    return std::any_of(myArrivingPods.begin(), myArrivingPods.end(),
                       [&](const cArrivingPod& p) { return p.myPart == thePart && p.myOwner == theOwner; });
}

int zCircuitKeeper::TakeTurn(zWaiter* theWaiter)
{
    if (myActiveWaiter && myActiveWaiter != theWaiter)
        return 0;
    // Set before the call, because PassTurn acts only for the holder and the waiter may give the
    // turn back from within TakeTurn.
    myActiveWaiter = theWaiter;
    theWaiter->TakeTurn();
    return 1;
}

void zCircuitKeeper::PassTurn(zWaiter* theWaiter)
{
    if (myActiveWaiter != theWaiter)
        return;
    const int at = IndexOfWaiter(theWaiter);
    if (at < 0)
        return;
    if (myWaiters.size() <= 1) {
        myActiveWaiter = nullptr;
        return;
    }
    const size_t n = myWaiters.size();
    // Asks the others in a ring, starting behind the holder: with four waiters and the holder at
    // 2, the order is 3, 0, 1. A result of 0 means declined, and the next one is asked.
    for (size_t k = 1; k < n; ++k) {
        zWaiter* next = myWaiters[(size_t(at) + k) % n];
        myActiveWaiter = next;
        if (next->TakeTurn() != 0)
            return;
    }
    // All declined, so the turn is free for the next TakeTurn.
    myActiveWaiter = nullptr;
}
