#pragma once
// zVWDiscussion: the viewer of a discussion (type 411), whose design lays out its notes and
// branches in an item galley. The user adds a note, edits the note just added, starts a branch
// from the selected note, answers its author by mail or keeps the author's address. Notes
// written while the viewer is open stay under creation until it closes: it then commits them and
// asks whether the discussion and the new branches are to be kept updated. It refuses to close
// while a note window of its own is open.

#include "platform/frame/kes_general.h"
#include "viewers/item_viewer.h"

#include <cstdint>
#include <memory>
#include <vector>

class zAddress;
class zVWItemGalley;
class zVWNote;

// A note of a discussion opened off line is not in the store.
class xVWNoteIsNotAvailable : public xKesGeneral {
    OV_CLASS(xVWNoteIsNotAvailable, xKesGeneral)
    static constexpr uint16_t kCode = 13408;
    xVWNoteIsNotAvailable() : xKesGeneral(kCode) {}
};

class zVWDiscussion : public zVWItem {
    OV_CLASS(zVWDiscussion, zVWItem)

    static constexpr uint16_t kViewerType = 411;
    static constexpr uint16_t kCmdContribute = 8507, kCmdDigress = 8508, kCmdReplyViaMail = 8492,
                              kCmdAddToAddressBook = 8519, kCmdNewSubject = 8473, kCmdItemViewed = 8661,
                              kCmdIgnored = 8639, kCmdCancel = 8629;
    static constexpr uint16_t kTooManyNotice = 13409, kUnsupportedNotice = 13150, kPendingBox = 13650;
    // Add Note and Add Branch refuse a discussion with more children than this.
    static constexpr size_t kMaxChildren = 100;
    // A note was sent while the viewer is open; Add Note is making or showing a new note.
    static constexpr uint32_t kContributed = 0x40000000, kAddingNote = 0x20000000;

    zVWDiscussion(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                  uint16_t* theIndex, uint16_t theViewerType, const zInspectParameters& theRecord);
    ~zVWDiscussion() override;

    static void RegisterClass();

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    int QueryCommand(uint16_t theCommand) override;
    // The Add Note button reads Edit Note once a note has been sent.
    void UpdateCommandStates() override;
    // Changed while a note window of the discussion is open.
    bool IsChanged() const override;
    // While it holds notes to commit, closing the window asks what to do with them.
    bool IsEditable() const override
    {
        return zVWItem::IsEditable() || IsChanged() || IsState(kContributed) || !myNewBranchNotes.empty();
    }
    ReplicateRequest GetReplicateRequest() override;
    // 0 (stay open) while notes are pending or at a Cancel; else the new notes are committed, the
    // chosen items kept updated, and 3.
    uint16_t ConfirmUploadChanges() override;
    // The galley has shown every note of its first load: the branch chosen meanwhile is selected.
    void AllItemsPresent();

    // -- for the note viewers
    void AddPendingNoteViewer(zVWNote* theViewer);
    void RemovePendingNoteViewer(zVWNote* theViewer);
    void OnNoteSent(const zOID& theNote);
    void OnNoteDeleted(const zOID& theNote);
    void AddNewBranchNote(const zOID& theNote);
    void RemoveNewBranchNote(const zOID& theNote);
    void RefreshNoteRow(const zOID& theNote);
    void ShowNoteInGalley(const zOID& theNote);
    void ClearAddingNote();

    zVWItemGalley* FindNoteGalley();
    zVWView* GetSelectedNoteViewer();
    const zOID& GetPostedNote() const { return myPostedNote; }
    const std::vector<zOID>& GetNewBranchNotes() const { return myNewBranchNotes; }
    size_t GetPendingNoteViewerCount() const { return myPendingNoteViewers.size(); }
    // The discussion viewer at the top of a window showing theDiscussion; null when none.
    static zVWDiscussion* FindFor(const zOID& theDiscussion);

private:
    int AddNote();
    int AddBranch();
    void ReplyViaMail();
    void AddToAddressBook();
    void OnItemViewed(cObject* theArgument);
    // The author of the galley's current note (with theMustBeSelected, only while it is selected).
    bool GetSelectedAuthor(zAddress& theAddress, bool theMustBeSelected);
    // The selected note's author becomes theNote's addressee.
    void AddressNewNote(const zOID& theNote);
    void CommitNewNotes();
    size_t CountChildren();
    // Whether the discussion may take notes here: contributions allowed, and not a local item.
    bool AcceptsContributions();
    void SetContributeText();
    // The note viewer for a new note, in a window of its own.
    static void OpenNote(const zOID& theNote, int32_t theDesign);

    zOID myPostedNote;
    std::vector<zOID> myNewBranchNotes;
    std::vector<zVWNote*> myPendingNoteViewers;   // not owned: each removes itself as it goes
    zOID mySelectionTarget;
};
