#pragma once
// The book-design layer's start-up object, made, started and stopped by the document layer's.
// Start makes the section and named-styles tables (both stale) and registers the book-design
// item's class and attributes; Stop destroys the tables. It offers no controls.

#include "platform/frame/subsystem_init.h"

class zBookdInit : public cSubsystemInit {
    OV_CLASS(zBookdInit, cSubsystemInit)

    explicit zBookdInit(cApplication* theApplication) : cSubsystemInit(theApplication) {}
    ~zBookdInit() override;

    void Start() override;
    void Stop() override;
    cObject* CreateControl(const cTemplateItem&, uint16_t) override { return nullptr; }
};
