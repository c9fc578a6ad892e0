#pragma once
// zFolderGrid: the grid of ordinary folders and mail folders. Beyond the plain grid it selects
// ranges (Shift), opens the selection on a double click, toggles the expansion of the selected
// rows with the space bar, and lets the user drag the selected rows out: it owns the drag object
// and hands it to its pane when a press may start a drag. Where the dragged rows may be dropped
// on it, and what that does, is decided by the grid under the mouse.

#include "browsers/browser_grid.h"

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

    void ExtendSelection(zBrowserRow* theRow, bool theNotify) override;
    int OnMouseDown(const cPoint& thePoint, uint16_t theFlags) override;
    int OnDoubleClick(const cPoint& thePoint, uint16_t theFlags) override;
    int HandleChar(uint8_t theChar, uint16_t theRepeat, uint16_t theFlags) override;

private:
    std::unique_ptr<zBrowserDrop> myDrop;
};
