/*
 * Turns one circuit's operations into frames on the shared connection, and the frames that come
 * back into completions. Open, Close, PendData and Write park their entry in a slot through Hold,
 * and Finish empties the slot and completes the entry, at once or when the connection reports the
 * answer. Reads never wait: they take the front of the queue that OnData fills, or complete with
 * an error. The queue's size stops and restarts the reading of the line through OnData's result
 * and Resume.
 */
#include "platform/comm/comm_channel.h"

#include "platform/comm/comm_connection.h"
#include "platform/comm/comm_frame.h"
#include "platform/comm/comm_queue_entry.h"
#include "platform/frame/app_holders.h"

#include <cstring>

cCommChannel::cCommChannel(uint16_t theChannel) : myChannel(theChannel), myConnection(GetAppConnection())
{
    if (myConnection)
        myConnection->Register(this);
}

cCommChannel::~cCommChannel()
{
    // Entries still held are let go without a completion; clearing their back pointer keeps them
    // from reaching a destroyed channel.
    for (cCommQueueEntry*& held : myHeld) {
        if (held)
            held->myChannel = nullptr;
        held = nullptr;
    }
    if (myConnection)
        myConnection->Unregister(this);
}

bool cCommChannel::Hold(Slot theSlot, cCommQueueEntry* theEntry)
{
    // An entry can sit in one slot of one channel at a time. A refused entry is already completed
    // with Busy, so the caller only has to return.
    if (myHeld[theSlot] || theEntry->myChannel) {
        theEntry->Complete(Busy, 0, nullptr);
        return false;
    }
    myHeld[theSlot] = theEntry;
    theEntry->myChannel = this;
    return true;
}

void cCommChannel::Finish(Slot theSlot, uint16_t theError, uint16_t theCount, uint8_t* theData)
{
    cCommQueueEntry* entry = myHeld[theSlot];
    if (!entry)
        return;
    // Slot and back pointer are cleared before Complete, which may start the next operation of the
    // same kind or end the channel; no member is touched after it.
    myHeld[theSlot] = nullptr;
    entry->myChannel = nullptr;
    entry->Complete(theError, theCount, theData);
}

void cCommChannel::Forget(cCommQueueEntry* theEntry)
{
    for (cCommQueueEntry*& held : myHeld)
        if (held == theEntry)
            held = nullptr;
    theEntry->myChannel = nullptr;
}

void cCommChannel::Open(cCommQueueEntry* theEntry)
{
    if (!Hold(OpenSlot, theEntry))
        return;
    if (!myConnection || !myConnection->IsEstablished()) {
        Finish(OpenSlot, cCommFrame::NoSession, 0);
        return;
    }
    // Reset so that a channel the service closed earlier can write and wait for data again.
    myIsClosedByPeer = false;
    myConnection->SendFrame(cCommFrame::Open, myChannel, {});
}

bool cCommChannel::PopIncoming(cCommQueueEntry* theEntry, std::vector<uint8_t>& theMessage)
{
    // The queue is looked at before the session, so messages that arrived before the session ended
    // can still be read.
    if (myIncoming.empty()) {
        theEntry->Complete(myConnection && myConnection->IsEstablished() ? NoData : SessionGone, 0, nullptr);
        return false;
    }
    theMessage = std::move(myIncoming.front());
    myIncoming.pop_front();
    myIncomingBytes -= theMessage.size();
    // The line is read again once the queue has room for half of what it holds: resuming at the
    // first free place would stop and start the line for every message of a long answer.
    if (myConnection && IsBelowLowWater())
        myConnection->Resume();
    return true;
}

void cCommChannel::Read(cCommQueueEntry* theEntry, uint8_t* theBuffer, uint16_t theLength)
{
    std::vector<uint8_t> message;
    if (!PopIncoming(theEntry, message))
        return;
    // The length must match exactly, and the message is used up either way: reading a 100-byte
    // message with length 80 gives LengthMismatch and the message is gone. PendData's count tells
    // the right length.
    const bool isMatching = message.size() == theLength && theBuffer;
    if (isMatching)
        std::memcpy(theBuffer, message.data(), message.size());
    // Given back before the completion, which may end the channel or the connection.
    GiveBack(std::move(message));
    if (!isMatching) {
        theEntry->Complete(LengthMismatch, 0, nullptr);
        return;
    }
    theEntry->Complete(NoError, theLength, theBuffer);
}

