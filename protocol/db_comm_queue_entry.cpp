/*
 * Carries out a circuit's channel operations one entry at a time and routes what arrives. Start
 * has the entry issue its operation, Complete records the result and posts the entry, and Run does
 * the follow-up. Opening pends a read, pending data queues a read of the announced length, and a
 * finished read pends the next one before its message is taken apart. Arrivals then go to the
 * object store, to a pod's receive or to a message's own handler, and the circuit's waiters are
 * told.
 */
#include "protocol/db_comm_queue_entry.h"
#include "protocol/waiter_p.h"

#include "items/storable.h"
#include "platform/comm/comm_channel.h"
#include "platform/frame/error_message.h"
#include "platform/frame/frame_log.h"
#include "platform/frame/kes_general.h"
#include "protocol/circuit_keeper.h"
#include "protocol/circuit_manager.h"
#include "protocol/oodb_chore.h"
#include "protocol/service_classes.h"
#include "protocol/service_message.h"
#include "protocol/status_response.h"
#include "protocol/pod_progress.h"
#include "protocol/waiter.h"
#include "store/decompressor.h"
#include "store/object_cache.h"
#include "store/pod_transfer.h"
#include "store/pod_wire.h"
#include "store/translating_linearizer.h"

namespace {

constexpr uint16_t kMessageTooLong = 13183;
// Limit in bytes for a message in either direction; exactly 4096 still passes.
constexpr uint16_t kMaxMessage = 4096;
// Class ids below this are handled as records; from here up to
// zServiceMessage::kFirstMessageClassID they are handled as pods.
constexpr uint16_t kFirstPodClassID = 1024;

void Trace(const std::string& theText)
{
    if (cFrameLog* log = GetFrameLog())
        log->LogLine("comm queue: " + theText);
}

// What the service can send at its own pace: one line a kind an interval, the others counted.
void TraceDropped(std::string_view theKind, const std::string& theText)
{
    if (cFrameLog* log = GetFrameLog())
        log->LogFolded(std::string("comm queue: ") + std::string(theKind), "comm queue: " + theText);
}

std::string Describe(const zOID& theID, uint16_t thePart)
{
    return "part " + std::to_string(thePart) + " of " + std::string(theID.FormatHex().View());
}

}   // namespace

// The priority has to be set before Insert, which reads it to find the entry's place. From then on
// the circuit's queue owns the entry; with a null circuit it joins no queue.
zDBCommQueueEntry::zDBCommQueueEntry(zCircuitKeeper* theCircuit, uint16_t theKind, int16_t thePriority)
    : myCircuit(theCircuit), myKind(theKind), myPriority(thePriority)
{
    if (myCircuit)
        myCircuit->GetQueue().Insert(this);
}

// Removes the entry from each place that may still point at it: the queue, the posted entries and
// the chore.
zDBCommQueueEntry::~zDBCommQueueEntry()
{
    if (myCircuit)
        myCircuit->GetQueue().Unlink(this);
    if (IsPosted())
        zOODBChore::ForgetPosted(this);
    if (zOODBChore::Exists())
        zOODBChore::Get().Forget(this);
}

// The first completion wins: a later one neither changes the result nor posts the entry again.
void zDBCommQueueEntry::Complete(uint16_t theError, uint16_t theCount, uint8_t*)
{
    if (myCompleted)
        return;
    myError = theError;
    myCount = theCount;
    myCompleted = 1;
    zOODBChore::Post(*this);
}

int zDBCommQueueEntry::HandlePosted()
{
    zOODBChore::Get().Dispatch(*this);
    return 1;
}

int zDBCommQueueEntry::Start()
{
    if (myRunning || myCompleted)
        return 1;
    // Set only while Issue runs. DeleteUnfinished passes over running entries, so the entry is not
    // deleted underneath its own Issue.
    myRunning = 1;
    if (myCircuit)
        myCircuit->SetFlag(myKind);
    // Issue may call Complete itself, for example for a message that is too long. The entry must
    // outlive that call, as its flags are still written below.
    Issue();
    myRunning = 0;
    myIssued = 1;
    return 1;
}

// Open

void zDBOpenQueueEntry::Issue()
{
    GetCircuit()->GetChannel()->Open(this);
}

int zDBOpenQueueEntry::Run()
{
    zCircuitKeeper* circuit = GetCircuit();
    // Two different flags: the first is this entry's kind, set by Start while the operation was
    // pending; the second is the circuit's open state.
    circuit->ClearFlag(kOpen);
    circuit->SetFlag(zCircuitKeeper::kOpen);
    circuit->PendRead();
    return 1;
}

// Pending data

