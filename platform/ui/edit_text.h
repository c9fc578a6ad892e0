/*
 * Adds no behaviour to the edit control: each constructor hands its arguments unchanged to
 * cEditControl, so the class only gives that control a type of its own.
 */
#pragma once
// The advanced controls' edit text: an edit control made from a template item.

#include "platform/ui/edit_control.h"

class cEditText : public cEditControl {
    OV_CLASS(cEditText, cEditControl)

    cEditText(cView* theParent, const cRect& theRect, uint16_t theId, std::string_view theText = {},
              uint32_t theLimit = kDefaultLimit, uint32_t theStyle = 0)
        : cEditControl(theParent, theRect, theId, theText, theLimit, theStyle) {}
    explicit cEditText(const cTemplateItem& theItem) : cEditControl(theItem) {}

protected:
    // Passes theTag through to the base; being protected, this form is open to derived classes
    // only.
    cEditText(const cTemplateItem& theItem, MaskTag theTag) : cEditControl(theItem, theTag) {}
    cEditText(cView* theParent, const cRect& theRect, uint16_t theId, uint32_t theLimit, MaskTag theTag)
        : cEditControl(theParent, theRect, theId, theLimit, theTag) {}
};
