#pragma once
// The About box of the Help menu: the product's picture and texts from its window template, run
// modally by its constructor.

#include "platform/ui/dialog_box.h"

class zAboutBox : public cDialogBox {
    OV_CLASS(zAboutBox, cDialogBox)

    static constexpr uint16_t kTemplateID = 10236;

    explicit zAboutBox(cBureaucrat* theOwner) : cDialogBox(theOwner, kTemplateID) { RunModal(); }
};
