/*
 * Runs the password dialog from its own constructor, so the whole exchange takes place before the
 * caller gets the object. Connect copies the typed password, locks the controls and gives the
 * application a callback; the answer returns later through HandleCommand, which either finishes
 * the dialog or unlocks it for another try. Working off line checks the password locally instead.
 * The destructor withdraws from the application and wipes the password copy.
 */
#include "shell/login_dialog.h"

#include "items/transferable.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/error_message.h"
#include "platform/frame/secret_store.h"
#include "platform/frame/time_stamp.h"
#include "platform/ui/control.h"
#include "platform/ui/cursor.h"
#include "platform/ui/edit_control.h"
#include "shell/bureaucrat_callback.h"
#include "shell/kes_app.h"
#include "shell/user.h"

#include <memory>

namespace {

zzKesApp* KesApp()
{
    return dynamic_cast<zzKesApp*>(cApplication::GetCurrent());
}

// The wait cursor of a connection attempt lives from Connect to its answer, across calls.
std::unique_ptr<cWaitCursor>& WaitCursor()
{
    static std::unique_ptr<cWaitCursor> theCursor;
    return theCursor;
}

}   // namespace

zLoginDialog::zLoginDialog(cBureaucrat* theOwner)
    : cDialogBox(theOwner, kTemplateID), myUser(dynamic_cast<zUser*>(GetAppUser()))
{
    if (myUser) {
        myUserName = myUser->GetUserName();
        myPassword = std::string(myUser->GetPassword());
    }
    SetControlText(kNameText, myUserName);
    ShowRememberedPassword();
    ShowLastUpdate();
    UpdateButtons();
    if (cEditControl* theField = GetEditControl(kPasswordField)) {
        theField->SetTextLimit(kPasswordLimit);
        theField->TakeFocus();
    }
    // Runs last, since the command handlers use the members and controls set up above. Virtual
    // calls made during construction reach this class's overrides, but not those of a further
    // subclass.
    RunModal();
}

zLoginDialog::~zLoginDialog()
{
    // The application has to forget this dialog before it goes, since Connect handed it a callback
    // built on this object.
    if (zzKesApp* theApp = KesApp())
        theApp->ForgetConnectRequester(this);
    WaitCursor().reset();
    WipeSecret(myPassword);
    // A password shown or typed is not left in the field's text either.
    SetControlText(kPasswordField, {});
}

void zLoginDialog::ShowRememberedPassword()
{
    if (ReadAppProfileInt("Preferences", "EnterPassword", 0) != 0)
        SetControlText(kPasswordField, myPassword);
}

std::string zLoginDialog::LastUpdateText(std::string_view theTemplate, const cTimeStamp& theTime)
{
    if (theTime.IsZero())
        return "Last update time not available";
    cDynString theText(theTemplate);
    theText.ReplaceArgument(1, theTime.GetTimeText(true, false).View());
    theText.ReplaceArgument(2, theTime.GetDateText(true).View());
    return std::string(theText.View());
}

void zLoginDialog::ShowLastUpdate()
{
    // The control's own text serves as the template and is then overwritten, so a second call
    // would no longer find the arguments to replace.
    cDynString theTemplate;
    GetControlText(kLastUpdateText, theTemplate);
    SetControlText(kLastUpdateText, LastUpdateText(theTemplate.View(), myUser ? myUser->GetUpdateTime() : cTimeStamp()));
}

void zLoginDialog::UpdateButtons()
{
    // ControlChanged also leads here, and during an attempt it must not undo what SetEditing
    // disabled.
    if (myIsWaiting)
        return;
    cDynString theText;
    const bool hasText = GetControlText(kPasswordField, theText) != 0;
    WipeSecret(theText);
    EnableCommand(kConnectButton, hasText ? 1 : 0);
    // Working off line needs a digest, which the first successful connection stores.
    EnableCommand(kDontConnectButton, hasText && myUser && myUser->HasDigest() ? 1 : 0);
}

void zLoginDialog::ReadPasswordField()
{
    cDynString theText;
    GetControlText(kPasswordField, theText);
    // The old copy is wiped before the assignment, which could otherwise leave its characters
    // behind in a freed buffer.
    WipeSecret(myPassword);
    myPassword = std::string(theText.View());
    WipeSecret(theText);
}

void zLoginDialog::SetEditing(int theIsEditing)
{
    myIsWaiting = theIsEditing == 0;
    // Quit stays: it gives up an attempt that is waiting for the service.
    for (uint16_t theId : {kConnectButton, kDontConnectButton})
        EnableCommand(theId, theIsEditing);
    if (cControl* theField = GetControl(kPasswordField))
        theField->Enable(theIsEditing);
}

bool zLoginDialog::IsStoredPassword() const
{
    return myUser && myUser->HasDigest() && cString::CompareText(myPassword, myUser->GetPassword()) == 0;
}

void zLoginDialog::Connect()
{
    ReadPasswordField();
    SetEditing(0);
    WaitCursor() = std::make_unique<cWaitCursor>();
    if (zzKesApp* theApp = KesApp())
        theApp->Connect(myUserName, myPassword, std::make_unique<zBureaucratCallback>(this));
}

void zLoginDialog::OnConnected(cObject* theArgument, uint16_t theWord)
{
    WaitCursor().reset();
    // An upgrade answers 8705 too, though no session started and the service has not accepted
    // the password: only a session makes the typed password the local one.
    const bool isConnected = ::IsConnected();
    // Without a digest IsStoredPassword answers false, so the first successful connection sets the
    // password even when its text is the same.
    if (isConnected && myUser && !IsStoredPassword())
        myUser->SetPassword(myPassword);
    cDialogBox::HandleCommand(2, theArgument, theWord);
    if (isConnected)
        if (zzKesApp* theApp = KesApp())
            theApp->OpenServiceHome();
}

void zLoginDialog::DontConnect(cObject* theArgument, uint16_t theWord)
{
    ReadPasswordField();
    if (!myUser || !myUser->CheckPassword(myPassword)) {
        cErrorMessage theNotice(kWrongPasswordNotice);
        return;
    }
    SetAppConnection(nullptr);
    cDialogBox::HandleCommand(2, theArgument, theWord);
    if (zzKesApp* theApp = KesApp())
        theApp->OpenServiceHome();
    // Reached only after CheckPassword accepted the typed text, so a differing stored password is
    // replaced by one that passed. Members are still used here, so the base call above must not
    // destroy the dialog.
    if (cString::CompareText(myPassword, myUser->GetPassword()) != 0)
        myUser->SetPassword(myPassword);
}

int zLoginDialog::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kConnectButton:
        Connect();
        return 0;
    case zzKesApp::ID_CMD_CONNECTED:
        OnConnected(theArgument, theWord);
        return 1;
    case zzKesApp::ID_CMD_CONNECT_FAILED:
        WaitCursor().reset();
        // SetEditing ends the waiting state and enables both buttons; only then does UpdateButtons
        // run in full, and it turns Don't Connect off again for a user without a digest.
        SetEditing(1);
        UpdateButtons();
        return 0;
    case kDontConnectButton:
        DontConnect(theArgument, theWord);
        return 0;
    case kQuitButton:
        if (zzKesApp* theApp = KesApp())
            return theApp->HandleCommand(zzKesApp::ID_CMD_EXIT, this, 1);
        return 0;
    default:
        return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
    }
}
