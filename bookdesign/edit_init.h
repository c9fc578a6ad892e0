#pragma once
// The editor's start-up object ([EDITORIAL] EDITOR=1 asks for it), part of the editorial tools:
// it loads the editor (zEditor, with the book-design compiler) and makes the editor's controller.

#include "bookdesign/editorial_part_init.h"

class zEditInit : public zEditorialPartInit {
    OV_CLASS(zEditInit, zEditorialPartInit)

    explicit zEditInit(cApplication* theApplication);

    // The global editorial-mode flag: 1 while the program is in editorial mode.
    static uint16_t GetEditorialModeFlag();
    static void SetEditorialModeFlag(uint16_t theFlag);

    // The maker of the editor's controller (zCtrlEditor), installed by the shell.
    static void SetControllerFactory(ControllerFactory theFactory);

protected:
    std::unique_ptr<zEditorialLoader> MakeLoader(std::string_view theResourceModule, std::string_view theMainModule) override;
    ControllerFactory GetControllerFactory() const override;
};
