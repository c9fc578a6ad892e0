#pragma once
// zDiscussionGrid: the grid of a discussion. It keeps the user to one selected note at a time: a
// Control-click acts as a plain click, Shift does not extend with the keys, a click below the last
// row keeps the selection, and Enter, Delete and F9 do nothing here.

#include "browsers/browser_grid.h"

class zDiscussionGrid : public zBrowserGrid {
    OV_CLASS(zDiscussionGrid, zBrowserGrid)

    using zBrowserGrid::zBrowserGrid;

    bool ClearsSelectionOnEmptyClick() const override { return false; }
    void MoveSelection(bool, bool theUp) override { zBrowserGrid::MoveSelection(false, theUp); }
    void SelectEnd(bool, bool theFirst) override { zBrowserGrid::SelectEnd(false, theFirst); }
    int HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags) override;
    int OnMouseDown(const cPoint& thePoint, uint16_t theFlags) override;
};
