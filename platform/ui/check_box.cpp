/*
 * Shows a check box through a QCheckBox that the view's peer holds. Both constructors must install
 * the peer before they set text or state, since those calls reach the widget through it. A click
 * returns by way of the view's handle, is settled by SetCheck and is then told to the owner.
 */
#include "platform/ui/check_box.h"

#include "platform/ui/application.h"
#include "platform/ui/control_peer_p.h"
#include "platform/ui/template_item.h"

#include <QCheckBox>

namespace {

QCheckBox* BoxOf(const cView& theView)
{
    return static_cast<QCheckBox*>(theView.GetPeer()->GetWidget());
}

QCheckBox* MakeBox(cView& theView)
{
    auto* theBox = MakePeerWidget<QCheckBox>(theView);
    // The handler keeps the handle, not the view's address, so a click that finds no such view any
    // more does nothing.
    uint16_t theHandle = theView.GetHandle();
    // A click goes between clear and checked, whatever the box showed; then the owner hears.
    QObject::connect(theBox, &QCheckBox::clicked, theBox, [theHandle] {
        cApplication::Guarded([theHandle] {
            auto* theSelf = dynamic_cast<cCheckBox*>(cView::FromHandle(theHandle));
            if (!theSelf)
                return;
            // Qt has already moved the box on: one showing 2 arrives here as checked, becomes 1,
            // and SetCheck ends its three-state cycle.
            theSelf->SetCheck(BoxOf(*theSelf)->checkState() == Qt::Checked ? 1 : 0);
            theSelf->Notify(theSelf->GetId());
        });
    });
    return theBox;
}

}   // namespace

cCheckBox::cCheckBox(cView* theParent, const cRect& theRect, std::string_view theLabel, uint16_t theId, int theState)
    : cControl(theParent, theRect, theId, WS_VISIBLE | WS_TABSTOP, nullptr)
{
    InstallPeer(std::make_unique<cViewPeer>(*this, MakeBox(*this)));
    SetText(theLabel);
    SetCheck(theState);
}

cCheckBox::cCheckBox(const cTemplateItem& theItem) : cControl(theItem)
{
    InstallPeer(std::make_unique<cViewPeer>(*this, MakeBox(*this)));
    SetText(theItem.GetText());
}

void cCheckBox::SetText(std::string_view theText)
{
    BoxOf(*this)->setText(ToQtText(theText));
}

cDynString cCheckBox::GetText() const
{
    return FromQtText(BoxOf(*this)->text());
}

int cCheckBox::GetCheck() const
{
    switch (BoxOf(*this)->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void cCheckBox::SetCheck(int theState)
{
    QCheckBox* theBox = BoxOf(*this);
    theBox->setTristate(theState == 2);
    // Other non-zero values count as checked: SetCheck(5) reads back as 1.
    theBox->setCheckState(theState == 2 ? Qt::PartiallyChecked : theState ? Qt::Checked : Qt::Unchecked);
}