void zDBPendDataQueueEntry::Issue()
{
    GetCircuit()->GetChannel()->PendData(this);
}

int zDBPendDataQueueEntry::Run()
{
    zCircuitKeeper* circuit = GetCircuit();
    circuit->ClearFlag(kPendData);
    // The completion's count is the number of bytes waiting, which becomes the length of the read.
    circuit->QueueRead(GetCount());
    return 1;
}

// Read

zDBReadQueueEntry::zDBReadQueueEntry(zCircuitKeeper* theCircuit, uint16_t theLength)
    : zDBCommQueueEntry(theCircuit, kRead, kHousekeeping)
{
    // Until completion the count holds the length to read; Complete then overwrites it with the
    // length received.
    SetCount(theLength);
}

zDBReadQueueEntry::~zDBReadQueueEntry() = default;

// The data pointer is stored before the base call, which sets the completed mark tested here. A
// repeated completion therefore cannot replace the pointer.
void zDBReadQueueEntry::Complete(uint16_t theError, uint16_t theCount, uint8_t* theData)
{
    if (!IsCompleted())
        myReceived = theData;
    zDBCommQueueEntry::Complete(theError, theCount, theData);
}

void zDBReadQueueEntry::Issue()
{
    // An oversized read never reaches the channel. It completes with null data, so Run takes its
    // failure branch and aborts the circuit.
    if (GetCount() > kMaxMessage) {
        cErrorMessage notice(kMessageTooLong);
        Complete(kFailedLocally, kFailedLocally, nullptr);
        return;
    }
    GetCircuit()->GetChannel()->Take(this, myMessage, GetCount());
}

// Pends the next read, then checks that the data lies in this entry's own buffer and fills it
// exactly. A mismatch aborts the circuit and reports local status 1003 instead of decoding
// anything.
int zDBReadQueueEntry::Run()
{
    zCircuitKeeper* circuit = GetCircuit();
    circuit->ClearFlag(kRead);
    circuit->PendRead();
    // A read that brought no data is a failed read of the channel, not a fault of the program.
    if (!myReceived || GetCount() == 0 || GetCount() > kMaxMessage || myReceived != myMessage.data()
        || myMessage.size() != GetCount()) {
        Trace("a read completed without its message");
        circuit->Abort();
        circuit->NotifyLocalStatus(1003);
        return 1;
    }
    DispatchArrival();
    // The pointer refers into myMessage, so it is cleared before the buffer is moved back to the
    // channel.
    myReceived = nullptr;
    // The buffer serves the connection's next frames.
    if (cCommChannel* channel = circuit->GetChannel())
        channel->GiveBack(std::move(myMessage));
    return 1;
}

// Reads the class id without moving the decoder. It is stored low byte first, after a two-byte
// request code if there is one: bytes 0x01 0x04 give 0x0401. A message too short to hold it
// answers 0.
uint16_t zDBReadQueueEntry::PeekClassID(const zDecompressor& theDecoder) const
{
    const uint32_t at = theDecoder.ReadsRequestCode() ? 2 : 0;
    return GetCount() >= at + 2 ? uint16_t(myReceived[at] | myReceived[at + 1] << 8) : 0;
}

// True means the message is to be dropped. Only the two pod classes are examined; the heads are
// read in wire order to learn the owner, and the circuit is then asked whether anything wants it.
bool zDBReadQueueEntry::IsUnaskedFirstPart(uint16_t theClassID) const
{
    if (theClassID != zContentPod::kClassID && theClassID != zFilePod::kClassID)
        return false;
    // Read from a copy of the message: making the pod would already start its receive.
    zDecompressor peek(myReceived, GetCount(), zLinearizer::WireForm);
    zOID owner;
    zPodWire::Head head;
    try {
        if (peek.ReadsRequestCode())
            peek.SetRequestCode(peek.ReadUShort());
        peek.SetClassID(peek.ReadUShort());
        uint16_t version = 0;
        zStorable::ReadHead(peek, owner, version);
        zPodWire::ReadHead(peek, zPodWire::Layout(theClassID), head);
    } catch (const xKesGeneral&) {
        return false;   // the reading that follows reports it
    }
    if (GetCircuit()->IsAskedFor(owner))
        return false;
    TraceDropped("pod not asked for", "first message of " + Describe(owner, head.myPart)
                                          + ", which nothing on this circuit asked for: dropped");
    return true;
}

