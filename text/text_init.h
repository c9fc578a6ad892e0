#pragma once
// The text engine's start-up object, made, started and stopped by the document layer's. Its start
// registers the text aggregate element with the constructor table.

#include "platform/frame/subsystem_init.h"

class zTextInit : public cSubsystemInit {
    OV_CLASS(zTextInit, cSubsystemInit)

    explicit zTextInit(cApplication* theApplication) : cSubsystemInit(theApplication) {}
    ~zTextInit() override;

    void Start() override;
    // The registration alone, for programs and tests that start no text viewers.
    static void RegisterClasses();
};
