/*
 * Runs the dial-up sequence as a state machine driven by DoStep. A state is entered once, which
 * sends its text or command, and is then polled through CheckResponse until the expected response,
 * an error or the time-out. Success moves to the next state number, and failure goes through Fail,
 * which tells the user and leaves kFailed for the next step to finish. The modem and dialog are
 * borrowed, and both pointers are cleared together as soon as either side ends the link.
 */
#include "protocol/modem_chore.h"

#include "platform/comm/comm_modem.h"
#include "platform/core/clock.h"
#include "protocol/connection_message.h"

zModemChore::zModemChore(cCommModem& theModem, zConnectionMessage& theDialog) : myModem(&theModem), myDialog(&theDialog) {}

void zModemChore::Stop()
{
    // The dialog is told before the pointer is cleared, so it keeps no link to a stopped chore.
    // The state stays as it is, since DoStep finishes on a null dialog anyway.
    if (myDialog)
        myDialog->ForgetChore();
    myDialog = nullptr;
    myModem = nullptr;
}

void zModemChore::ForgetDialog()
{
    // The dialog is the one leaving, so it is not called back as Stop does.
    myDialog = nullptr;
    myModem = nullptr;
    myState = kFailed;
}

std::string zModemChore::GetExpected() const
{
    // Read at every step, so a changed setting takes effect at once.
    const cCommConfig& c = myModem->GetConfig();
    // kDial has no configured text and gets an empty string; its wait is judged by the Dialing
    // mode instead.
    switch (myState) {
    case kInitialize: return c.myInitResponse;
    case kPad1: return c.myPadResponse1;
    case kPad2: return c.myPadResponse2;
    case kGateway: return c.myGatewayResponse;
    case kGatewayPassword: return c.myGatewayPasswordResponse;
    case kLogin: return c.myServerLoginResponse;
    default: return {};
    }
}

void zModemChore::BeginWait()
{
    // Each state gets the full time-out for itself, and text left from the step before cannot
    // count as its response.
    myStateStart = cClock::GetTickCount();
    myReceived = "";
}

void zModemChore::DoStep(StepAnswer& theAnswer)
{
    // Must come before any use of myModem, which is null whenever myDialog has been cleared.
    if (myState == kFailed || myState == kPortFailed || !myDialog) {
        theAnswer.myAnswer = Finished;
        return;
    }
    if (!myEntered) {
        Enter(theAnswer);
        // Only the states 8 to 14 wait for a response. The final and connected states, and a port
        // that did not open, have already set their answer in Enter.
        if (myState < kInitialize || myState > kLogin || theAnswer.myAnswer != Again)
            return;
    }
    CheckResponse(theAnswer);
}

void zModemChore::Enter(StepAnswer& theAnswer)
{
    myEntered = 1;
    theAnswer.myAnswer = Again;
    switch (myState) {
    case kInitialize:
        myDialog->EnableButton(0, true);
        if (myModem->OpenPort(128, 256) < 0) {
            myDialog->SetText(kPortFailedText);
            myDialog->SetButtonLabel(0, "Ok");
            myDialog->SetStatus(zConnectionMessage::kPortFailed);
            // Ends without Fail, so neither HangUp nor ClosePort runs on a port that did not open.
            myState = kFailed;
            theAnswer.myAnswer = Finished;
            return;
        }
        myModem->PrepareModem();
        myModem->InitModem();
        break;
    case kDial:
        myDialog->ShowProgress("Dialing the phone...");
        myModem->Dial();
        break;
    case kPad1:
        myDialog->ShowProgress("Connecting to the network...");
        myModem->SendPadStep1();
        break;
    case kPad2: myModem->SendPadStep2(); break;
    case kGateway: myModem->SendGatewayStep(); break;
    case kGatewayPassword: myModem->SendGatewayPassword(); break;
    case kLogin: myModem->SendLogin(); break;
    case kFinal:
        myModem->SendFinalStep();
        // No response is awaited here, so the state is advanced by hand and marked as not entered;
        // the next step then runs the kConnected case.
        myState = kConnected;
        myEntered = 0;
        theAnswer.myAnswer = Wait;
        theAnswer.myDelay = 10;
        return;
    case kConnected:
        myDialog->EnableButton(0, false);
        myDialog->ShowProgress("Connected to Orvane.");
        myDialog->HandleCommand(zConnectionMessage::kConnectedCommand);
        theAnswer.myAnswer = Finished;
        return;
    default:
        theAnswer.myAnswer = Finished;
        return;
    }
    BeginWait();
}

void zModemChore::CheckResponse(StepAnswer& theAnswer)
{
    const cCommModem::Mode mode = myState == kDial ? cCommModem::Dialing : cCommModem::Response;
    const int answer = myModem->WaitForResponse(mode, myModem->GetResponseTimeoutMs(), myReceived, GetExpected());
    if (answer > 0) {
        // Relies on the waiting states being numbered without gaps: kDial 9 leads to kPad1 10, and
        // kLogin 14 to kFinal 15.
        ++myState;
        myEntered = 0;
        theAnswer.myAnswer = Wait;
        theAnswer.myDelay = uint16_t(myModem->GetPause() / 100);
        return;
    }
    // Unsigned difference: the tick count may wrap while we wait.
    const uint32_t waited = cClock::GetTickCount() - myStateStart;
    // With a start at 0xFFFFFF00 and a count now of 0x100, waited is 512. A NotYet past the
    // time-out goes on to Fail, which then picks the text by state.
    if (answer == cCommModem::NotYet && waited < myModem->GetResponseTimeoutMs()) {
        theAnswer.myAnswer = Again;
        return;
    }
    Fail(answer);
    theAnswer.myAnswer = Wait;
    theAnswer.myDelay = 10;
}

void zModemChore::Fail(int theAnswer)
{
    const char* text = nullptr;
    // Stays true for failures from dialing onwards that the modem did not name itself, as a call
    // may be up. A time-out in kDial hangs up and reports kEnded, while a NoNetwork answer shows
    // the same text without hanging up and reports kLineFailed.
    bool hangUp = true;
    uint16_t status = zConnectionMessage::kEnded;
    // Over TCP the first wait is the connect: its failure or time-out is the port's.
    if (theAnswer == cCommModem::PortFailed || (myState == kInitialize && myModem->IsStandIn())) {
        text = kPortFailedText;
        hangUp = false;
        status = zConnectionMessage::kPortFailed;
    } else if (theAnswer == cCommModem::Busy || theAnswer == cCommModem::NoNetwork || theAnswer == cCommModem::NoDialTone) {
        text = theAnswer == cCommModem::Busy ? kBusyText : theAnswer == cCommModem::NoNetwork ? kNoNetworkText : kNoDialToneText;
        hangUp = false;
        status = zConnectionMessage::kLineFailed;
    } else if (myState == kInitialize) {
        text = kMuteText;
        hangUp = false;
        status = zConnectionMessage::kLineFailed;
    } else if (myState == kDial) {
        text = kNoNetworkText;
    } else if (myState == kPad1 || myState == kPad2) {
        text = kNoPadText;
    } else if (myState == kGateway || myState == kGatewayPassword) {
        text = kNoGatewayText;
    } else if (myState == kLogin || myState == kFinal) {
        text = kNoServiceText;
    }
    // Has to come before ClosePort below, while the port is still open.
    if (hangUp)
        myModem->HangUp();
    if (text)
        myDialog->SetText(text);
    myDialog->SetStatus(status);
    myModem->ClosePort();
    myDialog->SetButtonLabel(0, "Ok");
    myDialog->SetFocusButton(0);
    myState = kFailed;
    myEntered = 0;
}
