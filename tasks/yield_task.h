#pragma once
// zSMYieldTask: the last task the connection start puts into the system task list. While it waits
// there the Task List is suspended; its run hands the connection over to the Task List. Stored in
// the task's form.

#include "tasks/task.h"

class zSMYieldTask : public zSMTask {
    OV_CLASS(zSMYieldTask, zSMTask)

    static constexpr uint16_t kClassID = 2107;

    zSMYieldTask(const zOID& theList, std::string_view theName, Options theOptions)
        : zSMTask(theName, theList, theOptions) {}
    explicit zSMYieldTask(zDecompressor& theSource) : zSMTask(theSource) {}

    // The task for theList (its item); with theSuspend theList holds until the task runs. Its id,
    // or the null id when it could not be made.
    static zOID Create(const zOID& theList, std::string_view theName, Options theOptions, bool theSuspend);

    uint32_t GetSize() const override { return sizeof(zSMYieldTask); }
    uint16_t GetClassID() const override { return kClassID; }
    // Lets its list go on, and completes.
    void Run() override;
    // It never waits.
    void OnWaitDone(uint16_t, zWaiter*) override {}
};
