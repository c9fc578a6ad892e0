/*
 * Brings up the connection, with the user's consent, and waits for an item's content. Offline,
 * MakeItemAvailable leaves both to ConfirmConnect's dialog, whose Connect starts the download and
 * the connection and whose HandleCommand receives their outcome and ends it; online, a hidden
 * dialog blocks while a waiter fetches the item. The dialogs hand themselves out as receivers of
 * these reports, so their destructors have to withdraw them.
 */
#include "protocol/connection_helper.h"

#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/transferable.h"
#include "platform/frame/error_message.h"
#include "platform/ui/control.h"
#include "platform/ui/cursor.h"
#include "protocol/circuit_manager.h"
#include "protocol/connection_services.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"

namespace {

constexpr uint16_t kUnexpectedNotice = 13150;
constexpr uint16_t kHiddenEndCode = 3;

// A local static is made on first use, so the hook can be set while the statics of other files are
// still being initialised.
zConnectionHelper::DownloadTaskHook& TheDownloadTaskHook()
{
    static zConnectionHelper::DownloadTaskHook theHook;
    return theHook;
}

} // namespace

void zConnectionHelper::SetDownloadTaskHook(DownloadTaskHook theHook) { TheDownloadTaskHook() = std::move(theHook); }

const zConnectionHelper::DownloadTaskHook& zConnectionHelper::GetDownloadTaskHook() { return TheDownloadTaskHook(); }

zConnectionHelper::zConnectionHelper(cBureaucrat* theOwner, const zOID& theItem, const zOID& theTarget, bool theConnectOnly)
    : cBureaucrat(theOwner), myItem(theItem), myTarget(theTarget), myConnectOnly(theConnectOnly)
{
}

uint16_t zConnectionHelper::MakeItemAvailable()
{
    const zOID id = GetFetchID();
    bool isSurrogate = false;
    bool hasContent = false;
    {
        // The locker lasts for this block alone, so it is gone before a dialog runs below.
        zItemLocker locker(id);
        if (auto* item = locker.GetPtrAs<zItem>()) {
            isSurrogate = item->IsSurrogate();
            hasContent = item->GetReplicateFlags() != 0;
        }
    }
    if (!IsConnected())
        return ConfirmConnect();
    if (hasContent && !isSurrogate)
        return kConnect;
    zHiddenModalDlgDir wait(this);
    uint16_t status = 0;
    zWaiter* waiter = zReplicateWaiter::ReplicateWithParameters(id, zReplicateParameters(kFetchFlags, 0), kWaiterPriority, status);
    if (!waiter)
        return kCancel;
    waiter->AddBureaucratNotifyee(&wait, kWaitOver, 1);
    wait.Run();
    // Says that the wait is over, not that the fetch succeeded; a fetch that gave no waiter has
    // returned kCancel above.
    return kConnect;
}

uint16_t zConnectionHelper::ConfirmConnect()
{
    if (IsConnected())
        return kConnect;
    zConfirmConnectDlgDir dialog(*this, this);
    dialog.RunModal();
    return uint16_t(dialog.GetEndCode());
}

// Throws if the user cancels or files the item in the inbox instead; otherwise the result says
// whether the connection is really up after the dialog.
bool zConnectionHelper::ConnectOrRefuse()
{
    const uint16_t answer = ConfirmConnect();
    if (answer == kCancel || answer == kAddToInbox)
        throw xUserDidntConnect();
    return IsConnected();
}

zConfirmConnectDlgDir::zConfirmConnectDlgDir(zConnectionHelper& theHelper, cBureaucrat* theOwner)
    : cDialogBox(theOwner, zConnectionHelper::kTemplateID), myHelper(theHelper)
{
    // Stays false when the item cannot be had as a zItem, and for one that has no target and did
    // not come from the service.
    bool canAdd = false;
    {
        zItemLocker locker(theHelper.GetItem());
        if (auto* item = locker.GetPtrAs<zItem>())
            canAdd = theHelper.HasTarget() || item->HasState(zStorable::kFromService);
    }
    if (cControl* button = GetControl(zConnectionHelper::kAddToInbox))
        button->Enable(canAdd ? 1 : 0);
}

