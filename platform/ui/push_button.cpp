/*
 * Puts a QPushButton behind a control and turns its clicks into commands. Each constructor
 * installs the peer before setting the text or the default mark, because those setters reach the
 * widget through it. A click finds the button by its handle and, if it is enabled, calls the
 * virtual Press.
 */
#include "platform/ui/push_button.h"

#include "platform/ui/application.h"
#include "platform/ui/control_peer_p.h"
#include "platform/ui/template_item.h"

#include <QPushButton>

namespace {

QPushButton* ButtonOf(const cView& theView)
{
    return static_cast<QPushButton*>(theView.GetPeer()->GetWidget());
}

QPushButton* MakeButton(cView& theView)
{
    auto* theButton = MakePeerWidget<QPushButton>(theView);
    // In a dialog Qt makes push buttons auto-default, so a focused one would take Enter; this
    // leaves Enter to the button marked by SetDefault.
    theButton->setAutoDefault(false);
    uint16_t theHandle = theView.GetHandle();
    // When the handle no longer leads to a push button the cast gives null and the click is
    // dropped.
    QObject::connect(theButton, &QPushButton::clicked, theButton, [theHandle] {
        cApplication::Guarded([theHandle] {
            if (auto* theSelf = dynamic_cast<cPushButton*>(cView::FromHandle(theHandle)); theSelf && theSelf->IsEnabled())
                theSelf->Press();
        });
    });
    return theButton;
}

}   // namespace

cPushButton::cPushButton(cView* theParent, const cRect& theRect, std::string_view theLabel, uint16_t theId, bool theIsDefault)
    : cControl(theParent, theRect, theId, WS_VISIBLE | WS_TABSTOP, nullptr)
{
    InstallPeer(std::make_unique<cViewPeer>(*this, MakeButton(*this)));
    SetText(theLabel);
    SetDefault(theIsDefault);
}

cPushButton::cPushButton(const cTemplateItem& theItem) : cControl(theItem)
{
    InstallPeer(std::make_unique<cViewPeer>(*this, MakeButton(*this)));
    SetText(theItem.GetText());
    SetDefault(theItem.IsDefault());
}

// For subclasses that draw their own face: the label starts empty.
cPushButton::cPushButton(cView* theParent, const cRect& theRect, uint16_t theId, PictureTag)
    : cControl(theParent, theRect, theId, WS_VISIBLE | WS_TABSTOP, nullptr)
{
    InstallPeer(std::make_unique<cViewPeer>(*this, MakeButton(*this)));
}

cPushButton::cPushButton(const cTemplateItem& theItem, PictureTag) : cControl(theItem)
{
    InstallPeer(std::make_unique<cViewPeer>(*this, MakeButton(*this)));
    SetText(theItem.GetText());
}

void cPushButton::SetText(std::string_view theText)
{
    ButtonOf(*this)->setText(ToQtText(theText));
}

cDynString cPushButton::GetText() const
{
    return FromQtText(ButtonOf(*this)->text());
}

void cPushButton::SetDefault(bool theIsDefault)
{
    myIsDefault = theIsDefault;
    ButtonOf(*this)->setDefault(theIsDefault);
}

// Without an owner a click has no effect.
void cPushButton::Press()
{
    if (cBureaucrat* theOwner = GetOwner())
        theOwner->HandleCommand(GetId(), this, 1);
}
