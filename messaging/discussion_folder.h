#pragma once
// zDiscussionFolder: a discussion, a folder of notes and branches (a branch is a discussion placed
// among the notes of its discussion). Besides the child list, which keeps notes and branches in
// reading order, it keeps the branches alone in a second list in the same order, and asks the
// service for both (list values 46 and 203). It counts its unread notes and those of them
// addressed to the user; both counts stay here and are never sent. Its body
// (zDiscussionFolderSecondary) carries the days before notes are discarded.
//
// Stored form after the folder's: who started it (string), branch count (16); in the store form
// only, new notes (16), new notes for the user (16), last note read (zOID), the branch list
// (zOID list). Read in the service's form both counts are 0 and the branch list is empty: the
// branch count is then the service's until a branch list arrives.

#include "items/folder.h"
#include "items/folder_secondary.h"

#include <cstdint>

class zDiscussionFolder : public zFolder {
    OV_CLASS(zDiscussionFolder, zFolder)

    static constexpr uint16_t kClassID = 69;
    // New discussions carry the type word of the service's discussion circuit.
    static constexpr uint16_t kDiscussionCatalog = 4110;
    static constexpr uint16_t kDiscussionIcon = 11366;
    static constexpr int32_t kDiscussionDesign = 12;

    zDiscussionFolder();
    explicit zDiscussionFolder(zDecompressor& theSource);

    // Registers the discussion and body classes (both may come from the service) and the attributes.
    static void RegisterClass();
    // A new discussion with its body in the store, started by the user; a branch names the item
    // it hangs from in theParentLink (attribute 70). Its id, the null id when none was made.
    static zOID Create(const zOID& theParentLink);

    uint32_t GetSize() const override { return sizeof(zDiscussionFolder); }
    void Linearize(zLinearizer& theLinearizer) override;
    void CreateOwnSecondary() override;
    uint16_t GetIconID() const override { return kDiscussionIcon; }
    const cDynString& GetChildNameSingular() const override;
    const cDynString& GetChildNamePlural() const override;
    // The folder's copy, then the counts and the last note read; the other takes over the branches.
    void CopyStateTo(zStorable& theOther) const override;

    zAttributeValue GetBranches() override;
    // The branch list's length, else the count the service reported.
    uint16_t GetBranchCount() override;
    const zSimplezOIDList& GetBranchList() const { return myBranches; }
    // Children that are not branches; never below 0, though the branch count may be the service's.
    uint16_t GetNoteCount();

    // A branch also enters the branch list, after the nearest branch that stands before it.
    bool AddChild(const zOID& theChild, const zOID& thePosition, uint16_t theValue = 0) override;
    // A branch also leaves the branch list.
    bool RemoveChild(const zOID& theChild) override;
    // The branch list too keeps one entry for a renamed branch, and the branch count follows it.
    bool JoinRenamedChild(const zOID& theTemporary, const zOID& thePermanent) override;
    // A note's change of read state moves the counts of new notes.
    void AdjustUnreadCounts(int16_t theUnreadDelta, int16_t theUnreadChildrenDelta, const zOID& theChild) override;
    // After the child list, the branch list (whole or the changes, as the child list was asked).
    uint16_t RequestChildList(zWaiter* theWaiter, uint16_t theDepth, uint16_t thePriority, int16_t theLevel = 0) override;
    // The folder's flags; a replication that asks for note content (extent 2 or more) brings it
    // for the notes too, at every level it reaches.
    uint16_t ComputeRequestFlags(const zReplicateParameters& theParameters, int16_t theDepth) override;
    // A branch list answer replaces or changes the branch list and the branch count.
    bool ApplyListResponse(zListResponse& theResponse) override;
    uint16_t DoItemCommand(uint16_t theCode, uint16_t theMode, cObject* theState) override;
    void FilterCommands(cObjectList& theCommands) override;

    const cDynString& GetFromDisplay() const { return myFromDisplay; }
    void SetFromDisplay(std::string_view theText);
    uint16_t GetNewNoteCount() const { return myNewNoteCount; }
    uint16_t GetNewForMeCount() const { return myNewForMeCount; }
    // 2 with new notes for the user, else 1 with new notes, else 0.
    uint16_t GetReadStatus() const;
    bool IsPosted() const;
    // A posted discussion's own id, an unposted one's first child.
    zOID GetEditLink() const;
    const zOID& GetLastNoteRead() const { return myLastNoteRead; }
    void SetLastNoteRead(const zOID& theNote);
    uint16_t GetDaysBeforeDiscard() const;
    void SetDaysBeforeDiscard(uint16_t theDays);

private:
    // Where a new branch goes in the branch list when it is added after thePosition.
    void InsertBranch(const zOID& theBranch, const zOID& thePosition);

    zSimplezOIDList myBranches;
    uint16_t myBranchCount = 0;
    cDynString myFromDisplay;
    uint16_t myNewNoteCount = 0;
    uint16_t myNewForMeCount = 0;
    zOID myLastNoteRead;
};

// zDiscussionFolderSecondary: a discussion's body, the folder body with the days before discard.
//
// Stored form after the folder body's, in both forms: days before discard (16).
class zDiscussionFolderSecondary : public zFolderSecondary {
    OV_CLASS(zDiscussionFolderSecondary, zFolderSecondary)

    static constexpr uint16_t kClassID = 70;

    explicit zDiscussionFolderSecondary(const zOID& theDiscussion) : zFolderSecondary(theDiscussion) {}
    explicit zDiscussionFolderSecondary(zDecompressor& theSource);

    // A new body for theDiscussion in the store; the discussion's id.
    static zOID Create(const zOID& theDiscussion);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zDiscussionFolderSecondary); }
    void Linearize(zLinearizer& theLinearizer) override;

    uint16_t GetDaysBeforeDiscard() const { return myDaysBeforeDiscard; }
    void SetDaysBeforeDiscard(uint16_t theDays);

private:
    uint16_t myDaysBeforeDiscard = 0;
};
