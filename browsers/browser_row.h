#pragma once
// zBrowserRow: one node of a browser's tree of rows. It refers to its item through a holder, knows
// its parent, its children and its depth, its expansion state and the row template that draws it,
// and carries the marks (selected, removed, load requested ...) that the navigator, the grid and
// the cells test. zBrowserTopRow is the root: it stands for the browser's folder and carries the
// attributes that every row of the tree reads.

#include "items/holder.h"
#include "platform/core/object.h"

#include <cstdint>
#include <memory>
#include <vector>

class cBureaucrat;
class zItem;
class zReplicateWaiter;

class zBrowserRow : public cObject {
    OV_CLASS(zBrowserRow, cObject)

    // Expansion states.
    enum : uint16_t { kCollapsed = 0, kExpanded = 1, kUndecided = 2 };
    // Sent to the row's template when its expansion state changes (this row as the argument).
    static constexpr uint16_t kCmdExpansionChanged = 8307;
    // Type words of the ids of folders and of discussion folders, for rows whose item is not held.
    static constexpr uint16_t kFolderType = 0x1005, kDiscussionType = 0x100E;

    // The default row: no item, no parent, level 0 (a column header's header row).
    zBrowserRow();
    // A row for the item under the parent (null: the top row, level -1); prepared at once when asked.
    zBrowserRow(const zOID& theItem, zBrowserRow* theParent, bool thePrepare);
    // Deletes the subtree; a row marked removed takes its item out of the parent's folder (with
    // the task that tells the service) as it goes.
    ~zBrowserRow() override;
    zBrowserRow(const zBrowserRow&) = delete;
    zBrowserRow& operator=(const zBrowserRow&) = delete;

    uint16_t GetExpansionState() const { return myExpansionState; }
    // Stores the state and tells the template (8307); without a template the notice waits for one.
    virtual void SetExpansionState(uint16_t theState);
    int16_t GetLevel() const { return myLevel; }
    void SetLevel(int16_t theLevel) { myLevel = theLevel; }

    bool IsSelected() const { return HasMark(kSelectedMark); }
    void SetSelected(bool theFlag) { SetMark(kSelectedMark, theFlag); }
    bool IsRemoved() const { return HasMark(kRemovedMark); }
    void SetRemoved(bool theFlag) { SetMark(kRemovedMark, theFlag); }
    bool EndsUpdatesOnRemoval() const { return HasMark(kEndUpdatesMark); }
    void SetEndsUpdatesOnRemoval(bool theFlag) { SetMark(kEndUpdatesMark, theFlag); }
    bool IsSpareMarkA() const { return HasMark(kSpareMarkA); }
    void SetSpareMarkA(bool theFlag) { SetMark(kSpareMarkA, theFlag); }
    bool IsSpareMarkB() const { return HasMark(kSpareMarkB); }
    void SetSpareMarkB(bool theFlag) { SetMark(kSpareMarkB, theFlag); }
    // This row's mark, else its parent's answer: a load asked for a row covers its subtree.
    bool IsLoadRequested() const;
    void SetLoadRequested(bool theFlag) { SetMark(kLoadRequestedMark, theFlag); }
    bool IsPrepared() const { return HasMark(kPreparedMark); }

    // -- children; the row owns them
    int32_t GetChildCount() const { return myChildren ? static_cast<int32_t>(myChildren->size()) : 0; }
    zBrowserRow* GetChildAt(int32_t theIndex) const;
    zBrowserRow* FindChild(const zOID& theItem) const;
    // The first child collapses a row that had no child list.
    void InsertChild(std::unique_ptr<zBrowserRow> theChild, int32_t theIndex);
    // The child leaves the list and goes back to its caller; the last one leaves the row undecided.
    std::unique_ptr<zBrowserRow> RemoveChild(zBrowserRow* theChild);
    // Every child with its subtree; the list stays, empty, and the state is unchanged.
    void DeleteChildren();
    // The children from the item's child list: a row for each listed item that is in the store (or
    // being brought by the folder's waiter), replacing the rows there were. Neither the expansion
    // state nor the navigator's list changes.
    void LoadChildren();
    // The items the row's children stand for now: those of the item's child list that are
    // available, in list order.
    std::vector<zOID> ListChildIDs() const;
    bool HasChildList() const { return myChildren != nullptr; }
    int32_t GetIndexInParent() const { return myParent ? myParent->GetIndexOfChild(this) : 0; }
    // -1 when the row is not a child; 0 without a child list.
    int32_t GetIndexOfChild(const zBrowserRow* theChild) const;

    zBrowserRow* GetParent() const { return myParent; }
    bool IsRoot() const { return myParent == nullptr; }
    bool IsEmptyRoot() const { return !myParent && GetzOID().IsNull(); }

