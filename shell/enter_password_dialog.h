#pragma once
// Asks the member to prove that he knows his password before the preferences let him have it
// entered automatically. It only tests the password; it changes nothing. End code 2 when the
// password passed, 3 when cancelled.

#include "platform/ui/dialog_box.h"

#include <cstdint>

class zEnterPasswordDialog : public cDialogBox {
    OV_CLASS(zEnterPasswordDialog, cDialogBox)

    static constexpr uint16_t kTemplateID = 12985;
    static constexpr uint16_t kPasswordField = 10266;

    explicit zEnterPasswordDialog(cBureaucrat* theOwner);
    ~zEnterPasswordDialog() override;

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
};
