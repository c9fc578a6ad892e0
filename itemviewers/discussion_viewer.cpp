/*
 * Runs an open discussion: adds, edits and branches notes, and commits what was written when the
 * window closes. A new note gets a creation context and a window of its own; note viewers report
 * back through calls such as OnNoteSent and AddNewBranchNote, which record the posted note and the
 * branch notes. ConfirmUploadChanges later reads both records, asks its questions and lets
 * CommitNewNotes send them. Items are reached by identifier through a zItemLocker, whose pointer
 * is tested before use.
 */
#include "itemviewers/discussion_viewer.h"

#include "bookdesign/bd_key.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_creation_context.h"
#include "items/item_locker.h"
#include "items/registrar.h"
#include "items/transferable.h"
#include "itemviewers/button_viewer.h"
#include "itemviewers/document_viewer.h"
#include "itemviewers/item_galley.h"
#include "itemviewers/item_galley_waiter.h"
#include "itemviewers/note_viewer.h"
#include "messaging/address_book.h"
#include "messaging/discussion_folder.h"
#include "messaging/note_message.h"
#include "platform/core/dyn_string.h"
#include "platform/frame/error_message.h"
#include "platform/frame/message_box.h"
#include "platform/ui/control.h"
#include "platform/ui/pane.h"
#include "viewers/inspector_director.h"
#include "viewers/inspector_registry.h"
#include "viewers/viewer_window.h"

#include <algorithm>

namespace {

constexpr uint16_t kACTION = 261;
// AddNote opens its note with design 13; AddBranch opens the first note of the new branch with
// design 12.
constexpr int32_t kGenericDiscussionDesign = 12, kGenericNoteDesign = 13;
// Opened for writing: the layout with the editor's criteria.
constexpr uint16_t kOpenToWrite = 2;

// Whether theItem is a folder (a branch) rather than a note.
bool IsFolder(const zOID& theItem)
{
    // An item the locker cannot give also answers false, so callers treat it as a note.
    zItemLocker locker(theItem);
    return locker.GetPtrAs<zFolder>() != nullptr;
}

// A message box's answer: Yes adds theID to theList, Cancel answers false.
bool AskKeepUpdated(cView* theWindow, std::string_view theDoing, const zOID& theID, std::vector<zOID>& theList)
{
    cMessageBox box(theWindow, zVWNote::kKeepUpdatedBox);
    box.SetArgument(1, theDoing);
    const uint16_t answer = box.Run();
    // No lets the caller go on without adding the item; an answer other than Yes or No counts as a
    // Cancel.
    if (answer == zVWItem::kYesButton)
        theList.push_back(theID);
    return answer == zVWItem::kYesButton || answer == zVWItem::kNoButton;
}

// theItem's commit onto the system task list, under its busy mark.
void CommitOnSystemList(const zOID& theItem)
{
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return;
    // SetBusy tells whether this call set the mark. Only then is it cleared below, so a mark that
    // was already there survives the commit. The item is looked up again because it may not be
    // available once Commit has run.
    const bool wasBusy = !item->SetBusy();
    item->Commit(kSystemTaskManagerzOID);
    zItemLocker again(theItem);
    if (auto* kept = again.GetPtrAs<zItem>(); kept && !wasBusy)
        kept->ClearBusy();
}

}   // namespace

// Throws xVWNoteIsNotAvailable when a top-level discussion opened off line lacks a child, so no
// viewer comes into being for it.
zVWDiscussion::zVWDiscussion(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                             uint16_t* theIndex, uint16_t theViewerType, const zInspectParameters& theRecord)
    : zVWItem(theEnclosure, theSupervisor, theElement, theIndex, theViewerType, theRecord)
{
    SetState(kContributed | kAddingNote, false);
    // A branch shown inside a discussion's galley only names itself: its notes are not its to show.
    if (IsConnected() || theEnclosure)
        return;
    // Off line every note must be here with its content, and every branch in the store.
    std::vector<zOID> children;
    {
        // The identifiers are copied out so that the discussion's lock ends before the children
        // are locked one by one.
        zItemLocker locker(GetItemzOID());
        if (auto* discussion = locker.GetPtrAs<zItem>())
            children = discussion->GetChildIDs();
    }
    for (const zOID& child : children) {
        zItemLocker locker(child);
        auto* item = locker.GetPtrAs<zItem>();
        const bool isBranch = item && dynamic_cast<zFolder*>(item);
        // A branch only has to be obtainable. A note must also be more than a surrogate and miss
        // none of the content named by 0x2C0, the same flags GetReplicateRequest asks for.
        const bool isAcceptable = item && (isBranch || (!item->IsSurrogate() && item->GetMissingContent(0x2C0) == 0));
        if (!isAcceptable)
            throw xVWNoteIsNotAvailable();
    }
}

