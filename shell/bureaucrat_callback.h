#pragma once
// A callback that hands its code to a command target as a command (argument: the callback, word 1).

#include "shell/callback.h"

class cBureaucrat;

class zBureaucratCallback : public zCallback {
    OV_CLASS(zBureaucratCallback, zCallback)

    explicit zBureaucratCallback(cBureaucrat* theTarget) : myTarget(theTarget) {}

    void Invoke(uint16_t theCode) override;
    cBureaucrat* GetTarget() const { return myTarget; }

private:
    cBureaucrat* myTarget;   // not owned
};
