#pragma once
// A browser's panes as a viewer grid lays them out, in a window of their own: a folder grid for a
// folder filling the browser's scroll pane, under a column header when asked, with the navigator
// attached and the folder set. The window owns the panes; the navigator goes with the grid's
// cursor.

#include "browsers/browser_multi_scroll_pane.h"
#include "browsers/browser_navigator.h"
#include "browsers/column_header.h"
#include "browsers/folder_grid.h"
#include "tests/browsers/test_row_viewer.h"
#include "tests/fixtures/ui/pane_test_window.h"

#include <memory>

struct TestGridWindow {
    TestGridWindow(const zOID& theFolder, TestRowViewer& theViewer, const cRect& theRect, bool theHasHeader = false)
        : myWindow(std::make_unique<cView>(nullptr, theRect))
    {
        const uint16_t kFill = cPaneGeometry::FromStart | cPaneGeometry::FromEnd;
        const int32_t top = theHasHeader ? TestRowViewer::kRowHeight : 0;
        myScroller = new zBrowserMultiScrollPane(myWindow.get(), nullptr, PaneBox(0, 0, 0, 0, kFill, kFill), true, true);
        myGrid = new zFolderGrid(myScroller, &theViewer, &theViewer, PaneBox(0, top, 0, 0, kFill, kFill));
        myScroller->AddPane(myGrid);
        if (theHasHeader) {
            myHeader = new zColumnHeader(myScroller, &theViewer, &theViewer, PaneBox(0, 0, 0, top, kFill, 0));
            myScroller->AddPane(myHeader);
        }
        myNavigator = new zBrowserNavigator(theFolder);
        myGrid->AttachNavigator(myNavigator);
        if (myHeader)
            myGrid->SetHeaderPane(myHeader);
        myGrid->SetFolder(theFolder);
        myWindow->Show();
    }

    std::unique_ptr<cView> myWindow;
    zBrowserMultiScrollPane* myScroller = nullptr;
    zFolderGrid* myGrid = nullptr;
    zColumnHeader* myHeader = nullptr;
    zBrowserNavigator* myNavigator = nullptr;
};