zVWDiscussion::~zVWDiscussion()
{
    myPendingNoteViewers.clear();
    myNewBranchNotes.clear();
}

void zVWDiscussion::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWDiscussion", kViewerType, &zVWDocument::CreateAs<zVWDiscussion>, zViewClassNode::WholeItem, 0, 1);
}

// Tries the window registered for the discussion first. If that is absent or not an inspector
// director, it looks for a director by item, then takes the first discussion viewer among that
// director's own viewers.
zVWDiscussion* zVWDiscussion::FindFor(const zOID& theDiscussion)
{
    if (theDiscussion.IsNull())
        return nullptr;
    auto* director = dynamic_cast<zInspectorDirector*>(zRegistrar::FindWindow(theDiscussion));
    if (!director)
        director = zInspectorDirector::FindForItem(theDiscussion);
    if (!director)
        return nullptr;
    for (uint32_t i = 0; i < director->GetViewerCount(); ++i)
        if (auto* discussion = dynamic_cast<zVWDiscussion*>(director->GetViewer(int16_t(i))))
            return discussion;
    return nullptr;
}

zVWItem::ReplicateRequest zVWDiscussion::GetReplicateRequest()
{
    ReplicateRequest request;
    request.myFlags = 0x2C0;
    request.mySecond = 1;
    request.myPriority = 6;
    request.myMode = 3;
    return request;
}

bool zVWDiscussion::IsChanged() const
{
    // An open note window counts as a change even when the state bit is clear, so
    // SetChanged(false) alone does not make the discussion unchanged. IsEditable builds on this
    // answer.
    return IsState(VW_CHANGED_STATE) || !myPendingNoteViewers.empty();
}

bool zVWDiscussion::AcceptsContributions()
{
    const zOID discussion = GetItemzOID();
    if (discussion.GetKind() == zOID::kLocalKind)
        return false;
    zItemLocker locker(discussion);
    // An item that cannot be locked, is not a folder or is not a topic folder takes no
    // contributions.
    auto* folder = locker.GetPtrAs<zFolder>();
    return folder && folder->IsTopicFolder();
}

zVWItemGalley* zVWDiscussion::FindNoteGalley()
{
    zVWItemGalley* found = nullptr;
    // The walk has to end at the nonzero answer: found is overwritten at each viewer visited, so
    // going on would lose the galley.
    ForEachViewer([&found](zVWView& theViewer) {
        found = dynamic_cast<zVWItemGalley*>(&theViewer);
        return found ? 1 : 0;
    });
    return found;
}

zVWView* zVWDiscussion::GetSelectedNoteViewer()
{
    zVWItemGalley* galley = FindNoteGalley();
    // This is the galley's current viewer, which need not be selected; GetSelectedAuthor tests
    // IsSelected separately where that matters.
    return galley ? galley->GetCurrent() : nullptr;
}

int zVWDiscussion::QueryCommand(uint16_t theCommand)
{
    switch (theCommand) {
    case kCmdContribute:
        // kAddingNote turns the command off while a new note is being written, so a second one
        // cannot be started beside it.
        return !IsState(kAddingNote) && AcceptsContributions() ? 1 : 0;
    case kCmdDigress: {
        zVWView* selected = GetSelectedNoteViewer();
        if (!selected)
            return 0;
        const zOID note = selected->GetItemzOID();
        // A branch starts from a finished note: one still under creation, or a row that is itself
        // a branch, turns the command off.
        return !zItemCreationContextCollection::IsBeingCreated(note) && !IsFolder(note) && AcceptsContributions() ? 1 : 0;
    }
    case kCmdReplyViaMail:
    case kCmdAddToAddressBook: {
        zVWView* selected = GetSelectedNoteViewer();
        return selected && !IsFolder(selected->GetItemzOID()) ? 1 : 0;
    }
    case kCmdNewSubject:
        return 0;
    default:
        return zVWItem::QueryCommand(theCommand);
    }
}

