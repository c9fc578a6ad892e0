#pragma once
// A draw-text control: a line or block of text that the program changes as it goes (progress
// texts, a directory shown in a dialog).

#include "platform/ui/control.h"

class cDrawText : public cControl {
    OV_CLASS(cDrawText, cControl)

    cDrawText(cView* theParent, const cRect& theRect, std::string_view theText, uint16_t theId = 0, uint32_t theStyle = 0);
    explicit cDrawText(const cTemplateItem& theItem);

    void SetText(std::string_view theText) override;
    cDynString GetText() const override;
    bool IsFocusStop() const override { return false; }
};
