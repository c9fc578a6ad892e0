#pragma once
// The frame layer's start-up object, the first to start and the last to stop: its start
// registers the program's faces with the window layer, checks the two command-line switches that only show a notice, tells the framing library that the frame
// has started and lets the main window pass the framing events on to the application; its stop
// withdraws that permission.

#include "platform/frame/subsystem_init.h"

#include <filesystem>
#include <string_view>

class zFrameInit : public cSubsystemInit {
    OV_CLASS(zFrameInit, cSubsystemInit)

    explicit zFrameInit(cApplication* theApplication) : cSubsystemInit(theApplication) {}
    // The faces go with the object, not with Stop.
    ~zFrameInit() override;

    void Start() override;
    void Stop() override;
    // The frame layer owns no template classes.
    cObject* CreateControl(const cTemplateItem&, uint16_t) override { return nullptr; }
};

// Registers (1) or removes (0) the program's eight faces with the window layer: each the
// program's own file in its directory (the stem in lower case, ".ttf") when it is there, else the
// DejaVu face that stands for it. Answers how many were added or removed; a missing file counts 0.
int InstallProgramFonts(int theInstall);
// Where the DejaVu stand-ins are looked for (the system's font directory unless set).
void SetFontStandInDirectory(std::filesystem::path theDirectory);
// 1 when the first argument is exactly "/UC" (notice 13295), 2 for "/UF" (notice 13296), else 0.
int CheckCommandSwitches(std::string_view theCommandLine);
