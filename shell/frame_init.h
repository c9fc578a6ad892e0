#pragma once
// The frame layer's start-up object, the first to start and the last to stop: its start checks
// the two command-line switches that only show a notice, tells the framing library that the frame
// has started and lets the main window pass the framing events on to the application; its stop
// withdraws that permission.

#include "platform/frame/subsystem_init.h"

#include <string_view>

class zFrameInit : public cSubsystemInit {
    OV_CLASS(zFrameInit, cSubsystemInit)

    explicit zFrameInit(cApplication* theApplication) : cSubsystemInit(theApplication) {}

    void Start() override;
    void Stop() override;
    // The frame layer owns no template classes.
    cObject* CreateControl(const cTemplateItem&, uint16_t) override { return nullptr; }
};

// The program's screen fonts come with the window layer's fixed font set; installing and removing
// them does nothing and answers 0.
int InstallProgramFonts(int theInstall);
// 1 when the first argument is exactly "/UC" (notice 13295), 2 for "/UF" (notice 13296), else 0.
int CheckCommandSwitches(std::string_view theCommandLine);
