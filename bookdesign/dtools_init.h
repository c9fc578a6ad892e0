#pragma once
// The design tools' start-up object ([EDITORIAL] ZTOOLS=1 asks for it), part of the editorial tools.

#include "bookdesign/editorial_part_init.h"

class cBureaucrat;

class zDToolsInit : public zEditorialPartInit {
    OV_CLASS(zDToolsInit, zEditorialPartInit)

    explicit zDToolsInit(cApplication* theApplication);

    // The developer control tool that the design tools made; null while they are not loaded.
    cBureaucrat* GetControlTool() const { return nullptr; }
};
