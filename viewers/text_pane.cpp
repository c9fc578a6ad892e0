/*
 * Keeps its own copy of a text and draws it over the pane's own drawing.
 */
#include "viewers/text_pane.h"

#include "platform/ui/device_context.h"

zTextPane::zTextPane(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry)
    : cPane(theEnclosure, theSupervisor, theGeometry)
{
}

void zTextPane::SetText(std::string_view theText)
{
    myText = theText;
    InvalidateAll();
}

void zTextPane::Draw(cDeviceContext& theDC, const cRect& theUpdateRect)
{
    cPane::Draw(theDC, theUpdateRect);
    if (myText.empty())
        return;
    const cRect client = GetClientRect();
    theDC.SetBkMode(TRANSPARENT);
    // DT_NOPREFIX shows an ampersand as it is, and DT_SINGLELINE keeps line breaks from starting a
    // new line.
    theDC.DrawText(myText, cRect(0, 0, client.GetWidth(), client.GetHeight()), DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}
