#pragma once
// The text engine's start-up object, made, started and stopped by the document layer's.

#include "platform/frame/subsystem_init.h"

class zTextInit : public cSubsystemInit {
    OV_CLASS(zTextInit, cSubsystemInit)

    explicit zTextInit(cApplication* theApplication) : cSubsystemInit(theApplication) {}
    ~zTextInit() override;
};
