#pragma once
// One channel of the session to the service, for one circuit: made with the low 16 bits of the
// circuit id, it opens, waits for, reads and writes whole messages of 1-4096 bytes, and closes.
// Every operation returns at once and later calls Complete on the entry it was given (possibly
// before it returns: entries post themselves). At most one operation of each kind is held at a
// time. The channel runs on the application's connection (GetAppConnection) as it is when the
// channel is made.
//
// Incoming messages wait in the channel, at most 64 of them or 256 KB: a full channel stops the
// connection reading the line until reads have taken it down to half of either. When the session ends, every held
// operation fails.

#include "platform/core/object.h"

#include <cstdint>
#include <cstddef>
#include <deque>
#include <vector>

class cCommConnection;
class cCommQueueEntry;

class cCommChannel : public cObject {
    OV_CLASS(cCommChannel, cObject)

    // Error words of the completions besides the OPENED statuses (1 unknown circuit, 2 too many
    // channels, 3 no session).
    enum Error : uint16_t {
        NoError = 0,
        SessionGone = 0x100,   // no session, or it ended while the operation was held
        BadLength = 0x101,     // a write outside 1-4096 bytes
        ClosedByPeer = 0x102,  // the service closed the channel
        LengthMismatch = 0x103,// a read whose length is not that of the waiting message
        Busy = 0x104,          // an operation of that kind is already held
        NoData = 0x105,        // a read with no message waiting
    };
    static constexpr size_t kMaxQueuedMessages = 64;
    static constexpr size_t kMaxQueuedBytes = 256 * 1024;

    explicit cCommChannel(uint16_t theChannel);
    ~cCommChannel() override;
    cCommChannel(const cCommChannel&) = delete;
    cCommChannel& operator=(const cCommChannel&) = delete;

    virtual void Open(cCommQueueEntry* theEntry);
    virtual void Read(cCommQueueEntry* theEntry, uint8_t* theBuffer, uint16_t theLength);
    // Read, with the message's own buffer handed over in theBuffer instead of copied (what
    // theBuffer held goes back to the connection); the completion's data is theBuffer's.
    void Take(cCommQueueEntry* theEntry, std::vector<uint8_t>& theBuffer, uint16_t theLength);
    // A buffer taken with a message, given back for the next ones.
    void GiveBack(std::vector<uint8_t>&& theBuffer);
    virtual void Write(cCommQueueEntry* theEntry, const uint8_t* theBuffer, uint16_t theLength);
    virtual void Close(cCommQueueEntry* theEntry);
    virtual void PendData(cCommQueueEntry* theEntry);

    uint16_t GetChannel() const { return myChannel; }
    bool IsOpen() const { return myIsOpen; }
    size_t GetQueuedCount() const { return myIncoming.size(); }

private:
    friend class cCommConnection;
    friend class cCommQueueEntry;
    enum Slot { OpenSlot, CloseSlot, PendSlot, WriteSlot, SlotCount };

    bool Hold(Slot theSlot, cCommQueueEntry* theEntry);
    void Finish(Slot theSlot, uint16_t theError, uint16_t theCount, uint8_t* theData = nullptr);
    void Forget(cCommQueueEntry* theEntry);
    // From the connection.
    void OnOpened(uint16_t theStatus);
    void OnClosed();
    void OnPeerClose();
    // True when the queue is full after it.
    bool OnData(std::vector<uint8_t>&& theMessage);
    bool IsFull() const;
    bool IsBelowLowWater() const;
    // The first waiting message, out of the queue; false (and theEntry completed with the
    // reason) when none waits.
    bool PopIncoming(cCommQueueEntry* theEntry, std::vector<uint8_t>& theMessage);
    void OnWriteDrained();
    void OnSessionEnded();

    uint16_t myChannel;
    cCommConnection* myConnection;
    cCommQueueEntry* myHeld[SlotCount] = {};
    std::deque<std::vector<uint8_t>> myIncoming;
    size_t myIncomingBytes = 0;
    uint16_t myWriteLength = 0;   // of the held write, told when the line drains
    bool myIsOpen = false;
    bool myIsClosedByPeer = false;
};
