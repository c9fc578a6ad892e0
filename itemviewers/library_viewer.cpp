/*
 * Shows a library message and carries out its file commands: download, list, run, read and send.
 * QueryCommand derives what is available from the message's state, and HandleCommand passes the
 * work to the message, which is locked anew for each operation. Running and reading take a detour
 * through the posted command queue. A change notice first relocates saved files, then refreshes
 * the command states. An upload is sent only with a title and a description, and
 * ConfirmUploadChanges asks about unsaved edits.
 */
#include "itemviewers/library_viewer.h"

#include "documents/bob_element.h"
#include "documents/document_secondary.h"
#include "items/attribute_ids.h"
#include "items/item_locker.h"
#include "messaging/library_msg.h"
#include "messaging/library_msg_secondary.h"
#include "platform/core/stream.h"
#include "platform/core/string.h"
#include "platform/frame/message_box.h"
#include "viewers/inspector_registry.h"
#include "viewers/post_viewer_command.h"
#include "viewers/viewer_window.h"

#include <algorithm>
#include <string_view>

namespace {

cDynString ViewerText(uint16_t theEntry) { return cDynString::FromResource(zVWLibrary::kTexts, theEntry); }

} // namespace

zVWLibrary::zVWLibrary(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                       uint16_t* theIndex, uint16_t theViewerType, const zInspectParameters& theRecord)
    : zVWDocument(theEnclosure, theSupervisor, theElement, theIndex, theViewerType, theRecord)
{
}

void zVWLibrary::RegisterClass()
{
    zInspectorRegistry::Register("zVWLibrary", kViewerType, &CreateAs<zVWLibrary>, zViewClassNode::WholeItem, 0, 1);
}

// Answers 1 for available and 0 for not. The five file commands are all unavailable when the item
// cannot be locked as a library message.
int zVWLibrary::QueryCommand(uint16_t theCommand)
{
    if (theCommand != kCmdSend && theCommand != kCmdSeeFiles && theCommand != kCmdReadMe && theCommand != kCmdRun
        && theCommand != kCmdDownload)
        return zVWDocument::QueryCommand(theCommand);
    zItemLocker locker(GetItemzOID());
    auto* message = locker.GetPtrAs<zLibraryMsg>();
    if (!message)
        return 0;
    switch (theCommand) {
    case kCmdSend:
    case kCmdSeeFiles: return message->HasAttachment() ? 1 : 0;
    case kCmdReadMe:
    case kCmdRun: {
        // The file names are in the secondary part, which needs a lock of its own. The name
        // pointer refers into that part and is valid only while this locker lives.
        zItemLocker body(GetItemzOID(), kSecondaryIndex);
        auto* secondary = body.GetPtrAs<zLibraryMsgSecondary>();
        const cDynString* name = !secondary ? nullptr
                                 : theCommand == kCmdRun ? &secondary->GetRunFileName()
                                                         : &secondary->GetReadFileName();
        return name && !name->IsEmpty() && message->HasLibFlag(zLibraryMsg::kSaved) ? 1 : 0;
    }
    // Only the download command gets here, since the test at the top sends foreign commands to the
    // base class. It is unavailable while files are pending or a task is under way.
    default: return message->GetFilesPending() == 0 && !message->HasPendingTask() ? 1 : 0;
    }
}

int zVWLibrary::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kCmdDownload:
    case kCmdSeeFiles: {
        zItemLocker locker(GetItemzOID());
        if (auto* message = locker.GetPtrAs<zLibraryMsg>()) {
            if (theCommand == kCmdDownload)
                message->DownloadFile(GetSupervisor());
            else
                message->ListFiles(GetSupervisor());
        }
        return 1;
    }
    case kCmdRun:
    case kCmdReadMe: return RunPosted(theCommand, theArgument);
    case kCmdSend: Send(); return 1;
    case kCmdItemChanged:
        // Relocation goes first, so that the command states are worked out from the message as it
        // is afterwards.
        RelocateSavedFiles();
        UpdateCommandStates();
        return zVWDocument::HandleCommand(theCommand, theArgument, theWord);
    default: return zVWDocument::HandleCommand(theCommand, theArgument, theWord);
    }
}

// Passes through twice. The first call, whose argument is not this viewer, posts the command with
// the viewer as argument and answers 1. The posted command comes back with that argument and does
// the work, outside the handling of the original command.
int zVWLibrary::RunPosted(uint16_t theCommand, cObject* theArgument)
{
    if (theArgument != this) {
        zPostViewerCommand::Post(theCommand, this, this, 1);
        return 1;
    }
    zItemLocker locker(GetItemzOID());
    auto* message = locker.GetPtrAs<zLibraryMsg>();
    if (!message)
        return 0;
    return theCommand == kCmdRun ? message->RunFile() : message->ReadFile();
}

