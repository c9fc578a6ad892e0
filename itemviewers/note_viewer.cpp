#include "itemviewers/note_viewer.h"

#include "bookdesign/bd_elem.h"
#include "bookdesign/bd_key_value.h"
#include "bookdesign/book_design_id.h"
#include "items/folder.h"
#include "items/item_creation_context.h"
#include "items/item_locker.h"
#include "itemviewers/discussion_viewer.h"
#include "messaging/discussion_folder.h"
#include "messaging/note_message.h"
#include "platform/core/dyn_string.h"
#include "platform/frame/error_message.h"
#include "platform/frame/message_box.h"
#include "viewers/inspector_director.h"
#include "viewers/inspector_registry.h"
#include "viewers/viewer_window.h"

namespace {

constexpr uint16_t kVALUE = 492, kCRITERIA = 329;
constexpr uint16_t kTitleAttribute = 4;
constexpr int32_t kGenericNoteDesign = 13;
// The criteria bit of the layout a note is written in.
constexpr uint16_t kEditorCriteria = 2;
// The Discard button of the Close and Delete boxes.
constexpr uint16_t kDiscardButton = 2;

// The container theItem is being made for; null when it has no creation context.
zOID ContainerOf(const zOID& theItem)
{
    return zItemCreationContextCollection::Find(theItem).GetFolder();
}

bool IsBlank(std::string_view theText)
{
    return theText.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

} // namespace

zVWNote::zVWNote(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement, uint16_t* theIndex,
                 uint16_t theViewerType, const zInspectParameters& theRecord)
    : zVWDocument(theEnclosure, theSupervisor, theElement, theIndex, theViewerType, theRecord)
{
    const Kind kind = FindKind();
    SetState(kKindBits, false);
    SetState(uint32_t(kind) << 28, true);
}

zVWNote::~zVWNote()
{
    if (zVWDiscussion* discussion = GetDiscussionViewer()) {
        discussion->RemovePendingNoteViewer(this);
        if (GetKind() == kNote && IsNewNote())
            discussion->ClearAddingNote();
    }
    myDiscussion = nullptr;
}

zVWDiscussion* zVWNote::GetDiscussionViewer() const
{
    return myDiscussion && myDiscussionAlive && *myDiscussionAlive ? myDiscussion : nullptr;
}

zVWDiscussion* zVWNote::FindDiscussionViewer(const zOID& theNote, Kind theKind)
{
    const zOID container = ContainerOf(theNote);
    return zVWDiscussion::FindFor(theKind == kBranch ? ContainerOf(container) : container);
}

void zVWNote::ConstructPane()
{
    const Kind kind = GetKind();
    if (!GetEnclosure() && (kind == kNote || kind == kBranch) && !GetDiscussionViewer()) {
        if (zVWDiscussion* discussion = FindDiscussionViewer(GetItemzOID(), kind)) {
            myDiscussion = discussion;
            myDiscussionAlive = discussion->GetAliveToken();
            discussion->AddPendingNoteViewer(this);
            if (kind == kNote && !IsNewNote() && !myHasCloseCallback)
                if (zInspectorDirector* director = GetInspectorDirector()) {
                    director->AddCloseCallback(&zVWNote::ShowNoteAfterClose, nullptr);
                    myHasCloseCallback = true;
                }
        }
    }
    zVWDocument::ConstructPane();
}

void zVWNote::ShowNoteAfterClose(void*, const zOID& theNote)
{
    // The discussion is looked up again: it may have closed since the note was opened.
    if (!theNote.IsInStore())
        return;
    if (zVWDiscussion* discussion = FindDiscussionViewer(theNote, kNote))
        discussion->ShowNoteInGalley(theNote);
}

void zVWNote::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWNote", kViewerType, &CreateAs<zVWNote>, zViewClassNode::WholeItem, 0, 1);
}

