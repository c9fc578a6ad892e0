#pragma once
// A pen for lines and outlines: a style, a width in pixels and a colour value (kColorNone draws
// no line). A pen is a value; a device context keeps a copy of the one selected into it.

#include "platform/core/object.h"
#include "platform/ui/colors.h"

#include <cstdint>

class cPen : public cObject {
    OV_CLASS(cPen, cObject)

    enum Style : uint16_t { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5 };

    // The default pen: solid, one pixel, black.
    cPen() = default;
    // theReserved is the value the program passes after the colour (1000); it changes nothing.
    cPen(int32_t theWidth, COLORREF theColor, uint32_t theReserved = 0, Style theStyle = Solid)
        : myColor(theColor), myWidth(theWidth < 1 ? 1 : theWidth), myStyle(theStyle) { (void)theReserved; }

    COLORREF GetColor() const { return myColor; }
    int32_t GetWidth() const { return myWidth; }
    Style GetStyle() const { return myStyle; }
    bool IsNull() const { return myStyle == Null || IsColorNone(myColor); }

    friend bool operator==(const cPen& a, const cPen& b)
    {
        return a.myColor == b.myColor && a.myWidth == b.myWidth && a.myStyle == b.myStyle;
    }

private:
    COLORREF myColor = RGB(0, 0, 0);
    int32_t myWidth = 1;
    Style myStyle = Solid;
};
