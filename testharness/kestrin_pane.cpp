#include "testharness/kestrin_pane.h"

#include "platform/ui/device_context.h"

#include <algorithm>
#include <vector>

namespace {

std::string& TheLine()
{
    static std::string theLine(zzKestrinPane::kFixedLine);
    return theLine;
}

// The panes that are open: a report reaches each of them.
std::vector<zzKestrinPane*>& OpenPanes()
{
    static std::vector<zzKestrinPane*> thePanes;
    return thePanes;
}

}   // namespace

zzKestrinPane::zzKestrinPane(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry)
    : cPane(theEnclosure, theSupervisor, theGeometry)
{
    OpenPanes().push_back(this);
}

zzKestrinPane::~zzKestrinPane()
{
    std::erase(OpenPanes(), this);
}

void zzKestrinPane::Draw(cDeviceContext& theDC, const cRect&)
{
    // Vertical centring takes a single line, as in the window system's text drawing.
    theDC.DrawText(GetLine(), GetClientRect(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

const std::string& zzKestrinPane::GetLine()
{
    return TheLine();
}

bool zzKestrinPane::ShowLine(std::string_view theLine)
{
    TheLine() = theLine;
    for (zzKestrinPane* thePane : OpenPanes())
        thePane->InvalidateAll();
    return !OpenPanes().empty();
}
