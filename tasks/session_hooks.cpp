#include "tasks/session_hooks.h"

#include "platform/core/dyn_string.h"
#include "platform/frame/app_holders.h"
#include "shell/kes_app.h"
#include "shell/status_object.h"
#include "shell/toolbar.h"

#include <string_view>

namespace {

constexpr uint16_t kStatusStrings = 100;
constexpr uint16_t kNotConnectedText = 11272;

zKesToolbar* Toolbar()
{
    auto* theApp = dynamic_cast<zzKesApp*>(GetApplication());
    return theApp ? theApp->GetToolbar() : nullptr;
}

// The toolbar's own status object says theText; theIsBusy moves the stripes under it.
void ShowConnectionState(std::string_view theText, bool theIsBusy)
{
    zKesToolbar* theToolbar = Toolbar();
    if (!theToolbar)
        return;
    theToolbar->SetStatusText(theText);
    if (zKesStatusObj* theStatus = theToolbar->GetOwnStatusObject())
        theStatus->SetBusy(theIsBusy ? 1 : 0);
}

}   // namespace

void SessionConnecting()
{
    ShowConnectionState("Connecting....", true);
}

void SessionConnected()
{
    ShowConnectionState("", false);
}

void SessionDisconnecting()
{
    ShowConnectionState("Disconnecting....", true);
}

void SessionDisconnected()
{
    ShowNotConnected();
}

void ShowNotConnected()
{
    ShowConnectionState(cDynString::FromResource(kStatusStrings, kNotConnectedText).View(), false);
}
