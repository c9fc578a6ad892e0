/*
 * Shows a titled QGroupBox and treats the radio buttons among its child views as one exclusive
 * set. It stores neither a button list nor a checked id: each query walks the children afresh, and
 * the checked state lives in the buttons themselves.
 */
#include "platform/ui/radio_group.h"

#include "platform/ui/control_peer_p.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/template_item.h"

#include <QGroupBox>

cRadioGroup::cRadioGroup(cView* theParent, const cRect& theRect, uint16_t theId, std::string_view theTitle)
    : cControl(theParent, theRect, theId, WS_VISIBLE, nullptr)
{
    auto* theBox = MakePeerWidget<QGroupBox>(*this);
    InstallPeer(std::make_unique<cViewPeer>(*this, theBox));
    theBox->setTitle(ToQtText(theTitle));
}

cRadioGroup::cRadioGroup(const cTemplateItem& theItem) : cControl(theItem)
{
    auto* theBox = MakePeerWidget<QGroupBox>(*this);
    InstallPeer(std::make_unique<cViewPeer>(*this, theBox));
    theBox->setTitle(ToQtText(theItem.GetText()));
}

// Keeps the order of GetChildren. That order decides which button GetButton returns when two share
// an id, and which id GetCheckedId returns if two are checked for a moment.
std::vector<cRadioButton*> cRadioGroup::GetButtons() const
{
    std::vector<cRadioButton*> theButtons;
    for (cView* theChild : GetChildren())
        if (auto* theButton = dynamic_cast<cRadioButton*>(theChild))
            theButtons.push_back(theButton);
    return theButtons;
}

cRadioButton* cRadioGroup::GetButton(uint16_t theId) const
{
    for (cRadioButton* theButton : GetButtons())
        if (theButton->GetId() == theId)
            return theButton;
    return nullptr;
}

// Only sets the check on the button found; an unknown id leaves the present choice as it is.
bool cRadioGroup::Select(uint16_t theId)
{
    cRadioButton* theButton = GetButton(theId);
    if (!theButton)
        return false;
    theButton->SetCheck(true);
    return true;
}

uint16_t cRadioGroup::GetCheckedId() const
{
    for (cRadioButton* theButton : GetButtons())
        if (theButton->IsChecked())
            return theButton->GetId();
    return 0;
}

bool cRadioGroup::SetButtonText(uint16_t theId, std::string_view theText)
{
    cRadioButton* theButton = GetButton(theId);
    if (!theButton)
        return false;
    theButton->SetText(theText);
    return true;
}

bool cRadioGroup::EnableButton(uint16_t theId, int theState)
{
    cRadioButton* theButton = GetButton(theId);
    if (!theButton)
        return false;
    theButton->Enable(theState);
    return true;
}

// Skips theButton, so the new choice stays checked, and touches only those others that are
// checked, so no button gets a needless SetCheck.
void cRadioGroup::ButtonChecked(cRadioButton* theButton)
{
    for (cRadioButton* theOther : GetButtons())
        if (theOther != theButton && theOther->IsChecked())
            theOther->SetCheck(false);
}
