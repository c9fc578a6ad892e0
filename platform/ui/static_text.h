#pragma once
// A static text of the advanced controls: a label that the user cannot change.

#include "platform/ui/control.h"

class cStaticText : public cControl {
    OV_CLASS(cStaticText, cControl)

    cStaticText(cView* theParent, const cRect& theRect, std::string_view theText, uint16_t theId = 0, uint32_t theStyle = 0);
    explicit cStaticText(const cTemplateItem& theItem);

    void SetText(std::string_view theText) override;
    cDynString GetText() const override;
    bool IsFocusStop() const override { return false; }
};
