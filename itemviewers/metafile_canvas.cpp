/*
 * Carries out the picture player's drawing operations on a device context, mostly by passing each
 * one straight through. The context holds all the drawing state, so a selected pen, brush, font or
 * colour stays in effect for later shapes until it is replaced or RestoreDefaults is called. Arcs,
 * pies, polygons and polylines arrive in device coordinates and are drawn with the origin set to
 * zero for the length of the call.
 */
#include "itemviewers/metafile_canvas.h"

#include "platform/ui/device_context.h"

namespace {

// Draws in device coordinates for the scope: the origin at 0, as the conversion assumed.
class cDeviceOrigin {
public:
    // The old origin is read in the initialiser list, before the body sets it to zero. With an
    // origin of (30, 40) left in place, points already converted to device coordinates would be
    // shifted by it a second time.
    explicit cDeviceOrigin(cDeviceContext& theDC) : myDC(theDC), myOrigin(theDC.GetOrigin()) { myDC.SetOrigin(cPoint(0, 0)); }
    ~cDeviceOrigin() { myDC.SetOrigin(myOrigin); }
    // A copy would put the origin back a second time, at the end of its own scope.
    cDeviceOrigin(const cDeviceOrigin&) = delete;
    cDeviceOrigin& operator=(const cDeviceOrigin&) = delete;

private:
    cDeviceContext& myDC;
    cPoint myOrigin;
};

}   // namespace

void zDeviceContextCanvas::SelectPen(const cPen& thePen) { myDC.SelectPen(thePen); }
void zDeviceContextCanvas::SelectBrush(const cBrush& theBrush) { myDC.SelectBrush(theBrush); }
void zDeviceContextCanvas::SelectFont(const cFont& theFont) { myDC.SelectFont(theFont); }
void zDeviceContextCanvas::SetTextColor(COLORREF theColor) { myDC.SetTextColor(theColor); }
void zDeviceContextCanvas::SetBkColor(COLORREF theColor) { myDC.SetBkColor(theColor); }
// With this mode set, the colour from SetBkColor is not painted behind text.
void zDeviceContextCanvas::SetTransparentText() { myDC.SetBkMode(TRANSPARENT); }
void zDeviceContextCanvas::RestoreDefaults() { myDC.RestoreDefaults(); }
cRect zDeviceContextCanvas::GetClipRect() const { return myDC.GetClipRect(); }
void zDeviceContextCanvas::SetClipRect(const cRect& theRect) { myDC.SetClipRect(theRect); }
bool zDeviceContextCanvas::LPtoDP(cPoint* thePoints, int theCount) const { return myDC.LPtoDP(thePoints, theCount); }

void zDeviceContextCanvas::Line(const cPoint& theFrom, const cPoint& theTo)
{
    // LineTo draws from the current position, so MoveTo has to set it first.
    myDC.MoveTo(theFrom.GetX(), theFrom.GetY());
    myDC.LineTo(theTo.GetX(), theTo.GetY());
}

void zDeviceContextCanvas::SetPixel(const cPoint& thePoint, COLORREF theColor)
{
    myDC.SetPixel(thePoint.GetX(), thePoint.GetY(), theColor);
}

void zDeviceContextCanvas::Rectangle(const cRect& theRect) { myDC.Rectangle(theRect); }

void zDeviceContextCanvas::RoundRect(const cRect& theRect, int32_t theCornerWidth, int32_t theCornerHeight)
{
    myDC.RoundRect(theRect, theCornerWidth, theCornerHeight);
}

void zDeviceContextCanvas::Ellipse(const cRect& theRect) { myDC.Ellipse(theRect); }

void zDeviceContextCanvas::TextOut(const cPoint& thePoint, std::string_view theText)
{
    myDC.TextOut(thePoint.GetX(), thePoint.GetY(), theText);
}

void zDeviceContextCanvas::DeviceArc(const cRect& theRect, const cPoint& theStart, const cPoint& theEnd, bool theIsPie)
{
    // This must be a named object: a temporary would restore the origin before the shape is drawn.
    cDeviceOrigin theOrigin(myDC);
    if (theIsPie)
        myDC.Pie(theRect, theStart, theEnd);
    else
        myDC.Arc(theRect, theStart, theEnd);
}

void zDeviceContextCanvas::DevicePolygon(std::span<const cPoint> thePoints)
{
    cDeviceOrigin theOrigin(myDC);
    myDC.Polygon(thePoints);
}

void zDeviceContextCanvas::DevicePolyline(std::span<const cPoint> thePoints)
{
    cDeviceOrigin theOrigin(myDC);
    // Unlike the polygon, this neither joins the last point to the first nor fills the shape.
    myDC.Polyline(thePoints);
}

void zDeviceContextCanvas::StretchDIBits(int32_t theX, int32_t theY, int32_t theWidth, int32_t theHeight,
                                         std::span<const uint8_t> theBits, std::span<const uint8_t> theInfo,
                                         uint16_t theUsage)
{
    // The source rectangle starts at (0, 0) and repeats the destination's width and height, so the
    // bitmap is copied without scaling.
    myDC.StretchDIBits(theX, theY, theWidth, theHeight, 0, 0, theWidth, theHeight, theBits, theInfo, theUsage, SRCCOPY);
}

void zDeviceContextCanvas::Comment(std::span<const uint8_t> theRecord) { myDC.Escape(kEscapeComment, theRecord); }
