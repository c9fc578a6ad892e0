#pragma once
// A check box: states 0 (clear), 1 (checked) and 2 (indeterminate). A click toggles it between
// 0 and 1 and gives its id as a command to its owner. Its message filter runs before the
// library's handling of the box's input (FilterMessage): a subclass can take clicks and keys.

#include "platform/ui/control.h"

class cCheckBox : public cControl {
    OV_CLASS(cCheckBox, cControl)

    cCheckBox(cView* theParent, const cRect& theRect, std::string_view theLabel, uint16_t theId, int theState = 0);
    explicit cCheckBox(const cTemplateItem& theItem);

    void SetText(std::string_view theText) override;
    cDynString GetText() const override;
    void SetLabel(std::string_view theLabel) { SetText(theLabel); }

    bool IsChecked() const { return GetCheck() == 1; }
    int GetCheck() const;
    void SetCheck(int theState);
    void Toggle() { SetCheck(GetCheck() == 1 ? 0 : 1); }
};
