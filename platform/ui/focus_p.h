#pragma once
// Moving the keyboard focus among the controls of a view, in the order they were made (a
// template's order), skipping controls that are hidden, disabled or no focus stop. Private to
// platform/ui.

#include "platform/ui/forward.h"

#include <vector>

// The focus stops below theRoot, depth first.
std::vector<cControl*> GetFocusStops(const cView& theRoot);
// Gives the focus to the stop after (or before) the focused one, wrapping; the first (or last)
// when none of them has it. False when theRoot has no stop.
bool MoveFocusWithin(const cView& theRoot, bool theIsBackwards);