    // -- the item
    // The row shows an item: its holder refers to one.
    bool HasItem() const { return myHolder.GetEntry() != nullptr; }
    zOID GetzOID() const { return myHolder.GetzOID(); }
    const zItemHolder& GetHolder() const { return myHolder; }
    zOID GetParentzOID() const { return myParent ? myParent->GetzOID() : zOID(); }
    // The id the row stands for: the item's real id (a surrogate's item), else its own.
    zOID GetRealzOID() const;
    // By the held item's class; by the id's type word while the item is not held.
    bool IsFolder() const;
    bool IsDiscussionFolder() const;
    // No ancestor is collapsed (undecided counts as open).
    bool IsShown() const;
    // The item is, or lies within, The List, Archives or the Inbox.
    bool LiesInSystemFolder() const;
    // Sets or clears the item's read flag; nothing when the item is not in the store.
    void MarkItem(bool theRead);
    // Whether a row may be made for the item: it is in the local store.
    virtual bool IsItemAvailable(const zOID& theItem) const;

    // -- the template (a row template viewer of the grid; not owned)
    cBureaucrat* GetTemplate() const { return myTemplate; }
    // A state change made while the row had no template is told to the new one. theHasKnob: the
    // template has a knob cell, which lets the user expand the row.
    void SetTemplate(cBureaucrat* theTemplate, bool theHasKnob = false);
    bool TemplateHasKnob() const { return myTemplate && myTemplateHasKnob; }

    // Applies the initial state (a row whose item counts children starts collapsed) and marks the
    // row prepared; 0 for a row without an item.
    bool Prepare();
    // A diagnostic walk over this row's subtree, this row taken as a child of theParent: each row
    // whose parent or level does not fit where it hangs is written to the frame log. Changes
    // nothing; answers 0.
    int CheckSubtree(const zBrowserRow* theParent) const;
    // What a row list holds is a row.
    bool IsRowObject() const { return true; }

    // The attributes that list an item's children and count them: the top row's.
    virtual uint16_t GetChildListAttribute() const { return myParent ? myParent->GetChildListAttribute() : 0; }
    virtual uint16_t GetChildCountAttribute() const { return myParent ? myParent->GetChildCountAttribute() : 0; }

private:
    enum : uint16_t {
        kSelectedMark = 0x01, kRemovedMark = 0x02, kSpareMarkA = 0x04, kPreparedMark = 0x08,
        kLoadRequestedMark = 0x10, kEndUpdatesMark = 0x20, kSpareMarkB = 0x40, kExpansionPendingMark = 0x80
    };
    // The held item's kind, once it was seen: an item keeps its class under its id, so the tests
    // that rows make over and over need not lock it each time.
    enum class Kind : uint8_t { Unknown, Plain, Folder, Discussion };
    Kind GetKind() const;
    void NoteKind(const zItem& theItem) const;
    bool HasMark(uint16_t theMark) const { return (myMarks & theMark) != 0; }
    void SetMark(uint16_t theMark, bool theFlag) { myMarks = theFlag ? (myMarks | theMark) : (myMarks & ~theMark); }
    void ApplyInitialState();

    zBrowserRow* myParent = nullptr;
    zItemHolder myHolder;
    cBureaucrat* myTemplate = nullptr;
    bool myTemplateHasKnob = false;
    int16_t myLevel = 0;
    std::unique_ptr<std::vector<std::unique_ptr<zBrowserRow>>> myChildren;
    uint16_t myExpansionState = kUndecided;
    uint16_t myMarks = 0;
    mutable Kind myKind = Kind::Unknown;
};

class zBrowserTopRow : public zBrowserRow {
    OV_CLASS(zBrowserTopRow, zBrowserRow)

    // The folder's row; the browser passes the design's child-list and child-count attributes and
    // the waiter bringing the folder's contents (kept only when it is a replicate waiter).
    zBrowserTopRow(const zOID& theFolder, uint16_t theChildListAttribute, uint16_t theChildCountAttribute, bool thePrepare,
                   cObject* theWaiter = nullptr);

    uint16_t GetChildListAttribute() const override { return myChildListAttribute; }
    uint16_t GetChildCountAttribute() const override { return myChildCountAttribute; }
    // Also the items the folder's waiter is bringing.
    bool IsItemAvailable(const zOID& theItem) const override;
    zReplicateWaiter* GetWaiter() const { return myWaiter; }
    // A waiter deletes itself when it is done: the navigator lets go of it once the first load
    // has asked it, so that no later test reaches a waiter that went.
    void ForgetWaiter() { myWaiter = nullptr; }

private:
    uint16_t myChildListAttribute;
    uint16_t myChildCountAttribute;
    zReplicateWaiter* myWaiter = nullptr;   // not owned; a waiter goes when it is done
};
