/*
 * Adds the mail commands to the document viewer, using the viewer's editable state to tell a
 * message being written from one being read. QueryCommand answers which commands are available and
 * HandleCommand carries them out; what neither knows goes to the document viewer. The message is
 * fetched through a locker each time it is needed. Commands that act on the stored message while
 * it is being written save the viewer's changes first, and locks are released before a window is
 * opened, closed or refreshed.
 */
#include "itemviewers/message_viewer.h"

#include "items/item_locker.h"
#include "messaging/mail_msg.h"
#include "platform/frame/message_box.h"
#include "platform/core/dyn_string.h"
#include "viewers/inspector_director.h"
#include "viewers/inspector_registry.h"
#include "viewers/viewer_window.h"

namespace {

cDynString MailText(uint16_t theEntry) { return cDynString::FromResource(zVWItem::kUploadStrings, theEntry); }

} // namespace

zVWMessage::zVWMessage(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                       uint16_t* theIndex, uint16_t theViewerType, const zInspectParameters& theRecord)
    : zVWDocument(theEnclosure, theSupervisor, theElement, theIndex, theViewerType, theRecord)
{
}

void zVWMessage::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWMessage", kViewerType, &CreateAs<zVWMessage>, zViewClassNode::WholeItem, 0, 1);
}

int zVWMessage::QueryCommand(uint16_t theCommand)
{
    // The message may be null if the item can't be fetched as one; the cases that use it then
    // answer 0, and the others don't depend on it.
    zItemLocker locker(GetItemzOID());
    auto* message = locker.GetPtrAs<zMailMsg>();
    switch (theCommand) {
    case kCmdCancel:
    case 3:
        return 1;
    case kCmdSend:
    case kCmdAddressing:
        return IsEditable() ? 1 : 0;
    case kCmdReply:
    case kCmdReplyAll:
    case kCmdForward:
        return IsEditable() ? 0 : 1;
    case kCmdAttach:
        // A message offers this only while it has no attachment, so a second one can't be added
        // through this command.
        return IsEditable() && message && !message->HasAttachment() ? 1 : 0;
    case kCmdAttachments:
        return message && message->HasAttachment() && message->HasAttachmentState() ? 1 : 0;
    case kCmdCopyToAddressBook:
        return message && message->CanCopyToAddressBook() ? 1 : 0;
    case kCmdSave:
    case kCmdSaveAlso:
    case kCmdSaveDraft:
        return IsEditable() && IsChanged() ? 1 : 0;
    default:
        return zVWDocument::QueryCommand(theCommand);
    }
}

int zVWMessage::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kCmdSaveAlso:
        // This is a second id for the same save, passed on as kCmdSave.
        return zVWDocument::HandleCommand(kCmdSave, theArgument, theWord);
    case kCmdSaveDraft: {
        // The draft is saved before the director is told to close, so the close follows the save.
        // Without a director the message is saved and stays open.
        zVWDocument::HandleCommand(kCmdSaveDraft, theArgument, theWord);
        zInspectorDirector* director = GetInspectorDirector();
        return director ? director->HandleCommand(kCmdClose, this, 0) : 1;
    }
    case kCmdSend:
        return Send();
    case kCmdReply:
    case kCmdReplyAll:
    case kCmdForward:
        return Answer(theCommand);
    case kCmdAddressing:
    case kCmdCopyToAddressBook:
        return AddressCommand(theCommand);
    default:
        return zVWDocument::HandleCommand(theCommand, theArgument, theWord);
    }
}

int zVWMessage::Send()
{
    // The save comes first because the address check and the sending below work on the stored
    // message, not on what the viewer shows. A message that turns out to have no addressee has
    // therefore been saved, though not sent.
    HandleCommand(kCmdSave, nullptr, 0);
    if (zInspectorDirector* director = GetInspectorDirector())
        director->SetSaveFlag(false);
    bool isStaying = true;
    {
        zItemLocker locker(GetItemzOID());
        auto* message = locker.GetPtrAs<zMailMsg>();
        if (!message)
            return 1;
        if (message->GetToDisplay().IsEmpty()) {
            cMessageBox box(GetViewerWindow(), kOneButtonBox);
            box.SetTitle(MailText(kSendTitle).View());
            box.SetText(MailText(kNotAddressedText).View());
            box.Run();
            return 1;
        }
        // The status starts at 1, so the window stays open unless Send sets it to 0.
        uint16_t status = 1;
        message->Send(zMailMsg::kUserSend, status);
        isStaying = status != 0;
    }
    // The window closes only after the block above has released the lock on the item.
    if (!isStaying)
        CloseWindow(0);
    return 1;
}

int zVWMessage::Answer(uint16_t theCommand)
{
    zOID made;
    {
        zItemLocker locker(GetItemzOID());
        auto* message = locker.GetPtrAs<zMailMsg>();
        if (!message)
            return 1;
        // Any command other than forward or reply is taken as reply to all; HandleCommand passes
        // only these three.
        made = theCommand == kCmdForward ? message->Forward()
               : theCommand == kCmdReply ? message->Reply()
                                         : message->ReplyAll();
    }
    // Only the new message's id leaves the block, so the original is unlocked by the time the new
    // window opens.
    zMailMsg::OpenInWindow(made);
    return 1;
}

int zVWMessage::AddressCommand(uint16_t theCommand)
{
    // Unsaved edits go into the item first, since the refresh below would otherwise show the
    // stored values without them.
    if (IsChanged())
        SaveToItem();
    // Copying to the address book leaves this true and so refreshes each time. Addressing
    // refreshes only when EditAddresses returns 1.
    bool isChanged = true;
    {
        zItemLocker locker(GetItemzOID());
        auto* message = locker.GetPtrAs<zMailMsg>();
        if (!message)
            return 1;
        if (theCommand == kCmdAddressing)
            isChanged = message->EditAddresses(GetViewerWindow()) == 1;
        else
            message->CopyAddressesToAddressBook();
    }
    if (isChanged)
        Refresh();
    return 1;
}

uint16_t zVWMessage::ConfirmUploadChanges()
{
    // A message being read or one without changes is answered at once, with no box shown.
    if (!IsEditable() || !IsChanged())
        return kOther;
    // A message already in a folder gets the question about discarding its changes; one in no
    // folder, or one that can't be fetched, gets the question about discarding the message.
    bool isFiled = false;
    {
        zItemLocker locker(GetItemzOID());
        if (auto* message = locker.GetPtrAs<zMailMsg>())
            isFiled = message->IsInAnyFolder();
    }
    cMessageBox box(GetViewerWindow(), kTwoButtonBox);
    box.SetTitle(MailText(isFiled ? kDiscardChangesTitle : kDiscardTitle).View());
    box.SetText(MailText(isFiled ? kDiscardChangesText : kDiscardText).View());
    box.SetButtonLabel(0, MailText(kDiscardButton).View());
    // The box's results are not this method's return values: 3 becomes kCancel and 2 becomes kNo,
    // while anything else gives kOther, the same answer as for an unchanged message.
    switch (box.Run()) {
    case 3: return kCancel;
    case 2: return kNo;
    default: return kOther;
    }
}