zConfirmConnectDlgDir::~zConfirmConnectDlgDir()
{
    // A connection still coming up must not report to a dialog that is gone.
    zConnectionServices::Get().ForgetRequester(this);
}

// Cancel is disabled too: once an action is under way, its outcome ends the dialog.
void zConfirmConnectDlgDir::DisableButtons()
{
    for (uint16_t id : {zConnectionHelper::kConnect, zConnectionHelper::kAddToInbox, zConnectionHelper::kCancel})
        if (cControl* button = GetControl(id))
            button->Enable(0);
}

void zConfirmConnectDlgDir::EndWith(int theCode)
{
    myCursor.reset();
    EndDialog(theCode);
}

void zConfirmConnectDlgDir::Connect()
{
    myCursor = std::make_unique<cWaitCursor>();
    SetEndCode(zConnectionHelper::kConnect);
    DisableButtons();
    try {
        // Without a task list to fetch the item, the connection alone is waited for.
        const zConnectionHelper::DownloadTaskHook& hook = zConnectionHelper::GetDownloadTaskHook();
        // The download is set up before the connection is asked for, so that kConnected, when it
        // comes, finds myDownload set and leaves the dialog open until kWaitOver.
        if (!myHelper.IsConnectOnly() && hook) {
            myDownload = hook(myHelper.GetFetchID(), zConnectionHelper::kDownloadFlags, this);
            if (!myDownload)
                throw xKesGeneral(kUnexpectedNotice);
        }
        if (!zConnectionServices::Get().ConnectFor(this))
            throw xHostConnectionFailure();
    } catch (...) {
        // Nothing of the attempt stays behind: neither the queued download nor its task.
        if (myDownload)
            myDownload->Withdraw();
        myDownload.reset();
        cErrorMessage notice(kUnexpectedNotice);
        // The dialog is ended before the exception goes on, or it would be left open with its
        // buttons disabled.
        EndWith(zConnectionHelper::kCancel);
        throw;
    }
}

int zConfirmConnectDlgDir::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case zConnectionHelper::kCancel:
        EndWith(zConnectionHelper::kCancel);
        return 1;
    case zConnectionHelper::kAddToInbox:
        SetEndCode(zConnectionHelper::kAddToInbox);
        DisableButtons();
        try {
            zItemLocker locker(kInboxFolderzOID);
            if (auto* inbox = locker.GetPtrAs<zFolder>())
                inbox->AddChild(myHelper.GetItem(), kEndPositionzOID);
        } catch (...) {
            // A failed filing ends the dialog with the same code as a successful one; the
            // exception is what tells them apart.
            EndWith(zConnectionHelper::kAddToInbox);
            throw;
        }
        EndWith(zConnectionHelper::kAddToInbox);
        return 1;
    case zConnectionHelper::kConnect:
        Connect();
        return 1;
    case zConnectionHelper::kConnected:
        // With a download under way the dialog waits for its end (8621).
        if (!myDownload)
            EndWith(zConnectionHelper::kConnect);
        return 1;
    case zConnectionHelper::kConnectFailed:
        // Ended first, since nothing after the throw would do it.
        EndWith(zConnectionHelper::kCancel);
        throw xHostConnectionFailure();
    case zConnectionHelper::kWaitOver:
        myDownload.reset();
        EndWith(zConnectionHelper::kConnect);
        return 1;
    default:
        return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
    }
}

zHiddenModalDlgDir::zHiddenModalDlgDir(cBureaucrat* theOwner)
    : cDialogBox(theOwner, zConnectionHelper::kTemplateID), myCursor(std::make_unique<cWaitCursor>())
{
}

zHiddenModalDlgDir::~zHiddenModalDlgDir()
{
    // A waiter that is still out must not tell a dialog that is gone.
    if (zCircuitManager* manager = zCircuitManager::Get())
        manager->ForgetBureaucrat(this);
}

// The end code is set before the loop starts, and HandleCommand ends the dialog with whatever code
// is current, so a wait that ends normally returns kHiddenEndCode.
int zHiddenModalDlgDir::Run()
{
    SetEndCode(kHiddenEndCode);
    return RunModalHidden();
}

int zHiddenModalDlgDir::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand != zConnectionHelper::kWaitOver)
        return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
    myCursor.reset();
    EndDialog(GetEndCode());
    return 1;
}