void cCommChannel::Take(cCommQueueEntry* theEntry, std::vector<uint8_t>& theBuffer, uint16_t theLength)
{
    std::vector<uint8_t> message;
    if (!PopIncoming(theEntry, message))
        return;
    if (message.size() != theLength) {
        GiveBack(std::move(message));
        theEntry->Complete(LengthMismatch, 0, nullptr);
        return;
    }
    std::swap(theBuffer, message);
    GiveBack(std::move(message));
    theEntry->Complete(NoError, theLength, theBuffer.data());
}

void cCommChannel::GiveBack(std::vector<uint8_t>&& theBuffer)
{
    if (myConnection && theBuffer.capacity() > 0)
        myConnection->Recycle(std::move(theBuffer));
}

void cCommChannel::Write(cCommQueueEntry* theEntry, const uint8_t* theBuffer, uint16_t theLength)
{
    if (theLength < 1 || theLength > cCommFrame::kMaxData || !theBuffer) {
        theEntry->Complete(BadLength, 0, nullptr);
        return;
    }
    if (!myConnection || !myConnection->IsEstablished() || myIsClosedByPeer) {
        theEntry->Complete(myIsClosedByPeer ? ClosedByPeer : SessionGone, 0, nullptr);
        return;
    }
    // Held before the frame is sent, so a second write during a held one gets Busy and puts
    // nothing on the line.
    if (!Hold(WriteSlot, theEntry))
        return;
    myConnection->SendFrame(cCommFrame::Data, myChannel, {theBuffer, theLength});
    myWriteLength = theLength;
    // Done once the frame is queued, unless the line already holds more than it should: then the
    // write waits for it to drain, which keeps a stalled service from growing our buffer.
    if (myConnection && !myConnection->IsOutputFull())
        Finish(WriteSlot, NoError, theLength);
}

void cCommChannel::Close(cCommQueueEntry* theEntry)
{
    if (!Hold(CloseSlot, theEntry))
        return;
    if (!myConnection || !myConnection->IsEstablished()) {
        Finish(CloseSlot, NoError, 0);
        return;
    }
    myConnection->SendFrame(cCommFrame::Close, myChannel, {});
}

void cCommChannel::PendData(cCommQueueEntry* theEntry)
{
    if (!Hold(PendSlot, theEntry))
        return;
    // The count is the size of the front message, which stays queued: with 120 and 300 bytes
    // waiting, it is 120.
    if (!myIncoming.empty()) {
        Finish(PendSlot, NoError, uint16_t(myIncoming.front().size()));
        return;
    }
    if (!myConnection || !myConnection->IsEstablished())
        Finish(PendSlot, SessionGone, 0);
    else if (myIsClosedByPeer)
        Finish(PendSlot, ClosedByPeer, 0);
}

void cCommChannel::OnOpened(uint16_t theStatus)
{
    myIsOpen = theStatus == cCommFrame::OpenOk;
    Finish(OpenSlot, theStatus, 0);
}

void cCommChannel::OnClosed()
{
    myIsOpen = false;
    Finish(CloseSlot, NoError, 0);
}

void cCommChannel::OnPeerClose()
{
    myIsOpen = false;
    myIsClosedByPeer = true;
    Finish(PendSlot, ClosedByPeer, 0);
}

bool cCommChannel::IsFull() const
{
    // Full already when one more message of the largest size might not fit: at 4096 bytes a
    // message, above 262144 - 4096 = 258048 queued bytes.
    return myIncoming.size() >= kMaxQueuedMessages || myIncomingBytes + cCommFrame::kMaxData > kMaxQueuedBytes;
}

bool cCommChannel::IsBelowLowWater() const
{
    return myIncoming.size() <= kMaxQueuedMessages / 2 && myIncomingBytes <= kMaxQueuedBytes / 2;
}

bool cCommChannel::OnData(std::vector<uint8_t>&& theMessage)
{
    myIncomingBytes += theMessage.size();
    myIncoming.push_back(std::move(theMessage));
    // Worked out before the completion, which may end the channel.
    const bool isFull = IsFull();
    if (myHeld[PendSlot])
        Finish(PendSlot, NoError, uint16_t(myIncoming.front().size()));
    return isFull;
}

void cCommChannel::OnWriteDrained()
{
    Finish(WriteSlot, NoError, myWriteLength);
}

void cCommChannel::OnSessionEnded()
{
    myIsOpen = false;
    // A close completes: there is nothing left to close.
    Finish(CloseSlot, NoError, 0);
    Finish(OpenSlot, SessionGone, 0);
    Finish(PendSlot, SessionGone, 0);
    Finish(WriteSlot, SessionGone, 0);
}
