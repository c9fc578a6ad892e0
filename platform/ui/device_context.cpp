/*
 * Draws lines, shapes, text, bitmaps and pictures through a Qt painter, in the manner of a Windows
 * device context. The constructors borrow a painter from a pane, bitmap or picture and leave a
 * release action in the peer; an information context gets neither and serves for measuring.
 * Drawing state and the origin live in the peer, where a device coordinate is the logical one
 * minus the origin. Drawing calls go through a cOperation, which sets the painter up from that
 * state and restores it afterwards. Text layout first measures with the selected font and then
 * goes through TextOut.
 */
#include "platform/ui/device_context.h"

#include "platform/core/codepage.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/bitmap_peer.h"
#include "platform/ui/device_context_peer.h"
#include "platform/ui/font_peer.h"
#include "platform/ui/pane.h"
#include "platform/ui/pane_peer.h"
#include "platform/ui/picture.h"
#include "platform/ui/picture_peer.h"
#include "platform/ui/system_metrics.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <optional>
#include <vector>

namespace {

QString ToQt(std::string_view theText)
{
    return QString::fromStdString(Cp1252ToUtf8(theText));
}

// One drawing operation: the painter set up for this context (clip, origin, raster operation)
// and put back afterwards, so contexts sharing the painter never see each other's state. The
// operation counts as drawing over theBounds (logical) when given, else over the whole clip.
class cOperation {
public:
    // myDrawn collects what a pane context shows on release, so theBounds has to cover the pixels
    // the caller may touch: pixels outside it would be drawn on the surface but not shown. The
    // bounds are moved to device coordinates, cut to the clip and joined to the rectangle gathered
    // so far.
    explicit cOperation(cDeviceContextPeer& thePeer, const std::optional<QRect>& theBounds = std::nullopt)
        : myPainter(thePeer.myPainter)
    {
        if (!myPainter)
            return;
        const QRect theClip = thePeer.GetClip().boundingRect();
        thePeer.myDrawn |= theBounds ? theClip & theBounds->translated(-thePeer.myOrigin.GetX(), -thePeer.myOrigin.GetY()) : theClip;
        myPainter->save();
        // The transform is reset first because the clip is in device coordinates; the origin shift
        // comes after it. With origin (0, 100), logical y 120 lands on device y 20.
        myPainter->resetTransform();
        myPainter->setClipRegion(thePeer.GetClip());
        myPainter->translate(-thePeer.myOrigin.GetX(), -thePeer.myOrigin.GetY());
        // Shapes stay hard-edged, so a pixel is either drawn or not, which inverting and XOR
        // drawing rely on to restore it exactly.
        myPainter->setRenderHint(QPainter::Antialiasing, false);
        myPainter->setRenderHint(QPainter::TextAntialiasing, true);
    }
    ~cOperation()
    {
        if (myPainter)
            myPainter->restore();
    }
    cOperation(const cOperation&) = delete;
    cOperation& operator=(const cOperation&) = delete;

