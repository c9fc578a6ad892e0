/*
 * Keeps several panoramas scrolling in step: the first one added becomes the main pane, later ones
 * are attached to the scroll bars present, and ScrollPanes brings the others to the given
 * position.
 */
#include "browsers/browser_multi_scroll_pane.h"

#include "browsers/column_header.h"

void zBrowserMultiScrollPane::AddPane(cPanorama* thePanorama)
{
    if (!thePanorama)
        return;
    if (!GetPane() || GetPane() == thePanorama) {
        SetPane(thePanorama);
        Layout();
        return;
    }
    if (HasHorizontal())
        AttachPane(thePanorama, SB_HORZ);
    // A column header follows sideways scrolling only, so it stays put while rows move vertically.
    if (HasVertical() && !dynamic_cast<zColumnHeader*>(thePanorama))
        AttachPane(thePanorama, SB_VERT);
    Layout();
}

void zBrowserMultiScrollPane::ScrollPanes(int32_t theHorizontal, int32_t theVertical)
{
    for (cPanorama* pane : GetPanes()) {
        if (pane == GetPane())
            continue;
        const bool isHeader = dynamic_cast<zColumnHeader*>(pane) != nullptr;
        int moved = pane->ScrollTo(SB_HORZ, theHorizontal);
        if (!isHeader)
            moved |= pane->ScrollTo(SB_VERT, theVertical);
        if (moved)
            pane->Update();
    }
}
