/*
 * Runs a dial-up behind a modal message box. The scheduled chore and the dialog point at each
 * other, so whichever goes first has to tell the other: ForgetChore when the chore ends,
 * ForgetDialog from the destructor. The button handler stops the chore and the modem, and
 * ConnectionProgressNotify turns the dialog's answer into the callback's result.
 */
#include "protocol/connection_message.h"

#include "platform/comm/comm_modem.h"
#include "platform/frame/chore_scheduler.h"
#include "platform/ui/application.h"
#include "protocol/connection_services.h"
#include "protocol/modem_chore.h"

#include <string>

namespace {

zConnectionMessage* theRunning = nullptr;

}   // namespace

zConnectionMessage::zConnectionMessage(cView* theOwner, const char* theTitle, const char* theText)
    : cMessageBox(theOwner, theTitle, theText), myModem(std::make_unique<cCommModem>(45, 1))
{
    SetButtonLabel(0, "Cancel");
    auto chore = std::make_unique<zModemChore>(*myModem, *this);
    // The raw pointer is taken before the move, because the scheduler owns the chore afterwards.
    myChore = chore.get();
    GetChoreScheduler().Schedule(std::move(chore));
}

zConnectionMessage::~zConnectionMessage()
{
    // The chore may still be scheduled (the dialog ended by a command from outside): it must not
    // step on a dialog that is gone.
    if (myChore)
        myChore->ForgetDialog();
}

zConnectionMessage* zConnectionMessage::GetRunning()
{
    return theRunning;
}

uint16_t zConnectionMessage::Run()
{
    // The previous dialog is put back afterwards, so a nested run leaves GetRunning answering the
    // outer one.
    zConnectionMessage* before = theRunning;
    theRunning = this;
    const uint16_t answer = cMessageBox::Run();
    theRunning = before;
    return answer;
}

uint16_t zConnectionMessage::HandleCommand(uint16_t theCommand)
{
    if (theCommand == kButton) {
        // Only a dial-up still running is torn down; setting kEnded makes a second press merely
        // disable the button.
        if (myStatus == kRunning) {
            SetText(std::string(kCancellingText) + std::string(128, ' '));
            EnableButton(0, false);
            if (myChore)
                myChore->SetState(zModemChore::kFailed);
            myModem->HangUp();
            myModem->ClosePort();
            myStatus = kEnded;
        } else if (myStatus == kEnded) {
            EnableButton(0, false);
        }
        zConnectionServices::Get().ShowConnectionText("Not Connected.");
    }
    return cMessageBox::HandleCommand(theCommand);
}

void zConnectionMessage::ShowProgress(std::string_view theText)
{
    SetText(theText);
    zConnectionServices::Get().ShowConnectionText(theText);
}

int ConnectionProgressNotify()
{
    cApplication* app = cApplication::GetCurrent();
    zConnectionMessage dialog(app ? app->GetMainWindow() : nullptr, zConnectionMessage::kTitle, zConnectionMessage::kFirstText);
    const uint16_t answer = dialog.Run();
    // Any answer other than 3 counts as not connected.
    return answer == zConnectionMessage::kConnectedCommand ? 0 : -1;
}
