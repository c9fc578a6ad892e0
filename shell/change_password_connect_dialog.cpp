/*
 * Asks the application for a connection and turns the outcome into the dialog's own ending. The
 * constructor returns only when the modal run is over, so its caller can read the end code
 * straight away. The outcome comes back as a command through the zBureaucratCallback, and
 * HandleCommand passes it to the base class as 2 or 3.
 */
#include "shell/change_password_connect_dialog.h"

#include "platform/frame/error_message.h"
#include "platform/ui/control.h"
#include "shell/bureaucrat_callback.h"
#include "shell/kes_app.h"

#include <memory>

zChangePasswordConnectDialog::zChangePasswordConnectDialog(cBureaucrat* theOwner) : cDialogBox(theOwner, kTemplateID)
{
    RunModal();
}

zChangePasswordConnectDialog::~zChangePasswordConnectDialog()
{
    // An attempt still under way must not report to a dialog that is gone.
    if (auto* application = dynamic_cast<zzKesApp*>(cApplication::GetCurrent()))
        application->ForgetConnectRequester(this);
}

int zChangePasswordConnectDialog::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kConnectButton:
        if (cControl* button = GetControl(kConnectButton))
            button->Enable(0);
        if (auto* application = dynamic_cast<zzKesApp*>(cApplication::GetCurrent()))
            application->ConnectAsUser(std::make_unique<zBureaucratCallback>(this));
        // The base class is bypassed here because kConnectButton is 2, the accepting command,
        // which must wait until the session has started.
        return 1;
    case zzKesApp::ID_CMD_CONNECTED:
        return cDialogBox::HandleCommand(kConnectButton, theArgument, theWord);
    case zzKesApp::ID_CMD_CONNECT_FAILED: {
        cErrorMessage notice(kConnectFailedNotice);
        return cDialogBox::HandleCommand(3, theArgument, theWord);
    }
    }
    return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
}
