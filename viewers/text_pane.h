#pragma once
// zTextPane: a pane that shows one line of text. An item viewer stands in one while its content
// loads, and an embedded item viewer says in it why the service refused its item.

#include "platform/ui/pane.h"

#include <string>
#include <string_view>

class zTextPane : public cPane {
    OV_CLASS(zTextPane, cPane)

    zTextPane(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry);

    // The new text is painted at once.
    void SetText(std::string_view theText);
    std::string_view GetText() const { return myText; }

    void Draw(cDeviceContext& theDC, const cRect& theUpdateRect) override;

private:
    std::string myText;
};
