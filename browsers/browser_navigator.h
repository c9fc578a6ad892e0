#pragma once
// zBrowserNavigator: the navigator of one browser. It owns the browser's tree of rows, whose top
// row stands for the browser's folder, and keeps the flat row list equal to the rows of the tree
// that are shown, in depth-first order (a row, its shown descendants, then its next sibling). It
// expands and collapses rows, inserts and removes single rows as child lists change, keeps the set
// of rows that show folders, and offers the selection operations of the grid.
//
// Rows leave the flat list only through this class, and every cursor standing on a row that
// leaves loses its current row then, so no cursor ever refers to a deleted row.

#include "browsers/navigator.h"

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class zBrowserNavigator : public zNavigator {
    OV_CLASS(zBrowserNavigator, zNavigator)

    // Where InsertRow puts a new row.
    enum InsertMode : uint16_t { kAtFlatIndex = 0, kAsChildNumber = 1, kFirstChild = 2, kLastChild = 3 };
    // The command a cursor client gets for a change of a registered folder's child list.
    static constexpr uint16_t kCmdChildListChanged = 8304;
    // The persistent class of search results, discarded with their browser unless filed.
    static constexpr uint16_t kQueryResultsFolderClass = 73;

    explicit zBrowserNavigator(const zOID& theFolder);
    // A results folder that no folder holds goes on the store's deletion list; then the tree goes.
    ~zBrowserNavigator() override;

    // Makes the top row for the folder and expands it. A second build replaces the first tree:
    // the old top row is deleted once, and the list, the selection, the folder rows and the
    // cursors start afresh.
    void BuildTopRow(uint16_t theChildListAttribute, uint16_t theChildCountAttribute, cObject* theWaiter);
    zBrowserTopRow* GetTopRow() const { return myTopRow.get(); }
    const zOID& GetFolderzOID() const { return myFolder; }
    uint16_t GetChildListAttribute() const;
    uint16_t GetChildCountAttribute() const;
    int16_t GetDeepestShownLevel() const { return myDeepestShownLevel; }
    // The cells read the level as it changes.
    const int16_t& GetDeepestShownLevelRef() const { return myDeepestShownLevel; }

    // The row's children (loaded first when never loaded) and their shown subtrees enter the list
    // after it; answers how many rows entered. A row other than the top row expands only when its
    // template has a knob or a load was requested for it.
    uint16_t ExpandRow(zBrowserRow* theRow);
    // The rows below the row leave the list and the selection; answers how many left.
    uint16_t CollapseRow(zBrowserRow* theRow);
    // A row for a new child of theParent; answers its flat index, -1 when it is not shown or was
    // not made (no parent, a child already there, or children never loaded).
    int32_t InsertRow(const zOID& theItem, zBrowserRow* theParent, uint16_t theMode, int32_t theNumber);
    // The row and its subtree leave the tree and the list; the top row only leaves the list.
    void RemoveRow(zBrowserRow* theRow);
    // The row's children are deleted; an expanded row stays marked expanded with none shown.
    void ReloadChildren(zBrowserRow* theRow);

    // The flat index of a row, -1 when it is not in the list (the top row never is).
    int32_t GetRowIndex(const zBrowserRow* theRow) const;
    zBrowserRow* GetRowAt(int32_t theIndex) const;
    zBrowserRow* FindRowByzOID(const zOID& theItem) const;
    using zNavigator::FindRowsOfzOID;
    // The rows up to theLast (inclusive) only.
    bool FindRowsOfzOID(const zOID& theItem, std::vector<int32_t>& theIndices, int32_t theLast) const;
    // The top row when it shows the folder, else a folder row that shows it or stands for it.
    zBrowserRow* FindFolderRow(const zOID& theFolder) const;
    static zBrowserRow* FindChildRow(const zBrowserRow* theParent, const zOID& theItem);

    // Registers (or unregisters) every cursor client for changes of theFolder's child list.
    void RegisterClients(const zOID& theFolder, bool theUnregister, bool theRegister);
    // The client's registrations go, then the cursor (and with the last one the navigator).
    void DeleteCursorOfClient(int32_t theNumber);

    // -- the selection, in screen order as the grid keeps it
    zBrowserRow* SelectRowAt(int32_t theIndex, zBrowserRow* theRow);
    zBrowserRow* SelectRowAfter(zBrowserRow* theAnchor, zBrowserRow* theRow);
    zBrowserRow* SelectRowBefore(zBrowserRow* theAnchor, zBrowserRow* theRow);
    // Takes one row out of the selection.
    void DeselectRow(zBrowserRow* theRow);
    void SelectAll();
    void GetSelectedIndices(std::vector<int32_t>& theIndices) const;
    void NoteRowChanged(zBrowserRow*) {}
    // The folder-row set agrees with a walk of the tree through its folder rows.
    bool VerifyParentList() const;
    size_t GetFolderRowCount() const { return myFolderRows.size(); }

private:
    void AppendShownSubtree(zBrowserRow& theRow, std::vector<zBrowserRow*>& theRows);
    // Takes the rows after theIndex that are deeper than theLevel out of the list.
    uint16_t RemoveDeeperRows(int32_t theIndex, int16_t theLevel);
    void RemoveFolderRowsBelow(const zBrowserRow& theRow);
    void RecomputeDeepestLevel();
    zBrowserRow* Select(std::vector<zBrowserRow*>::iterator theAt, zBrowserRow* theRow);
    // The end of the parent's shown subtree in the list, searched from theStart.
    int32_t SubtreeEnd(int32_t theStart, int16_t theParentLevel) const;
    void CollectSubtree(const zBrowserRow& theRow, std::vector<const zBrowserRow*>& theRows) const;

    std::unordered_set<zBrowserRow*> myFolderRows;
    int16_t myDeepestShownLevel = 0;
    std::unique_ptr<zBrowserTopRow> myTopRow;
    zOID myFolder;
};
