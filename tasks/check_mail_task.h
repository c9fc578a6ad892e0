#pragma once
// zSMCheckMailTask: the permanent member of the Task List that fetches the new mail into the mail
// top folder each time the list is worked off: the folder's new-mail exchange, then every new
// message whole. It lives under a fixed id, repeats and cannot be deleted from the list. Stored
// in the task's form.

#include "tasks/task.h"

class zSMCheckMailTask : public zSMTask {
    OV_CLASS(zSMCheckMailTask, zSMTask)

    static constexpr uint16_t kClassID = 2095;

    zSMCheckMailTask();
    explicit zSMCheckMailTask(zDecompressor& theSource) : zSMTask(theSource) {}

    // The task under "CHECKMAILTASKZOID"; its id, or the null id when it could not be made.
    static zOID Create();

    uint32_t GetSize() const override { return sizeof(zSMCheckMailTask); }
    uint16_t GetClassID() const override { return kClassID; }
    zOID GetTargetzOID() const override { return GetItemzOID(); }
    // Any failure while the check starts fails the task alone; the list goes on.
    void Run() override;
};
