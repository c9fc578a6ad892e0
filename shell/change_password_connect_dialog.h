#pragma once
// The question the change-password dialog asks when the client is not connected: connect now, or
// cancel. It runs modally as soon as it is made. Connect asks the application to connect; the
// dialog ends accepted when the session starts and cancelled, after notice 13345, when the
// attempt fails.

#include "platform/ui/dialog_box.h"

#include <cstdint>

class zChangePasswordConnectDialog : public cDialogBox {
    OV_CLASS(zChangePasswordConnectDialog, cDialogBox)

    static constexpr uint16_t kTemplateID = 12818;
    static constexpr uint16_t kConnectButton = 2;
    static constexpr uint16_t kConnectFailedNotice = 13345;

    // Runs the dialog; GetEndCode answers 2 when connected, 3 otherwise.
    explicit zChangePasswordConnectDialog(cBureaucrat* theOwner = nullptr);
    ~zChangePasswordConnectDialog() override;

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
};
