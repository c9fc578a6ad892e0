/*
 * Delivers a waiter's news either to a stored object, looked up anew and locked for each call, or
 * to a bureaucrat kept as a raw pointer, and lets pattern entries find the ones to silence.
 */
#include "protocol/waiter_notifyee.h"

#include "items/item_locker.h"
#include "items/storable.h"
#include "platform/ui/bureaucrat.h"
#include "protocol/waiter.h"

void zWaiterNotifyee::Reset(uint16_t theCode)
{
    // theCode must not be 0, because IsLive reads 0 as still live.
    myResetCode = theCode;
    myMode = kNever;
    myValue = 0;
}

void zStorableNotifyee::Reset(uint16_t theCode)
{
    zWaiterNotifyee::Reset(theCode);
    // Clearing the target keeps a later pattern for the old object from matching this dead entry.
    myzOID = zOID();
    myPart = 0;
}

void zStorableNotifyee::Notify(zWaiter& theWaiter)
{
    zItemLocker locker(myzOID, myPart);
    if (zStorable* object = locker.GetPtr())
        object->OnWaiterNotify(GetValue(), &theWaiter);
}

bool zStorableNotifyee::Matches(const zWaiterNotifyee& theOther) const
{
    auto* other = dynamic_cast<const zStorableNotifyee*>(&theOther);
    return other && other->myzOID == myzOID && other->myPart == myPart;
}

void zBureaucratNotifyee::Reset(uint16_t theCode)
{
    zWaiterNotifyee::Reset(theCode);
    myBureaucrat = nullptr;
}

void zBureaucratNotifyee::Notify(zWaiter& theWaiter)
{
    if (myBureaucrat)
        myBureaucrat->HandleCommand(GetValue(), &theWaiter, 0);
}

bool zBureaucratNotifyee::Matches(const zWaiterNotifyee& theOther) const
{
    auto* other = dynamic_cast<const zBureaucratNotifyee*>(&theOther);
    return other && other->myBureaucrat == myBureaucrat;
}
