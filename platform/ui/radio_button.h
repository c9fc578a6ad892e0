#pragma once
// A radio button: one choice of a radio group. Checking one clears the others of its group; a
// click gives its id as a command to its owner.

#include "platform/ui/control.h"

class cRadioButton : public cControl {
    OV_CLASS(cRadioButton, cControl)

    cRadioButton(cView* theParent, const cRect& theRect, std::string_view theLabel, uint16_t theId);
    explicit cRadioButton(const cTemplateItem& theItem);

    void SetText(std::string_view theText) override;
    cDynString GetText() const override;
    bool IsChecked() const;
    void SetCheck(bool theIsChecked);
    // The group the button belongs to: its parent when that is a radio group.
    cRadioGroup* GetGroup() const;
};
