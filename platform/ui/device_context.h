#pragma once
// A device context: drawing and measuring with Windows' rules on a pane's backing image (at any
// time, as Windows code draws outside a paint message), on an off-screen bitmap, on a recorded
// picture, or measuring only (the display's information context).
//
// On a pane the coordinates are the pane's logical ones: pixels from the client area's top left,
// or document coordinates in a panorama (the visible rectangle's top left is the device origin).
// A context keeps its own selections (pen, brush, font), colours, background mode and raster
// operation, starting from the pane's defaults (its font, its foreground as text colour, its
// background as background colour); several contexts may be open on one pane at once and never
// see each other's selections. A paint context (made by the pane's paint) is clipped to the
// update region; any other to the client area. Text is Windows-1252.

#include "platform/core/object.h"
#include "platform/core/point.h"
#include "platform/core/rect.h"
#include "platform/ui/brush.h"
#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "platform/ui/pen.h"
#include "platform/ui/forward.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

class cDeviceContextPeer;

// GetTextMetrics: in pixels.
struct TEXTMETRIC {
    int16_t tmHeight = 0;            // ascent + descent
    int16_t tmAscent = 0;
    int16_t tmDescent = 0;
    int16_t tmInternalLeading = 0;
    int16_t tmExternalLeading = 0;
    int16_t tmAveCharWidth = 0;
    int16_t tmMaxCharWidth = 0;
};

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Raster operations of lines and shapes (SetROP2).
constexpr int R2_BLACK = 1;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_COPYPEN = 13;
constexpr int R2_WHITE = 16;

// Raster operations of block copies (BitBlt, StretchDIBits).
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t SRCPAINT = 0x00EE0086;
constexpr uint32_t SRCAND = 0x008800C6;
constexpr uint32_t SRCINVERT = 0x00660046;
constexpr uint32_t MERGEPAINT = 0x00BB0226;
constexpr uint32_t NOTSRCCOPY = 0x00330008;
constexpr uint32_t PATCOPY = 0x00F00021;
constexpr uint32_t DSTINVERT = 0x00550009;
constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t WHITENESS = 0x00FF0062;

// DrawText flags.
constexpr uint16_t DT_LEFT = 0x0000;
constexpr uint16_t DT_TOP = 0x0000;
constexpr uint16_t DT_CENTER = 0x0001;
constexpr uint16_t DT_RIGHT = 0x0002;
constexpr uint16_t DT_VCENTER = 0x0004;
constexpr uint16_t DT_BOTTOM = 0x0008;
constexpr uint16_t DT_WORDBREAK = 0x0010;
constexpr uint16_t DT_SINGLELINE = 0x0020;
constexpr uint16_t DT_EXPANDTABS = 0x0040;
constexpr uint16_t DT_NOCLIP = 0x0100;
constexpr uint16_t DT_CALCRECT = 0x0400;
constexpr uint16_t DT_NOPREFIX = 0x0800;

// GetDeviceCaps indices.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_STRETCHDIB = 0x2000;

// The comment escape: a 10-byte record (u16 0x4942, then x1, y1, x2, y2 as 16-bit values).
constexpr int kEscapeComment = 15;

class cDeviceContext : public cObject {
    OV_CLASS(cDeviceContext, cObject)

    // A context on the pane's backing image, usable at any time; what it draws is shown after it
    // is closed. The pane must outlive it.
    explicit cDeviceContext(cPane& thePane);
    // A context on an off-screen bitmap (the bitmap must outlive it).
    explicit cDeviceContext(cBitmap& theBitmap);
    // A context that records into a picture.
    explicit cDeviceContext(cPicture& thePicture);
    // The display's information context (CreateIC "DISPLAY"): measures and answers the device's
    // abilities; drawing on it does nothing.
    static std::unique_ptr<cDeviceContext> CreateInformationContext();
    ~cDeviceContext() override;
    cDeviceContext(const cDeviceContext&) = delete;
    cDeviceContext& operator=(const cDeviceContext&) = delete;

