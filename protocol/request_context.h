#pragma once
// zRequestContext: what goes with the requests for an object's children: the object, the time the
// answer stands for and the replicate flag word the children were asked with. It completes once,
// handing itself to the item's completion when the item is present and the flag word is not
// 0; a context that goes without completing completes as failed, so a folder never waits for an
// outcome that nobody will report.

#include "items/oid.h"
#include "platform/frame/time_stamp.h"

#include <cstdint>

class zRequestContext {
public:
    explicit zRequestContext(const zOID& theObject, const cTimeStamp& theTime = cTimeStamp::Now(), uint16_t theFlags = 0)
        : myObject(theObject), myTime(theTime), myFlags(theFlags) {}
    ~zRequestContext();
    zRequestContext(const zRequestContext&) = delete;
    zRequestContext& operator=(const zRequestContext&) = delete;

    // Completes with theSuccess unless done already.
    void Complete(bool theSuccess);

    const zOID& GetObject() const { return myObject; }
    const cTimeStamp& GetTime() const { return myTime; }
    uint16_t GetFlags() const { return myFlags; }
    bool IsDone() const { return myDone; }
    bool IsSuccess() const { return mySuccess; }

private:
    zOID myObject;
    cTimeStamp myTime;
    uint16_t myFlags;
    bool myDone = false;
    bool mySuccess = false;
};
