#pragma once
// zVWNote: the viewer of a discussion note (type 439) in its own window, and the window in which
// the user writes one. What it is for is fixed when it is made: a note for a discussion (kind 0),
// the first note of a new branch (1) or of a new discussion (2), or a note only read (3). Send
// saves the note and posts it; Cancel deletes a note being written; closing a changed note asks
// whether to discard it.

#include "itemviewers/document_viewer.h"

#include <cstdint>
#include <memory>

class zVWDiscussion;

class zVWNote : public zVWDocument {
    OV_CLASS(zVWNote, zVWDocument)

    static constexpr uint16_t kViewerType = 439;
    static constexpr uint16_t kCmdSend = 8477, kCmdCancel = 8629, kCmdDelete = 3;
    static constexpr uint16_t kKeepUpdatedBox = 8825, kCloseBox = 8826, kDeleteBox = 8827;
    static constexpr uint16_t kDoingTexts = 8828, kKindTexts = 8829, kDiscardTexts = 8830, kCommandTexts = 8831;
    static constexpr uint16_t kNoTitleNotice = 13351;
    enum Kind : uint16_t { kNote = 0, kBranch = 1, kDiscussion = 2, kReadOnly = 3 };
    // The composition kind (bits 28 and 29) and the mark of a note in no folder yet (bit 30).
    static constexpr uint32_t kKindBits = 0x30000000, kNewNote = 0x40000000;

    zVWNote(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement, uint16_t* theIndex,
            uint16_t theViewerType, const zInspectParameters& theRecord);
    // A note or branch note being written leaves the discussion viewer that holds it.
    ~zVWNote() override;

    static void RegisterClass();

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    int QueryCommand(uint16_t theCommand) override;
    // A note or branch note finds the discussion viewer it is written for and joins its pending
    // note viewers.
    void ConstructPane() override;
    void SetWindowTitle() override;
    // Discard (2) or Cancel (0) for a note being written or changed; the item viewer's question
    // for a note only read.
    uint16_t ConfirmUploadChanges() override;

    Kind GetKind() const { return Kind((GetState() & kKindBits) >> 28); }
    bool IsNewNote() const { return IsState(kNewNote); }
    // The discussion viewer that holds this note until it closes; null when none is open.
    zVWDiscussion* GetDiscussionViewer() const;
    // The discussion viewer at the top of a window that shows the discussion theNote is written
    // for (theKind 0: the note's container; 1: the container's container).
    static zVWDiscussion* FindDiscussionViewer(const zOID& theNote, Kind theKind);

private:
    Kind FindKind();
    int Send();
    int Delete(uint16_t theCommand, cObject* theArgument, uint16_t theWord);
    bool IsTitleEmpty();
    // The container the note is being written for takes the note's title.
    void CopyTitleToContainer();
    // The note's commit (and the commit of a new discussion or branch it is written for), which
    // queues the posting.
    void CommitNote();
    cDynString KindText() const;
    // After the window of a posted note closed: the note goes into the discussion's galley.
    static void ShowNoteAfterClose(void* theData, const zOID& theNote);

    zVWDiscussion* myDiscussion = nullptr;   // not owned
    std::shared_ptr<const bool> myDiscussionAlive;
    bool myHasCloseCallback = false;
};
