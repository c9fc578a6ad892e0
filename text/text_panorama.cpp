/*
 * Shows a text layout in a scrolling pane: painting, caret, scroll units, tabbed text and page
 * breaks meet here, while the layout decides where the lines lie. Many methods work without a
 * layout and then fall back on the base class or a plain default. The caret's state is split
 * between the caret object, its stored height and a flag shared by the whole program, which have
 * to change together. Font numbers flow one way: SetFontMetrics stores them in the font,
 * SetLineMetrics reads them back, and the scroll units follow from those.
 */
#include "text/text_panorama.h"

#include "platform/ui/device_context.h"
#include "text/font.h"
#include "text/position.h"
#include "text/select_text.h"
#include "text/text_layout.h"

#include <algorithm>

zTextPanorama::zTextPanorama(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry)
    : cPanorama(theEnclosure, theSupervisor, theGeometry)
{
}

// The caret object would go with its owner anyway, but the shared shown flag outlives the panorama
// and has to be cleared as well.
zTextPanorama::~zTextPanorama()
{
    DestroyCaret();
}

namespace {
// One caret for the program: whether the active text panorama's caret is shown.
bool theCaretShown = false;
} // namespace

// Scroll positions count units, so the coordinate is rounded down: 135 with a unit of 20 becomes
// position 6. A unit of 0 is raised to 1 before the division.
void zTextPanorama::ScrollToCoordinate(uint16_t theOrientation, int32_t theCoordinate)
{
    const int32_t theUnit = std::max(GetScrollUnit(theOrientation), 1);
    Scroll(theOrientation, SB_THUMBPOSITION, theCoordinate / theUnit);
}

// Needs a layout; the callers check for one first.
cPoint zTextPanorama::CaretPointOf(const zPosition& thePosition) const
{
    cPoint thePoint;
    myLayout->PositionToPoint(thePosition, thePoint);
    return ClampToDocument(thePoint);
}

// Starts from nothing each time, so the shown flag is false when the new caret is made. The caret
// is moved into place before it is shown, and stays hidden if there is a selection.
void zTextPanorama::CreateCaret()
{
    DestroyCaret();
    if (!myLayout)
        return;
    zPosition thePosition;
    myLayout->GetCaretPosition(thePosition);
    myCaretHeight = myLayout->GetLineHeightAt(thePosition);
    myCaret = std::make_unique<cCaret>(*this, myCaretWidth, myCaretHeight);
    myCaret->MoveTo(CaretPointOf(thePosition));
    ShowCaret(true);
}

void zTextPanorama::DestroyCaret()
{
    myCaret.reset();
    theCaretShown = false;
}

// A request to show is granted when there is no selection and no drag; otherwise it hides the
// caret, just as a request to hide does. Calling it with true therefore brings the caret in line
// with the current state.
void zTextPanorama::ShowCaret(bool theShow)
{
    if (!myCaret)
        return;
    uint32_t theStart = 0, theEnd = 0;
    const bool theSelection = myLayout && myLayout->GetSelectionOffsets(theStart, theEnd);
    // A drag keeps the caret hidden until its tracker goes.
    const bool theDragging = dynamic_cast<zSelectText*>(GetMouseAction()) != nullptr;
    if (theShow && !theSelection && !theDragging) {
        // Windows counts hide calls, and each one needs a show to undo it. The flag keeps the two
        // in pairs however often this method is called.
        if (!theCaretShown) {
            myCaret->Show();
            theCaretShown = true;
        }
    } else if (theCaretShown) {
        myCaret->Hide();
        theCaretShown = false;
    }
}

// Moves the caret to the layout's current position. A caret keeps the size it was made with, so a
// line of another height needs a new one.
void zTextPanorama::UpdateCaret()
{
    if (!myCaret || !myLayout)
        return;
    zPosition thePosition;
    myLayout->GetCaretPosition(thePosition);
    const int32_t theHeight = myLayout->GetLineHeightAt(thePosition);
    if (theHeight != myCaretHeight) {
        // Remembered here because the replacement starts hidden, and a caret that was hidden has
        // to stay so.
        const bool theWasShown = theCaretShown;
        myCaret.reset();
        theCaretShown = false;
        myCaretHeight = theHeight;
        myCaret = std::make_unique<cCaret>(*this, myCaretWidth, myCaretHeight);
        if (theWasShown)
            ShowCaret(true);
    }
    myCaret->MoveTo(CaretPointOf(thePosition));
}

// Does nothing without a caret, so a panorama that is not active does not gain one.
void zTextPanorama::RecreateCaret()
{
    if (myCaret)
        CreateCaret();
}

