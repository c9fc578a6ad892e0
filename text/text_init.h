#pragma once
// The text engine's start-up object, made, started and stopped by the document layer's. Its start
// registers the text aggregate element with the constructor table and the three text viewers
// (430 aggregate, 431 styled, 432 plain) with the inspector registry. It makes no controls.

#include "platform/frame/subsystem_init.h"

class zTextInit : public cSubsystemInit {
    OV_CLASS(zTextInit, cSubsystemInit)

    explicit zTextInit(cApplication* theApplication) : cSubsystemInit(theApplication) {}
    ~zTextInit() override;

    void Start() override;
    void Stop() override {}
    // Nothing: the next start-up object is asked.
    cObject* CreateControl(const cTemplateItem&, uint16_t) override { return nullptr; }
    // The registration of the stored classes alone, for programs and tests that start no viewers.
    static void RegisterClasses();
    // The three viewer classes; a second call changes nothing.
    static void RegisterViewerClasses();
};
