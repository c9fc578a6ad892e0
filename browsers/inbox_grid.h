#pragma once
// zInboxGrid: the grid of the Inbox. F9 there, while connected, starts the Task List over and
// runs it (which brings the new mail); elsewhere, and off line, F9 refreshes as in every grid.

#include "browsers/folder_grid.h"

class zInboxGrid : public zFolderGrid {
    OV_CLASS(zInboxGrid, zFolderGrid)

    using zFolderGrid::zFolderGrid;

    int HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags) override;
    // A service item filed in the Inbox comes in only from another inbox.
    bool CanAcceptDrag(const cPoint& thePoint, zBrowserDrop& theDrag) override;
};
