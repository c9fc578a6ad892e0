#pragma once
// zCircuitKeeper: the client's connection to one database of the service: its channel, its comm
// queue, the waiters that expect answers on it, the message numbers that await answers, and the
// flags and times the circuit manager uses for time-outs and idle detection. A circuit is made by
// the manager with a known circuit id (opened at once) or for a catalog whose id is not yet known
// (opened when the mapping arrives); messages queued meanwhile wait.
//
// States: unopened (no channel), opening (kOpening), open (kOpen, pending read armed most of the
// time), logout sent (kLogoutSent; logout and close queued), closing (kClosing), closed (kClosed),
// then removed by the manager once idle. Abort and time-out go straight to kLogoutSent with a close
// started at once.

#include "items/oid.h"
#include "platform/frame/time_stamp.h"
#include "protocol/circuit_port.h"
#include "protocol/db_comm_queue.h"

#include <cstdint>
#include <memory>
#include <vector>

class cBureaucrat;
class cCommChannel;
class zServiceMessage;
class zWaiter;

// The message numbers of the requests sent on a circuit and not yet answered, eight priority
// levels of a fixed capacity each. A level that is full holds back writes at its priority and
// below, so that the service is never asked more than it can have outstanding.
class zAwaitingServerResponse {
public:
    static constexpr uint16_t kLevels = 8;
    static constexpr uint16_t kAnyLevel = 8;

    explicit zAwaitingServerResponse(uint16_t theCapacity);
    // 1 when accepted (number 0 and the local status number are accepted without being recorded),
    // 0 when refused.
    uint16_t Add(uint16_t theNumber, uint16_t thePriority);
    // 1 when the number was recorded at the priority (kAnyLevel: any) and is removed.
    uint16_t Remove(uint16_t theNumber, uint16_t thePriority);
    uint16_t GetCount(uint16_t theLevel) const { return theLevel < kLevels ? myCounts[theLevel] : 0; }
    uint16_t GetCapacity() const { return myCapacity; }

private:
    uint16_t myCapacity;
    uint16_t myCounts[kLevels] = {};
    std::vector<uint16_t> mySlots;   // kLevels * capacity; 0 = free
};

class zCircuitKeeper : public zCircuitPort {
public:
    enum Flag : uint16_t {
        kOpening = 0x0001,
        kReading = 0x0002,
        kWriting = 0x0004,
        kPendArmed = 0x0008,
        kClosing = 0x0010,
        kLogoutSent = 0x0400,
        kClosed = 0x1000,
        kOpen = 0x2000,
        kBusy = 0x4000,
    };
    static constexpr uint16_t kInitialCatalogCapacity = 8;

    zCircuitKeeper(uint16_t theCatalog, uint32_t theCircuitID);
    ~zCircuitKeeper() override;
    zCircuitKeeper(const zCircuitKeeper&) = delete;
    zCircuitKeeper& operator=(const zCircuitKeeper&) = delete;

    // zCircuitPort
    uint32_t GetCircuitID() const override { return myCircuitID; }
    void SendBuffer(std::unique_ptr<zLinearizerForHost> theBuffer, uint16_t theRequestCode, uint16_t theMessageNumber,
                    uint16_t theAnswerExpected, zWaiter* theWaiter) override;
    void Abort() override;

    void SetCircuitID(uint32_t theID) { myCircuitID = theID; }
    bool HasCircuitID(uint32_t theID) const { return myCircuitID == theID; }
    void AddCatalog(uint16_t theCatalog);
    bool HasCatalog(uint16_t theCatalog) const;
    const std::vector<uint16_t>& GetCatalogs() const { return myCatalogs; }
    uint16_t GetCatalogCapacity() const { return myCatalogCapacity; }

    void AddWaiter(zWaiter* theWaiter);
    void RemoveWaiter(zWaiter* theWaiter);
    int IndexOfWaiter(const zWaiter* theWaiter) const;
    const std::vector<zWaiter*>& GetWaiters() const { return myWaiters; }
    // True when a waiter of the circuit asked for theID: only then are its parts taken in.
    bool IsAskedFor(const zOID& theID) const;

    int Open();
    int PendRead();
    int QueueRead(uint16_t theLength);
    void Close(bool theOnlyIdle);
    void SendLogoutAndClose();
    void Shutdown();
    void TimedOut();
    bool IsIdle() const;
    void RefreshWaiters(const cTimeStamp& theNow);
    void SendCancel(uint16_t theMessageNumber, uint16_t thePriority);
    void MoveWaitersTo(zCircuitKeeper& theOther);

    // Hands an arrival to the waiters. Every waiter is told even when one throws: that one is
    // deleted, the hold is released, and the first exception goes on after the others were told.
    void NotifyWaitersOfObject(const zOID& theID, uint16_t thePartNumber);
    void NotifyWaitersOfMessage(zServiceMessage& theMessage);
    // Tells the waiters of a status made here (1003, 1004) about this circuit.
    void NotifyLocalStatus(uint16_t theStatus);
    void ForgetBureaucrat(cBureaucrat* theBureaucrat);
    void ForgetStorable(const zOID& theID);

    // The pods whose first message arrived on this circuit and that are still arriving: their
    // further parts go straight to the pod, and the waiters hear of the pod when it is whole. A
    // line that fails or closes ends them all (the pods stay incomplete).
    void AddArrivingPod(const zOID& theOwner, uint16_t thePart);
    void EndArrivingPod(const zOID& theOwner, uint16_t thePart);
    bool IsArrivingPod(const zOID& theOwner, uint16_t thePart) const;
    size_t GetArrivingPodCount() const { return myArrivingPods.size(); }

    int TakeTurn(zWaiter* theWaiter);
    void PassTurn(zWaiter* theWaiter);
    zWaiter* GetActiveWaiter() const { return myActiveWaiter; }

    uint16_t GetFlags() const { return myFlags; }
    bool HasFlag(uint16_t theFlag) const { return (myFlags & theFlag) != 0; }
    void SetFlag(uint16_t theFlag) { myFlags |= theFlag; Touch(); }
    // For a flag whose setting is followed at once by a change that touches the circuit: the
    // activity clock is read once instead of twice.
    void SetFlagUntouched(uint16_t theFlag) { myFlags |= theFlag; }
    void ClearFlag(uint16_t theFlag) { myFlags &= uint16_t(~theFlag); Touch(); }
    void Touch();
    const cTimeStamp& GetActivityTime() const { return myActivityTime; }
    const cTimeStamp& GetLastCheckTime() const { return myLastCheckTime; }
    void SetLastCheckTime(const cTimeStamp& theTime) { myLastCheckTime = theTime; }


    cCommChannel* GetChannel() const { return myChannel.get(); }
    zDBCommQueue& GetQueue() { return myQueue; }
    zAwaitingServerResponse& GetAwaiting() { return myAwaiting; }

private:
    template <class Tell>
    void TellWaiters(Tell theTell);

    uint32_t myCircuitID;
    uint16_t myCatalogCapacity = kInitialCatalogCapacity;
    std::vector<uint16_t> myCatalogs;
    std::unique_ptr<cCommChannel> myChannel;
    std::vector<zWaiter*> myWaiters;   // not owned
    uint16_t myFlags = 0;
    cTimeStamp myActivityTime;
    cTimeStamp myLastCheckTime;
    zDBCommQueue myQueue;
    zWaiter* myActiveWaiter = nullptr;
    zAwaitingServerResponse myAwaiting;
    struct cArrivingPod {
        zOID myOwner;
        uint16_t myPart;
    };
    std::vector<cArrivingPod> myArrivingPods;   // a few at most: searched in order
};
