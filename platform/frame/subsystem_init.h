#pragma once
// The start-up object base: each subsystem has one, built by the application in a fixed order,
// started in that order from InitInstance, stopped in reverse at exit. CreateControl offers a
// window-template item to the subsystem; null means "not mine", so the next one is asked.

#include "platform/core/object.h"

#include <cstdint>

class cApplication;
struct cTemplateItem;

class cSubsystemInit : public cObject {
    OV_CLASS(cSubsystemInit, cObject)

    // Keeps the application (null in a program without windows); does nothing else.
    explicit cSubsystemInit(cApplication* theApplication = nullptr) : myApplication(theApplication) {}
    cSubsystemInit(const cSubsystemInit&) = delete;
    cSubsystemInit& operator=(const cSubsystemInit&) = delete;
    ~cSubsystemInit() override = default;

    virtual void Start() {}
    virtual void Stop() {}
    // The control for theItem, or null when the subsystem builds none for it. The caller owns it.
    virtual cObject* CreateControl(const cTemplateItem& theItem, uint16_t theValue);

    cApplication* GetApplication() const { return myApplication; }

private:
    cApplication* myApplication;
};