void zVWDiscussion::SetContributeText()
{
    // The design's button for Add Note says what it does now.
    const cDynString text = cDynString::FromResource(zVWNote::kCommandTexts, myPostedNote.IsNull() ? 11 : 12);
    ForEachViewer([&text](zVWView& theViewer) {
        uint16_t command = 0;
        cPane* pane = dynamic_cast<zVWButton*>(&theViewer) ? theViewer.GetOwnPane() : nullptr;
        // Viewers that are not buttons leave pane null and drop out first; a button counts only if
        // its design's action is kCmdContribute. The answer is 0 in both cases, so the walk goes
        // on and each matching button gets the text.
        if (!pane || !theViewer.GetElement() || !theViewer.GetUShort(zBDKey(kACTION), command) || command != kCmdContribute)
            return 0;
        if (auto* control = dynamic_cast<cControl*>(pane->GetChild(0)))
            control->SetText(text.View());
        return 0;
    });
}

void zVWDiscussion::UpdateCommandStates()
{
    SetContributeText();
    zVWItem::UpdateCommandStates();
}

int zVWDiscussion::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kCmdItemViewed:
        OnItemViewed(theArgument);
        return 1;
    case kCmdAddToAddressBook:
        AddToAddressBook();
        return 1;
    case kCmdReplyViaMail:
        ReplyViaMail();
        return 1;
    case kCmdContribute:
        return AddNote();
    case kCmdDigress:
        return AddBranch();
    case kCmdIgnored:
        return 1;
    case kCmdCancel: {
        cErrorMessage notice(kUnsupportedNotice);
        return 1;
    }
    default:
        return zVWItem::HandleCommand(theCommand, theArgument, theWord);
    }
}

size_t zVWDiscussion::CountChildren()
{
    zItemLocker locker(GetItemzOID());
    auto* discussion = locker.GetPtrAs<zItem>();
    return discussion ? discussion->GetChildIDs().size() : 0;
}

void zVWDiscussion::OpenNote(const zOID& theNote, int32_t theDesign)
{
    zItemLocker locker(theNote);
    if (auto* note = locker.GetPtrAs<zItem>())
        note->Open(-1, -1, theDesign, kOpenToWrite);
}

// Works in two ways: with kContributed set it reopens the posted note, otherwise it creates a new
// one. Both end in OpenNote.
int zVWDiscussion::AddNote()
{
    zOID note;
    if (IsState(kContributed)) {
        // Edit Note: the note sent is opened again, out of the galley meanwhile.
        if (zVWItemGalley* galley = FindNoteGalley())
            if (zVWView* shown = galley->FindSubviewerFor(myPostedNote))
                galley->RemoveItemViewer(shown);
        note = myPostedNote;
    } else {
        // The test is made before the note is added: a discussion with 100 children still takes
        // one more, and one with 101 is refused.
        if (CountChildren() > kMaxChildren) {
            cErrorMessage notice(kTooManyNotice);
            return 1;
        }
        try {
            // Set before the note exists, so that the refreshed commands already show Contribute
            // as unavailable. The handler below takes it back if creation, the context or the
            // addressing fails.
            SetState(kAddingNote, true);
            UpdateCommandStates();
            note = zNoteMessage::Create();
            if (note.IsNull())
                throw xKesGeneral(kUnsupportedNotice);
            zItemCreationContext::Begin(note, GetItemzOID(), kEndPositionzOID);
            AddressNewNote(note);
        } catch (...) {
            SetState(kAddingNote, false);
            UpdateCommandStates();
            throw;
        }
    }
    // Both values are taken before the note is opened, because this viewer may be destroyed
    // meanwhile. After a failure the handler may rely on these locals, but must check the token
    // before it touches the viewer's state.
    const bool isEdit = IsState(kContributed);
    const std::shared_ptr<const bool> alive = GetAliveToken();
    try {
        OpenNote(note, kGenericNoteDesign);
    } catch (...) {
        if (isEdit)
            return 1;
        if (*alive) {
            SetState(kAddingNote, false);
            UpdateCommandStates();
        }
        throw;
    }
    // After a successful open of a new note, kAddingNote stays set; it is cleared later through
    // ClearAddingNote, which OnNoteSent also calls.
    return 1;
}

