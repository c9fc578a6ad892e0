#pragma once
// zDBInit: the database layer's start-up object. Start opens the object store (when the
// application has not opened it already), Stop pauses it, and the destructor destroys it.

#include "platform/frame/subsystem_init.h"

class zDBInit : public cSubsystemInit {
    OV_CLASS(zDBInit, cSubsystemInit)

    explicit zDBInit(cApplication* theApplication = nullptr) : cSubsystemInit(theApplication) {}
    ~zDBInit() override;

    void Start() override;
    void Stop() override;
    // The database layer makes no controls.
    cObject* CreateControl(const cTemplateItem&, uint16_t) override { return nullptr; }
};
