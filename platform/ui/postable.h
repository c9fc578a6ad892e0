#pragma once
// An object handed to the application to be run once, later, from the message loop (also from
// inside modal loops); the application deletes it after the run. Deleting a posted object before
// its turn takes it out of the queue, so an entry made inert early is simply never run.
// The run operation is HandlePosted, whose default calls Run: program classes keep whichever of
// the two names they use, and both reach the same queue.

#include "platform/core/object.h"
#include "platform/ui/forward.h"

#include <cstdint>

class cPostable : public cObject {
    OV_CLASS(cPostable, cObject)

    cPostable() = default;
    ~cPostable() override;
    cPostable(const cPostable&) = delete;
    cPostable& operator=(const cPostable&) = delete;

    virtual int HandlePosted() { return Run(); }
    virtual int Run() { return 1; }

    // True from PostLater until the object has run or been taken out.
    bool IsPosted() const { return myQueue != nullptr; }

private:
    friend class cApplication;
    cApplication* myQueue = nullptr;   // the application whose queue holds it
};
