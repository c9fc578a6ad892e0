#pragma once
// zSubscription: a small stored object that owns one task and queues it into the subscription
// task list whenever it is asked to run while its task is in no list. zUpdateSubscription keeps
// one item up to date: its task is a subscribe task, queued only when the item needs refreshing.
// "The List" keeps one update subscription per item the user keeps updated.
//
// Stored form after the storable part (both classes): task (zOID), reserved word (16, signed).

#include "items/storable.h"

#include <cstdint>

class zSubscription : public zStorable {
    OV_CLASS(zSubscription, zStorable)

    static constexpr uint16_t kClassID = 2108;

    // A new subscription with a new local-only id of catalog 0 and no task.
    zSubscription();
    explicit zSubscription(zDecompressor& theSource);

    static zOID Create();
    // The list that subscriptions queue their tasks into: null until start-up sets it to the Task
    // List. SetTaskList answers false, and changes nothing, for an id that names no task list.
    static const zOID& GetTaskList();
    static bool SetTaskList(const zOID& theList);

    uint32_t GetSize() const override { return sizeof(zSubscription); }
    uint16_t GetClassID() const override { return kClassID; }
    uint16_t GetPartNumber() const override { return kPrimaryIndex; }
    void Linearize(zLinearizer& theLinearizer) override;

    const zOID& GetTaskzOID() const { return myTaskzOID; }
    int16_t GetReserved() const { return myReserved; }
    // The item of the subscription's task; null without a task, or when the task is absent.
    zOID GetItemzOID() const;
    bool IsTaskCompleted() const;
    // Queues the task when it is in no list (status new) and the subscription task list is in the
    // store; answers whether it did.
    virtual bool Schedule(bool theRunNext);
    // Takes the task out of the list that holds it and, with theDeleteTask, out of the store;
    // answers false when there was nothing to take out.
    virtual bool Withdraw(bool theDeleteTask);

protected:
    void SetTaskzOID(const zOID& theTask);

private:
    zOID myTaskzOID;
    int16_t myReserved = 0;
};

class zUpdateSubscription : public zSubscription {
    OV_CLASS(zUpdateSubscription, zSubscription)

    static constexpr uint16_t kClassID = 2109;
    // Content level 2, depth 2, live.
    static constexpr uint16_t kReplicateFlags = 0x22C0;

    // A subscription for theItem, with a new subscribe task for it.
    explicit zUpdateSubscription(const zOID& theItem);
    explicit zUpdateSubscription(zDecompressor& theSource) : zSubscription(theSource) {}

    // The subscription in the store; its id, or the null id when it could not be made.
    static zOID Create(const zOID& theItem);

    uint32_t GetSize() const override { return sizeof(zUpdateSubscription); }
    uint16_t GetClassID() const override { return kClassID; }
    // Nothing to queue for an item that is stored, needs no refresh and holds its content.
    bool Schedule(bool theRunNext) override;
};

// Registers the readers of both subscription classes; when the Task List is there (made when
// missing), subscriptions queue into it.
void RegisterSubscriptionClasses();
