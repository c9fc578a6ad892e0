/*
 * Puts the choice between connecting, working off line and cancelling, and answers it from a modal
 * run. Run parses the template, builds the dialog from it and returns the code that EndDialog was
 * given. While a connection is awaited the dialog stays open: the outcome comes back as a command,
 * and myIsConnecting holds off the buttons and a repeated Connect until then.
 */
#include "shell/edit_connect_dialog.h"

#include "bookdesign/dtools_init.h"
#include "bookdesign/edit_init.h"
#include "bookdesign/tools_init.h"
#include "items/transferable.h"
#include "platform/core/resource_templates.h"
#include "platform/frame/error_message.h"
#include "platform/frame/library.h"
#include "platform/ui/command_status.h"
#include "shell/bureaucrat_callback.h"
#include "shell/kes_app.h"

#include <optional>

namespace {

std::optional<cWindowTemplate> TemplateOf(zzKesApp& theApplication, uint16_t theNumber)
{
    // A missing library and a missing entry both give nullopt, which Run turns into kCancelled
    // before any dialog is built.
    const cLibrary* theResources = theApplication.GetToolsInit()->GetEditInit()->GetResourceLibrary();
    const cResourceStore::Entry* theEntry =
        theResources ? theResources->GetModule().FindResource(cResourceStore::WindowTemplate, theNumber) : nullptr;
    if (!theEntry)
        return std::nullopt;
    return cWindowTemplate::Parse(theEntry->GetBytes(), theNumber);
}

}   // namespace

zEditConnectDlgDir::zEditConnectDlgDir(zzKesApp& theApplication, const cWindowTemplate& theTemplate)
    : cDialogBox(&theApplication, theTemplate, kTemplate), myApplication(theApplication)
{
    EnableCommand(kConnected, !IsConnected() ? 1 : 0);
    EnableCommand(kWorkOffLine, myApplication.GetToolsInit()->GetDToolsInit()->IsLoaded() ? 1 : 0);
}

int zEditConnectDlgDir::Run(zzKesApp* theApplication)
{
    if (!theApplication)
        return kCancelled;
    std::optional<cWindowTemplate> theTemplate = TemplateOf(*theApplication, kTemplate);
    if (!theTemplate)
        return kCancelled;
    zEditConnectDlgDir theDialog(*theApplication, *theTemplate);
    return theDialog.RunModal();
}

void zEditConnectDlgDir::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    cDialogBox::UpdateCommandState(theStatus, theWord);
    // The connecting test is needed here too: a state update sets all three buttons afresh and
    // would otherwise switch them on again during the wait.
    theStatus.Enable(kConnected, !myIsConnecting && !IsConnected() ? 1 : 0);
    theStatus.Enable(kCancelled, !myIsConnecting ? 1 : 0);
    theStatus.Enable(kWorkOffLine, !myIsConnecting && myApplication.GetToolsInit()->GetDToolsInit()->IsLoaded() ? 1 : 0);
}

int zEditConnectDlgDir::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kWorkOffLine:
        EndDialog(kWorkOffLine);
        return 1;
    case kConnected:
        if (myIsConnecting)
            return 1;
        // Set before ConnectAsUser, so that an outcome delivered from within that call finds the
        // wait already marked and can clear it.
        myIsConnecting = true;
        for (uint16_t theId : {uint16_t(kConnected), uint16_t(kCancelled), uint16_t(kWorkOffLine)})
            EnableCommand(theId, 0);
        myApplication.ConnectAsUser(std::make_unique<zBureaucratCallback>(this));
        return 1;
    case zzKesApp::ID_CMD_CONNECTED:
        myIsConnecting = false;
        EndDialog(kConnected);
        return 1;
    case zzKesApp::ID_CMD_CONNECT_FAILED: {
        myIsConnecting = false;
        cErrorMessage theBox("Connect failed.", "Error");
        // Failure gives the same 3 as Cancel, so Run's caller cannot tell the two apart.
        EndDialog(kCancelled);
        return 1;
    }
    default:
        return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
    }
}
