#pragma once
// zWindlessPane: the pane of an item viewer that is built dormant. It has no window of its own to
// show; erasing and painting do nothing, so it never draws over what lies beneath it.

#include "platform/ui/pane.h"

class zWindlessPane : public cPane {
    OV_CLASS(zWindlessPane, cPane)

    // theGeometry's windowless flag is set whatever it says.
    zWindlessPane(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry);

    // Erasing answers 1 without erasing; a paint opens and closes the paint without drawing.
    intptr_t HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord = 0) override;
    // Queries answer their argument unchanged.
    intptr_t PaneQuery(uint16_t theQuery, intptr_t theArgument) override
    {
        (void)theQuery;
        return theArgument;
    }
};
