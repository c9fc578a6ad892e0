#pragma once
// The operations of a circuit's channel, each one an entry of the circuit's queue: open the
// channel, wait for incoming data, read one message, write one message, close. An entry starts
// its channel operation (Start); the channel completes it (Complete), which records the result and
// posts the entry's completion; from the message loop the gate (zOODBChore) runs its completion
// step (Run) unless a gate is closed, in which case it waits in the deferred list.
//
// The kinds are the same bits as the circuit's operation-in-progress flags, so at most one entry
// of each kind is in flight on a circuit. Priorities above 7 mark housekeeping that starts first.
// The circuit's queue owns its entries.

#include "platform/comm/comm_queue_entry.h"

#include <cstdint>
#include <memory>
#include <vector>

class zDecompressor;
class zCircuitKeeper;
class zLinearizerForHost;
class zWaiter;

class zDBCommQueueEntry : public cCommQueueEntry {
    OV_CLASS(zDBCommQueueEntry, cCommQueueEntry)

    enum Kind : uint16_t { kOpen = 1, kRead = 2, kWrite = 4, kPendData = 8, kClose = 16 };
    static constexpr int16_t kHousekeeping = 8;
    // The error word of an entry that failed before it reached the channel.
    static constexpr uint16_t kFailedLocally = 0xFFFF;

    // Inserts the entry into theCircuit's queue, which owns it from here.
    zDBCommQueueEntry(zCircuitKeeper* theCircuit, uint16_t theKind, int16_t thePriority);
    ~zDBCommQueueEntry() override;

    // The channel's end of the operation: records it and posts the completion (once).
    void Complete(uint16_t theError, uint16_t theCount, uint8_t* theData) override;
    // The posted completion's run: the gate's Dispatch.
    int HandlePosted() override;

    // Starts the channel operation: running, the circuit's kind flag, the activity time, the
    // channel call, then issued.
    int Start();
    // The completion step after a successful operation.
    int Run() override { return 1; }

    virtual uint8_t* GetBuffer() { return nullptr; }
    virtual uint8_t* GetReceivedData() { return nullptr; }
    virtual uint16_t IsAnswerExpected() const { return 0; }
    virtual uint16_t GetMessageNumber() const { return 0; }

    bool IsRunning() const { return myRunning != 0; }
    bool IsIssued() const { return myIssued != 0; }
    bool IsCompleted() const { return myCompleted != 0; }
    void SetRunning(bool theOn) { myRunning = theOn ? 1 : 0; }
    zCircuitKeeper* GetCircuit() const { return myCircuit; }
    void ClearCircuit() { myCircuit = nullptr; }
    // Moves the entry to another circuit (whose queue the caller inserts it into).
    void SetCircuit(zCircuitKeeper* theCircuit) { myCircuit = theCircuit; }
    uint16_t GetKind() const { return myKind; }
    uint16_t GetCount() const { return myCount; }
    void SetCount(uint16_t theCount) { myCount = theCount; }
    uint16_t GetError() const { return myError; }
    int16_t GetPriority() const { return myPriority; }
    intptr_t GetContext() const { return myContext; }

    // How many posted completions name the entry; those forget it when it is deleted first.
    void AddPosting() { ++myPostings; }
    void DropPosting() { myPostings = myPostings > 0 ? uint16_t(myPostings - 1) : 0; }
    bool IsPosted() const { return myPostings != 0; }

protected:
    // The channel call of the entry.
    virtual void Issue() = 0;

    intptr_t myContext = 0;

private:
    uint16_t myRunning = 0;
    uint16_t myIssued = 0;
    uint16_t myCompleted = 0;
    zCircuitKeeper* myCircuit;
    uint16_t myKind;
    uint16_t myCount = 0;
    uint16_t myError = 0;
    int16_t myPriority;
    uint16_t myPostings = 0;
};

class zDBOpenQueueEntry : public zDBCommQueueEntry {
    OV_CLASS(zDBOpenQueueEntry, zDBCommQueueEntry)
    explicit zDBOpenQueueEntry(zCircuitKeeper* theCircuit) : zDBCommQueueEntry(theCircuit, kOpen, kHousekeeping) {}
    int Run() override;
protected:
    void Issue() override;
};

class zDBPendDataQueueEntry : public zDBCommQueueEntry {
    OV_CLASS(zDBPendDataQueueEntry, zDBCommQueueEntry)
    explicit zDBPendDataQueueEntry(zCircuitKeeper* theCircuit) : zDBCommQueueEntry(theCircuit, kPendData, kHousekeeping) {}
    int Run() override;
protected:
    void Issue() override;
};

// Reads one message of the length in its count word (at most 4096 bytes), taking over the
// buffer the channel received it in (given back once dispatched), and dispatches what arrived by
// its leading class id. A further part of a pod that is arriving on the circuit goes straight to the pod,
// read where it lies: the waiters hear of the pod when its first message arrives and when it is
// whole. A part of a pod that is not arriving here is traced and dropped, and so is a record or
// a pod's first message for an item that no waiter of the circuit asked for.
class zDBReadQueueEntry : public zDBCommQueueEntry {
    OV_CLASS(zDBReadQueueEntry, zDBCommQueueEntry)
    zDBReadQueueEntry(zCircuitKeeper* theCircuit, uint16_t theLength);
    ~zDBReadQueueEntry() override;
    void Complete(uint16_t theError, uint16_t theCount, uint8_t* theData) override;
    int Run() override;
    uint8_t* GetBuffer() override { return myMessage.data(); }
    uint8_t* GetReceivedData() override { return myReceived; }
protected:
    void Issue() override;
private:
    void DispatchArrival();
    // The class id the message begins with (after the request code of the wire form); 0 when short.
    uint16_t PeekClassID(const zDecompressor& theDecoder) const;
    // True (traced) when the message is a pod's first message for an item nobody here asked for.
    bool IsUnaskedFirstPart(uint16_t theClassID) const;
    void TakePodPart(zDecompressor& theDecoder);
    std::vector<uint8_t> myMessage;
    uint8_t* myReceived = nullptr;
};

// Writes one linearized message; its priority is the message's request code.
class zDBWriteQueueEntry : public zDBCommQueueEntry {
    OV_CLASS(zDBWriteQueueEntry, zDBCommQueueEntry)
    zDBWriteQueueEntry(zCircuitKeeper* theCircuit, uint16_t theRequestCode, uint16_t theMessageNumber,
                       uint16_t theAnswerExpected, zWaiter* theWaiter, std::unique_ptr<zLinearizerForHost> theBuffer);
    ~zDBWriteQueueEntry() override;
    int Run() override;
    uint16_t IsAnswerExpected() const override { return myAnswerExpected; }
    uint16_t GetMessageNumber() const override { return myMessageNumber; }
    zWaiter* GetWaiter() const { return myWaiter; }
    void ForgetWaiter() { myWaiter = nullptr; }
protected:
    void Issue() override;
private:
    zWaiter* myWaiter;   // not owned
    std::unique_ptr<zLinearizerForHost> myLinearizer;
    uint16_t myMessageNumber;
    uint16_t myAnswerExpected;
};

class zDBCloseQueueEntry : public zDBCommQueueEntry {
    OV_CLASS(zDBCloseQueueEntry, zDBCommQueueEntry)
    explicit zDBCloseQueueEntry(zCircuitKeeper* theCircuit) : zDBCommQueueEntry(theCircuit, kClose, 0) {}
    int Run() override;
protected:
    void Issue() override;
};