// Creates the branch and then its first note, each with its own creation context, and opens only
// the note. The note's context names the branch as its folder, which is how RefreshNoteRow and
// ConfirmUploadChanges find the branch from the note.
int zVWDiscussion::AddBranch()
{
    if (CountChildren() > kMaxChildren) {
        cErrorMessage notice(kTooManyNotice);
        return 1;
    }
    const zOID discussion = GetItemzOID();
    zOID position = kEndPositionzOID;
    if (zVWView* selected = GetSelectedNoteViewer()) {
        position = selected->GetItemzOID();
        // After the selected note's own branches.
        std::vector<zOID> children;
        {
            zItemLocker locker(discussion);
            if (auto* item = locker.GetPtrAs<zItem>())
                children = item->GetChildIDs();
        }
        auto at = std::find(children.begin(), children.end(), position);
        // Walks over the branches directly behind the selected note. With children N1, B1, B2, N2
        // and N1 selected, position moves to B1, then B2, and stops at N2, so the new branch
        // follows B2. The conditional keeps the iterator from stepping past the end when the
        // selected item is not among the children.
        for (at = at == children.end() ? at : at + 1; at != children.end(); ++at) {
            zItemLocker locker(*at);
            if (!locker.GetPtrAs<zDiscussionFolder>())
                break;
            position = *at;
        }
    }
    const zOID branch = zDiscussionFolder::Create(discussion);
    if (branch.IsNull())
        return 1;
    zItemCreationContext::Begin(branch, discussion, position);
    const zOID note = zNoteMessage::Create();
    if (note.IsNull())
        return 1;
    zItemCreationContext::Begin(note, branch, zOID());
    AddressNewNote(note);
    OpenNote(note, kGenericDiscussionDesign);
    return 1;
}

// Answers true only when the current row is a note message; theAddress is left untouched
// otherwise, as it is for a branch.
bool zVWDiscussion::GetSelectedAuthor(zAddress& theAddress, bool theMustBeSelected)
{
    zVWView* selected = GetSelectedNoteViewer();
    if (!selected || (theMustBeSelected && !selected->IsSelected()))
        return false;
    zItemLocker locker(selected->GetItemzOID());
    auto* note = locker.GetPtrAs<zNoteMessage>();
    if (note)
        theAddress = note->GetFromAddress();
    return note != nullptr;
}

void zVWDiscussion::AddressNewNote(const zOID& theNote)
{
    zAddress from;
    // A row that is current but not selected gives no addressee, and the new note keeps the one it
    // has.
    if (!GetSelectedAuthor(from, true))
        return;
    zItemLocker locker(theNote);
    if (auto* note = locker.GetPtrAs<zNoteMessage>())
        note->SetToAddress(from);
}

void zVWDiscussion::ReplyViaMail()
{
    zVWView* selected = GetSelectedNoteViewer();
    if (!selected)
        return;
    // The reply's identifier is carried out of the block so that the lock on the selected note
    // ends before the mail is opened.
    zOID reply;
    {
        zItemLocker locker(selected->GetItemzOID());
        if (auto* note = locker.GetPtrAs<zNoteMessage>())
            reply = note->ReplyByMail(GetItemzOID());
    }
    zItemLocker locker(reply);
    if (auto* mail = locker.GetPtrAs<zItem>())
        mail->OpenDefault(kOpenToWrite);
}

void zVWDiscussion::AddToAddressBook()
{
    zAddress from;
    if (!kPersonalAddressBookzOID.IsInStore() || !GetSelectedAuthor(from, false))
        return;
    zItemLocker book(kPersonalAddressBookzOID);
    if (auto* addresses = book.GetPtrAs<zAddressBook>())
        addresses->AddAddressEntry(from);
}

