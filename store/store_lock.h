#pragma once
// zStoreLock: the exclusive lock on a store, a lock file held with flock, so that one process at a
// time owns the store. The lock goes with the process: a killed owner leaves
// nothing to clean up.

#include "platform/core/dyn_string.h"

class zStoreLock {
public:
    zStoreLock() = default;
    ~zStoreLock();
    zStoreLock(const zStoreLock&) = delete;
    zStoreLock& operator=(const zStoreLock&) = delete;

    // Takes the lock of theDirectory (its text ends with the separator), giving up one held
    // before. Another process that holds it: notice 13169 and a raised error that asks for the
    // application's close; a lock file that cannot be made: 13164.
    void Take(const cDynString& theDirectory);
    void Release();
    bool IsHeld() const { return myFd >= 0; }

private:
    int myFd = -1;
};
