// zMailMsg's sending, answering and forwarding, and the folder moves they make.

#include "messaging/mail_msg.h"

#include "items/attribute_ids.h"
#include "items/folder.h"
#include "items/item_creation_context.h"
#include "items/item_locker.h"
#include "items/registrar.h"
#include "items/transferable.h"
#include "messaging/addr_book_entry.h"
#include "messaging/addr_resolution_dialog.h"
#include "messaging/address_book.h"
#include "messaging/addressing_dialog.h"
#include "messaging/copy_addr_to_pab_dialog.h"
#include "messaging/mail_msg_secondary.h"
#include "messaging/person_info_entry.h"
#include "messaging/service_info.h"
#include "protocol/send_mail_request.h"
#include "protocol/upload_waiter.h"
#include "tasks/send_mail_task.h"
#include "tasks/task_manager.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Every address of both lists that still names a person to look up.
std::vector<zAddress*> CollectUnresolved(ListOfzAddress* theTo, ListOfzAddress* theCc)
{
    std::vector<zAddress*> unresolved;
    for (ListOfzAddress* list : {theTo, theCc})
        for (uint16_t at = 0; list && at < list->GetCount(); ++at)
            if (zServiceInfo::IsUnresolvedService(list->Get(at)->GetType()))
                unresolved.push_back(list->Get(at));
    return unresolved;
}

void DropRemovedAddresses(ListOfzAddress* theList)
{
    for (int32_t at = theList ? int32_t(theList->GetCount()) - 1 : -1; at >= 0; --at)
        if (zServiceInfo::IsRemovedService(theList->Get(uint16_t(at))->GetType()))
            theList->RemoveAt(uint16_t(at));
}

// An entry's line in the Address Conflict dialog: its nickname, full name, organization, state
// and country that are set, then its address.
cDynString DescribeEntry(const zPersonInfoEntry& theEntry)
{
    const cDynString joiner = cDynString::FromResource(zMailMsg::kListTexts, 2);
    std::string line;
    const auto add = [&](std::string_view theText) {
        if (theText.empty())
            return;
        if (!line.empty())
            line += joiner.View();
        line += theText;
    };
    if (const auto* entry = dynamic_cast<const zAddrBookEntry*>(&theEntry))
        add(entry->GetNickname().View());
    for (const cDynString* text : {&theEntry.GetFullName(), &theEntry.GetOrganization(), &theEntry.GetState(),
                                   &theEntry.GetCountry(), &theEntry.GetAddress()})
        add(text->View());
    return cDynString(line);
}

// The address the user picks for theName among theEntries: that entry's, a removed copy of the
// name when the user skips it, nothing when the user cancels (theIsCancelled).
std::unique_ptr<zAddress> AskWhichEntry(std::unique_ptr<zAddrResolutionDlg>& theDialog, const zAddress& theName,
                                        const std::vector<zOID>& theEntries, bool& theIsCancelled)
{
    std::vector<cDynString> lines;
    for (const zOID& id : theEntries) {
        zItemLocker locker(id);
        auto* entry = locker.GetPtrAs<zPersonInfoEntry>();
        lines.push_back(entry ? DescribeEntry(*entry) : cDynString());
    }
    if (!theDialog)
        theDialog = std::make_unique<zAddrResolutionDlg>(nullptr);
    theDialog->SetName(theName.GetAddress().View());
    theDialog->SetChoices(lines, 0);
    switch (theDialog->Run()) {
    case zAddrResolutionDlg::kOk: {
        const int32_t chosen = theDialog->GetSelection();
        if (chosen < 0 || size_t(chosen) >= theEntries.size())
            return nullptr;
        zItemLocker locker(theEntries[size_t(chosen)]);
        auto* entry = locker.GetPtrAs<zPersonInfoEntry>();
        return entry ? entry->MakeAddress() : nullptr;
    }
    case zAddrResolutionDlg::kSkip: {
        auto skipped = std::make_unique<zAddress>(theName);
        skipped->SetType(zServiceInfo::kRemoved);
        return skipped;
    }
    default:
        theIsCancelled = true;
        return nullptr;
    }
}

