#pragma once
// A brush for filling: a solid colour value, or none (kColorNone: filling leaves what is there).
// A brush is a value; a device context keeps a copy of the one selected into it.

#include "platform/core/object.h"
#include "platform/ui/colors.h"

class cBrush : public cObject {
    OV_CLASS(cBrush, cObject)

    // The default brush: solid white.
    cBrush() = default;
    explicit cBrush(COLORREF theColor) : myColor(theColor) {}
    static cBrush None() { return cBrush(kColorNone); }
    // A brush of system colour theIndex (COLOR_BTNFACE, ...).
    static cBrush System(int theIndex) { return cBrush(GetSysColor(theIndex)); }

    COLORREF GetColor() const { return myColor; }
    bool IsNull() const { return IsColorNone(myColor); }

    friend bool operator==(const cBrush& a, const cBrush& b) { return a.myColor == b.myColor; }

private:
    COLORREF myColor = RGB(255, 255, 255);
};
