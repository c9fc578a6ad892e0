/*
 * Builds a plain pane from the element's geometry, starting from a size of 1 by 1, and gives it
 * the design's colours, with no drawing code of its own.
 */
#include "itemviewers/box_viewer.h"

#include "platform/ui/pane.h"
#include "viewers/viewer_factory.h"

zVWBox::~zVWBox()
{
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
}

void zVWBox::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWBox", kViewerType, &CreateViewer<zVWBox>, zViewClassNode::OneElement, 0, 0);
}

void zVWBox::ConstructPane()
{
    try {
        Placement placement;
        int32_t height = 1, width = 1;
        GetGeometryParams(placement, height, width);
        SetPane(std::make_unique<cPane>(placement.myEnclosingPane, this, placement.ToGeometry(width, height)));
        SetState(VW_PANE_CONSTRUCTED_STATE, true);
        ApplyPaneColors();
    } catch (...) {
        // A failed build leaves neither state nor pane behind, and the caller still gets the
        // exception.
        SetState(VW_PANE_CONSTRUCTED_STATE, false);
        SetPane(nullptr);
        throw;
    }
}
