/*
 * Fills places in the viewer tree where nothing is drawn. Both classes look up the pane they would
 * draw in, drop the result and mark themselves as constructed, so the rest of the tree can treat
 * them as built. That mark has no pane behind it, so each destructor takes it back before the base
 * class is torn down. Their bounds are the empty rectangle, and a layout that skips viewers
 * without size passes over them.
 */
#include "itemviewers/dummy_viewer.h"

#include "bookdesign/bd_elem.h"
#include "platform/core/rect.h"
#include "viewers/viewer_factory.h"


zVWDummy::~zVWDummy()
{
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
}

void zVWDummy::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    // Registered for a single element; the collection placeholder below registers as a Collection,
    // which tells the registry which kind of element each can stand for.
    zInspectorRegistry::Register("zVWDummy", kViewerType, &Create, zViewClassNode::OneElement, 0, 0);
    theIsRegistered = true;
}

std::unique_ptr<zVWView> zVWDummy::Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                          const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                          zInspectParameters*)
{
    return FinishViewerBuild(std::make_unique<zVWDummy>(theEnclosure, theSupervisor, theElement, theIndex, theViewerType));
}

void zVWDummy::ConstructPane()
{
    FindPane();
    SetState(VW_PANE_CONSTRUCTED_STATE, true);
}

cRect zVWDummy::GetBounds() const
{
    return cRect(0, 0, 0, 0);
}

zVWColDummy::~zVWColDummy()
{
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
}

void zVWColDummy::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    zInspectorRegistry::Register("zVWColDummy", kViewerType, &Create, zViewClassNode::Collection, 0, 0);
    theIsRegistered = true;
}

std::unique_ptr<zVWView> zVWColDummy::Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                             const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                             zInspectParameters*)
{
    return FinishViewerBuild(
        std::make_unique<zVWColDummy>(theEnclosure, theSupervisor, theElement, theIndex, theViewerType),
        [theElement, theIndex](zVWView& theViewer) {
            // The level is read from the element and the position from the index, so the step is
            // left out when either is missing. The index is the caller's own and is passed on, not
            // copied.
            if (theElement && theIndex)
                static_cast<zVWColDummy&>(theViewer).BuildSubviewers(theElement->GetLevel(), theIndex);
        });
}

void zVWColDummy::ConstructPane()
{
    FindPane();
    SetState(VW_PANE_CONSTRUCTED_STATE, true);
}

cRect zVWColDummy::GetBounds() const
{
    return cRect(0, 0, 0, 0);
}
