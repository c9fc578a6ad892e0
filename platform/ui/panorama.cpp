/*
 * The scroll position is held per axis in whole units, and the visible rectangle and both
 * coordinate conversions are derived from it. Scroll messages and page commands go to Scroll,
 * which turns a code into a position for ScrollTo; that moves the pixels, places the child panes,
 * updates the bars and calls OnScrolled. Changes of document, units or size go through
 * ClampPosition instead, which invalidates the whole pane if the position had to change. The page
 * methods cut the document into vertical slices and do not depend on the scroll position.
 */
#include "platform/ui/panorama.h"

#include "platform/ui/caret.h"
#include "platform/ui/device_context.h"
#include "platform/ui/pane_peer.h"
#include "platform/ui/scroller_pane.h"

#include <algorithm>

cPanorama::cPanorama(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry, int32_t theUnitX,
                     int32_t theUnitY)
    : cPane(theEnclosure, theSupervisor, theGeometry)
{
    // Units are divisors throughout, so they are kept at 1 or more.
    myUnit[0] = std::max(1, theUnitX);
    myUnit[1] = std::max(1, theUnitY);
    if (auto* theScroller = dynamic_cast<cScrollerPane*>(theEnclosure); theScroller && !theScroller->GetPane())
        theScroller->SetPane(this);
}

cPanorama::~cPanorama() = default;

cScrollerPane* cPanorama::GetScroller() const
{
    auto* theScroller = dynamic_cast<cScrollerPane*>(GetParent());
    // A further panorama in the same scroller gets null here and so leaves the bars alone.
    return theScroller && theScroller->GetPane() == this ? theScroller : nullptr;
}

cRect cPanorama::GetVisibleRect() const
{
    cRect theClient = GetClientRect();
    // With the document at 0, a unit of 16 and position 5, the left edge is 80. The rectangle may
    // reach past a document smaller than the client area.
    int32_t theLeft = myDocument.GetLeft() + myPosition[0] * myUnit[0];
    int32_t theTop = myDocument.GetTop() + myPosition[1] * myUnit[1];
    return cRect(theLeft, theTop, theLeft + theClient.GetWidth(), theTop + theClient.GetHeight());
}

void cPanorama::SetDocumentRect(int theFlag, const cRect& theRect)
{
    myDocument = theRect;
    // The position is brought into range first, so the bars and the hook see a valid one. If it
    // had to move, ClampPosition redraws even when theFlag is 0.
    ClampPosition();
    UpdateBars();
    OnExtentChanged(myDocument);
    if (theFlag)
        InvalidateAll(true);
}

void cPanorama::SetScrollUnits(int32_t theUnitX, int32_t theUnitY)
{
    // The visible rectangle keeps its place as well as the new units allow.
    cRect theVisible = GetVisibleRect();
    myUnit[0] = std::max(1, theUnitX);
    myUnit[1] = std::max(1, theUnitY);
    // A left edge of 80 with a new unit of 30 gives position 2, which is 60 pixels; with a new
    // unit of 8 it gives 10, and the edge stays at 80.
    myPosition[0] = std::max(0, (theVisible.GetLeft() - myDocument.GetLeft()) / myUnit[0]);
    myPosition[1] = std::max(0, (theVisible.GetTop() - myDocument.GetTop()) / myUnit[1]);
    ClampPosition();
    if (GetVisibleRect() != theVisible)
        InvalidateAll(true);
    UpdateBars();
}

int32_t cPanorama::GetPageStep(uint16_t theOrientation) const
{
    int theAxis = Axis(theOrientation);
    if (myPageStep[theAxis] > 0)
        return myPageStep[theAxis];
    cRect theClient = GetClientRect();
    int32_t theExtent = theAxis == 0 ? theClient.GetWidth() : theClient.GetHeight();
    // One unit of the old view stays visible after a page: a 400 pixel client with a unit of 16
    // gives 25 - 1 = 24.
    return std::max(1, theExtent / myUnit[theAxis] - 1);
}

int32_t cPanorama::GetScrollRange(uint16_t theOrientation) const
{
    int theAxis = Axis(theOrientation);
    cRect theClient = GetClientRect();
    int64_t theDocument = theAxis == 0 ? myDocument.GetWidth() : myDocument.GetHeight();
    int64_t theVisible = theAxis == 0 ? theClient.GetWidth() : theClient.GetHeight();
    // A document that fits cannot scroll. Otherwise 1000 pixels in a 400 pixel client with a unit
    // of 16 give 600 / 16 = 37.
    if (theDocument <= theVisible)
        return 0;
    return static_cast<int32_t>((theDocument - theVisible) / myUnit[theAxis]);
}