cPoint zTextPanorama::GetCaretPoint() const
{
    return myCaret ? myCaret->GetPosition() : cPoint(0, 0);
}

// Stores the measurements of the font as selected in this panorama's device context. The layout
// reads the first entry as the ascent of its lines.
void zTextPanorama::SetFontMetrics(zFont& theFont)
{
    cDeviceContext theDC(*this);
    cFontSelection theSelection(theDC, theFont);
    const cFontMetrics theMetrics = theFont.GetMetrics();
    theFont.myMetrics[0] = uint16_t(theMetrics.myAscent);
    theFont.myMetrics[1] = uint16_t(theMetrics.myDescent);
    theFont.myMetrics[2] = uint16_t(theMetrics.myInternalLeading);
    theFont.myMetrics[3] = uint16_t(theMetrics.myExternalLeading);
    // A width that measures 0 would divide the layout's estimate by zero.
    theFont.myMeasureValue = uint16_t(std::max<int16_t>(theDC.GetTextMetrics().tmAveCharWidth, 1));
    theFont.myReserved = uint16_t(theDC.GetLineHeight());
}

// Expects a font already filled in by SetFontMetrics. The scroll units are built from both values,
// so they are set last.
void zTextPanorama::SetLineMetrics(const zFont& theFont)
{
    myAverageCharWidth = std::max<uint16_t>(theFont.myMeasureValue, 1);
    myLineHeight = theFont.LineHeight();
    SetScrollUnits();
}

void zTextPanorama::SetScrollUnits()
{
    int32_t theUnit = myLineHeight;
    const int32_t theLines = myLayout ? int32_t(myLayout->GetLineCount()) : 0;
    const int32_t theHeight = GetDocumentHeight();
    // The vertical unit is the average line height, so one step moves about one line even with
    // mixed fonts: 1000 for 40 lines gives 25. Requiring more height than lines keeps the quotient
    // from being 0.
    if (theLines > 0 && theHeight > theLines) {
        theUnit = theHeight / theLines;
        const int32_t theVisible = GetVisibleRect().GetHeight();
        // A unit taller than the view would skip text at each step. With a view of 18, the 25
        // above becomes 18.
        if (theVisible > 0 && theVisible < theUnit)
            theUnit = theVisible;
    }
    cPanorama::SetScrollUnits(std::max<int32_t>(myAverageCharWidth, 1), std::max(theUnit, 1));
}

int32_t zTextPanorama::GetScrollRange(uint16_t theOrientation) const
{
    const int32_t theRange = cPanorama::GetScrollRange(theOrientation);
    const int32_t theUnit = GetScrollUnit(theOrientation);
    // The base counts the hidden part in whole units, rounded down: one more reaches the last
    // lines of a text whose hidden part is not a whole number of units.
    const int32_t theHidden = GetDocumentHeight() - GetVisibleRect().GetHeight();
    // With a document of 1010, a view of 300 and a unit of 20, 710 is hidden: 35 whole units and
    // 10 left over, so the range grows by one.
    if (theOrientation == SB_VERT && myLayout && theHidden > 0 && theUnit > 0 && theHidden % theUnit != 0)
        return theRange + 1;
    return theRange;
}

// Moves the stops left by theShift and drops those at or before it. Stops 40, 80 and 120 shifted
// by 50 become 30 and 70.
std::vector<int32_t> zTextPanorama::ShiftTabStops(std::span<const int32_t> theTabStops, int32_t theShift)
{
    std::vector<int32_t> theShifted;
    for (int32_t theStop : theTabStops)
        if (theStop > theShift)
            theShifted.push_back(theStop - theShift);
    return theShifted;
}

uint16_t zTextPanorama::MeasureTabbedText(cDeviceContext& theDC, std::string_view theText, int32_t theX, int32_t theTabOrigin,
                                          std::span<const int32_t> theTabStops) const
{
    if (theText.empty())
        return 0;
    // The extent call counts tabs from the start of the text it is given. For a piece that starts
    // right of the tab origin the stops are moved left by that distance, so the width matches what
    // DrawTabbedText produces.
    if (theX > theTabOrigin) {
        const std::vector<int32_t> theShifted = ShiftTabStops(theTabStops, theX - theTabOrigin);
        // The low word of the result is the width; the high word holds the height.
        return uint16_t(theDC.GetTabbedTextExtent(theText, theShifted) & 0xFFFF);
    }
    return uint16_t(theDC.GetTabbedTextExtent(theText, theTabStops) & 0xFFFF);
}

