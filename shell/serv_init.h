#pragma once
// The service layer's start-up object: started after the object store is open, it makes the
// persistent world usable (classes, command controllers, system folders, task lists, the
// toolbar's Inbox link); its control factory builds the toolbar, the status panels and the
// helpers of the query, task-list and address dialogs.

#include "platform/frame/subsystem_init.h"

class zServInit : public cSubsystemInit {
    OV_CLASS(zServInit, cSubsystemInit)

    explicit zServInit(cApplication* theApplication) : cSubsystemInit(theApplication) {}

    void Start() override;
    void Stop() override;
    cObject* CreateControl(const cTemplateItem& theItem, uint16_t theValue) override;
};
