#pragma once
// zMetaFileCanvas: what the picture player draws on. The program draws through a device context
// (zDeviceContextCanvas: a pane, or the recorded picture of a pane's cache); the player sees only
// these operations, in the device context's terms. Shapes whose points the player has converted to
// device coordinates itself (arcs, pies, polygons and their outlines) take device coordinates; the
// rest takes logical ones.

#include "platform/core/point.h"
#include "platform/core/rect.h"
#include "platform/ui/brush.h"
#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "platform/ui/pen.h"

#include <cstdint>
#include <span>
#include <string_view>

class cDeviceContext;

class zMetaFileCanvas {
public:
    virtual ~zMetaFileCanvas() = default;

    virtual void SelectPen(const cPen& thePen) = 0;
    virtual void SelectBrush(const cBrush& theBrush) = 0;
    virtual void SelectFont(const cFont& theFont) = 0;
    virtual void SetTextColor(COLORREF theColor) = 0;
    virtual void SetBkColor(COLORREF theColor) = 0;
    // Text is drawn without a background.
    virtual void SetTransparentText() = 0;
    // The pane's own pen, brush, font and colours back.
    virtual void RestoreDefaults() = 0;
    virtual cRect GetClipRect() const = 0;
    virtual void SetClipRect(const cRect& theRect) = 0;
    // False (the points unchanged) when a point does not fit a device point.
    virtual bool LPtoDP(cPoint* thePoints, int theCount) const = 0;

    virtual void Line(const cPoint& theFrom, const cPoint& theTo) = 0;
    virtual void SetPixel(const cPoint& thePoint, COLORREF theColor) = 0;
    virtual void Rectangle(const cRect& theRect) = 0;
    virtual void RoundRect(const cRect& theRect, int32_t theCornerWidth, int32_t theCornerHeight) = 0;
    virtual void Ellipse(const cRect& theRect) = 0;
    virtual void TextOut(const cPoint& thePoint, std::string_view theText) = 0;
    // Device coordinates.
    virtual void DeviceArc(const cRect& theRect, const cPoint& theStart, const cPoint& theEnd, bool theIsPie) = 0;
    virtual void DevicePolygon(std::span<const cPoint> thePoints) = 0;
    virtual void DevicePolyline(std::span<const cPoint> thePoints) = 0;
    // A device-independent bitmap at device (theX, theY), theWidth x theHeight, source and
    // destination the same size; theUsage as cBitmap's.
    virtual void StretchDIBits(int32_t theX, int32_t theY, int32_t theWidth, int32_t theHeight,
                               std::span<const uint8_t> theBits, std::span<const uint8_t> theInfo, uint16_t theUsage) = 0;
    // The comment escape's 10-byte record.
    virtual void Comment(std::span<const uint8_t> theRecord) = 0;
};

// The canvas of a device context (which must outlive it).
class zDeviceContextCanvas : public zMetaFileCanvas {
public:
    explicit zDeviceContextCanvas(cDeviceContext& theDC) : myDC(theDC) {}

    void SelectPen(const cPen& thePen) override;
    void SelectBrush(const cBrush& theBrush) override;
    void SelectFont(const cFont& theFont) override;
    void SetTextColor(COLORREF theColor) override;
    void SetBkColor(COLORREF theColor) override;
    void SetTransparentText() override;
    void RestoreDefaults() override;
    cRect GetClipRect() const override;
    void SetClipRect(const cRect& theRect) override;
    bool LPtoDP(cPoint* thePoints, int theCount) const override;
    void Line(const cPoint& theFrom, const cPoint& theTo) override;
    void SetPixel(const cPoint& thePoint, COLORREF theColor) override;
    void Rectangle(const cRect& theRect) override;
    void RoundRect(const cRect& theRect, int32_t theCornerWidth, int32_t theCornerHeight) override;
    void Ellipse(const cRect& theRect) override;
    void TextOut(const cPoint& thePoint, std::string_view theText) override;
    void DeviceArc(const cRect& theRect, const cPoint& theStart, const cPoint& theEnd, bool theIsPie) override;
    void DevicePolygon(std::span<const cPoint> thePoints) override;
    void DevicePolyline(std::span<const cPoint> thePoints) override;
    void StretchDIBits(int32_t theX, int32_t theY, int32_t theWidth, int32_t theHeight, std::span<const uint8_t> theBits,
                       std::span<const uint8_t> theInfo, uint16_t theUsage) override;
    void Comment(std::span<const uint8_t> theRecord) override;

private:
    cDeviceContext& myDC;
};