uint16_t zTextPanorama::DrawTabbedText(cDeviceContext& theDC, std::string_view theText, int32_t theX, int32_t theY,
                                       int32_t theTabOrigin, std::span<const int32_t> theTabStops) const
{
    if (theText.empty())
        return 0;
    cPoint thePoints[2] = {cPoint(theX, theY), cPoint(theTabOrigin, 0)};
    if (!theDC.LPtoDP(thePoints, 2))
        return 0;
    // Drawing takes the tab origin as an argument of its own, so the stops go in unshifted, unlike
    // in the measuring above.
    return uint16_t(theDC.TabbedTextOut(theX, theY, theText, theTabStops, theTabOrigin) & 0xFFFF);
}

// Keeps the top and the sides and moves the bottom. It goes through SetDocumentRect below and so
// gets the same protection for the caret.
void zTextPanorama::SetDocumentHeight(int32_t theHeight)
{
    cRect theRect = GetDocumentRect();
    theRect.SetBottom(theRect.GetTop() + theHeight);
    SetDocumentRect(1, theRect);
}

void zTextPanorama::SetDocumentRect(int theFlag, const cRect& theRect)
{
    // While the flag is set, AfterResize leaves the caret where it is, so a change of the
    // document's size does not place it by a layout still being worked on.
    myFlags |= SettingDocumentRect;
    cPanorama::SetDocumentRect(theFlag, theRect);
    myFlags &= uint16_t(~SettingDocumentRect);
}

void zTextPanorama::Draw(cDeviceContext& theDC, const cRect& theUpdateRect)
{
    if (!myLayout) {
        cPanorama::Draw(theDC, theUpdateRect);
        return;
    }
    // Paint widens the rectangle it is given, so it gets a copy.
    cRect theUpdate = theUpdateRect;
    myLayout->Paint(theUpdate, (myFlags & UnclippedDrawing) != 0);
}

cPoint zTextPanorama::ClampToDocument(const cPoint& thePoint) const
{
    const cRect theDocument = GetDocumentRect();
    // An empty document has no valid point, and its right edge minus 1 would fall below its left,
    // which std::clamp does not allow.
    if (theDocument.IsEmpty())
        return cPoint(0, 0);
    return cPoint(std::clamp(thePoint.GetX(), theDocument.GetLeft(), theDocument.GetRight() - 1),
                  std::clamp(thePoint.GetY(), theDocument.GetTop(), theDocument.GetBottom() - 1));
}

void zTextPanorama::InvalidateFrom(int32_t theY)
{
    cRect theVisible = GetVisibleRect();
    if (theY >= theVisible.GetBottom())
        return;
    theVisible.SetTop(std::max(theY, theVisible.GetTop()));
    Invalidate(theVisible, true);
}

cPoint zTextPanorama::ClampPageSize(const cPoint& thePageSize) const
{
    const cRect theVisible = GetVisibleRect();
    const cPoint theClamped = cPanorama::ClampPageSize(thePageSize);
    // A page is never larger than the view. The limit itself is at least 1, even when the view has
    // collapsed to nothing.
    return cPoint(std::min(theClamped.GetX(), std::max(theVisible.GetWidth(), 1)),
                  std::min(theClamped.GetY(), std::max(theVisible.GetHeight(), 1)));
}

int32_t zTextPanorama::NextPageTop(int32_t theTop, int32_t theHeight) const
{
    const int32_t theBottom = theTop + theHeight;
    if (!myLayout || myLayout->GetLineCount() == 0)
        return theBottom;
    zPosition thePosition;
    const int32_t theLineTop = myLayout->PointToLine(cPoint(0, theBottom), thePosition);
    const int32_t theLineBottom = theLineTop + myLayout->GetLineHeight(size_t(thePosition.myLineIndex));
    // The line at the page's bottom starts the next page when the page cuts it, unless it is
    // the page's only line (a line taller than a page goes on one page of its own).
    const int32_t theNext = theLineBottom > theBottom ? theLineTop : theLineBottom;
    return theNext > theTop ? theNext : theBottom;
}

int32_t zTextPanorama::GetPageCount(const cPoint& thePageSize) const
{
    const cPoint theSize = ClampPageSize(thePageSize);
    const int32_t theDocumentBottom = GetDocumentRect().GetBottom();
    int32_t theCount = 1;
    for (int32_t theTop = GetDocumentRect().GetTop(); theTop + theSize.GetY() < theDocumentBottom; ++theCount) {
        theTop = NextPageTop(theTop, theSize.GetY());
        if (theTop >= theDocumentBottom)
            break;
    }
    return theCount;
}

