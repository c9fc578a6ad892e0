/*
 * Forces the windowless flag on its pane and swallows erase and paint messages, leaving what lies
 * beneath untouched; other messages go to the base pane.
 */
#include "viewers/windless_pane.h"

#include "platform/ui/device_context.h"

namespace {

cPaneGeometry Windowless(cPaneGeometry theGeometry)
{
    theGeometry.myIsWindowless = true;
    return theGeometry;
}

}   // namespace

zWindlessPane::zWindlessPane(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry)
    : cPane(theEnclosure, theSupervisor, Windowless(theGeometry))
{
}

intptr_t zWindlessPane::HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord)
{
    // A non-zero answer tells the system that the background needs no more erasing.
    if (theMessage == WM_ERASEBKGND)
        return 1;
    if (theMessage == WM_PAINT) {
        // Validates the update region and draws nothing.
        BeginPaint();
        return 0;
    }
    return cPane::HandleMessage(theMessage, theWParam, theLParam, theWord);
}