// Looks each name up in the address book: no match leaves it to be sent as a member name, one
// match gives that entry's address, several ask the user which is meant (one dialog for all the
// names). Answers false when the user cancelled.
bool ResolveNames(const std::vector<zAddress*>& theNames, std::vector<std::unique_ptr<zAddress>>& theFound)
{
    std::vector<cDynString> names;
    for (const zAddress* address : theNames)
        names.push_back(address->GetAddress());
    std::vector<std::vector<zOID>> matches(names.size());
    {
        zItemLocker locker(kPersonalAddressBookzOID);
        if (auto* book = locker.GetPtrAs<zAddressBook>())
            matches = book->FindEntries(names);
    }
    theFound.clear();
    std::unique_ptr<zAddrResolutionDlg> dialog;
    for (size_t at = 0; at < matches.size(); ++at) {
        const std::vector<zOID>& entries = matches[at];
        std::unique_ptr<zAddress> found;
        if (entries.size() > 1) {
            bool isCancelled = false;
            found = AskWhichEntry(dialog, *theNames[at], entries, isCancelled);
            if (isCancelled)
                return false;
        } else if (entries.size() == 1) {
            zItemLocker locker(entries.front());
            if (auto* entry = locker.GetPtrAs<zPersonInfoEntry>())
                found = entry->MakeAddress();
        }
        theFound.push_back(std::move(found));
    }
    return true;
}

// Queues a new send task: while connected next in the system task list, otherwise second in the
// Task List (after the Check Mail task).
void QueueSendTask(const zOID& theTask)
{
    const bool isConnected = IsConnected();
    zItemLocker locker(isConnected ? kSystemTaskManagerzOID : kTaskManagerzOID);
    auto* list = locker.GetPtrAs<zSMTaskManager>();
    if (!list)
        return;
    list->AddTask(theTask, isConnected, true);
    if (!isConnected) {
        const int32_t at = list->IndexOf(theTask);
        if (at > 1)
            list->MoveToken(at, 1);
    }
}

// Whether theFolder lists theMessage. A message filed while it had a temporary id stays listed
// under that id until the folder's list is rewritten, though the message has its permanent one.
bool IsListed(const zFolder& theFolder, const zOID& theMessage)
{
    zOID wanted = theMessage;
    for (zOID child : theFolder.GetChildList().GetIDs())
        if (child.IsSameObject(wanted))
            return true;
    return false;
}

} // namespace

// A new message answering theReplyTo (when not null), meant for Drafts, filled by theFill. The
// creation context lives on for the user's save or Send; only a message left half made ends it
// here.
template <class Fill>
zOID zMailMsg::MakeForDrafts(const zOID& theReplyTo, Fill theFill)
{
    const zOID made = Create(theReplyTo);
    zItemLocker locker(made);
    auto* message = locker.GetPtrAs<zMailMsg>();
    if (!message)
        return zOID();
    zItemCreationContext& context = zItemCreationContext::Begin(made, kMailDraftsFolderzOID, kEndPositionzOID);
    try {
        theFill(*message);
    } catch (...) {
        context.Release();
        throw;
    }
    return made;
}

bool AddToFolder(const zOID& theFolder, const zOID& theMessage)
{
    zItemLocker locker(theFolder);
    auto* folder = locker.GetPtrAs<zFolder>();
    return folder && folder->AddChild(theMessage, kEndPositionzOID, 1);
}

bool RemoveFromFolder(const zOID& theFolder, const zOID& theMessage)
{
    zItemLocker locker(theFolder);
    auto* folder = locker.GetPtrAs<zFolder>();
    return folder && folder->RemoveChild(theMessage);
}

bool MoveBetweenFolders(const zOID& theMessage, const zOID& theTo, const zOID& theFrom)
{
    bool isInFrom = false;
    {
        zItemLocker locker(theFrom);
        auto* folder = locker.GetPtrAs<zFolder>();
        isInFrom = folder && IsListed(*folder, theMessage);
    }
    // Into the new folder before out of the old: a message in no folder at all is reaped.
    if (isInFrom) {
        if (!AddToFolder(theTo, theMessage))
            return false;
        RemoveFromFolder(theFrom, theMessage);
        return true;
    }
    zItemLocker locker(theMessage);
    auto* message = locker.GetPtrAs<zItem>();
    if (!message)
        return false;
    if (!message->HasParents()) {
        locker.Unlock();
        return AddToFolder(theTo, theMessage);
    }
    return message->GetFirstParent() == theTo;
}

