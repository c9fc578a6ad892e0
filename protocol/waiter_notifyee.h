#pragma once
// zWaiterNotifyee: a party a waiter tells of its progress. A notifyee is live while its reset code
// is 0; Reset makes it dead for good (mode 0: never told again). The mode says when the waiter
// tells it: 0 never, 1 once the wait is over, 2 when an awaited object arrived and completed its
// request, 3 at every delivery. A pattern notifyee (mode 0) only serves Matches.

#include "items/oid.h"
#include "platform/core/object.h"

#include <cstdint>

class cBureaucrat;
class zWaiter;

class zWaiterNotifyee : public cObject {
    OV_CLASS(zWaiterNotifyee, cObject)

    enum Mode : uint16_t { kNever = 0, kWhenDone = 1, kOnArrival = 2, kAlways = 3 };

    zWaiterNotifyee(uint16_t theMode, uint16_t theValue) : myMode(theMode), myValue(theValue) {}

    virtual void Reset(uint16_t theCode);
    virtual void Notify(zWaiter& theWaiter) = 0;
    // Same class and same target; mode and value are not compared.
    virtual bool Matches(const zWaiterNotifyee& theOther) const = 0;

    bool IsLive() const { return myResetCode == 0; }
    uint16_t GetResetCode() const { return myResetCode; }
    uint16_t GetMode() const { return myMode; }
    uint16_t GetValue() const { return myValue; }

private:
    uint16_t myResetCode = 0;
    uint16_t myMode;
    uint16_t myValue;
};

// Tells a stored object (an item, a secondary record, a pod) through its OnWaiterNotify, with the
// object locked meanwhile; an object that is no longer in the store is told nothing.
class zStorableNotifyee : public zWaiterNotifyee {
    OV_CLASS(zStorableNotifyee, zWaiterNotifyee)

    zStorableNotifyee(uint16_t theMode, uint16_t theValue, const zOID& theID, uint16_t thePart)
        : zWaiterNotifyee(theMode, theValue), myzOID(theID), myPart(thePart) {}
    // A pattern.
    zStorableNotifyee(const zOID& theID, uint16_t thePart) : zStorableNotifyee(kNever, 0, theID, thePart) {}

    void Reset(uint16_t theCode) override;
    void Notify(zWaiter& theWaiter) override;
    bool Matches(const zWaiterNotifyee& theOther) const override;

    const zOID& GetzOID() const { return myzOID; }
    uint16_t GetPart() const { return myPart; }

private:
    zOID myzOID;
    uint16_t myPart;
};

// Sends a window, viewer or dialog the command (value) with the waiter as its argument; the
// receiver reads the outcome from the waiter.
class zBureaucratNotifyee : public zWaiterNotifyee {
    OV_CLASS(zBureaucratNotifyee, zWaiterNotifyee)

    zBureaucratNotifyee(uint16_t theMode, uint16_t theCommand, cBureaucrat* theBureaucrat)
        : zWaiterNotifyee(theMode, theCommand), myBureaucrat(theBureaucrat) {}
    // A pattern.
    explicit zBureaucratNotifyee(cBureaucrat* theBureaucrat) : zBureaucratNotifyee(kNever, 0, theBureaucrat) {}

    void Reset(uint16_t theCode) override;
    void Notify(zWaiter& theWaiter) override;
    bool Matches(const zWaiterNotifyee& theOther) const override;

    cBureaucrat* GetBureaucrat() const { return myBureaucrat; }

private:
    cBureaucrat* myBureaucrat;   // not owned
};