    // False for a context without a painter, such as an information context; drawing code must
    // test this before using the two operators below.
    explicit operator bool() const { return myPainter != nullptr; }
    QPainter* operator->() const { return myPainter; }
    QPainter& operator*() const { return *myPainter; }

private:
    QPainter* myPainter;
};

// The raster operation of lines and shapes; R2_BLACK and R2_WHITE change the colour instead.
void ApplyRop2(QPainter& thePainter, int theRop2)
{
    // The mode stays set on the painter until the surrounding cOperation restores it. R2_NOT
    // ignores the source colour, and codes not listed draw like R2_COPYPEN.
    switch (theRop2) {
    case R2_XORPEN:
        thePainter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case R2_NOT:
        thePainter.setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    default:
        thePainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
}

QColor RopColor(int theRop2, COLORREF theColor)
{
    if (theRop2 == R2_BLACK)
        return Qt::black;
    if (theRop2 == R2_WHITE)
        return Qt::white;
    return ToQColor(theColor);
}

QPen ToQPen(const cPen& thePen, int theRop2)
{
    if (thePen.IsNull())
        return QPen(Qt::NoPen);
    QPen theQPen(RopColor(theRop2, thePen.GetColor()));
    theQPen.setWidth(thePen.GetWidth());
    theQPen.setCapStyle(Qt::FlatCap);
    theQPen.setJoinStyle(Qt::MiterJoin);
    switch (thePen.GetStyle()) {
    case cPen::Dash: theQPen.setStyle(Qt::DashLine); break;
    case cPen::Dot: theQPen.setStyle(Qt::DotLine); break;
    case cPen::DashDot: theQPen.setStyle(Qt::DashDotLine); break;
    case cPen::DashDotDot: theQPen.setStyle(Qt::DashDotDotLine); break;
    default: break;
    }
    return theQPen;
}

QBrush ToQBrush(const cBrush& theBrush, int theRop2)
{
    if (theBrush.IsNull())
        return QBrush(Qt::NoBrush);
    return QBrush(RopColor(theRop2, theBrush.GetColor()));
}

QRect ToQRect(const cRect& theRect)
{
    // Left and top are inside, right and bottom outside, so width and height pass over unchanged:
    // 2 to 5 covers pixels 2, 3 and 4. A rectangle turned inside out becomes empty.
    return QRect(theRect.GetLeft(), theRect.GetTop(), std::max(0, theRect.GetWidth()), std::max(0, theRect.GetHeight()));
}

QPainter::CompositionMode BlockMode(uint32_t theRop)
{
    switch (theRop) {
    case SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    case MERGEPAINT: return QPainter::RasterOp_NotSourceOrDestination;
    case NOTSRCCOPY: return QPainter::RasterOp_NotSource;
    default: return QPainter::CompositionMode_Source;
    }
}

// Block operations that need no source: answers true when done.
bool FillWithoutSource(QPainter& thePainter, const QRect& theRect, uint32_t theRop, const cBrush& theBrush)
{
    switch (theRop) {
    case BLACKNESS:
        thePainter.setCompositionMode(QPainter::CompositionMode_Source);
        thePainter.fillRect(theRect, Qt::black);
        return true;
    case WHITENESS:
        thePainter.setCompositionMode(QPainter::CompositionMode_Source);
        thePainter.fillRect(theRect, Qt::white);
        return true;
    case DSTINVERT:
        thePainter.setCompositionMode(QPainter::RasterOp_NotDestination);
        thePainter.fillRect(theRect, Qt::white);
        return true;
    // PATCOPY with a null brush draws nothing but still answers true, so BitBlt does not go on to
    // copy the source.
    case PATCOPY:
        if (!theBrush.IsNull()) {
            thePainter.setCompositionMode(QPainter::CompositionMode_Source);
            thePainter.fillRect(theRect, ToQColor(theBrush.GetColor()));
        }
        return true;
    default:
        return false;
    }
}

// The angle (degrees, counter-clockwise from 3 o'clock) of the ray from the centre to thePoint.
double RayAngle(const QRectF& theBounds, const cPoint& thePoint)
{
    QPointF theCentre = theBounds.center();
    // Device y grows downwards, so its difference is negated to make angles grow
    // counter-clockwise. A point straight above the centre gives 90; one straight below gives -90,
    // which is moved to 270 so that the result is not negative.
    double theAngle = std::atan2(-(thePoint.GetY() - theCentre.y()), thePoint.GetX() - theCentre.x()) * 180.0 / std::numbers::pi;
    return theAngle < 0 ? theAngle + 360.0 : theAngle;
}

bool FitsDevice(int64_t theValue)
{
    return theValue >= -32768 && theValue <= 32767;
}

// Strips the & mnemonic marks ("&&" stays one "&").
std::string WithoutPrefix(std::string_view theText)
{
    std::string theResult;
    // A mark with a character after it is skipped and that character copied unseen, which is how
    // "A&&B" becomes "A&B" and "&File" becomes "File". A mark at the very end has nothing to copy
    // and is dropped.
    for (size_t i = 0; i < theText.size(); ++i) {
        if (theText[i] == '&' && i + 1 < theText.size())
            ++i;
        else if (theText[i] == '&')
            continue;
        theResult.push_back(theText[i]);
    }
    return theResult;
}

}   // namespace

cDeviceContext::cDeviceContext(cPane& thePane) : cDeviceContext(thePane, Kind::Pane) {}

// The pane's peer keeps the surface, and this context borrows its painter until myRelease runs.
// InitDefaults comes last because it fills the new peer with the pane's font, colours and origin.
cDeviceContext::cDeviceContext(cPane& thePane, Kind theKind)
    : myPeer(std::make_unique<cDeviceContextPeer>()), myPane(&thePane), myIsPaint(theKind == Kind::PanePaint)
{
    cPanePeer* thePanePeer = &thePane.GetPanePeer();
    myPeer->myPainter = &thePanePeer->AcquireSurface();
    myPeer->myImage = &std::as_const(thePanePeer->GetSurface()).GetImage();
    myPeer->mySize = QSize(thePanePeer->GetSurface().GetWidth(), thePanePeer->GetSurface().GetHeight());
    // The release action carries the handle to find out whether the pane still exists before its
    // peer is touched. It also holds a plain pointer to the peer it is stored in, so it must run
    // while that peer's members are still alive.
    uint16_t theHandle = thePane.GetHandle();
    bool isPaint = myIsPaint;
    const cDeviceContextPeer* thePeer = myPeer.get();
    myPeer->myRelease = [thePanePeer, thePeer, theHandle, isPaint] {
        // The pane goes before its contexts only in a program's fault; then there is no surface.
        if (!cView::FromHandle(theHandle))
            return;
        // The surface is given back before the drawn part is shown. A paint context shows nothing
        // here; other contexts show the bounding rectangle of their drawing, in device
        // coordinates.
        thePanePeer->ReleaseSurface();
        if (!isPaint && !thePeer->myDrawn.isEmpty())
            thePanePeer->Show(QRegion(thePeer->myDrawn));
    };
    InitDefaults();
}

// The bitmap must outlive the context, because the painter, the image and the release action all
// depend on its surface. Without a pane the defaults are black text on white.
cDeviceContext::cDeviceContext(cBitmap& theBitmap) : myPeer(std::make_unique<cDeviceContextPeer>())
{
    cSurface* theSurface = &theBitmap.GetPeer().GetSurface();
    myPeer->myPainter = &theSurface->Acquire();
    myPeer->myImage = &std::as_const(*theSurface).GetImage();
    myPeer->mySize = QSize(theSurface->GetWidth(), theSurface->GetHeight());
    myPeer->myRelease = [theSurface] { theSurface->Release(); };
    InitDefaults();
}

cDeviceContext::cDeviceContext(cPicture& thePicture) : myPeer(std::make_unique<cDeviceContextPeer>())
{
    cPicturePeer* thePicturePeer = &thePicture.GetPeer();
    // Contexts on the same picture share one painter: the first opens it, and the last one
    // released ends it. Recording is complete after end(), so myIsValid is decided there, and a
    // picture without recorded data stays invalid.
    if (thePicturePeer->myUsers++ == 0)
        thePicturePeer->myPainter = std::make_unique<QPainter>(&thePicturePeer->myPicture);
    myPeer->myPainter = thePicturePeer->myPainter.get();
    myPeer->myPicture = &thePicture;
    myPeer->myRelease = [thePicturePeer] {
        if (--thePicturePeer->myUsers == 0) {
            thePicturePeer->myIsValid = thePicturePeer->myPainter->end() && thePicturePeer->myPicture.size() > 0;
            thePicturePeer->myPainter.reset();
        }
    };
    InitDefaults();
}

// No painter, image or release action is set here, so drawing calls end at the cOperation test
// while font measurements still work.
cDeviceContext::cDeviceContext(Kind theKind) : myPeer(std::make_unique<cDeviceContextPeer>())
{
    (void)theKind;
    InitDefaults();
}

std::unique_ptr<cDeviceContext> cDeviceContext::CreateInformationContext()
{
    return std::unique_ptr<cDeviceContext>(new cDeviceContext(Kind::Information));
}

cDeviceContext::~cDeviceContext() = default;

void cDeviceContext::InitDefaults()
{
    myPeer->myPen = cPen();
    myPeer->myBrush = cBrush();
    myPeer->myBkMode = OPAQUE;
    myPeer->myRop2 = R2_COPYPEN;
    if (myPane) {
        myPeer->myFont = myPane->GetFont();
        myPeer->myTextColor = myPane->GetForeground();
        myPeer->myBkColor = myPane->GetBackground();
        // The origin is the logical point at the client's top left corner. If logical (0, 0) lies
        // at client y -100 after scrolling, the origin has y 100.
        cPoint theZero = myPane->LogicalToClient(cPoint(0, 0));
        myPeer->myOrigin = cPoint(-theZero.GetX(), -theZero.GetY());
    } else {
        myPeer->myFont = cFont();
        myPeer->myTextColor = RGB(0, 0, 0);
        myPeer->myBkColor = RGB(255, 255, 255);
    }
}

cPen cDeviceContext::SelectPen(const cPen& thePen)
{
    return std::exchange(myPeer->myPen, thePen);
}

cBrush cDeviceContext::SelectBrush(const cBrush& theBrush)
{
    return std::exchange(myPeer->myBrush, theBrush);
}

cFont cDeviceContext::SelectFont(const cFont& theFont)
{
    cFont thePrevious = myPeer->myFont;
    myPeer->myFont = theFont;
    return thePrevious;
}

const cPen& cDeviceContext::GetPen() const { return myPeer->myPen; }
const cBrush& cDeviceContext::GetBrush() const { return myPeer->myBrush; }
const cFont& cDeviceContext::GetFont() const { return myPeer->myFont; }

void cDeviceContext::RestoreDefaults()
{
    // InitDefaults would work out a pane's origin anew and lose one set by SetOrigin, so it is
    // saved across the call. The clip and the current position are not reset either.
    cPoint theOrigin = myPeer->myOrigin;
    InitDefaults();
    myPeer->myOrigin = theOrigin;
}

COLORREF cDeviceContext::SetTextColor(COLORREF theColor) { return std::exchange(myPeer->myTextColor, theColor); }
COLORREF cDeviceContext::SetBkColor(COLORREF theColor) { return std::exchange(myPeer->myBkColor, theColor); }
int cDeviceContext::SetBkMode(int theMode) { return std::exchange(myPeer->myBkMode, theMode == TRANSPARENT ? TRANSPARENT : OPAQUE); }
int cDeviceContext::SetROP2(int theMode) { return std::exchange(myPeer->myRop2, theMode); }
COLORREF cDeviceContext::GetTextColor() const { return myPeer->myTextColor; }
COLORREF cDeviceContext::GetBkColor() const { return myPeer->myBkColor; }
int cDeviceContext::GetBkMode() const { return myPeer->myBkMode; }
int cDeviceContext::GetROP2() const { return myPeer->myRop2; }

void cDeviceContext::PrepareForText()
{
    myPeer->myBkMode = TRANSPARENT;
    if (myPane)
        myPeer->myTextColor = myPane->GetForeground();
}

cPoint cDeviceContext::GetOrigin() const { return myPeer->myOrigin; }
void cDeviceContext::SetOrigin(const cPoint& theOrigin) { myPeer->myOrigin = theOrigin; }

bool cDeviceContext::LPtoDP(cPoint* thePoints, int theCount) const
{
    // A first pass checks the points and a second changes them, so a false answer leaves the array
    // as it was. The 64-bit differences keep the check itself from overflowing; after it the plain
    // subtraction fits.
    for (int i = 0; i < theCount; ++i) {
        int64_t x = static_cast<int64_t>(thePoints[i].GetX()) - myPeer->myOrigin.GetX();
        int64_t y = static_cast<int64_t>(thePoints[i].GetY()) - myPeer->myOrigin.GetY();
        if (!FitsDevice(x) || !FitsDevice(y))
            return false;
    }
    for (int i = 0; i < theCount; ++i)
        thePoints[i] = cPoint(thePoints[i].GetX() - myPeer->myOrigin.GetX(), thePoints[i].GetY() - myPeer->myOrigin.GetY());
    return true;
}

bool cDeviceContext::DPtoLP(cPoint* thePoints, int theCount) const
{
    // The same two passes as in LPtoDP, but logical coordinates may use the full 32-bit range.
    for (int i = 0; i < theCount; ++i) {
        int64_t x = static_cast<int64_t>(thePoints[i].GetX()) + myPeer->myOrigin.GetX();
        int64_t y = static_cast<int64_t>(thePoints[i].GetY()) + myPeer->myOrigin.GetY();
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
            return false;
    }
    for (int i = 0; i < theCount; ++i)
        thePoints[i] = cPoint(thePoints[i].GetX() + myPeer->myOrigin.GetX(), thePoints[i].GetY() + myPeer->myOrigin.GetY());
    return true;
}

cRect cDeviceContext::GetClipRect() const
{
    // The clip is kept in device coordinates and moved by the origin for the caller. An empty clip
    // answers a default rectangle instead of an empty one at some offset.
    QRect theBox = myPeer->GetClip().boundingRect();
    if (theBox.isEmpty())
        return cRect();
    cRect theRect(theBox.x(), theBox.y(), theBox.x() + theBox.width(), theBox.y() + theBox.height());
    theRect.Offset(myPeer->myOrigin.GetX(), myPeer->myOrigin.GetY());
    return theRect;
}

void cDeviceContext::SetClipRect(const cRect& theRect)
{
    // The clip is stored in device coordinates, so a later SetOrigin does not move it. A new call
    // replaces the former rectangle and does not intersect with it.
    cRect theDevice = theRect;
    theDevice.Offset(-myPeer->myOrigin.GetX(), -myPeer->myOrigin.GetY());
    myPeer->myUserClip = ToQRect(theDevice);
    myPeer->myHasUserClip = true;
}

TEXTMETRIC cDeviceContext::GetTextMetrics() const
{
    const cFont& theFont = myPeer->myFont;
    cFontMetrics m = theFont.GetMetrics();
    TEXTMETRIC theMetrics;
    theMetrics.tmAscent = m.myAscent;
    theMetrics.tmDescent = m.myDescent;
    // The height leaves out the external leading, which GetLineHeight adds; DrawText steps from
    // line to line by this height alone.
    theMetrics.tmHeight = static_cast<int16_t>(m.myAscent + m.myDescent);
    theMetrics.tmInternalLeading = m.myInternalLeading;
    theMetrics.tmExternalLeading = m.myExternalLeading;
    theMetrics.tmAveCharWidth = static_cast<int16_t>(theFont.GetAverageCharWidth());
    theMetrics.tmMaxCharWidth = static_cast<int16_t>(theFont.GetPeer().GetMetrics().maxWidth());
    return theMetrics;
}

int32_t cDeviceContext::GetLineHeight() const
{
    TEXTMETRIC m = GetTextMetrics();
    return m.tmHeight + m.tmExternalLeading;
}

int32_t cDeviceContext::GetTextWidth(std::string_view theText) const
{
    return myPeer->myFont.GetTextWidth(theText);
}

uint32_t cDeviceContext::GetTextExtent(std::string_view theText) const
{
    TEXTMETRIC m = GetTextMetrics();
    // Height goes in the high word and width in the low: 16 high and 100 wide gives 0x00100064. A
    // width above 65535 loses its upper bits, so very wide texts need GetTextWidth.
    return (static_cast<uint32_t>(static_cast<uint16_t>(m.tmHeight)) << 16) | static_cast<uint16_t>(GetTextWidth(theText));
}

namespace {

// The x of the next tab stop after theX: stops are relative to theOrigin; with none, every
// theDefault; with one, every that distance; past the last of several, every theDefault.
int32_t NextTabStop(int32_t theX, int32_t theOrigin, std::span<const int32_t> theStops, int32_t theDefault)
{
    // A position exactly on a stop moves on to the next one. With an interval of 64, relative 20
    // gives (0 + 1) * 64 = 64 and relative 64 gives 128.
    int32_t theRelative = theX - theOrigin;
    int32_t theInterval = theDefault;
    if (theStops.size() == 1 && theStops[0] > 0) {
        theInterval = theStops[0];
    } else {
        for (int32_t theStop : theStops)
            if (theStop > theRelative)
                return theOrigin + theStop;
    }
    // Keeps the division below from failing when theDefault is zero.
    if (theInterval <= 0)
        theInterval = 1;
    return theOrigin + (theRelative / theInterval + 1) * theInterval;
}

// Walks a tabbed text: theSegment(text, x) for each piece between tabs; answers the end x.
template <class Segment>
int32_t WalkTabbed(const cFont& theFont, std::string_view theText, int32_t theX, int32_t theOrigin,
                   std::span<const int32_t> theStops, Segment&& theSegment)
{
    int32_t theDefault = 8 * theFont.GetAverageCharWidth();
    int32_t theCursor = theX;
    size_t theStart = 0;
    while (true) {
        // A piece is handed over even when it is empty, as between two tabs in a row, and its
        // width is added before the tab is applied. The last piece ends the walk, so its end is
        // the answer.
        size_t theTab = theText.find('\t', theStart);
        std::string_view thePiece = theText.substr(theStart, theTab == std::string_view::npos ? std::string_view::npos : theTab - theStart);
        theSegment(thePiece, theCursor);
        theCursor += theFont.GetTextWidth(thePiece);
        if (theTab == std::string_view::npos)
            return theCursor;
        theCursor = NextTabStop(theCursor, theOrigin, theStops, theDefault);
        theStart = theTab + 1;
    }
}

}   // namespace

uint32_t cDeviceContext::GetTabbedTextExtent(std::string_view theText, std::span<const int32_t> theTabStops) const
{
    // The walk runs with a segment function that draws nothing, so measuring and drawing place
    // tabs by the same rules. Start and tab origin are both 0, so the end x is the width.
    int32_t theEnd = WalkTabbed(myPeer->myFont, theText, 0, 0, theTabStops, [](std::string_view, int32_t) {});
    TEXTMETRIC m = GetTextMetrics();
    return (static_cast<uint32_t>(static_cast<uint16_t>(m.tmHeight)) << 16) | static_cast<uint16_t>(theEnd);
}

void cDeviceContext::TextOut(int32_t theX, int32_t theY, std::string_view theText)
{
    cOperation theOp(*myPeer);
    if (!theOp || theText.empty())
        return;
    const QFont& theFont = myPeer->myFont.GetPeer().GetFont();
    const QFontMetrics& theMetrics = myPeer->myFont.GetPeer().GetMetrics();
    QString theString = ToQt(theText);
    // The background covers the text's own cell, ascent plus descent high, and goes down before
    // the letters. It is filled even if the text colour is none.
    if (myPeer->myBkMode == OPAQUE && !IsColorNone(myPeer->myBkColor))
        theOp->fillRect(QRect(theX, theY, myPeer->myFont.GetTextWidth(theText), theMetrics.ascent() + theMetrics.descent()),
                        ToQColor(myPeer->myBkColor));
    if (IsColorNone(myPeer->myTextColor))
        return;
    theOp->setFont(theFont);
    theOp->setPen(ToQColor(myPeer->myTextColor));
    // theY is the top of the line but Qt draws from the baseline: top 10 with an ascent of 12 puts
    // the baseline at 22.
    theOp->drawText(QPoint(theX, theY + theMetrics.ascent()), theString);
}

uint32_t cDeviceContext::TabbedTextOut(int32_t theX, int32_t theY, std::string_view theText,
                                       std::span<const int32_t> theTabStops, int32_t theTabOrigin)
{
    // The stops count from theTabOrigin, not from theX, so several calls with the same origin line
    // up their columns. The result holds the width from theX to the end.
    int32_t theEnd = WalkTabbed(myPeer->myFont, theText, theX, theTabOrigin, theTabStops,
                                [&](std::string_view thePiece, int32_t theAt) { TextOut(theAt, theY, thePiece); });
    TEXTMETRIC m = GetTextMetrics();
    return (static_cast<uint32_t>(static_cast<uint16_t>(m.tmHeight)) << 16) | static_cast<uint16_t>(theEnd - theX);
}

int32_t cDeviceContext::DrawText(std::string_view theText, const cRect& theRect, uint16_t theFlags)
{
    // The caller's rectangle is constant here, so DT_CALCRECT is removed; with it the other
    // overload would resize just this copy and draw nothing.
    cRect theCopy = theRect;
    return DrawText(theText, theCopy, static_cast<uint16_t>(theFlags & ~DT_CALCRECT));
}

namespace {

// One line of DrawText broken at blanks so that each piece fits theWidth (a word longer than the
// width stays whole on its own line).
void BreakLine(std::string_view theLine, const cFont& theFont, int32_t theWidth, std::vector<std::string>& theLines)
{
    std::string theCurrent;
    size_t i = 0;
    while (true) {
        size_t theBlank = theLine.find(' ', i);
        std::string_view theWord = theLine.substr(i, theBlank == std::string_view::npos ? std::string_view::npos : theBlank - i);
        // A word joins the line if the line with it still fits. At width 50, with "aaa bbb"
        // measuring 45 and "aaa bbb ccc" 70, ccc starts a new line. An empty theCurrent takes the
        // word unmeasured, which keeps an overlong word whole.
        std::string theTry = theCurrent.empty() ? std::string(theWord) : theCurrent + " " + std::string(theWord);
        if (!theCurrent.empty() && theFont.GetTextWidth(theTry) > theWidth) {
            theLines.push_back(theCurrent);
            theCurrent = std::string(theWord);
        } else {
            theCurrent = theTry;
        }
        if (theBlank == std::string_view::npos)
            break;
        i = theBlank + 1;
    }
    theLines.push_back(theCurrent);
}

// The lines DrawText shows: one (DT_SINGLELINE), or the text's own lines, each broken to the
// width with DT_WORDBREAK.
std::vector<std::string> TextLines(const std::string& theText, uint16_t theFlags, const cFont& theFont, int32_t theWidth)
{
    std::vector<std::string> theLines;
    if (theFlags & DT_SINGLELINE) {
        std::string theOne = theText;
        std::replace(theOne.begin(), theOne.end(), '\r', ' ');
        std::replace(theOne.begin(), theOne.end(), '\n', ' ');
        theLines.push_back(theOne);
        return theLines;
    }
    // Empty text still gives one empty line, and a line feed at the end adds another, so the
    // height DrawText computes counts them.
    size_t theStart = 0;
    while (true) {
        size_t theEnd = theText.find('\n', theStart);
        std::string_view theLine = std::string_view(theText).substr(theStart, theEnd == std::string::npos ? std::string::npos : theEnd - theStart);
        if (!theLine.empty() && theLine.back() == '\r')
            theLine.remove_suffix(1);
        if ((theFlags & DT_WORDBREAK) && theFont.GetTextWidth(theLine) > theWidth)
            BreakLine(theLine, theFont, theWidth, theLines);
        else
            theLines.emplace_back(theLine);
        if (theEnd == std::string::npos)
            return theLines;
        theStart = theEnd + 1;
    }
}

}   // namespace

int32_t cDeviceContext::DrawText(std::string_view theText, cRect& theRect, uint16_t theFlags)
{
    std::string theClean = (theFlags & DT_NOPREFIX) ? std::string(theText) : WithoutPrefix(theText);
    const cFont& theFont = myPeer->myFont;
    int32_t theLineHeight = GetTextMetrics().tmHeight;
    // Breaking uses the width the rectangle has on entry, also with DT_CALCRECT, which then
    // replaces right and bottom with the measured size and returns before drawing.
    std::vector<std::string> theLines = TextLines(theClean, theFlags, theFont, theRect.GetWidth());
    int32_t theHeight = theLineHeight * static_cast<int32_t>(theLines.size());
    if (theFlags & DT_CALCRECT) {
        int32_t theWidest = 0;
        for (const std::string& theLine : theLines)
            theWidest = std::max(theWidest, theFont.GetTextWidth(theLine));
        theRect.SetRight(theRect.GetLeft() + theWidest);
        theRect.SetBottom(theRect.GetTop() + theHeight);
        return theHeight;
    }
    int32_t theY = theRect.GetTop();
    if ((theFlags & DT_SINGLELINE) && (theFlags & DT_VCENTER))
        theY = theRect.GetTop() + (theRect.GetHeight() - theLineHeight) / 2;
    else if ((theFlags & DT_SINGLELINE) && (theFlags & DT_BOTTOM))
        theY = theRect.GetBottom() - theLineHeight;
    // The rectangle narrows the clip for this drawing alone; both saved values are put back after
    // the last line so that the caller's own clip survives.
    bool hasClip = myPeer->myHasUserClip;
    QRect theOldClip = myPeer->myUserClip;
    if (!(theFlags & DT_NOCLIP)) {
        cRect theDevice = theRect;
        theDevice.Offset(-myPeer->myOrigin.GetX(), -myPeer->myOrigin.GetY());
        myPeer->myUserClip = hasClip ? theOldClip.intersected(ToQRect(theDevice)) : ToQRect(theDevice);
        myPeer->myHasUserClip = true;
    }
    for (const std::string& theLine : theLines) {
        int32_t theLineWidth = theFont.GetTextWidth(theLine);
        // In a rectangle 100 wide, a line of 40 starts 30 in when centred and 60 in when flush
        // right; DT_CENTER wins if both flags are set.
        int32_t theX = theRect.GetLeft();
        if (theFlags & DT_CENTER)
            theX = theRect.GetLeft() + (theRect.GetWidth() - theLineWidth) / 2;
        else if (theFlags & DT_RIGHT)
            theX = theRect.GetRight() - theLineWidth;
        TextOut(theX, theY, theLine);
        theY += theLineHeight;
    }
    myPeer->myUserClip = theOldClip;
    myPeer->myHasUserClip = hasClip;
    return theHeight;
}

void cDeviceContext::MoveTo(int32_t theX, int32_t theY)
{
    myPeer->myPosition = cPoint(theX, theY);
}

void cDeviceContext::LineTo(int32_t theX, int32_t theY)
{
    // The position moves before the tests below, so the next LineTo starts from the right place
    // even after a null pen or a missing painter drew nothing.
    cPoint theFrom = myPeer->myPosition;
    myPeer->myPosition = cPoint(theX, theY);
    // Every pixel of the line lies within the pen's width of the box of its two ends.
    const int32_t theReach = std::max(1, myPeer->myPen.GetWidth());
    cOperation theOp(*myPeer, QRect(QPoint(std::min(theFrom.GetX(), theX), std::min(theFrom.GetY(), theY)),
                                    QPoint(std::max(theFrom.GetX(), theX), std::max(theFrom.GetY(), theY)))
                                  .adjusted(-theReach, -theReach, theReach, theReach));
    if (!theOp || myPeer->myPen.IsNull())
        return;
    ApplyRop2(*theOp, myPeer->myRop2);
    QPen thePen = ToQPen(myPeer->myPen, myPeer->myRop2);
    if (myPeer->myPen.GetWidth() > 1 || myPeer->myPen.GetStyle() != cPen::Solid) {
        theOp->setPen(thePen);
        theOp->drawLine(theFrom.GetX(), theFrom.GetY(), theX, theY);
        return;
    }
    // One-pixel lines as Windows draws them: every pixel from the start, without the end point,
    // so that a polyline drawn with R2_XORPEN touches each pixel once.
    if (theFrom.GetX() == theX || theFrom.GetY() == theY) {
        // A straight run is one rectangle of those pixels: the frames of boxes and gauges are
        // drawn at the cost of one fill each, not of one per pixel.
        if (theFrom == cPoint(theX, theY))
            return;
        // Drawn backwards, the run must still contain its start and leave out its end, so it
        // begins one pixel after the end. From x 2 to 5 it covers 2, 3 and 4; from 5 to 2 it
        // covers 3, 4 and 5.
        const bool isForward = theFrom.GetX() < theX || theFrom.GetY() < theY;
        const int32_t theLeft = isForward ? theFrom.GetX() : (theFrom.GetX() == theX ? theX : theX + 1);
        const int32_t theTop = isForward ? theFrom.GetY() : (theFrom.GetY() == theY ? theY : theY + 1);
        const int32_t theWidth = std::max(1, std::abs(theX - theFrom.GetX()));
        const int32_t theHeight = std::max(1, std::abs(theY - theFrom.GetY()));
        theOp->fillRect(QRect(theLeft, theTop, theWidth, theHeight), thePen.color());
        return;
    }
    std::vector<QPoint> thePixels;
    int32_t x = theFrom.GetX(), y = theFrom.GetY();
    int32_t dx = std::abs(theX - x), dy = -std::abs(theY - y);
    int32_t sx = x < theX ? 1 : -1, sy = y < theY ? 1 : -1;
    // theError weighs the two axes, so integer steps follow the slope. From (0, 0) to (3, 1), dx
    // is 3, dy is -1 and the error starts at 2; the pixels are (0, 0), (1, 0) and (2, 1), and
    // reaching the end point stops the loop before it is stored.
    int32_t theError = dx + dy;
    while (x != theX || y != theY) {
        thePixels.emplace_back(x, y);
        int32_t e2 = 2 * theError;
        if (e2 >= dy) {
            theError += dy;
            x += sx;
        }
        if (e2 <= dx) {
            theError += dx;
            y += sy;
        }
    }
    QColor theColor = thePen.color();
    for (const QPoint& p : thePixels)
        theOp->fillRect(QRect(p.x(), p.y(), 1, 1), theColor);
}

cPoint cDeviceContext::GetCurrentPosition() const
{
    return myPeer->myPosition;
}

void cDeviceContext::SetPixel(int32_t theX, int32_t theY, COLORREF theColor)
{
    cOperation theOp(*myPeer, QRect(theX, theY, 1, 1));
    if (!theOp || IsColorNone(theColor))
        return;
    ApplyRop2(*theOp, myPeer->myRop2);
    theOp->fillRect(QRect(theX, theY, 1, 1), RopColor(myPeer->myRop2, theColor));
}

COLORREF cDeviceContext::GetPixel(int32_t theX, int32_t theY) const
{
    // kColorNone stands for a context without an image and for points outside it. The point is
    // first moved to device coordinates, since the image knows no origin; the clip plays no part.
    if (!myPeer->myImage)
        return kColorNone;
    int32_t x = theX - myPeer->myOrigin.GetX();
    int32_t y = theY - myPeer->myOrigin.GetY();
    if (x < 0 || y < 0 || x >= myPeer->mySize.width() || y >= myPeer->mySize.height())
        return kColorNone;
    return FromQRgb(myPeer->myImage->pixel(x, y));
}

void cDeviceContext::Rectangle(const cRect& theRect)
{
    cOperation theOp(*myPeer, ToQRect(theRect));
    if (!theOp || theRect.IsEmpty())
        return;
    ApplyRop2(*theOp, myPeer->myRop2);
    // The inside first, then the outline, so that no pixel is drawn twice (XOR stays exact).
    int32_t theInset = myPeer->myPen.IsNull() ? 0 : myPeer->myPen.GetWidth();
    cRect theInside = theRect;
    theInside.Inflate(-theInset, -theInset);
    if (!myPeer->myBrush.IsNull() && !theInside.IsEmpty())
        theOp->fillRect(ToQRect(theInside), ToQBrush(myPeer->myBrush, myPeer->myRop2));
    if (theInset == 0)
        return;
    QColor theColor = RopColor(myPeer->myRop2, myPeer->myPen.GetColor());
    int32_t l = theRect.GetLeft(), t = theRect.GetTop(), r = theRect.GetRight(), b = theRect.GetBottom();
    int32_t w = std::min(theInset, (r - l + 1) / 2), h = std::min(theInset, (b - t + 1) / 2);
    // The top and bottom edges take the full width and the sides what lies between. For 10 by 6
    // with a pen of 1, the inside is 8 by 4, the top and bottom rows are 10 by 1 and the sides 1
    // by 4.
    theOp->fillRect(QRect(l, t, r - l, h), theColor);
    if (b - t > h)
        theOp->fillRect(QRect(l, b - h, r - l, h), theColor);
    if (b - t > 2 * h) {
        theOp->fillRect(QRect(l, t + h, w, b - t - 2 * h), theColor);
        if (r - l > w)
            theOp->fillRect(QRect(r - w, t + h, w, b - t - 2 * h), theColor);
    }
}

void cDeviceContext::RoundRect(const cRect& theRect, int32_t theCornerWidth, int32_t theCornerHeight)
{
    cOperation theOp(*myPeer);
    if (!theOp || theRect.IsEmpty())
        return;
    ApplyRop2(*theOp, myPeer->myRop2);
    theOp->setPen(ToQPen(myPeer->myPen, myPeer->myRop2));
    theOp->setBrush(ToQBrush(myPeer->myBrush, myPeer->myRop2));
    // Qt's one-pixel outline reaches one past the right and bottom of its rectangle, so both
    // shrink by one to stay inside theRect. The corner sizes are whole ellipse diameters and Qt
    // wants radii, hence the halves.
    QRect theQRect = ToQRect(theRect).adjusted(0, 0, -1, -1);
    theOp->drawRoundedRect(theQRect, theCornerWidth / 2.0, theCornerHeight / 2.0);
}

void cDeviceContext::Ellipse(const cRect& theRect)
{
    cOperation theOp(*myPeer);
    if (!theOp || theRect.IsEmpty())
        return;
    ApplyRop2(*theOp, myPeer->myRop2);
    theOp->setPen(ToQPen(myPeer->myPen, myPeer->myRop2));
    theOp->setBrush(ToQBrush(myPeer->myBrush, myPeer->myRop2));
    theOp->drawEllipse(ToQRect(theRect).adjusted(0, 0, -1, -1));
}

void cDeviceContext::Polygon(std::span<const cPoint> thePoints)
{
    cOperation theOp(*myPeer);
    if (!theOp || thePoints.size() < 2)
        return;
    ApplyRop2(*theOp, myPeer->myRop2);
    QPolygon thePolygon;
    for (const cPoint& p : thePoints)
        thePolygon << QPoint(p.GetX(), p.GetY());
    theOp->setPen(ToQPen(myPeer->myPen, myPeer->myRop2));
    theOp->setBrush(ToQBrush(myPeer->myBrush, myPeer->myRop2));
    // Qt joins the last point to the first. Odd-even filling leaves areas that the outline
    // encloses twice unfilled, such as the middle of a five-pointed star drawn in one stroke.
    theOp->drawPolygon(thePolygon, Qt::OddEvenFill);
}

void cDeviceContext::Polyline(std::span<const cPoint> thePoints)
{
    if (thePoints.empty())
        return;
    // With a thin solid pen LineTo leaves out a segment's end point, which the next segment then
    // draws as its start, so joints are drawn once. The very last point stays undrawn, and the
    // current position ends on it.
    MoveTo(thePoints[0].GetX(), thePoints[0].GetY());
    for (size_t i = 1; i < thePoints.size(); ++i)
        LineTo(thePoints[i].GetX(), thePoints[i].GetY());
}

namespace {

// Windows' arc and pie: counter-clockwise along the ellipse in theRect from the ray to theStart
// to the ray to theEnd (Qt counts sixteenths of a degree the same way round).
void DrawArcShape(cDeviceContextPeer& thePeer, const cRect& theRect, const cPoint& theStart, const cPoint& theEnd,
                  bool theIsPie)
{
    cOperation theOp(thePeer);
    if (!theOp || theRect.IsEmpty())
        return;
    ApplyRop2(*theOp, thePeer.myRop2);
    QRectF theBounds(ToQRect(theRect).adjusted(0, 0, -1, -1));
    double theFrom = RayAngle(theBounds, theStart);
    double theSpan = RayAngle(theBounds, theEnd) - theFrom;
    // A start at 270 and an end at 90 give -180, which becomes 180 counter-clockwise. Equal rays
    // give 0, which becomes the whole ellipse.
    if (theSpan <= 0)
        theSpan += 360.0;
    int theStart16 = static_cast<int>(std::lround(theFrom * 16));
    int theSpan16 = static_cast<int>(std::lround(theSpan * 16));
    theOp->setPen(ToQPen(thePeer.myPen, thePeer.myRop2));
    if (!theIsPie) {
        theOp->drawArc(theBounds, theStart16, theSpan16);
        return;
    }
    theOp->setBrush(ToQBrush(thePeer.myBrush, thePeer.myRop2));
    theOp->drawPie(theBounds, theStart16, theSpan16);
}

}   // namespace

void cDeviceContext::Arc(const cRect& theRect, const cPoint& theStart, const cPoint& theEnd)
{
    DrawArcShape(*myPeer, theRect, theStart, theEnd, false);
}

void cDeviceContext::Pie(const cRect& theRect, const cPoint& theStart, const cPoint& theEnd)
{
    DrawArcShape(*myPeer, theRect, theStart, theEnd, true);
}

void cDeviceContext::FillRect(const cRect& theRect, const cBrush& theBrush)
{
    cOperation theOp(*myPeer, ToQRect(theRect));
    if (!theOp || theBrush.IsNull() || theRect.IsEmpty())
        return;
    // Source mode writes the colour as it is, so the mode chosen with SetROP2 does not affect this
    // fill.
    theOp->setCompositionMode(QPainter::CompositionMode_Source);
    theOp->fillRect(ToQRect(theRect), ToQColor(theBrush.GetColor()));
}

void cDeviceContext::FillRect(const cRect& theRect, COLORREF theColor)
{
    FillRect(theRect, cBrush(theColor));
}

void cDeviceContext::FillWithBackground(const cRect& theRect)
{
    FillRect(theRect, cBrush(myPeer->myBkColor));
}

void cDeviceContext::InvertRect(const cRect& theRect)
{
    cOperation theOp(*myPeer, ToQRect(theRect));
    if (!theOp || theRect.IsEmpty())
        return;
    // Inverting twice brings back the old pixels, so the same call marks and unmarks an area.
    theOp->setCompositionMode(QPainter::RasterOp_NotDestination);
    theOp->fillRect(ToQRect(theRect), Qt::white);
}

void cDeviceContext::Draw3DRect(const cRect& theRect, Border3D theKind)
{
    cOperation theOp(*myPeer, ToQRect(theRect));
    if (!theOp || theRect.IsEmpty())
        return;
    QColor theLight = ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT));
    QColor theDark = ToQColor(GetSysColor(COLOR_BTNSHADOW));
    if (theKind == Border3D::Sunken)
        std::swap(theLight, theDark);
    int32_t l = theRect.GetLeft(), t = theRect.GetTop(), r = theRect.GetRight(), b = theRect.GetBottom();
    theOp->setCompositionMode(QPainter::CompositionMode_Source);
    // The order settles the shared corners: the second pair is drawn last, so the top right and
    // bottom left pixels take its colour, which is light for Sunken and dark otherwise.
    theOp->fillRect(QRect(l, t, r - l, 1), theLight);
    theOp->fillRect(QRect(l, t, 1, b - t), theLight);
    theOp->fillRect(QRect(l, b - 1, r - l, 1), theDark);
    theOp->fillRect(QRect(r - 1, t, 1, b - t), theDark);
}