// Reads the part's head and lets zPodPart::Take have the rest only if this circuit has a route for
// that owner and part. DispatchArrival sets up such routes when a pod's first message begins a
// receive.
void zDBReadQueueEntry::TakePodPart(zDecompressor& theDecoder)
{
    zCircuitKeeper* circuit = GetCircuit();
    zPodPart::Arrival arrival;
    // Stays false until the head has been read and matched, so a failure within the head ends no
    // pod's route.
    bool isRouted = false;
    zPodPart::Taken taken = zPodPart::Taken::kWritten;
    try {
        if (theDecoder.ReadsRequestCode())
            theDecoder.SetRequestCode(theDecoder.ReadUShort());
        theDecoder.SetClassID(theDecoder.ReadUShort());
        arrival = zPodPart::ReadHead(theDecoder);
        isRouted = circuit->IsArrivingPod(arrival.myOwner, arrival.myPart);
        if (isRouted)
            taken = zPodPart::Take(theDecoder, arrival);
    } catch (const xKesGeneral& error) {
        // The part is dropped, and a pod that could not take it takes no more.
        if (isRouted)
            circuit->EndArrivingPod(arrival.myOwner, arrival.myPart);
        TraceDropped("message dropped", std::string("message dropped: ") + error.what());
        return;
    }
    const auto describe = [&] {
        return "part at " + std::to_string(arrival.myOffset) + " of pod " + std::to_string(arrival.myPart) + " of " +
               std::string(arrival.myOwner.FormatHex().View());
    };
    if (!isRouted) {
        TraceDropped("pod part not arriving", describe() + ", which is not arriving on this circuit: dropped");
        return;
    }
    switch (taken) {
    case zPodPart::Taken::kWritten:
        TellPodPartWritten(arrival.myOwner, arrival.myPart);
        return;
    // The part is passed over but the route stays, so the pod can still take later parts.
    case zPodPart::Taken::kOutOfPlace:
        return;
    case zPodPart::Taken::kNotArriving:
        circuit->EndArrivingPod(arrival.myOwner, arrival.myPart);
        TraceDropped("pod part not arriving", describe() + ", whose receive has ended: dropped");
        return;
    case zPodPart::Taken::kCompleted:
        // The route is removed before the waiters hear that the pod is complete.
        circuit->EndArrivingPod(arrival.myOwner, arrival.myPart);
        circuit->NotifyWaitersOfObject(arrival.myOwner, arrival.myPart);
        return;
    }
}

// The peeked class id sorts out pod parts and unrequested first parts before any object is made.
// Everything else is decoded, and the object's own class id decides whether it is treated as a
// record, a pod or a message.
void zDBReadQueueEntry::DispatchArrival()
{
    zCircuitKeeper* circuit = GetCircuit();
    zDecompressor decoder(myReceived, GetCount(), zLinearizer::WireForm);
    const uint16_t leadingClassID = PeekClassID(decoder);
    if (leadingClassID == zPodPart::kClassID)
        return TakePodPart(decoder);
    if (IsUnaskedFirstPart(leadingClassID))
        return;
    std::unique_ptr<zTransferable> object;
    try {
        object = ReadArrival(decoder);
    } catch (const xKesGeneral& error) {
        // A message that does not decode is dropped: the circuit and its session go on.
        TraceDropped("message dropped", std::string("message dropped: ") + error.what());
        return;
    }
    if (!object)
        return;
    const uint16_t classID = object->GetClassID();
    if (classID < kFirstPodClassID) {
        auto* storable = dynamic_cast<zStorable*>(object.get());
        if (!storable)
            return;
        // Copied out now, because the object is handed to the table before the waiters are told
        // with these values.
        const zOID id = storable->GetzOID();
        const uint16_t part = storable->GetPartNumber();
        // Only what a waiter here asked for goes into the store: anything else would let the
        // service fill it at its own pace.
        if (!circuit->IsAskedFor(id)) {
            TraceDropped("record not asked for", Describe(id, part) + ", which nothing on this circuit asked for: dropped");
            return;
        }
        // Ownership moves only after the cast has succeeded; until then the first pointer still
        // frees the object on an early return.
        object.release();
        std::unique_ptr<zStorable> received(storable);
        // A fresh copy replaces the stored one; a local object of the store is never replaced.
        if (zHashTable* table = zHashTable::GetTable())
            table->AddReceivedObject(std::move(received));
        // The waiters are told even when there is no table to keep the record.
        circuit->NotifyWaitersOfObject(id, part);
        return;
    }
    if (classID < zServiceMessage::kFirstMessageClassID) {
        auto* storable = dynamic_cast<zStorable*>(object.get());
        if (!storable)
            return;
        const zOID id = storable->GetzOID();
        const uint16_t part = storable->GetPartNumber();
        // A first message that began a receive routes the pod's further parts to it.
        if (classID == zContentPod::kClassID || classID == zFilePod::kClassID) {
            // If no receive is under way after the first message, any route for this pod and part
            // is taken away, so further parts for it are dropped.
            if (zPodIO::IsArriving(id, part))
                circuit->AddArrivingPod(id, part);
            else
                circuit->EndArrivingPod(id, part);
        }
        circuit->NotifyWaitersOfObject(id, part);
        return;
    }
    auto* message = dynamic_cast<zServiceMessage*>(object.get());
    if (!message) {
        Trace("an object that is not a message arrived as one; dropped");
        return;
    }
    // Set before HandleReceived, so the message's handler can already see which circuit it came
    // from.
    message->SetCatalogID(uint16_t(circuit->GetCircuitID()));
    message->HandleReceived();
    // Debug messages end here once handled. For others, the waiters are told only while the
    // manager still lists this circuit.
    if (classID == zServiceMessage::kDebugMessageID || !zCircuitManager::Get() || !zCircuitManager::Get()->HasCircuit(circuit))
        return;
    // Compared again after the waiters have been told: an unchanged count means none of them
    // claimed the status. That affects only the log.
    const uint32_t claimed = GetClaimedResponseCount();
    circuit->NotifyWaitersOfMessage(*message);
    // A status for a request that nobody waits for any more (or never did) changes nothing.
    if (auto* status = dynamic_cast<zStatusResponseSM*>(message); status && GetClaimedResponseCount() == claimed)
        TraceDropped("status nothing awaits", "status " + std::to_string(status->GetStatus()) + " for #"
                                                  + std::to_string(status->GetMessageNumber()) + ", which nothing awaits: dropped");
}

