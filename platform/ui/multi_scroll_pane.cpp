/*
 * Stacks a header view above a body view in the frame's client area. Both are remembered by handle
 * and looked up at each layout, which runs after a change of size, header height or panes.
 */
#include "platform/ui/multi_scroll_pane.h"

#include "platform/ui/control_peer_p.h"
#include "platform/ui/template_item.h"

#include <algorithm>

cMultiScrollPane::cMultiScrollPane(cView* theParent, const cRect& theRect, uint16_t theId)
    : cControl(theParent, theRect, theId, WS_VISIBLE, nullptr)
{
    InstallPeer(std::make_unique<cViewPeer>(*this, MakePeerWidget<QWidget>(*this)));
}

cMultiScrollPane::cMultiScrollPane(const cTemplateItem& theItem) : cControl(theItem)
{
    InstallPeer(std::make_unique<cViewPeer>(*this, MakePeerWidget<QWidget>(*this)));
}

void cMultiScrollPane::SetHeaderHeight(int32_t theHeight)
{
    myHeaderHeight = std::max(0, theHeight);
    Layout();
}

void cMultiScrollPane::SetPanes(cView* theHeader, cView* theBody)
{
    myHeaderHandle = theHeader ? theHeader->GetHandle() : 0;
    myBodyHandle = theBody ? theBody->GetHandle() : 0;
    Layout();
}

void cMultiScrollPane::Layout()
{
    cRect theClient = GetClientRect();
    // Without a header view the body starts at 0, whatever height is set. With height 20 in a
    // client of 100 by 80, the body gets (0, 20, 100, 80).
    int32_t theHeader = GetHeader() ? myHeaderHeight : 0;
    if (cView* theView = GetHeader())
        theView->SetRect(cRect(0, 0, theClient.GetWidth(), theHeader));
    if (cView* theView = GetBody())
        theView->SetRect(cRect(0, theHeader, theClient.GetWidth(), theClient.GetHeight()));
}

void cMultiScrollPane::OnSize(int32_t theWidth, int32_t theHeight)
{
    (void)theWidth;
    (void)theHeight;
    Layout();
}
