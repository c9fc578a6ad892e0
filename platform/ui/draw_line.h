#pragma once
// A line control: a horizontal (or, when taller than wide, vertical) dividing line.

#include "platform/ui/control.h"

class cDrawLine : public cControl {
    OV_CLASS(cDrawLine, cControl)

    cDrawLine(cView* theParent, const cRect& theRect, uint16_t theId = 0);
    explicit cDrawLine(const cTemplateItem& theItem);

    bool IsFocusStop() const override { return false; }
};
