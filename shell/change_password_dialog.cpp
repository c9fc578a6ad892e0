/*
 * Checks a password change locally, sends it to the service and updates the user object once the
 * service accepts. Change reads and compares the fields, SendChange hands a request to a waiter,
 * and the answer returns through HandleCommand as kServiceAnswer for ApplyAnswer to judge.
 * myNewPassword carries the new password across that gap, so it must stay intact until the answer
 * has been applied.
 */
#include "shell/change_password_dialog.h"

#include "items/transferable.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/error_message.h"
#include "platform/frame/secret_store.h"
#include "platform/ui/edit_control.h"
#include "protocol/change_password.h"
#include "shell/change_password_connect_dialog.h"
#include "protocol/circuit_manager.h"
#include "protocol/response_waiter.h"
#include "protocol/waiter_notifyee.h"
#include "protocol/status_response.h"
#include "shell/login_dialog.h"
#include "shell/user.h"

#include <sodium.h>

namespace {

// Built before the request, so the request's views point into strings that already exist and go
// only after it.
struct cPasswordCopies {
    cPasswordCopies(std::string_view theOld, std::string_view theNew) : myOldCopy(theOld), myNewCopy(theNew) {}
    ~cPasswordCopies() { Wipe(); }
    // In place: the buffers and lengths stay what the request's views were made with.
    void Wipe()
    {
        sodium_memzero(myOldCopy.data(), myOldCopy.size());
        sodium_memzero(myNewCopy.data(), myNewCopy.size());
    }
    std::string myOldCopy;
    std::string myNewCopy;
};

// The order of the bases matters: C++ constructs them left to right and destroys them in reverse,
// so swapping them would hand zChangePasswordSM strings that are not yet built.
class zOwningChangePasswordSM : private cPasswordCopies, public zChangePasswordSM {
public:
    zOwningChangePasswordSM(std::string_view theOld, std::string_view theNew)
        : cPasswordCopies(theOld, theNew), zChangePasswordSM(0, 0, myOldCopy, myNewCopy)
    {
    }
    void Linearize(zLinearizer& theLinearizer) override
    {
        zChangePasswordSM::Linearize(theLinearizer);
        // Wiping must follow the base call, which still needs the passwords; afterwards the copies
        // hold only zero bytes, so a request is good for one writing.
        Wipe();
    }
};

zUser* User()
{
    return dynamic_cast<zUser*>(GetAppUser());
}

std::string ReadField(const cView& theView, uint16_t theId)
{
    cDynString theText;
    theView.GetControlText(theId, theText);
    std::string theResult(theText.View());
    // Only the intermediate copy is wiped here; the returned string is the caller's to wipe.
    WipeSecret(theText);
    return theResult;
}

}   // namespace

std::unique_ptr<zChangePasswordSM> zChangePasswordDialog::MakeRequest(std::string_view theOld, std::string_view theNew)
{
    return std::make_unique<zOwningChangePasswordSM>(theOld, theNew);
}

zChangePasswordDialog::zChangePasswordDialog(cBureaucrat* theOwner) : cDialogBox(theOwner, kTemplateID)
{
    if (!::IsConnected()) {
        zChangePasswordConnectDialog theQuestion(theOwner);
        // Unless the question ended with 2, the constructor returns before RunModal, so the dialog
        // never opens and myIsShown stays false.
        if (theQuestion.GetEndCode() != 2)
            return;
    }
    EnableCommand(kChangeButton, 0);
    for (uint16_t theId : {kOldField, kNewField, kConfirmField})
        if (cEditControl* theField = GetEditControl(theId))
            theField->SetTextLimit(zLoginDialog::kPasswordLimit);
    // Set before RunModal, which does not return until the dialog has ended.
    myIsShown = true;
    RunModal();
}

zChangePasswordDialog::~zChangePasswordDialog()
{
    // An answer still on its way must not reach a dialog that is gone.
    if (myIsWaiting)
        if (zCircuitManager* theManager = zCircuitManager::Get())
            theManager->ForgetBureaucrat(this);
    WipeSecret(myNewPassword);
    for (uint16_t theId : {kOldField, kNewField, kConfirmField})
        SetControlText(theId, {});
}