void zVWLibrary::RelocateSavedFiles()
{
    zItemLocker locker(GetItemzOID());
    auto* message = locker.GetPtrAs<zLibraryMsg>();
    if (!message || !message->HasLibFlag(zLibraryMsg::kSaved) || message->GetFilesPending() != 0)
        return;
    // Once relocated, the list as received is kept: that ends it, and the relocation's own change
    // notice finds nothing left to do.
    auto files = message->GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
    // Needs a received file list that is not empty and an original list that still is. The lists
    // are compared only once the message is saved and no file is pending.
    if (files && files->GetCount() != 0 && message->GetOriginalFiles().GetCount() == 0)
        message->RelocateAttachments();
}

bool zVWLibrary::HasTitle()
{
    zItemLocker locker(GetItemzOID());
    auto* item = locker.GetPtrAs<zItem>();
    return item && item->GetTitle().View().find_first_not_of(" \t\r\n") != std::string_view::npos;
}

// False as well when there is no secondary part, no text element of the expected kind, no content
// or no reader, so Send refuses in all these cases.
bool zVWLibrary::HasDescription()
{
    zItemLocker body(GetItemzOID(), kSecondaryIndex);
    auto* secondary = body.GetPtrAs<zDocumentSecondary>();
    if (!secondary)
        return false;
    // A new upload's text is the "body" flow the upload form made; it is not the root yet.
    zElement* text = secondary->GetRootElement() != 0 ? secondary->FindElement(secondary->GetRootElement())
                                                      : secondary->FindFlowElement("body");
    auto* root = dynamic_cast<zBOBElement*>(text);
    if (!root || root->GetContentLength() == 0)
        return false;
    cStream* reader = root->GetContentReader(nullptr, 0);
    if (!reader)
        return false;
    // Some character that is not blank in the text's first bytes.
    char bytes[256];
    // At most 256 bytes are read: a text of 40 bytes is read whole, one of 5000 only in its first
    // 256.
    uint32_t count = std::min<uint32_t>(sizeof bytes, root->GetContentLength());
    reader->Seek(0);
    const bool isRead = reader->Read(bytes, count);
    // The stream is put back to its start, whether or not the read succeeded, so the next reader
    // does not begin in the middle.
    reader->Seek(0);
    return isRead && std::string_view(bytes, count).find_first_not_of(" \t\r\n") != std::string_view::npos;
}

void zVWLibrary::Send()
{
    // Saving comes first because the two checks read the stored item, not what is in the viewer's
    // fields. When a check fails, the box is shown and the viewer stays open with nothing sent.
    SaveToItem();
    if (!HasTitle() || !HasDescription()) {
        cMessageBox box(GetViewerWindow(), kOneButtonBox);
        box.SetTitle(ViewerText(22).View());
        box.SetText(ViewerText(23).View());
        box.Run();
        return;
    }
    {
        zItemLocker locker(GetItemzOID());
        auto* message = locker.GetPtrAs<zLibraryMsg>();
        if (!message)
            return;
        message->Commit(kSystemTaskManagerzOID);
        message->Send();
    }
    // Reached only after the message was sent, and outside the block above, so its lock is
    // released before the viewer closes.
    HandleCommand(kCmdClose, nullptr, 1);
}

// Answers 3 without asking when the viewer is not editable or nothing has changed. Otherwise the
// box's result is translated: 3 becomes 0, 2 stays 2 and anything else becomes 3, so the box's 3
// and the answer 3 are not the same thing.
uint16_t zVWLibrary::ConfirmUploadChanges()
{
    if (!IsEditable() || !IsChanged())
        return 3;
    zItemLocker locker(GetItemzOID());
    auto* item = locker.GetPtrAs<zItem>();
    // An item that is already in a folder gets another title and text than one that is in none.
    const bool isFiled = item && item->IsInAnyFolder();
    cMessageBox box(GetViewerWindow(), kTwoButtonBox);
    box.SetTitle(ViewerText(isFiled ? 13 : 10).View());
    box.SetText(ViewerText(isFiled ? 12 : 11).View());
    box.SetButtonLabel(0, ViewerText(24).View());
    switch (box.Run()) {
    case 3: return 0;
    case 2: return 2;
    default: return 3;
    }
}