void cDeviceContext::DrawFocusRect(const cRect& theRect)
{
    cOperation theOp(*myPeer, ToQRect(theRect));
    if (!theOp || theRect.IsEmpty())
        return;
    // XOR with white inverts, so drawing the same rectangle again removes it. That needs each
    // pixel stored once: the sides start at t + 2 because the top row already holds (l, t), and a
    // rectangle one pixel wide or high skips the opposite edge.
    theOp->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    int32_t l = theRect.GetLeft(), t = theRect.GetTop(), r = theRect.GetRight() - 1, b = theRect.GetBottom() - 1;
    // Every other pixel of the border, each once.
    std::vector<QPoint> thePixels;
    for (int32_t x = l; x <= r; x += 2) {
        thePixels.emplace_back(x, t);
        if (b != t)
            thePixels.emplace_back(x, b);
    }
    for (int32_t y = t + 2; y < b; y += 2) {
        thePixels.emplace_back(l, y);
        if (r != l)
            thePixels.emplace_back(r, y);
    }
    for (const QPoint& p : thePixels)
        theOp->fillRect(QRect(p.x(), p.y(), 1, 1), Qt::white);
}

void cDeviceContext::BitBlt(int32_t theX, int32_t theY, int32_t theWidth, int32_t theHeight, const cDeviceContext& theSource,
                            int32_t theSourceX, int32_t theSourceY, uint32_t theRop)
{
    cOperation theOp(*myPeer, QRect(theX, theY, std::max(0, theWidth), std::max(0, theHeight)));
    if (!theOp || theWidth <= 0 || theHeight <= 0)
        return;
    QRect theTarget(theX, theY, theWidth, theHeight);
    // Operations that need no source are settled before theSource is looked at, so it does not
    // matter whether that context has an image.
    if (FillWithoutSource(*theOp, theTarget, theRop, myPeer->myBrush))
        return;
    if (!theSource.myPeer->myImage)
        return;
    // A copy first: the source may be this very image.
    QRect theFrom(theSourceX - theSource.myPeer->myOrigin.GetX(), theSourceY - theSource.myPeer->myOrigin.GetY(), theWidth, theHeight);
    QImage thePixels = theSource.myPeer->myImage->copy(theFrom);
    theOp->setCompositionMode(BlockMode(theRop));
    theOp->drawImage(theTarget.topLeft(), thePixels);
}