bool zMailMsg::ResolveRecipients(uint16_t theMode)
{
    zItemLocker locker;
    ListOfzAddress* to = GetToList(locker);
    ListOfzAddress* cc = GetCcList(locker, false);
    const std::vector<zAddress*> unresolved = CollectUnresolved(to, cc);
    if (unresolved.empty())
        return true;
    std::vector<std::unique_ptr<zAddress>> found;
    if (theMode == 0 && !ResolveNames(unresolved, found))
        return false;
    for (size_t at = 0; at < unresolved.size(); ++at) {
        if (at < found.size() && found[at])
            *unresolved[at] = *found[at];
        else
            unresolved[at]->SetType(zServiceInfo::kNetwork);
    }
    DropRemovedAddresses(to);
    DropRemovedAddresses(cc);
    if (auto* body = locker.GetPtrAs<zMailMsgSecondary>())
        body->MarkListsChanged();
    return true;
}

bool zMailMsg::PrepareToSend(uint16_t theMode)
{
    return ResolveRecipients(theMode) && MoveBetweenFolders(GetzOID(), kMailOutgoingFolderzOID, kMailDraftsFolderzOID);
}

zWaiter* zMailMsg::Send(uint16_t theMode, uint16_t& theStatus)
{
    if (!PrepareToSend(theMode)) {
        theStatus = 1;
        return nullptr;
    }
    theStatus = 0;
    SetState(kDraft, false);
    // Filed in Outgoing Mail, a new message is made: a reply or copy sent before it was ever
    // saved must not stay "being created" for the rest of the run.
    zItemCreationContextCollection::Find(GetzOID()).Release();
    if (theMode == 0) {
        if (mySendTaskzOID.IsNull()) {
            const zOID task = zSMSendMailTask::Create(GetzOID());
            if (task.IsNull())
                return nullptr;
            SetSendTaskzOID(task);
            QueueSendTask(task);
        }
        return nullptr;
    }
    if ((myMailState & kAttachmentsPrepared) == 0) {
        GetAttachmentsSize();
        SetState(kAttachmentsPrepared, true);
    }
    // A message whose upload the service confirmed before (a send cut off after it) needs only
    // the request.
    std::unique_ptr<zResponseWaiter> waiter;
    if (GetContentToUpload() == 0 && HasState(kFromService))
        waiter = std::make_unique<zResponseWaiter>(std::make_unique<zSendMailMsgSM>(GetzOID()));
    else
        waiter = std::make_unique<zUploadDocumentWaiter>(GetzOID(), std::make_unique<zSendMailMsgSM>(GetzOID()));
    waiter->Start();
    // It lives on its circuits from here on and goes when the service has answered.
    return waiter.release();
}

void zMailMsg::OnSent()
{
    SetSendTaskzOID(zOID());
    if (GetCopyOnSend()) {
        MoveBetweenFolders(GetzOID(), kMailSentFolderzOID, kMailOutgoingFolderzOID);
        SetState(kSavedCopy, true);
    } else {
        RemoveFromFolder(kMailOutgoingFolderzOID, GetzOID());
    }
}

bool zMailMsg::IsSentSenderCopy() const
{
    return HasState(kFromService) && (myMailState & (kReceivedCopy | kDraft)) == 0 && mySendTaskzOID.IsNull();
}

zMailMsg::Way MakeWayForReceivedCopy(const zOID& theMessage)
{
    bool isSaved = false;
    {
        zItemLocker locker(theMessage);
        auto* message = locker.GetPtrAs<zMailMsg>();
        if (!message || !message->IsSentSenderCopy())
            return zMailMsg::Way::NotNeeded;
        isSaved = message->IsSavedCopy();
        const ListOfzOID& folders = message->GetParents();
        const bool isWhereSendingLeftIt = isSaved ? folders.GetCount() == 1 && folders.Get(0) == kMailSentFolderzOID
                                                  : folders.GetCount() == 0;
        if (!isWhereSendingLeftIt)
            return zMailMsg::Way::NotNeeded;
    }
    if (theMessage.IsInUse() || zRegistrar::FindWindow(theMessage))
        return zMailMsg::Way::Held;
    if (isSaved) {
        zOID copy;
        {
            zItemLocker locker(theMessage);
            if (auto* message = locker.GetPtrAs<zMailMsg>())
                message->Duplicate(copy, kMailSentFolderzOID, kEndPositionzOID, true, 0);
        }
        if (copy.IsNull())
            return zMailMsg::Way::NotNeeded;
        // Filed here and now, in the place of the message it copies.
        zItemCreationContextCollection::Find(copy).Release();
        if (!AddToFolder(kMailSentFolderzOID, copy)) {
            copy.DeleteFromStore(zOID::Removal::WithItem);
            return zMailMsg::Way::NotNeeded;
        }
        RemoveFromFolder(kMailSentFolderzOID, theMessage);
    }
    theMessage.DeleteFromStore(zOID::Removal::WithItem);
    return zMailMsg::Way::Made;
}

