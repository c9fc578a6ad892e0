#pragma once
// A password field: an edit text whose characters are shown masked.

#include "platform/ui/edit_text.h"

class cPasswordField : public cEditText {
    OV_CLASS(cPasswordField, cEditText)

    cPasswordField(cView* theParent, const cRect& theRect, uint16_t theId, uint32_t theLimit = kDefaultLimit)
        : cEditText(theParent, theRect, theId, theLimit, MaskTag{}) {}
    explicit cPasswordField(const cTemplateItem& theItem) : cEditText(theItem, MaskTag{}) {}
};
