/*
 * Shows changeable text in a Qt label, which both constructors install as the peer before they set
 * the text, because SetText writes to that label.
 */
#include "platform/ui/draw_text.h"

#include "platform/ui/control_peer_p.h"
#include "platform/ui/label_text_p.h"
#include "platform/ui/template_item.h"

#include <QLabel>

// WS_VISIBLE is added whatever theStyle says, while MakeLabel gets the caller's style as it came.
cDrawText::cDrawText(cView* theParent, const cRect& theRect, std::string_view theText, uint16_t theId, uint32_t theStyle)
    : cControl(theParent, theRect, theId, theStyle | WS_VISIBLE, nullptr)
{
    InstallPeer(std::make_unique<cViewPeer>(*this, MakeLabel(*this, theStyle)));
    SetText(theText);
}

cDrawText::cDrawText(const cTemplateItem& theItem) : cControl(theItem)
{
    InstallPeer(std::make_unique<cViewPeer>(*this, MakeLabel(*this, theItem.GetStyle())));
    SetText(theItem.GetText());
}

void cDrawText::SetText(std::string_view theText)
{
    SetLabelText(*this, theText);
}

cDynString cDrawText::GetText() const
{
    return GetLabelText(*this);
}