void zVWDiscussion::OnItemViewed(cObject* theArgument)
{
    // mySelectionTarget has three stages: null while nothing is chosen, a branch once the first
    // branch is reported, and kEndPositionzOID once a note is reported, after which reports are
    // ignored. If B1, B2 and N1 arrive in that order, B1 is remembered, B2 changes nothing, and N1
    // becomes current and ends the search.
    auto* viewed = dynamic_cast<zOIDIsViewedObject*>(theArgument);
    if (!viewed || mySelectionTarget == kEndPositionzOID || viewed->GetState() == 0)
        return;
    const zOID item = viewed->GetzOID();
    if (!item.IsInStore())
        return;
    zItemLocker locker(item);
    zVWItemGalley* galley = viewed->GetGalley();
    if (locker.GetPtrAs<zNoteMessage>()) {
        if (zVWView* shown = galley ? galley->FindSubviewerFor(item) : nullptr) {
            galley->SetCurrent(shown);
            if (IsState(VW_LAID_OUT_STATE))
                galley->ScrollToSubviewer(*shown);
        }
        // The search ends at the first note message even if the galley has no row for it.
        mySelectionTarget = kEndPositionzOID;
    } else if (locker.GetPtrAs<zDiscussionFolder>() && mySelectionTarget.IsNull()) {
        mySelectionTarget = item;
    }
}

void zVWDiscussion::AllItemsPresent()
{
    // Needed only when the reports named a branch and no note; in the other two stages there is
    // nothing left to select.
    if (mySelectionTarget.IsNull() || mySelectionTarget == kEndPositionzOID)
        return;
    zVWItemGalley* galley = FindNoteGalley();
    zVWView* shown = galley ? galley->FindSubviewerFor(mySelectionTarget) : nullptr;
    if (!shown)
        return;
    galley->SetCurrent(shown);
    if (IsState(VW_LAID_OUT_STATE))
        galley->ScrollToSubviewer(*shown);
}

void zVWDiscussion::AddPendingNoteViewer(zVWNote* theViewer)
{
    // A viewer is kept once however often it is added, so a single removal is enough to stop it
    // holding the window open.
    if (std::find(myPendingNoteViewers.begin(), myPendingNoteViewers.end(), theViewer) == myPendingNoteViewers.end())
        myPendingNoteViewers.push_back(theViewer);
}

void zVWDiscussion::RemovePendingNoteViewer(zVWNote* theViewer)
{
    myPendingNoteViewers.erase(std::remove(myPendingNoteViewers.begin(), myPendingNoteViewers.end(), theViewer),
                               myPendingNoteViewers.end());
}

void zVWDiscussion::OnNoteSent(const zOID& theNote)
{
    // The note is recorded before ClearAddingNote, which refreshes the commands: the button text
    // depends on myPostedNote.
    myPostedNote = theNote;
    SetState(kContributed, true);
    SetChanged(true);
    ClearAddingNote();
}

void zVWDiscussion::OnNoteDeleted(const zOID& theNote)
{
    // Deleting any other note leaves the posted one, and the Edit Note button, as they are.
    if (!(myPostedNote == theNote))
        return;
    myPostedNote = zOID();
    SetState(kContributed, false);
    SetChanged(!myPendingNoteViewers.empty() || !myNewBranchNotes.empty());
    UpdateCommandStates();
}

void zVWDiscussion::AddNewBranchNote(const zOID& theNote)
{
    myNewBranchNotes.push_back(theNote);
    SetChanged(true);
}

void zVWDiscussion::RemoveNewBranchNote(const zOID& theNote)
{
    const auto at = std::find(myNewBranchNotes.begin(), myNewBranchNotes.end(), theNote);
    if (at != myNewBranchNotes.end())
        myNewBranchNotes.erase(at);
    // Works out the flag from what is still to be committed. Open note windows need no mention
    // here because IsChanged adds them itself.
    SetChanged(IsState(kContributed) || !myNewBranchNotes.empty());
}