void cDeviceContext::DrawBitmap(const cBitmap& theBitmap, int32_t theX, int32_t theY, uint32_t theRop)
{
    cOperation theOp(*myPeer, QRect(QPoint(theX, theY), theBitmap.GetPeer().GetImage().size()));
    if (!theOp)
        return;
    const QImage& theImage = theBitmap.GetPeer().GetImage();
    // A plain copy keeps what lies under the bitmap's transparent pixels.
    theOp->setCompositionMode(theRop == SRCCOPY ? QPainter::CompositionMode_SourceOver : BlockMode(theRop));
    theOp->drawImage(QPoint(theX, theY), theImage);
}

void cDeviceContext::DrawPicture(const cPicture& thePicture, int32_t theX, int32_t theY)
{
    cOperation theOp(*myPeer);
    // A picture still being recorded through this context cannot be played into itself.
    if (!theOp || !thePicture.IsValid() || &thePicture == myPeer->myPicture)
        return;
    theOp->drawPicture(QPoint(theX, theY), thePicture.GetPeer().myPicture);
}

int32_t cDeviceContext::StretchDIBits(int32_t theX, int32_t theY, int32_t theWidth, int32_t theHeight, int32_t theSourceX,
                                      int32_t theSourceY, int32_t theSourceWidth, int32_t theSourceHeight,
                                      std::span<const uint8_t> theBits, std::span<const uint8_t> theInfo, uint16_t theUsage,
                                      uint32_t theRop)
{
    std::unique_ptr<cBitmap> theBitmap = cBitmap::FromDIB(theInfo, theBits, theUsage);
    cOperation theOp(*myPeer);
    // Target sizes may be negative, source sizes not. A size that rules out drawing answers 0;
    // otherwise the answer is the number of source lines.
    if (!theOp || theWidth == 0 || theHeight == 0 || theSourceWidth <= 0 || theSourceHeight <= 0)
        return 0;
    const QImage& theImage = theBitmap->GetPeer().GetImage();
    // The source origin of a bottom-up bitmap is its lower left corner.
    QRect theFrom(theSourceX, theImage.height() - theSourceY - theSourceHeight, theSourceWidth, theSourceHeight);
    QRect theTo(theX, theY, theWidth, theHeight);
    theOp->resetTransform();
    theOp->setCompositionMode(BlockMode(theRop));
    theOp->drawImage(theTo.normalized(), theImage.mirrored(theWidth < 0, theHeight < 0), theFrom);
    return theSourceHeight;
}

int cDeviceContext::Escape(int theEscape, std::span<const uint8_t> theData)
{
    // The first two bytes mark data this method understands, and four 16-bit words follow, ten
    // bytes in all; further bytes are ignored. Other escapes and other data answer 0.
    if (theEscape != kEscapeComment || theData.size() < 10 || theData[0] != 0x42 || theData[1] != 0x49)
        return 0;
    // Words are stored low byte first and are signed: 0x34 0x12 reads as 4660, and 0xFF 0xFF as
    // -1.
    auto Word = [&](size_t i) { return static_cast<int16_t>(theData[i] | (theData[i + 1] << 8)); };
    // A context that does not draw into a picture accepts the comment with 1 but has nowhere to
    // keep it.
    if (myPeer->myPicture)
        myPeer->myPicture->AddComment({Word(2), Word(4), Word(6), Word(8)});
    return 1;
}

int cDeviceContext::GetDeviceCaps(int theIndex) const
{
    // The screen size is asked for at each call; the other answers are fixed, and an index not
    // listed gives 0.
    switch (theIndex) {
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    default: return 0;
    }
}
