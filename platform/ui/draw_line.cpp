/*
 * Shows a dividing line as a sunken Qt frame, whose direction is fixed from the rectangle when the
 * control is made.
 */
#include "platform/ui/draw_line.h"

#include "platform/ui/control_peer_p.h"
#include "platform/ui/template_item.h"

#include <QFrame>

namespace {

QFrame* MakeLine(cView& theView, const cRect& theRect)
{
    auto* theLine = MakePeerWidget<QFrame>(theView);
    // Only a rectangle taller than wide gives a vertical line: 2 by 50 is vertical, 50 by 2 and a
    // square are horizontal.
    theLine->setFrameShape(theRect.GetHeight() > theRect.GetWidth() ? QFrame::VLine : QFrame::HLine);
    theLine->setFrameShadow(QFrame::Sunken);
    return theLine;
}

}   // namespace

cDrawLine::cDrawLine(cView* theParent, const cRect& theRect, uint16_t theId)
    : cControl(theParent, theRect, theId, WS_VISIBLE, nullptr)
{
    InstallPeer(std::make_unique<cViewPeer>(*this, MakeLine(*this, theRect)));
}

cDrawLine::cDrawLine(const cTemplateItem& theItem) : cControl(theItem)
{
    InstallPeer(std::make_unique<cViewPeer>(*this, MakeLine(*this, theItem.myRect)));
}
