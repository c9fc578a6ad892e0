#pragma once
// The communications library's start-up object: second to start, fourth to stop. The library sets
// nothing up at start and makes no template controls.

#include "platform/frame/subsystem_init.h"

class cCommInit : public cSubsystemInit {
    OV_CLASS(cCommInit, cSubsystemInit)

    explicit cCommInit(cApplication* theApplication) : cSubsystemInit(theApplication) {}
    ~cCommInit() override;
};
