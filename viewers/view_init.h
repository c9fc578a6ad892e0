#pragma once
// The viewer framework's start-up object, made, started and stopped by the document layer's.

#include "platform/frame/subsystem_init.h"

class zViewInit : public cSubsystemInit {
    OV_CLASS(zViewInit, cSubsystemInit)

    explicit zViewInit(cApplication* theApplication) : cSubsystemInit(theApplication) {}
    ~zViewInit() override;
};
