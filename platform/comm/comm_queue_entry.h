#pragma once
// The base of every operation handed to a channel: the channel ends each operation by calling
// Complete on its entry (error 0 means success; after PendData the count is the length of the
// next message, after Read the data points to the received bytes and the count is their number).
// An entry is a postable object, so it can post itself and run its work from the message loop.
// Deleting an entry while a channel still holds it takes it back: it is never completed after.

#include "platform/ui/postable.h"

#include <cstdint>

class cCommChannel;

class cCommQueueEntry : public cPostable {
    OV_CLASS(cCommQueueEntry, cPostable)

    cCommQueueEntry() = default;
    ~cCommQueueEntry() override;

    virtual void Complete(uint16_t theError, uint16_t theCount, uint8_t* theData) = 0;

    // True while a channel holds the entry for an operation not yet completed.
    bool IsHeldByChannel() const { return myChannel != nullptr; }

private:
    friend class cCommChannel;
    cCommChannel* myChannel = nullptr;
};
