/*
 * Tests a typed password against the current user's and lets command 2 through to the base class
 * only on a match.
 */
#include "shell/enter_password_dialog.h"

#include "platform/frame/app_holders.h"
#include "platform/frame/error_message.h"
#include "platform/frame/secret_store.h"
#include "platform/ui/edit_control.h"
#include "shell/login_dialog.h"
#include "shell/user.h"

zEnterPasswordDialog::zEnterPasswordDialog(cBureaucrat* theOwner) : cDialogBox(theOwner, kTemplateID)
{
    if (cEditControl* theField = GetEditControl(kPasswordField))
        theField->SetTextLimit(zLoginDialog::kPasswordLimit);
    // The whole dialog runs inside the constructor, so a subclass's override of HandleCommand
    // would not be reached.
    RunModal();
}

zEnterPasswordDialog::~zEnterPasswordDialog()
{
    SetControlText(kPasswordField, {});
}

int zEnterPasswordDialog::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand == 2) {
        cDynString theText;
        GetControlText(kPasswordField, theText);
        const auto* theUser = dynamic_cast<const zUser*>(GetAppUser());
        const bool isRight = theUser && theUser->CheckPassword(theText.View());
        // Wiped on both outcomes, and before the notice, which may stay up for long.
        WipeSecret(theText);
        if (!isRight) {
            cErrorMessage theNotice(zLoginDialog::kWrongPasswordNotice);
            // Stopping short of the base class keeps the dialog open for another try.
            return 1;
        }
    }
    return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
}
