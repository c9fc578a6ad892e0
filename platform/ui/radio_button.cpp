/*
 * Puts a QRadioButton behind a control and leaves the one-of-many rule to the parent group. The
 * checked state lives only in the Qt widget. A click goes through SetCheck, which tells the group,
 * and then notifies with the button's id; SetCheck called from code sends no such notification.
 */
#include "platform/ui/radio_button.h"

#include "platform/ui/application.h"
#include "platform/ui/control_peer_p.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/template_item.h"

#include <QRadioButton>

namespace {

QRadioButton* ButtonOf(const cView& theView)
{
    return static_cast<QRadioButton*>(theView.GetPeer()->GetWidget());
}

QRadioButton* MakeRadio(cView& theView)
{
    auto* theButton = MakePeerWidget<QRadioButton>(theView);
    // The group keeps one checked; Qt's own exclusivity would span groups that share a parent.
    theButton->setAutoExclusive(false);
    uint16_t theHandle = theView.GetHandle();
    QObject::connect(theButton, &QRadioButton::clicked, theButton, [theHandle] {
        cApplication::Guarded([theHandle] {
            auto* theSelf = dynamic_cast<cRadioButton*>(cView::FromHandle(theHandle));
            if (!theSelf)
                return;
            // With Qt's exclusivity off, a click on a checked button clears it, so it is set again
            // here. This comes before Notify so that handlers see the new choice.
            theSelf->SetCheck(true);
            theSelf->Notify(theSelf->GetId());
        });
    });
    return theButton;
}

}   // namespace

cRadioButton::cRadioButton(cView* theParent, const cRect& theRect, std::string_view theLabel, uint16_t theId)
    : cControl(theParent, theRect, theId, WS_VISIBLE | WS_TABSTOP, nullptr)
{
    InstallPeer(std::make_unique<cViewPeer>(*this, MakeRadio(*this)));
    SetText(theLabel);
}

cRadioButton::cRadioButton(const cTemplateItem& theItem) : cControl(theItem)
{
    InstallPeer(std::make_unique<cViewPeer>(*this, MakeRadio(*this)));
    SetText(theItem.GetText());
}

void cRadioButton::SetText(std::string_view theText)
{
    ButtonOf(*this)->setText(ToQtText(theText));
}

cDynString cRadioButton::GetText() const
{
    return FromQtText(ButtonOf(*this)->text());
}

bool cRadioButton::IsChecked() const
{
    return ButtonOf(*this)->isChecked();
}

void cRadioButton::SetCheck(bool theIsChecked)
{
    ButtonOf(*this)->setChecked(theIsChecked);
    // Clearing does not reach the group, so a group that clears its other buttons through this
    // method is not called back.
    if (theIsChecked)
        if (cRadioGroup* theGroup = GetGroup())
            theGroup->ButtonChecked(this);
}

cRadioGroup* cRadioButton::GetGroup() const
{
    // Null when the parent is missing or of another class; checking then affects this button
    // alone.
    return dynamic_cast<cRadioGroup*>(GetParent());
}
