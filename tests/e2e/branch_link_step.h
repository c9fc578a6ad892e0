#pragma once
// The user's road into an existing branch, for any end-to-end fixture: in the discussion's window
// the branch's viewer in the galley carries a link to the branch, and a double click on it opens
// the branch in a window of its own, where Add Note adds notes to the branch.

#include "itemviewers/item_galley.h"
#include "itemviewers/link_attribute_viewer.h"
#include "platform/ui/scroller_pane.h"
#include "tests/fixtures/ui/ui_driver.h"

// The link to theBranch in theGalley (the galley of its discussion's window); null when the galley
// shows the branch with no link.
inline zVWLinkAttrib* BranchLink(zVWItemGalley& theGalley, const zOID& theBranch)
{
    auto* branch = dynamic_cast<zVWCollection*>(theGalley.FindSubviewerFor(theBranch));
    zVWLinkAttrib* link = nullptr;
    if (branch)
        branch->ForEachViewer([&link](zVWView& theViewer) {
            link = link ? link : dynamic_cast<zVWLinkAttrib*>(&theViewer);
            return link ? 1 : 0;
        });
    return link;
}

// Pages theGalley to theBranch and double-clicks the branch's link; false when there is none to
// click. The branch's window opens once the program has handled the click.
inline bool DoubleClickBranchLink(cUiDriver& theDriver, zVWItemGalley& theGalley, const zOID& theBranch)
{
    zVWView* shown = theGalley.FindSubviewerFor(theBranch);
    if (!shown)
        return false;
    // Paged down with the galley's scroll bar until the branch is in sight.
    auto* frame = dynamic_cast<cScrollerPane*>(theGalley.GetOwnPane());
    for (int page = 0; frame && page < 20 && !theGalley.IsSubviewerInView(*shown); ++page) {
        cUiDriver::ClickScrollBar(*frame, SB_VERT, true);
        theDriver.RunUntilIdle();
    }
    // The galley builds what it shows once it is in sight.
    zVWLinkAttrib* link = BranchLink(theGalley, theBranch);
    if (!theGalley.IsSubviewerInView(*shown) || !link || !link->GetPane())
        return false;
    const cRect area = link->GetPane()->GetClientRect();
    cUiDriver::DoubleClick(*link->GetPane(), cPoint(8, area.GetHeight() / 2));
    return theDriver.RunUntilIdle();
}