zVWNote::Kind zVWNote::FindKind()
{
    uint16_t criteria = 0;
    if (!IsEditable() || !GetInheritedEnum(zBDKey(kCRITERIA), criteria) || !(criteria & kEditorCriteria))
        return kReadOnly;
    zItemLocker locker(GetItemzOID());
    auto* note = locker.GetPtrAs<zItem>();
    SetState(kNewNote, note && !note->IsInAnyFolder());
    if (GetBookDesignID().GetNumber() == kGenericNoteDesign)
        return kNote;
    // The container of the note's container: a discussion for a branch's first note, a folder
    // for a new discussion's. A chain that shows neither is a note's.
    const zOID outer = ContainerOf(ContainerOf(GetItemzOID()));
    if (outer.IsNull())
        return kNote;
    zItemLocker container(outer);
    if (container.GetPtrAs<zDiscussionFolder>())
        return kBranch;
    return container.GetPtrAs<zFolder>() ? kDiscussion : kNote;
}

int zVWNote::QueryCommand(uint16_t theCommand)
{
    switch (theCommand) {
    case kCmdSend: return IsChanged() ? 1 : 0;
    case kCmdCancel:
    case kCmdDelete: return 1;
    default: return zVWDocument::QueryCommand(theCommand);
    }
}

int zVWNote::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kCmdSend: return Send();
    case kCmdCancel:
    case kCmdDelete: return Delete(theCommand, theArgument, theWord);
    default: return zVWDocument::HandleCommand(theCommand, theArgument, theWord);
    }
}

bool zVWNote::IsTitleEmpty()
{
    bool isEmpty = true;
    ForEachViewer([&isEmpty](zVWView& theViewer) {
        const zBDElem* element = theViewer.GetElement();
        for (const zBDKeyValue* kv = element ? element->GetFirstKeyValue() : nullptr; kv; kv = kv->GetNext()) {
            if (kv->GetKey().GetID() != kVALUE || !kv->GetKey().IsFlagged() || kv->GetWord().GetUShort() != kTitleAttribute)
                continue;
            zAttributeValue value;
            if (theViewer.GetValueForKey(kv->GetKey(), kTitleAttribute, value))
                if (auto* text = value.GetPointer<cString>())
                    isEmpty = IsBlank(text->View());
            return 1;   // the first such viewer decides
        }
        return 0;
    });
    return isEmpty;
}

int zVWNote::Send()
{
    if (IsTitleEmpty()) {
        cErrorMessage notice(kNoTitleNotice);
        return 0;
    }
    const Kind kind = GetKind();
    bool isKept = false;
    if (IsNewNote() && kind == kDiscussion) {
        zItemLocker folder(ContainerOf(ContainerOf(GetItemzOID())));
        auto* topic = folder.GetPtrAs<zItem>();
        if (topic && !topic->IsExplicitProtection()) {
            cMessageBox box(GetViewerWindow(), kKeepUpdatedBox);
            box.SetArgument(1, cDynString::FromResource(kDoingTexts, 0).View());
            const uint16_t answer = box.Run();
            if (answer != kYesButton && answer != kNoButton)
                return 0;
            isKept = answer == kYesButton;
        }
    }
    HandleCommand(kCmdSaveDraft, nullptr, 0);
    if (kind == kDiscussion || kind == kBranch)
        CopyTitleToContainer();
    zVWDiscussion* discussion = GetDiscussionViewer();
    if (IsNewNote() && kind != kReadOnly) {
        if (discussion && kind == kNote) {
            // The discussion viewer commits it when it closes.
            discussion->OnNoteSent(GetItemzOID());
        } else if (discussion && kind == kBranch) {
            discussion->AddNewBranchNote(GetItemzOID());
        } else {
            // A new discussion is saved into its folder and the note into it. A note whose
            // discussion has no window open would be held by nobody: it goes now.
            const zOID made = kind == kDiscussion ? ContainerOf(GetItemzOID()) : zOID();
            CommitNote();
            if (isKept) {
                zItemLocker locker(made);
                if (auto* item = locker.GetPtrAs<zItem>())
                    item->SetExplicitProtection(true, false);
            }
        }
    } else if (kind == kBranch && discussion) {
        discussion->RefreshNoteRow(GetItemzOID());
    }
    // The window goes after this message; nothing of this viewer is used afterwards.
    HandleCommand(kCmdClose, nullptr, 0);
    return 1;
}

