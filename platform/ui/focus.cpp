/*
 * Gathers the focus stops below a view and moves the focus along them, wrapping at both ends. The
 * list is built anew for each move, so controls hidden or disabled since the last one drop out.
 */
#include "platform/ui/focus_p.h"

#include "platform/ui/control.h"

#include <algorithm>

namespace {

void CollectStops(const cView& theView, std::vector<cControl*>& theStops)
{
    for (cView* theChild : theView.GetChildren()) {
        // Skips the whole subtree, so a visible control inside a hidden or disabled view is no
        // stop.
        if (!theChild->IsVisible() || !theChild->IsEnabled())
            continue;
        if (auto* theControl = dynamic_cast<cControl*>(theChild); theControl && theControl->IsFocusStop())
            theStops.push_back(theControl);
        CollectStops(*theChild, theStops);
    }
}

}   // namespace

std::vector<cControl*> GetFocusStops(const cView& theRoot)
{
    std::vector<cControl*> theStops;
    CollectStops(theRoot, theStops);
    return theStops;
}

bool MoveFocusWithin(const cView& theRoot, bool theIsBackwards)
{
    std::vector<cControl*> theStops = GetFocusStops(theRoot);
    if (theStops.empty())
        return false;
    cView* theFocus = cView::GetFocus();
    auto it = std::find_if(theStops.begin(), theStops.end(),
                           [theFocus](cControl* c) { return c == theFocus || (theFocus && c->IsChild(theFocus)); });
    size_t theCount = theStops.size();
    size_t theNext;
    if (it == theStops.end())
        theNext = theIsBackwards ? theCount - 1 : 0;
    else {
        size_t theIndex = static_cast<size_t>(it - theStops.begin());
        // Adding theCount first keeps the unsigned index from passing below 0: with 3 stops, going
        // back from 0 gives (0 + 3 - 1) % 3 = 2.
        theNext = theIsBackwards ? (theIndex + theCount - 1) % theCount : (theIndex + 1) % theCount;
    }
    theStops[theNext]->SetFocus();
    return true;
}