cPoint cPanorama::PointToUnits(const cPoint& thePoint) const
{
    auto Units = [](int64_t theOffset, int32_t theUnit) {
        // Integer division rounds toward zero, so negative offsets need their own formula to round
        // down: with a unit of 16, -1 and -16 give -1, and -17 gives -2.
        return static_cast<int32_t>(theOffset >= 0 ? theOffset / theUnit : -((-theOffset + theUnit - 1) / theUnit));
    };
    return cPoint(Units(static_cast<int64_t>(thePoint.GetX()) - myDocument.GetLeft(), myUnit[0]),
                  Units(static_cast<int64_t>(thePoint.GetY()) - myDocument.GetTop(), myUnit[1]));
}

int cPanorama::ScrollTo(uint16_t theOrientation, int32_t thePosition)
{
    int theAxis = Axis(theOrientation);
    // std::clamp needs an upper bound not below 0, so an override of GetScrollRange must never
    // answer a negative value.
    int32_t theNew = std::clamp(thePosition, 0, GetScrollRange(theOrientation));
    int32_t theOld = myPosition[theAxis];
    if (theNew == theOld)
        return 0;
    // Hidden during the block copy, so the copied pixels hold no caret.
    cCaret* theCaret = cCaret::GetCurrent();
    // Holds null when the caret is in another pane. The guard lasts until the return, so it also
    // covers the child panes and OnScrolled.
    cCaretGuard theGuard(theCaret && theCaret->GetPane() == this ? theCaret : nullptr);
    myPosition[theAxis] = theNew;
    // Scrolling forward moves the content back: from position 3 to 5 with a unit of 16 the shift
    // is -32. The product is 64-bit and is then limited to fit the 32-bit shift.
    int64_t thePixels = static_cast<int64_t>(theOld - theNew) * myUnit[theAxis];
    int32_t theShift = static_cast<int32_t>(std::clamp<int64_t>(thePixels, -0x40000000, 0x40000000));
    if (theAxis == 0)
        ScrollPixels(theShift, 0);
    else
        ScrollPixels(0, theShift);
    // Child panes sit in the document and move with it.
    for (cView* theChild : GetChildren())
        if (auto* thePane = dynamic_cast<cPane*>(theChild))
            thePane->Place();
    UpdateBars();
    // Called last, when position, child panes and bars already agree.
    OnScrolled(theOrientation, theOld);
    return 1;
}

int cPanorama::ScrollToPoint(const cPoint& thePoint)
{
    cPoint theUnits = PointToUnits(thePoint);
    int theMovedX = ScrollTo(SB_HORZ, theUnits.GetX());
    int theMovedY = ScrollTo(SB_VERT, theUnits.GetY());
    // Both axes are scrolled before the results are joined; a short-circuit test on the calls
    // would skip the vertical scroll whenever the horizontal one moved.
    return theMovedX | theMovedY;
}

int cPanorama::Scroll(uint16_t theOrientation, uint16_t theCode, int32_t theThumb)
{
    // Relative steps may overshoot either end; ScrollTo clamps the result.
    int32_t thePosition = GetScrollPosition(theOrientation);
    switch (theCode) {
    case SB_LINEUP: thePosition -= GetLineStep(theOrientation); break;
    case SB_LINEDOWN: thePosition += GetLineStep(theOrientation); break;
    case SB_PAGEUP: thePosition -= GetPageStep(theOrientation); break;
    case SB_PAGEDOWN: thePosition += GetPageStep(theOrientation); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: thePosition = theThumb; break;
    case SB_TOP: thePosition = 0; break;
    case SB_BOTTOM: thePosition = GetScrollRange(theOrientation); break;
    // SB_ENDSCROLL lands here and changes nothing.
    default: return 0;
    }
    return ScrollTo(theOrientation, thePosition);
}

int cPanorama::EraseBackground(cDeviceContext& theDC)
{
    cBrush theBrush = GetEraseBrush();
    // A null brush leaves the area as it is, yet the answer is still 1.
    if (!theBrush.IsNull())
        theDC.FillRect(theDC.GetClipRect(), theBrush);
    return 1;
}

cPoint cPanorama::ClampPageSize(const cPoint& thePageSize) const
{
    return cPoint(std::max(1, thePageSize.GetX()), std::max(1, thePageSize.GetY()));
}

int32_t cPanorama::GetPageCount(const cPoint& thePageSize) const
{
    // An override of ClampPageSize must keep the height positive, because it is the divisor below.
    int64_t theHeight = ClampPageSize(thePageSize).GetY();
    int64_t theDocument = std::max(0, myDocument.GetHeight());
    // Rounds up: a document 1000 high with pages of 300 gives 1299 / 300 = 4. An empty document
    // still counts one page.
    return static_cast<int32_t>(std::max<int64_t>(1, (theDocument + theHeight - 1) / theHeight));
}

