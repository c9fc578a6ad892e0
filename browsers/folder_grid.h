#pragma once
// zFolderGrid: the grid of ordinary folders and mail folders. Beyond the plain grid it selects
// ranges (Shift), opens the selection on a double click, toggles the expansion of the selected
// rows with the space bar, and lets the user drag the selected rows out: it owns the drag object
// and hands it to its pane when a press may start a drag. Where the dragged rows may be dropped
// on it, and what that does, is decided by the grid under the mouse.

#include "browsers/browser_grid.h"
#include "platform/core/point.h"

#include <cstdint>
#include <memory>
#include <vector>

class zDragObject;

class zFolderGrid : public zBrowserGrid {
    OV_CLASS(zFolderGrid, zBrowserGrid)

    // The kinds of folder a drag comes from or goes to.
    enum FolderKind : uint16_t { kPlainFolder = 0, kCustomFolder = 1, kArchivesFolder = 2, kInboxFolder = 3 };
    static constexpr uint16_t kInboxFolderClass = 76;

    zFolderGrid(cView* theEnclosure, cBureaucrat* theSupervisor, zGridRowViewer* theViewer, const cPaneGeometry& theGeometry);
    ~zFolderGrid() override;

    zBrowserDrop& GetDropTarget() const { return *myDrop; }
    uint16_t GetFolderKind() const;
    // One drag object per selected row: its item and the folder it is dragged from.
    void FillDragList(std::vector<std::unique_ptr<zDragObject>>& theList) const;
    // The flat indices of the first and last selected rows and their count; -1, -1, 0 when none.
    void GetSelectionSpan(int32_t* theFirst, int32_t* theLast, int32_t* theCount) const;
    void ToggleExpansionOfSelection();

    // -- dropping on the grid
    // The preparation and the action of a drop, looked up by the kinds of the folders the drag
    // comes from and goes to and by the modifier keys held.
    enum Preparation : uint8_t { kPrepareNothing, kPrepareMove };
    enum Action : uint8_t { kRefuse, kAddToFolder, kAddToFolderMoveCursor, kAddToFolderAddCursor, kAssignDesign,
                            kPreviewWithDesign };
    // 0 none, 1 Shift, 2 Control, 3 Alt, 4 Shift+Control, 5 Shift+Alt, 6 Control+Alt, 7 all three.
    static uint16_t GetModifierState();
    static Preparation GetPreparation(uint16_t theSource, uint16_t theTarget, uint16_t theModifiers);
    static Action GetAction(uint16_t theSource, uint16_t theTarget, uint16_t theModifiers);
    // The cursor of a preparation and action: 261 move, 260 add, 263 preview, 262 assign, else 0.
    static uint16_t GetFeedbackCode(Preparation thePreparation, Action theAction);
    // 0 the upper band of a row, 1 on it, 2 its lower band, 3 nowhere; theIndex the row's.
    uint16_t DropHitTest(const cPoint& thePoint, int32_t* theIndex) const;
    // The folder the drop goes into, the item after which the items go (null: first) and the
    // index (-1 for a drop onto a row).
    void GetDropTarget(const zBrowserDrop& theDrag, zOID* theTarget, zOID* theNeighbour, int32_t* theIndex) const;
    virtual bool CanAcceptDrag(const cPoint& thePoint, zBrowserDrop& theDrag);
    // Whether the dragged items may go into the drop's target folder.
    bool MayAddToFolder(const zBrowserDrop& theDrag) const;
    // Editorial drops of one item. A book design (or a query manager) dropped on a folder becomes
    // its design (or its query manager), on line only; a book design dropped on an item opens the
    // item with that design, in the mode the keys held choose.
    bool MayAssignDesign(const zBrowserDrop& theDrag) const;
    bool MayPreviewWithDesign(const zBrowserDrop& theDrag) const;
    int AssignDesign(const zBrowserDrop& theDrag);
    int PreviewWithDesign(const zBrowserDrop& theDrag);
    // Adds theItems (item, source folder) to theTarget after theNeighbour; with theMove each
    // item that was added leaves its source folder (a reorder within one folder moves it). The
    // items that could not be added stay where they were. Answers how many were added.
    int32_t AddItemsToFolder(const std::vector<std::pair<zOID, zOID>>& theItems, const zOID& theTarget,
                             zOID theNeighbour, bool theMove);
    int DragOver(const cPoint& thePoint, cDragDrop& theDrag) override;
    void DragLeave(cDragDrop& theDrag) override;
    int Drop(const cPoint& thePoint, cDragDrop& theDrag) override;

    void ExtendSelection(zBrowserRow* theRow, bool theNotify) override;
    int OnMouseDown(const cPoint& thePoint, uint16_t theFlags) override;
    int OnDoubleClick(const cPoint& thePoint, uint16_t theFlags) override;
    int HandleChar(uint8_t theChar, uint16_t theRepeat, uint16_t theFlags) override;

private:
    // The insertion line of a drop position: the row's top for the upper band, the next row's top
    // for the lower one; -1 for none.
    int32_t GetMarkLine(const cPoint& thePoint) const;
    void MoveDropMark(const cPoint& thePoint);
    void DrawDropMark(int32_t theLine);
    // The preparation and the action for theDrag over this grid, asked again at the drop.
    bool LookUpDrop(zBrowserDrop& theDrag, Preparation& thePreparation, Action& theAction) const;
    void ActivateOwnWindow();

    std::unique_ptr<zBrowserDrop> myDrop;
    cPoint myLastDragPoint{-1, -1};
};
