/*
 * Keeps at most one idle warning alive and runs it from timer ticks. The first tick either drops
 * the warning, when the connection is gone, or shows the notice and stays inside Run; the ticks
 * that come meanwhile count down and finally answer for the user. Letting go of theCurrent
 * destroys the object, so no member may be touched after that.
 */
#include "protocol/timed_error.h"

#include "items/transferable.h"
#include "platform/ui/application.h"
#include "protocol/circuit_manager.h"

#include <string>

namespace {

// The warning being counted down; it lives here so that it is never lost, and deletes itself by
// letting go of it.
std::unique_ptr<zTimedError> theCurrent;

}   // namespace

zErrorChronos::zErrorChronos(uint16_t theCode, zTimedError& theTimer) : cErrorMessage(theCode, Form::Dialog), myTimer(theTimer) {}

zTimedError* zTimedError::Make(cView* theOwner, uint16_t theCountdown, uint16_t theCode)
{
    // One warning at a time: a second would only repeat the first.
    if (theCurrent)
        return theCurrent.get();
    theCurrent.reset(new zTimedError(theOwner, theCountdown, theCode));
    return theCurrent.get();
}

zTimedError* zTimedError::GetCurrent()
{
    return theCurrent.get();
}

void zTimedError::Discard()
{
    // While the notice is up, ShowAndWait is still running on this object, so it must not be
    // deleted here.
    if (theCurrent && !theCurrent->myIsShowing)
        theCurrent.reset();
}

zTimedError::zTimedError(cView* theOwner, uint16_t theCountdown, uint16_t theCode)
    : cTimer(theOwner, kIntervalMs), myCountdown(theCountdown), myCode(theCode)
{
}

zTimedError::~zTimedError() = default;

void zTimedError::Tick()
{
    if (myIsShowing) {
        // A count-down of 2 goes to 1, then 0, and the third tick gives the answer.
        if (myCountdown > 0)
            --myCountdown;
        else if (myNotice)
            myNotice->HandleCommand(kDisconnectAnswer);
        return;
    }
    if (!IsConnected()) {
        theCurrent.reset();   // deletes this
        return;
    }
    ShowAndWait();
}

void zTimedError::ShowAndWait()
{
    myNotice = std::make_unique<zErrorChronos>(myCode, *this);
    const zCircuitManager* manager = zCircuitManager::Get();
    uint32_t idle = manager ? manager->GetIdleWarning() : 0;
    // With no warning time the timeout is named instead; if both are 0, nothing is shown. 90
    // seconds reads as 1 minute.
    if (idle == 0 && manager)
        idle = manager->GetIdleTimeout();
    if (idle != 0) {
        myNotice->SetParameter(1, std::to_string(idle / 60));
        myIsShowing = true;
        const uint16_t answer = myNotice->Run();
        myIsShowing = false;
        cApplication* app = cApplication::GetCurrent();
        if (answer == kDisconnectAnswer && IsConnected() && app && app->GetMainWindow())
            app->PostMessage(app->GetMainWindow(), kPrivateCommand, kConnectCommand, 0);
    }
    myNotice.reset();
    theCurrent.reset();   // deletes this
}