void zVWDiscussion::RefreshNoteRow(const zOID& theNote)
{
    zVWItemGalley* galley = FindNoteGalley();
    if (!galley)
        return;
    zVWView* shown = galley->FindSubviewerFor(theNote);
    // The first note of a branch not yet posted shows in the galley as its branch, which has just
    // taken the note's title.
    const zOID branch = zItemCreationContextCollection::Find(theNote).GetFolder();
    if (!shown && !branch.IsNull())
        shown = galley->FindSubviewerFor(branch);
    if (shown)
        shown->Refresh();
}

void zVWDiscussion::ShowNoteInGalley(const zOID& theNote)
{
    if (zVWItemGalley* galley = FindNoteGalley())
        galley->AddItem(theNote, -1, kEndPositionzOID, true);
}

void zVWDiscussion::ClearAddingNote()
{
    SetState(kAddingNote, false);
    UpdateCommandStates();
}

// Asks all its questions first and commits only after the last one, so a Cancel at any point
// leaves the notes uncommitted and the lists intact. The items to keep updated are gathered on the
// way and marked after the commit.
uint16_t zVWDiscussion::ConfirmUploadChanges()
{
    if (!myPendingNoteViewers.empty()) {
        cMessageBox box(GetViewerWindow(), kPendingBox);
        box.SetTitle("Notes pending");
        box.SetArgument(1, "Please close all pending notes and branches before leaving this discussion.");
        box.Run();
        return kCancel;
    }
    std::vector<zOID> toSubscribe;
    const zOID discussion = GetItemzOID();
    bool isSubscribed = false, isProtected = false;
    {
        zItemLocker locker(discussion);
        if (auto* item = locker.GetPtrAs<zItem>()) {
            isSubscribed = item->IsSubscribed();
            isProtected = item->IsExplicitProtection();
        }
    }
    // The discussion is asked about only if a note was sent and it is not yet subscribed;
    // otherwise the box is not run at all.
    if (IsState(kContributed) && !myPostedNote.IsNull() && !isSubscribed
        && !AskKeepUpdated(GetViewerWindow(), cDynString::FromResource(zVWNote::kDoingTexts, 1).View(), discussion,
                           toSubscribe))
        return kCancel;
    for (const zOID& note : myNewBranchNotes) {
        const zOID branch = zItemCreationContextCollection::Find(note).GetFolder();
        if (isProtected)
            continue;
        zItemLocker locker(branch);
        auto* item = locker.GetPtrAs<zItem>();
        // The branch's title goes into the text in one pass: a title with "%%1" in it stays as it is.
        const cDynString pattern = cDynString::FromResource(zVWNote::kDoingTexts, 2);
        std::string doing(pattern.View());
        // The marker is three characters long, which is the length replaced. A branch that cannot
        // be locked puts an empty title in its place.
        if (const size_t at = doing.find("%%1"); at != std::string::npos)
            doing.replace(at, 3, item ? std::string(item->GetTitle().View()) : std::string());
        if (!AskKeepUpdated(GetViewerWindow(), doing, branch, toSubscribe))
            return kCancel;
    }
    CommitNewNotes();
    for (const zOID& id : toSubscribe) {
        zItemLocker locker(id);
        if (auto* item = locker.GetPtrAs<zItem>())
            item->SetExplicitProtection(true, false);
    }
    return kOther;
}

void zVWDiscussion::CommitNewNotes()
{
    // A note dropped since it was sent is not in the store any more: nothing of it goes up.
    if (IsState(kContributed) && !myPostedNote.IsNull() && myPostedNote.IsInStore())
        CommitOnSystemList(myPostedNote);
    myPostedNote = zOID();
    SetState(kContributed, false);
    // The list is moved into a local before the loop, so a call back into this viewer during a
    // commit cannot change the vector being walked. The clear makes the member surely empty, which
    // a move alone does not promise.
    const std::vector<zOID> branchNotes = std::move(myNewBranchNotes);
    myNewBranchNotes.clear();
    for (const zOID& note : branchNotes)
        if (note.IsInStore())
            CommitOnSystemList(note);
    SetChanged(false);
}
