#pragma once
// The test pane: the content of the application's document window. It shows one line of text,
// centred: the last line that a test of the harness reported, or a fixed line before any did.

#include "platform/ui/pane.h"

#include <string>
#include <string_view>

class zzKestrinPane : public cPane {
    OV_CLASS(zzKestrinPane, cPane)

    static constexpr std::string_view kFixedLine = "Kestrin test pane";

    zzKestrinPane(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry);
    ~zzKestrinPane() override;

    void Draw(cDeviceContext& theDC, const cRect& theUpdateRect) override;

    // The line every test pane shows now.
    static const std::string& GetLine();
    // Shows theLine in every open test pane; answers whether one is open.
    static bool ShowLine(std::string_view theLine);
};