// Write

zDBWriteQueueEntry::zDBWriteQueueEntry(zCircuitKeeper* theCircuit, uint16_t theRequestCode, uint16_t theMessageNumber,
                                       uint16_t theAnswerExpected, zWaiter* theWaiter, std::unique_ptr<zLinearizerForHost> theBuffer)
    : zDBCommQueueEntry(theCircuit, kWrite, int16_t(theRequestCode)), myWaiter(theWaiter), myLinearizer(std::move(theBuffer)),
      myMessageNumber(theMessageNumber), myAnswerExpected(theAnswerExpected)
{
    // The request code doubles as the priority, so higher codes are queued first. Codes from 3 up
    // also keep the linearizer's value as their context.
    if (GetPriority() > 2 && myLinearizer)
        myContext = myLinearizer->GetValue();
}

zDBWriteQueueEntry::~zDBWriteQueueEntry()
{
    // The message may hold a secret (a password change): its bytes do not outlive the entry.
    if (myLinearizer && myLinearizer->GetLength() > 0) {
        // Written through volatile, because plain stores to memory about to be freed may be
        // optimised away.
        volatile uint8_t* bytes = const_cast<uint8_t*>(myLinearizer->GetBuffer());
        for (uint32_t i = 0; i < myLinearizer->GetLength(); ++i)
            bytes[i] = 0;
    }
}

void zDBWriteQueueEntry::Issue()
{
    // Measured in 32 bits: a length above 65535 must not wrap past the limit.
    const uint32_t length = myLinearizer ? myLinearizer->GetLength() : 0;
    // Cut to 16 bits first, a length of 65540 would become 4 and pass. A missing or empty message
    // fails in the same way as one that is too long.
    if (length > kMaxMessage || length == 0) {
        cErrorMessage notice(kMessageTooLong);
        Complete(kFailedLocally, kFailedLocally, nullptr);
        return;
    }
    GetCircuit()->GetChannel()->Write(this, myLinearizer->GetBuffer(), uint16_t(length));
}

// The waiter may have left the circuit since the write was queued, so the circuit is asked whether
// it still lists the pointer before it is used. On a closed circuit, or once the logout is sent,
// the waiter is not continued.
int zDBWriteQueueEntry::Run()
{
    zCircuitKeeper* circuit = GetCircuit();
    circuit->ClearFlag(kWrite);
    if (myWaiter && circuit->IndexOfWaiter(myWaiter) >= 0 && !circuit->HasFlag(zCircuitKeeper::kClosed)
        && !circuit->HasFlag(zCircuitKeeper::kLogoutSent))
        myWaiter->Continue();
    return 1;
}

// Close

void zDBCloseQueueEntry::Issue()
{
    GetCircuit()->GetChannel()->Close(this);
}

int zDBCloseQueueEntry::Run()
{
    zCircuitKeeper* circuit = GetCircuit();
    circuit->ClearFlag(kClose);
    circuit->ClearFlag(zCircuitKeeper::kOpen);
    // From here on, a write that finishes late no longer continues its waiter.
    circuit->SetFlag(zCircuitKeeper::kClosed);
    return 1;
}
