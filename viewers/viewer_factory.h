#pragma once
// The pattern every factory of constructor kinds 1 and 2 follows: an element whose ISVISIBLE is
// false is shown by a placeholder of the same kind; the viewer's pane is built and its being-built
// bit cleared; a failure marks the viewer as failed, deletes it and passes the exception on.

#include "bookdesign/bd_elem.h"
#include "itemviewers/dummy_viewer.h"

#include <memory>
#include <type_traits>

// ISVISIBLE of theElement itself, resolved with theEnclosure's property context; absent means
// visible.
bool IsElementVisible(const zVWCollection* theEnclosure, const zBDElem& theElement);

// Runs theViewer's ConstructPane (and theBuild after it) under the contract above.
template <class Build>
std::unique_ptr<zVWView> FinishViewerBuild(std::unique_ptr<zVWView> theViewer, Build&& theBuild)
{
    try {
        theViewer->ConstructPane();
        theBuild(*theViewer);
        theViewer->SetState(zVWView::VW_BEING_BUILT_STATE, false);
    } catch (...) {
        theViewer->SetState(zVWView::VW_BUILD_FAILED_STATE, true);
        throw;
    }
    return theViewer;
}

inline std::unique_ptr<zVWView> FinishViewerBuild(std::unique_ptr<zVWView> theViewer)
{
    return FinishViewerBuild(std::move(theViewer), [](zVWView&) {});
}

// The factory of a viewer class of kind 1 (a zVWView) or 2 (a zVWCollection, which builds the
// subviewers of its element's subtree after its pane).
template <class Viewer>
std::unique_ptr<zVWView> CreateViewer(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                                      uint16_t* theIndex, uint16_t theViewerType, zInspectParameters*)
{
    constexpr bool isCollection = std::is_base_of_v<zVWCollection, Viewer>;
    using Placeholder = std::conditional_t<isCollection, zVWColDummy, zVWDummy>;
    std::unique_ptr<zVWView> viewer;
    if (theElement && !IsElementVisible(theEnclosure, *theElement))
        viewer = std::make_unique<Placeholder>(theEnclosure, theSupervisor, theElement, theIndex, theViewerType);
    else
        viewer = std::make_unique<Viewer>(theEnclosure, theSupervisor, theElement, theIndex, theViewerType);
    return FinishViewerBuild(std::move(viewer), [theElement, theIndex](zVWView& theViewer) {
        if constexpr (isCollection) {
            if (theElement && theIndex)
                static_cast<zVWCollection&>(theViewer).BuildSubviewers(theElement->GetLevel(), theIndex);
        }
    });
}
