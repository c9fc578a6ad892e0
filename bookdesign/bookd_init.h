#pragma once
// The book-design layer's start-up object, made, started and stopped by the document layer's.

#include "platform/frame/subsystem_init.h"

class zBookdInit : public cSubsystemInit {
    OV_CLASS(zBookdInit, cSubsystemInit)

    explicit zBookdInit(cApplication* theApplication) : cSubsystemInit(theApplication) {}
    ~zBookdInit() override;
};