cRect cPanorama::GetPageRect(int32_t thePage, const cPoint& thePageSize) const
{
    cPoint theSize = ClampPageSize(thePageSize);
    // Page numbers below 1 count as page 1. With pages of 300 from top 0, page 4 starts at 900.
    int64_t theTop = static_cast<int64_t>(myDocument.GetTop()) + static_cast<int64_t>(std::max(1, thePage) - 1) * theSize.GetY();
    // A page starting at or below the document's end is empty, which makes DrawPage draw nothing.
    if (theTop >= myDocument.GetBottom())
        return cRect();
    cRect thePageRect(myDocument.GetLeft(), static_cast<int32_t>(theTop), myDocument.GetLeft() + theSize.GetX(),
                      static_cast<int32_t>(std::min<int64_t>(theTop + theSize.GetY(), INT32_MAX)));
    // The last page is cut short: 900 to 1200 becomes 900 to 1000 in a document 1000 high.
    return thePageRect.Intersection(myDocument);
}

void cPanorama::DrawPage(cDeviceContext& theDC, int32_t thePage, const cPoint& thePageSize)
{
    cRect thePageRect = GetPageRect(thePage, thePageSize);
    if (thePageRect.IsEmpty())
        return;
    theDC.SetOrigin(thePageRect.GetTopLeft());
    theDC.SetClipRect(thePageRect);
    Draw(theDC, thePageRect);
}

void cPanorama::AfterResize()
{
    ClampPosition();
    UpdateBars();
}

cPoint cPanorama::LogicalToClient(const cPoint& thePoint) const
{
    // Both conversions use the current scroll position, so a converted point is out of date after
    // the next scroll.
    cRect theVisible = GetVisibleRect();
    return cPoint(thePoint.GetX() - theVisible.GetLeft(), thePoint.GetY() - theVisible.GetTop());
}

cPoint cPanorama::ClientToLogical(const cPoint& thePoint) const
{
    cRect theVisible = GetVisibleRect();
    return cPoint(thePoint.GetX() + theVisible.GetLeft(), thePoint.GetY() + theVisible.GetTop());
}

int cPanorama::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kCmdPageUp:
        // The 1 says that the command was taken; whether Scroll moved anything is not passed on.
        Scroll(SB_VERT, SB_PAGEUP);
        return 1;
    case kCmdPageDown:
        Scroll(SB_VERT, SB_PAGEDOWN);
        return 1;
    case kCmdScrollTop:
        Scroll(SB_VERT, SB_TOP);
        return 1;
    case kCmdScrollBottom:
        Scroll(SB_VERT, SB_BOTTOM);
        return 1;
    default:
        return cPane::HandleCommand(theCommand, theArgument, theWord);
    }
}

intptr_t cPanorama::HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord)
{
    // The thumb is read as a signed 16-bit value: 0xFFFF arrives as -1, which ScrollTo clamps to
    // 0.
    if (theMessage == WM_HSCROLL || theMessage == WM_VSCROLL)
        return Scroll(theMessage == WM_HSCROLL ? SB_HORZ : SB_VERT, theWParam, static_cast<int16_t>(theLParam & 0xFFFF));
    return cPane::HandleMessage(theMessage, theWParam, theLParam, theWord);
}

void cPanorama::OnSizeChanged(int32_t theWidth, int32_t theHeight)
{
    cPane::OnSizeChanged(theWidth, theHeight);
    AfterResize();
}

// Both axes are settled before a single redraw. If the range shrinks to 10, position 20 becomes
// 10; a position still in range causes no redraw.
void cPanorama::ClampPosition()
{
    bool hasMoved = false;
    for (uint16_t theOrientation : {SB_HORZ, SB_VERT}) {
        int theAxis = Axis(theOrientation);
        int32_t theClamped = std::clamp(myPosition[theAxis], 0, GetScrollRange(theOrientation));
        if (theClamped != myPosition[theAxis]) {
            myPosition[theAxis] = theClamped;
            hasMoved = true;
        }
    }
    if (!hasMoved)
        return;
    InvalidateAll(true);
    for (cView* theChild : GetChildren())
        if (auto* thePane = dynamic_cast<cPane*>(theChild))
            thePane->Place();
}

void cPanorama::UpdateBars()
{
    // Outside a scroller there are no bars to update.
    if (cScrollerPane* theScroller = GetScroller())
        theScroller->SyncBars();
}
