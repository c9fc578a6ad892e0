#pragma once
// zSMTaskToken: one entry of a task list, naming its task by id. Tokens are not stored: a stored
// list keeps only the task ids. A token that deletes on reset deletes its task from the store
// when the task goes back to new (leaves the list), which every task the system queues does
// except a subscription's. The Task List window's rows are the list's tokens.

#include "items/oid.h"
#include "platform/core/object.h"

#include <cstdint>

class zSMTaskToken : public cObject {
    OV_CLASS(zSMTaskToken, cObject)

    // theValue: the low word says whether destroying the token deletes the task, the high word
    // whether putting the task back to new does.
    zSMTaskToken(const zOID& theTask, uint32_t theValue);
    zSMTaskToken(const zSMTaskToken&) = default;
    zSMTaskToken& operator=(const zSMTaskToken&) = default;
    ~zSMTaskToken() override;

    const zOID& GetTaskzOID() const { return myTaskzOID; }
    bool IsRunning() const { return myRunning != 0; }
    bool DeletesOnReset() const { return myDeleteOnReset != 0; }
    // Sets the task's status; a task put back to new by a token that deletes on reset is deleted
    // from the store and the token names nothing afterwards. Nothing for an absent task.
    void SetStatus(uint16_t theStatus);

private:
    uint16_t myRunning = 0;
    uint16_t myDeleteWithToken = 0;
    uint16_t myDeleteOnReset = 0;
    zOID myTaskzOID;
};