    cPane* GetPane() const { return myPane; }
    bool IsPaintContext() const { return myIsPaint; }

    // The three selection slots; each answers what was selected before.
    cPen SelectPen(const cPen& thePen);
    cBrush SelectBrush(const cBrush& theBrush);
    cFont SelectFont(const cFont& theFont);
    const cPen& GetPen() const;
    const cBrush& GetBrush() const;
    const cFont& GetFont() const;
    // Puts the pane's defaults back into the three slots and the colours.
    void RestoreDefaults();

    // Colours and modes, each answering the previous value.
    COLORREF SetTextColor(COLORREF theColor);
    COLORREF SetBkColor(COLORREF theColor);
    int SetBkMode(int theMode);
    int SetROP2(int theMode);
    COLORREF GetTextColor() const;
    COLORREF GetBkColor() const;
    int GetBkMode() const;
    int GetROP2() const;
    // Ready for text: transparent background, the pane's foreground as the text colour.
    void PrepareForText();

    // Coordinates. The origin is the logical point shown at device (0, 0): device = logical -
    // origin. Conversions answer false (and change nothing) when a result does not fit 16-bit
    // device coordinates, as a Windows device point must. Every drawing call takes logical
    // coordinates (StretchDIBits excepted); code that has converted its points to device
    // coordinates itself draws them after SetOrigin(cPoint(0, 0)).
    cPoint GetOrigin() const;
    void SetOrigin(const cPoint& theOrigin);
    bool LPtoDP(cPoint* thePoints, int theCount = 1) const;
    bool DPtoLP(cPoint* thePoints, int theCount = 1) const;
    // The drawing frame: the clip rectangle in logical coordinates; drawing outside it is lost.
    cRect GetClipRect() const;
    void SetClipRect(const cRect& theRect);

    // Text measuring.
    TEXTMETRIC GetTextMetrics() const;
    int32_t GetLineHeight() const;                       // tmHeight + tmExternalLeading
    int32_t GetTextWidth(std::string_view theText) const;
    // Low word the width, high word the height.
    uint32_t GetTextExtent(std::string_view theText) const;
    // Tab stops are x positions relative to the text's start; no stops: every 8 average
    // character widths. Low word the width, high word the height.
    uint32_t GetTabbedTextExtent(std::string_view theText, std::span<const int32_t> theTabStops) const;

    // Text drawing, from the top of the line (the baseline lies at the ascent below theY).
    // Opaque background mode fills the text's cell with the background colour first.
    void TextOut(int32_t theX, int32_t theY, std::string_view theText);
    // Tab stops relative to theTabOrigin (in logical x). Answers the extent: low word the width.
    uint32_t TabbedTextOut(int32_t theX, int32_t theY, std::string_view theText, std::span<const int32_t> theTabStops,
                           int32_t theTabOrigin);
    // Text in a rectangle: DT_LEFT, DT_CENTER or DT_RIGHT, DT_VCENTER with DT_SINGLELINE,
    // DT_WORDBREAK, DT_CALCRECT (measures into theRect, draws nothing). Clipped to the rectangle
    // unless DT_NOCLIP. Answers the height of the text.
    int32_t DrawText(std::string_view theText, cRect& theRect, uint16_t theFlags);
    int32_t DrawText(std::string_view theText, const cRect& theRect, uint16_t theFlags);