zOID zMailMsg::CreateDraft(const std::vector<zAddress>& theTo)
{
    return MakeForDrafts(zOID(), [&](zMailMsg& theDraft) {
        for (const zAddress& address : theTo)
            theDraft.AddToRecipient(address);
    });
}

void zMailMsg::OpenInWindow(const zOID& theMessage)
{
    zItemLocker locker(theMessage);
    if (auto* message = locker.GetPtrAs<zMailMsg>())
        message->Open(-1, -1, message->GetDesignID(), 0);
}

zOID zMailMsg::CreateReply(bool theAll)
{
    return MakeForDrafts(GetzOID(), [&](zMailMsg& theReply) { FillReply(theReply, theAll); });
}

void zMailMsg::FillReply(zMailMsg& theReply, bool theAll)
{
    zMailMsg* made = &theReply;
    made->AddToRecipient(mySender);
    if (theAll) {
        const zAddress& me = made->GetFromAddress();
        ListOfzAddress others;
        zItemLocker body;
        for (ListOfzAddress* list : {GetToList(body), GetCcList(body, false)})
            for (uint16_t at = 0; list && at < list->GetCount(); ++at) {
                const zAddress& address = *list->Get(at);
                if (address.GetType() == me.GetType() && address.GetAddress().View() == me.GetAddress().View())
                    continue;
                others.Append(std::make_unique<zAddress>(address));
            }
        body.Unlock();
        made->AddCcRecipients(others);
    }
}

zOID zMailMsg::Forward()
{
    zOID copy;
    Duplicate(copy, kMailDraftsFolderzOID, kEndPositionzOID, false, 0);
    zItemLocker locker(copy);
    auto* made = locker.GetPtrAs<zMailMsg>();
    if (!made)
        return zOID();
    made->Init(zOID());
    made->SetTitle("");
    made->SetToDisplay("");
    made->SetCcDisplay("");
    return copy;
}

void zMailMsg::CollectOthers(ListOfzAddress& theOthers)
{
    const std::string_view me = GetMyAddress().GetAddress().View();
    if (mySender.GetAddress().View() != me)
        theOthers.Append(std::make_unique<zAddress>(mySender));
    zItemLocker body;
    for (ListOfzAddress* list : {GetToList(body), GetCcList(body, false)})
        for (uint16_t at = 0; list && at < list->GetCount(); ++at) {
            const zAddress& address = *list->Get(at);
            if (address.GetAddress().View() == me)
                continue;
            bool isTaken = false;
            for (uint16_t taken = 0; taken < theOthers.GetCount() && !isTaken; ++taken)
                isTaken = theOthers.Get(taken)->IsEqual(address);
            if (!isTaken)
                theOthers.Append(std::make_unique<zAddress>(address));
        }
}

bool zMailMsg::CanCopyToAddressBook()
{
    ListOfzAddress others;
    CollectOthers(others);
    return others.GetCount() > 0;
}

uint16_t zMailMsg::CopyAddressesToAddressBook()
{
    ListOfzAddress candidates;
    CollectOthers(candidates);
    if (candidates.GetCount() == 1) {
        zItemLocker locker(kPersonalAddressBookzOID);
        if (auto* book = locker.GetPtrAs<zAddressBook>())
            book->AddAddressEntry(*candidates.Get(0));
    } else if (candidates.GetCount() > 1) {
        zCopyAddrToPABDlg dialog(nullptr, candidates);
        dialog.RunModal();
    }
    return candidates.GetCount();
}

uint16_t zMailMsg::EditAddresses(cBureaucrat* theOwner)
{
    zItemLocker locker;
    zMailMsgSecondary* body = GetBody(locker);
    if (!body)
        return 0;
    ListOfzAddress& to = body->GetToList();
    // A message without a cc: list gets one only when the user ends with cc: lines.
    ListOfzAddress* cc = body->GetCcList(false);
    ListOfzAddress spare;
    int code = 0;
    {
        zAddressingDialog dialog(theOwner, to, cc ? *cc : spare);
        code = dialog.RunModal();
    }
    if (!cc && spare.GetCount() > 0)
        AddCcRecipients(spare);
    if (code != zAddressingDialog::kOk)
        return 0;
    body->MarkListsChanged();
    return 1;
}
