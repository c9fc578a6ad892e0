#pragma once
// A number field: an edit text for a whole number. The text stays as entered; GetValue reads its
// leading number (blanks and a sign allowed, 0 without a digit, held to 32 bits).

#include "platform/ui/edit_text.h"

class cNumberField : public cEditText {
    OV_CLASS(cNumberField, cEditText)

    cNumberField(cView* theParent, const cRect& theRect, uint16_t theId, uint32_t theLimit = 11)
        : cEditText(theParent, theRect, theId, {}, theLimit) {}
    explicit cNumberField(const cTemplateItem& theItem) : cEditText(theItem) {}

    int32_t GetValue() const;
    // False when the text holds no digit.
    bool GetValue(int32_t& theValue) const;
    void SetValue(int32_t theValue);
    void Empty() { SetText({}); }
};
