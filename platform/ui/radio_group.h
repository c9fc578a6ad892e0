#pragma once
// A radio group: a frame that holds radio buttons (its children) of which at most one is checked.

#include "platform/ui/control.h"

#include <vector>

class cRadioGroup : public cControl {
    OV_CLASS(cRadioGroup, cControl)

    cRadioGroup(cView* theParent, const cRect& theRect, uint16_t theId, std::string_view theTitle = {});
    explicit cRadioGroup(const cTemplateItem& theItem);

    std::vector<cRadioButton*> GetButtons() const;
    cRadioButton* GetButton(uint16_t theId) const;
    // Checks the button theId and clears the others; false when the group has no such button.
    bool Select(uint16_t theId);
    bool Check(uint16_t theId) { return Select(theId); }
    // The id of the checked button; 0 when none is checked.
    uint16_t GetCheckedId() const;
    bool SetButtonText(uint16_t theId, std::string_view theText);
    bool EnableButton(uint16_t theId, int theState = 1);
    bool IsFocusStop() const override { return false; }

private:
    friend class cRadioButton;
    void ButtonChecked(cRadioButton* theButton);
};