void zChangePasswordDialog::ControlChanged()
{
    bool isFilled = true;
    for (uint16_t theId : {kOldField, kNewField, kConfirmField}) {
        cDynString theText;
        // Once one field is empty, the old value in the && keeps isFilled false for the remaining
        // passes.
        isFilled = GetControlText(theId, theText) != 0 && isFilled;
        WipeSecret(theText);
    }
    EnableCommand(kChangeButton, isFilled ? 1 : 0);
}

void zChangePasswordDialog::Change()
{
    // Nothing in this method enables the button again: after a failed check it waits for
    // ControlChanged.
    EnableCommand(kChangeButton, 0);
    WipeSecret(myNewPassword);
    cDynString theNew(ReadField(*this, kNewField));
    cDynString theConfirm(ReadField(*this, kConfirmField));
    std::string theOld = ReadField(*this, kOldField);
    // Both new entries are normalized before they are compared and stored, while the old password
    // goes to CheckPassword as it was read.
    theNew.Normalize();
    theConfirm.Normalize();
    myNewPassword = std::string(theNew.View());
    const bool isSame = theNew.CompareText(theConfirm.View()) == 0;
    WipeSecret(theNew);
    WipeSecret(theConfirm);
    zUser* theUser = User();
    // A mismatch is reported before the old password is looked at, and a missing user gets the
    // same notice as a wrong old password.
    if (!isSame) {
        cErrorMessage theNotice(kNotTheSame);
    } else if (!theUser || !theUser->CheckPassword(theOld)) {
        cErrorMessage theNotice(kOldPasswordWrong);
    } else {
        SendChange(theOld);
    }
    // MakeRequest has copied the old password into the request, so this wipe does not reach what
    // is being sent.
    WipeSecret(theOld);
}

// The answer comes back as 12819 with the waiter as its argument; the dialog stays open until
// then. A request that finds no circuit to go on is refused at once: nothing would ever answer it.
void zChangePasswordDialog::SendChange(const std::string& theOld)
{
    auto theWaiter = std::make_unique<zResponseWaiter>(MakeRequest(theOld, myNewPassword));
    if (!theWaiter->GetCircuit()) {
        ApplyAnswer(nullptr, myNewPassword);
        WipeSecret(myNewPassword);
        return;
    }
    // The notifyee and myIsWaiting are set up before Start, so an answer that arrived during Start
    // would find both in place.
    theWaiter->AddBureaucratNotifyee(this, kServiceAnswer, zWaiterNotifyee::kWhenDone);
    myIsWaiting = true;
    // The circuit's arrivals delete the waiter once it has delivered.
    theWaiter.release()->Start();
}

bool zChangePasswordDialog::ApplyAnswer(const cObject* theAnswer, std::string_view theNewPassword)
{
    const auto* theStatus = dynamic_cast<const zStatusResponseSM*>(theAnswer);
    const bool isAccepted = theStatus && theStatus->GetStatus() == zStatusResponseSM::kSuccess;
    if (!isAccepted) {
        cErrorMessage theNotice(kRefused);
    } else if (zUser* theUser = User()) {
        theUser->SetPassword(theNewPassword);
    }
    return isAccepted;
}

int zChangePasswordDialog::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kChangeButton:
        Change();
        return 0;
    case kServiceAnswer: {
        // Cleared first, since the answer is in and the destructor no longer has to call
        // ForgetBureaucrat.
        myIsWaiting = false;
        const auto* theWaiter = dynamic_cast<const zWaiter*>(theArgument);
        ApplyAnswer(theWaiter ? theWaiter->GetAnswer() : nullptr, myNewPassword);
        WipeSecret(myNewPassword);
        // This goes to the base class because 2 is also kChangeButton, and this class would answer
        // it by running Change again. The command is the same whether the change was accepted or
        // refused.
        return cDialogBox::HandleCommand(2, theArgument, theWord);
    }
    default:
        return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
    }
}
