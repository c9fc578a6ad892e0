#pragma once
// zWaiter: one piece of outstanding work with the service. A waiter registers itself on the
// circuit that carries the work; the circuit offers it every object (zOID and part number) and
// every message that arrives there, tells it when a message it sent has been written, lets it hold
// the circuit's turn, and refreshes its time stamp at every tick. The waiter recognises the
// answers meant for it (TestArrival, HandleResponse), records the outcome (its status), tells its
// notifyees (Deliver) and deletes itself once nothing more is expected or once it was cancelled
// and something arrives. Its maker adds notifyees, calls Start and never deletes it.
//
// A follower forwards to a target: it shares the target's notifyees; releasing it hands its last
// arrival to the target. A waiter leaves every circuit when it is destroyed.

#include "items/oid.h"
#include "platform/core/object.h"
#include "platform/frame/time_stamp.h"
#include "protocol/forward.h"

#include <cstdint>
#include <memory>
#include <vector>

class cBureaucrat;
class zWaiterNotifyee;

class zWaiter : public cObject {
    OV_CLASS(zWaiter, cObject)

    static constexpr uint16_t kDefaultPriority = 6;

    // No circuit: the subclass registers itself.
    zWaiter() = default;
    ~zWaiter() override;
    zWaiter(const zWaiter&) = delete;
    zWaiter& operator=(const zWaiter&) = delete;

    void AddItemNotifyee(const zOID& theID, uint16_t theValue, uint16_t theMode)
    {
        AddStorableNotifyee(theID, 0, theValue, theMode);
    }
    virtual void AddStorableNotifyee(const zOID& theID, uint16_t thePart, uint16_t theValue, uint16_t theMode);
    virtual void AddBureaucratNotifyee(cBureaucrat* theBureaucrat, uint16_t theCommand, uint16_t theMode);
    virtual void AddFollower(zWaiter* theFollower);
    virtual void ReleaseFollower(zWaiter* theFollower);
    virtual void Start() {}
    virtual void Cancel() { myCancelled = true; }
    // Deletes every notifyee (the list stays); true when there was a list.
    virtual bool ClearNotifyees();
    virtual void ForgetStorable(const zOID& theID, uint16_t thePart, uint16_t theCode);
    void ForgetStorable(const zOID& theID) { ForgetStorable(theID, 0, 1); }
    virtual void ForgetBureaucrat(cBureaucrat* theBureaucrat, uint16_t theCode);
    void ForgetBureaucrat(cBureaucrat* theBureaucrat) { ForgetBureaucrat(theBureaucrat, 1); }
    virtual bool IsBusy() const { return myTarget != nullptr || HasPending(); }
    virtual bool UsesCircuit(uint32_t theCircuitID) const { (void)theCircuitID; return true; }
    virtual bool IsWaitingFor(const zOID& theID) const { (void)theID; return false; }

    // Arrivals on the circuit. Either may delete the waiter.
    virtual void OnResponse(zServiceMessage& theMessage);
    virtual void OnItemArrived(const zOID& theID, uint16_t thePartNumber);
    // A message this waiter sent has been written.
    virtual void Continue() {}
    // The circuit offers its turn; non-zero when the waiter took it.
    virtual int TakeTurn() { return 0; }
    // Tells the notifyees whose mode asks for this delivery. A notifyee that throws is dropped and
    // the exception goes on.
    virtual void Deliver();

    uint16_t GetStatus() const { return myStatus; }
    void SetStatus(uint16_t theCode) { myStatus = theCode; }
    uint16_t GetPriority() const { return myPriority; }
    void SetPriority(uint16_t thePriority) { myPriority = thePriority; }
    bool IsCancelled() const { return myCancelled; }
    // Resets the notifyees that match thePattern; cancels the waiter and answers true when no live
    // notifyee is left.
    bool DropNotifyees(const zWaiterNotifyee& thePattern, uint16_t theCode);
    bool IsWatchedBy(const cBureaucrat* theBureaucrat) const;
    bool HasPending() const;
    void SetAnswer(zServiceMessage* theAnswer);
    zServiceMessage* GetAnswer() const { return myAnswer; }
    const zOID& GetArrivedzOID() const { return myArrivedzOID; }
    uint16_t GetArrivedPart() const { return myArrivedPart; }
    bool GetArrivalFlag() const { return myArrivalFlag; }
    zWaiter* GetTarget() const { return myTarget; }
    size_t GetFollowerCount() const { return myFollowers.size(); }
    size_t GetNotifyeeCount() const { return myNotifyees ? myNotifyees->size() : 0; }

    zCircuitKeeper* GetCircuit() const { return myCircuit; }
    void SetCircuit(zCircuitKeeper* theCircuit) { myCircuit = theCircuit; }
    uint32_t GetCircuitID() const { return myCircuitID; }
    const cTimeStamp& GetTimeStamp() const { return myTimeStamp; }
    void SetTimeStamp(const cTimeStamp& theStamp) { myTimeStamp = theStamp; }

    // Registers on the circuit of theCatalog through the circuit manager (opening it when needed).
    zCircuitKeeper* AddToCatalog(uint16_t theCatalog);
    zCircuitKeeper* AddToCircuitID(uint32_t theCircuitID);

protected:
    // True when the object is one this waiter waits for; theCompleted tells whether it completed
    // a request.
    virtual bool TestArrival(const zOID& theID, uint16_t thePart, bool& theCompleted)
    {
        (void)theID; (void)thePart; (void)theCompleted;
        return false;
    }
    // True when the message was for this waiter.
    virtual bool HandleResponse(zServiceMessage& theMessage) { return HandleLocalStatus(theMessage); }
    // True while more answers are expected.
    virtual bool HasMoreToWait() const { return false; }
    // The handling of the status responses the client makes itself (numbered 65535): 1003 and
    // 1004 about a circuit this waiter uses cancel it with that code.
    bool HandleLocalStatus(zServiceMessage& theMessage);
    void SetArrival(const zOID& theID, uint16_t thePart) { myArrivedzOID = theID; myArrivedPart = thePart; myAnswer = nullptr; }
    void SetArrivalFlag(bool theFlag) { myArrivalFlag = theFlag; }
    void KeepCircuit(zCircuitKeeper* theCircuit);

private:
    using NotifyeeList = std::vector<std::shared_ptr<zWaiterNotifyee>>;
    void AddNotifyee(std::shared_ptr<zWaiterNotifyee> theNotifyee);
    void Detach();
    void CollectIfInNoFolder(const zOID& theID);

    std::shared_ptr<NotifyeeList> myNotifyees;   // shared with the followers
    std::vector<zWaiter*> myFollowers;           // owned: deleted with this waiter
    zWaiter* myTarget = nullptr;
    zOID myArrivedzOID;
    uint16_t myArrivedPart = 0;
    bool myArrivalFlag = false;
    zServiceMessage* myAnswer = nullptr;
    bool myCancelled = false;
    uint16_t myStatus = 0;
    uint16_t myPriority = kDefaultPriority;
    zCircuitKeeper* myCircuit = nullptr;   // not owned
    uint32_t myCircuitID = 0;
    cTimeStamp myTimeStamp = cTimeStamp::Now();
};

// A waiter that expects nothing: registered on the home circuit, it keeps that circuit from ever
// counting as idle. When the circuit fails or closes it lets go, so that the circuit can go.
class zDumbWaiter : public zWaiter {
    OV_CLASS(zDumbWaiter, zWaiter)
    void OnResponse(zServiceMessage& theMessage) override;
};
