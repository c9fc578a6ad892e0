#pragma once
// A time field: an edit text for a time of day. Validate (run before the dialog accepts) answers
// 1 to accept and 0 to refuse; the library's accepts an empty text or an "h:mm" time.

#include "platform/ui/edit_text.h"

class cTimeField : public cEditText {
    OV_CLASS(cTimeField, cEditText)

    cTimeField(cView* theParent, const cRect& theRect, uint16_t theId) : cEditText(theParent, theRect, theId, {}, 16) {}
    explicit cTimeField(const cTemplateItem& theItem) : cEditText(theItem) {}

    int Validate() override;
};