    // Lines and shapes with the selected pen (outline) and brush (inside), in the raster
    // operation (R2_XORPEN: drawing twice puts the pixels back).
    void MoveTo(int32_t theX, int32_t theY);
    void LineTo(int32_t theX, int32_t theY);
    cPoint GetCurrentPosition() const;
    void SetPixel(int32_t theX, int32_t theY, COLORREF theColor);
    COLORREF GetPixel(int32_t theX, int32_t theY) const;   // RGB; kColorNone outside or on a picture
    void Rectangle(const cRect& theRect);
    void RoundRect(const cRect& theRect, int32_t theCornerWidth, int32_t theCornerHeight);
    void Ellipse(const cRect& theRect);
    void Polygon(std::span<const cPoint> thePoints);
    void Polyline(std::span<const cPoint> thePoints);
    // Counter-clockwise along the ellipse bounded by theRect, from the ray to theStart to the ray
    // to theEnd; the pie closes the arc to the centre and fills it.
    void Arc(const cRect& theRect, const cPoint& theStart, const cPoint& theEnd);
    void Pie(const cRect& theRect, const cPoint& theStart, const cPoint& theEnd);

    // Filling without an outline (right and bottom edges outside, as Windows fills).
    void FillRect(const cRect& theRect, const cBrush& theBrush);
    void FillRect(const cRect& theRect, COLORREF theColor);
    // With a brush of the context's background colour.
    void FillWithBackground(const cRect& theRect);
    void InvertRect(const cRect& theRect);
    // A 3D border one pixel wide inside theRect: raised has the highlight at top and left and the
    // shadow at bottom and right (COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW); sunken the other way.
    enum class Border3D { Raised, Sunken };
    void Draw3DRect(const cRect& theRect, Border3D theKind);
    // A dotted rectangle drawn by XOR: drawing it twice removes it.
    void DrawFocusRect(const cRect& theRect);

    // Block copies. The source may be this context (pixels moved within the image); overlapping
    // copies read the source as it was before. Only the operations above are known; another
    // copies as SRCCOPY.
    void BitBlt(int32_t theX, int32_t theY, int32_t theWidth, int32_t theHeight, const cDeviceContext& theSource,
                int32_t theSourceX, int32_t theSourceY, uint32_t theRop = SRCCOPY);
    void DrawBitmap(const cBitmap& theBitmap, int32_t theX, int32_t theY, uint32_t theRop = SRCCOPY);
    // Replays a recorded picture with its origin at (theX, theY); an invalid one draws nothing.
    void DrawPicture(const cPicture& thePicture, int32_t theX = 0, int32_t theY = 0);
    // A device-independent bitmap stretched into the destination, at device coordinates (no
    // conversion). The bytes are read within their spans (cBitmap::FromDIB); a malformed bitmap
    // throws xResourceNotLoaded and draws nothing. Answers the number of scan lines drawn.
    int32_t StretchDIBits(int32_t theX, int32_t theY, int32_t theWidth, int32_t theHeight, int32_t theSourceX,
                          int32_t theSourceY, int32_t theSourceWidth, int32_t theSourceHeight,
                          std::span<const uint8_t> theBits, std::span<const uint8_t> theInfo, uint16_t theUsage,
                          uint32_t theRop = SRCCOPY);
    // kEscapeComment records a comment in a picture (read back with cPicture::GetComments) and
    // answers 1; anything else answers 0.
    int Escape(int theEscape, std::span<const uint8_t> theData);

    // The device's abilities: a true-colour display without a palette, 96 dots per inch.
    int GetDeviceCaps(int theIndex) const;

private:
    enum class Kind { Pane, PanePaint, Bitmap, Picture, Information };
    friend class cPane;
    cDeviceContext(cPane& thePane, Kind theKind);
    explicit cDeviceContext(Kind theKind);
    void InitDefaults();

    std::unique_ptr<cDeviceContextPeer> myPeer;
    cPane* myPane = nullptr;
    bool myIsPaint = false;
};

// Selects a font into a context for a scope and puts the previous one back at its end.
class cFontSelection {
public:
    cFontSelection(cDeviceContext& theDC, const cFont& theFont) : myDC(theDC), myPrevious(theDC.SelectFont(theFont)) {}
    ~cFontSelection() { myDC.SelectFont(myPrevious); }
    cFontSelection(const cFontSelection&) = delete;
    cFontSelection& operator=(const cFontSelection&) = delete;

private:
    cDeviceContext& myDC;
    cFont myPrevious;
};
