#pragma once
// The editor's start-up object ([EDITORIAL] EDITOR=1 asks for it), part of the editorial tools.

#include "bookdesign/editorial_part_init.h"

class zEditInit : public zEditorialPartInit {
    OV_CLASS(zEditInit, zEditorialPartInit)

    explicit zEditInit(cApplication* theApplication);

    // The global editorial-mode flag: 1 while the program is in editorial mode.
    static uint16_t GetEditorialModeFlag();
    static void SetEditorialModeFlag(uint16_t theFlag);
};