// Pages are numbered from 1. Their tops depend on the lines before them, so each call walks from
// the start with the same steps as GetPageCount.
cRect zTextPanorama::GetPageRect(int32_t thePage, const cPoint& thePageSize) const
{
    const cPoint theSize = ClampPageSize(thePageSize);
    const cRect theDocument = GetDocumentRect();
    int32_t theTop = theDocument.GetTop();
    for (int32_t thePageIndex = 1; thePageIndex < thePage; ++thePageIndex)
        theTop = NextPageTop(theTop, theSize.GetY());
    int32_t theBottom = theTop + theSize.GetY();
    if (myLayout && myLayout->GetLineCount() > 0) {
        const int32_t theNext = NextPageTop(theTop, theSize.GetY());
        // Ends the page where the next one starts, so a cut line is not shown on both. In the
        // example above page 2 runs from 100 to 200, not to 205.
        theBottom = std::min(theBottom, theNext);
    }
    return cRect(theDocument.GetLeft(), theTop, theDocument.GetLeft() + theSize.GetX(), theBottom).Intersection(theDocument);
}

void zTextPanorama::OnSizeChanged(int32_t theWidth, int32_t theHeight)
{
    // A size change raised while one is being handled, for instance by the layout's own work, is
    // ignored here.
    if (myFlags & Resizing)
        return;
    myFlags |= Resizing;
    try {
        cPanorama::OnSizeChanged(theWidth, theHeight);
        if (myLayout)
            myLayout->PaneResized();
    } catch (...) {
        // The flag has to be cleared on failure too, or each later size change would be ignored.
        myFlags &= uint16_t(~Resizing);
        throw;
    }
    myFlags &= uint16_t(~Resizing);
}

// The style menu added here is taken away again in OnDeactivated, and the caret lives between the
// same two calls.
void zTextPanorama::OnActivated()
{
    if (myLayout && myLayout->CanHaveCaret())
        CreateCaret();
    cPanorama::OnActivated();
    if (myLayout)
        myLayout->AddStyleMenu();
}

void zTextPanorama::OnDeactivated()
{
    DestroyCaret();
    cPanorama::OnDeactivated();
    if (myLayout)
        myLayout->RemoveStyleMenu();
}

void zTextPanorama::AfterResize()
{
    cCaretGuard theGuard(myCaret.get());
    cPanorama::AfterResize();
    const cRect theVisible = GetVisibleRect();
    const cRect theDocument = GetDocumentRect();
    // One and a half units of overshoot are allowed, 30 for a unit of 20. GetScrollRange can add a
    // last step that carries the view up to a unit past the end, and that must not count as out of
    // place.
    const int32_t theUnitY = 3 * GetScrollUnit(SB_VERT) / 2;
    const int32_t theUnitX = 3 * GetScrollUnit(SB_HORZ) / 2;
    const bool theBeforeOrigin = theVisible.GetTop() < 0 || theVisible.GetLeft() < 0;
    // A document shorter than the view naturally ends above the view's bottom, so it is left out
    // of this test.
    const bool thePastBottom = theDocument.GetHeight() > theVisible.GetHeight() &&
                               theDocument.GetBottom() + theUnitY < theVisible.GetBottom();
    const bool thePastRight = theDocument.GetWidth() > theVisible.GetWidth() &&
                              theDocument.GetRight() + theUnitX < theVisible.GetRight();
    if (theBeforeOrigin || thePastBottom || thePastRight) {
        ScrollToPoint(cPoint(std::max(theVisible.GetLeft(), 0), std::max(theVisible.GetTop(), 0)));
        InvalidateAll(true);
    }
    if (!(myFlags & SettingDocumentRect))
        UpdateCaret();
}

int zTextPanorama::OnMouseDown(const cPoint& thePoint, uint16_t theFlags)
{
    return myLayout ? myLayout->MouseDown(thePoint, theFlags) : cPanorama::OnMouseDown(thePoint, theFlags);
}

int zTextPanorama::OnDoubleClick(const cPoint& thePoint, uint16_t theFlags)
{
    if (!myLayout)
        return cPanorama::OnDoubleClick(thePoint, theFlags);
    myLayout->DoubleClick(thePoint, theFlags);
    return 1;
}

void zTextPanorama::BeginDragSelection(const zPosition& theCurrentEnd, const zPosition& theAnchor, uint16_t theMode)
{
    // While this tracker is the mouse action, ShowCaret keeps the caret hidden. Any mode other
    // than 0 is passed on as 1.
    SetMouseAction(std::make_unique<zSelectText>(*this, theCurrentEnd, theAnchor, theMode ? 1 : 0));
}
