#pragma once
// The design tools' start-up object ([EDITORIAL] ZTOOLS=1 asks for it), part of the editorial
// tools: it loads the design tools (zTool) and makes the developer control tool.

#include "bookdesign/editorial_part_init.h"

class cBureaucrat;

class zDToolsInit : public zEditorialPartInit {
    OV_CLASS(zDToolsInit, zEditorialPartInit)

    explicit zDToolsInit(cApplication* theApplication);

    // The developer control tool that the design tools made; null while they are not started.
    cBureaucrat* GetControlTool() const { return GetController(); }

    // The maker of the developer control tool (zCtrlzTool), installed by the shell.
    static void SetControllerFactory(ControllerFactory theFactory);

protected:
    std::unique_ptr<zEditorialLoader> MakeLoader(std::string_view theResourceModule, std::string_view theMainModule) override;
    ControllerFactory GetControllerFactory() const override;
};