void zVWNote::CopyTitleToContainer()
{
    zItemLocker note(GetItemzOID());
    zItemLocker container(ContainerOf(GetItemzOID()));
    auto* item = note.GetPtrAs<zItem>();
    auto* target = container.GetPtrAs<zItem>();
    if (!item || !target)
        return;
    const bool wasBusy = target->IsBusy();
    target->SetBusy();
    target->SetTitle(item->GetTitle().View());
    if (!wasBusy)
        target->ClearBusy();
}

void zVWNote::CommitNote()
{
    zItemLocker locker(GetItemzOID());
    if (auto* note = locker.GetPtrAs<zItem>())
        note->Commit(kSystemTaskManagerzOID);
}

int zVWNote::Delete(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (GetKind() == kReadOnly)
        return zVWDocument::HandleCommand(theCommand, theArgument, theWord);
    cMessageBox box(GetViewerWindow(), kDeleteBox);
    box.SetArgument(1, KindText().View());
    if (box.Run() != kDiscardButton)
        return 1;
    ForEachViewer([](zVWView& theViewer) {
        if (theViewer.IsChanged())
            theViewer.SetChanged(false);
        return 0;
    });
    // The window closes first; the note goes back to what was stored. A new one is dropped, and
    // so is one sent in its discussion's window and opened again there: Send saved it into the
    // discussion, but it stays under creation until the discussion posts it.
    const zOID id = GetItemzOID();
    const bool isNew = IsNewNote() || zItemCreationContextCollection::IsBeingCreated(id);
    // The discussion viewer forgets the note whether or not it was sent, so that it never
    // commits a note dropped here.
    if (zVWDiscussion* discussion = GetDiscussionViewer()) {
        if (GetKind() == kBranch)
            discussion->RemoveNewBranchNote(id);
        else
            discussion->OnNoteDeleted(id);
    }
    int answer = 1;
    if (zInspectorDirector* director = GetInspectorDirector())
        answer = director->HandleCommand(kCmdClose, this, 1);
    zItemLocker locker(id);
    if (auto* note = locker.GetPtrAs<zItem>()) {
        const bool wasBusy = note->IsBusy();
        note->SetBusy();
        note->Revert(isNew);
        zItemLocker again(id);
        if (auto* kept = again.GetPtrAs<zItem>(); kept && !wasBusy)
            kept->ClearBusy();
    }
    return answer;
}

uint16_t zVWNote::ConfirmUploadChanges()
{
    if (GetKind() == kReadOnly)
        return zVWDocument::ConfirmUploadChanges();
    cMessageBox box(GetViewerWindow(), kCloseBox);
    box.SetArgument(1, KindText().View());
    box.SetArgument(2, cDynString::FromResource(kDiscardTexts, IsNewNote() ? 6 : 7).View());
    switch (box.Run()) {
    case kCancelButton: return zVWItem::kCancel;
    case kDiscardButton: return zVWItem::kNo;
    default: return zVWItem::kOther;
    }
}

void zVWNote::SetWindowTitle()
{
    if (GetEnclosure())
        return;
    if (GetKind() == kBranch && IsNewNote()) {
        if (zViewerWindow* window = GetViewerWindow())
            window->SetTitle(cDynString::FromResource(kCommandTexts, 13).View());
        return;
    }
    zVWDocument::SetWindowTitle();
}

cDynString zVWNote::KindText() const
{
    switch (GetKind()) {
    case kDiscussion: return cDynString::FromResource(kKindTexts, 3);
    case kBranch: return cDynString::FromResource(kKindTexts, 5);
    default: return cDynString::FromResource(kKindTexts, 4);
    }
}
