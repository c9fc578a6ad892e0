// The painting side of the text layout: lines drawn in the panorama in up to three pieces (before,
// inside and after the selection), and the measuring every layout step goes through.

#include "text/text_layout.h"

#include "platform/ui/device_context.h"
#include "text/font.h"
#include "text/text_panorama.h"

#include <algorithm>

// Reports no selection and leaves both offsets untouched, so a caller has to test the result
// before it reads them. With this answer DrawLine paints a line in one piece.
bool zTextLayout::GetSelectionOffsets(uint32_t&, uint32_t&) const
{
    return false;
}

// Takes the same path as drawing but stops before any painting, so a line is measured with the
// same font and tab stops that it is later drawn with. The vertical position passed as 0 has no
// effect on the result. Height and ascent are filled in even for empty text, whose width is 0.
uint16_t zTextLayout::MeasureText(const zPosition&, std::string_view theText, int32_t theX, int32_t theTabOrigin,
                                  uint16_t& theHeight, uint16_t& theAscent)
{
    return DrawOrMeasureText(theText, theX, 0, theTabOrigin, theHeight, theAscent, false, false);
}

// Without a font the height is 4 rather than 0, so text that cannot be measured still takes up
// some room.
uint16_t zTextLayout::GetFontLineHeight() const
{
    const zFont* theFont = GetTextFont();
    return theFont ? theFont->LineHeight() : 4;
}

// The fallback is 1, not 0, so the width stays usable as a step or a divisor.
uint16_t zTextLayout::GetAverageCharWidth() const
{
    const zTextPanorama* thePanorama = GetTextPanorama();
    return thePanorama ? thePanorama->GetAverageCharWidth() : 1;
}

int32_t zTextLayout::GetDocumentWidth() const
{
    const zTextPanorama* thePanorama = GetTextPanorama();
    return thePanorama ? thePanorama->GetDocumentWidth() : 0;
}

int32_t zTextLayout::GetDocumentHeight() const
{
    const zTextPanorama* thePanorama = GetTextPanorama();
    return thePanorama ? thePanorama->GetDocumentHeight() : 0;
}

void zTextLayout::SetDocumentHeight(int32_t theHeight)
{
    if (zTextPanorama* thePanorama = GetTextPanorama())
        thePanorama->SetDocumentHeight(theHeight);
}

// A band that is empty or upside down is ignored. The width is at least 1, because a document of
// width 0 would otherwise give an empty rectangle and nothing would be repainted.
void zTextLayout::InvalidateBand(int32_t theTop, int32_t theBottom)
{
    zTextPanorama* thePanorama = GetTextPanorama();
    if (thePanorama && theBottom > theTop)
        thePanorama->Invalidate(cRect(0, theTop, std::max(thePanorama->GetDocumentWidth(), 1), theBottom), false);
}

// Does both the measuring and the painting of one run of text, and returns its width. Height and
// ascent come from the font and are set before the early return, so an empty line still gets its
// proper height.
uint16_t zTextLayout::DrawOrMeasureText(std::string_view theText, int32_t theX, int32_t theY, int32_t theTabOrigin,
                                        uint16_t& theHeight, uint16_t& theAscent, bool theDraw, bool theSelected)
{
    zTextPanorama* thePanorama = GetTextPanorama();
    const zFont* theFont = GetTextFont();
    theHeight = GetFontLineHeight();
    theAscent = theFont ? theFont->myMetrics[0] : 0;
    if (!thePanorama || !theFont || theText.empty())
        return 0;
    cDeviceContext theDC(*thePanorama);
    // The font has to be selected before anything is measured. Being declared after the device
    // context, this object is also destroyed before it.
    cFontSelection theSelection(theDC, *theFont);
    // The width is needed when drawing too: it bounds the background filled behind the text.
    const uint16_t theWidth = thePanorama->MeasureTabbedText(theDC, theText, theX, theTabOrigin, myTabStops);
    if (!theDraw)
        return theWidth;
    const COLORREF theText_ = GetTextColor();
    COLORREF thePrevious = theDC.GetBkColor();
    if (theSelected) {
        // Has to come before the fill below, which then paints the highlight instead of the normal
        // background.
        thePrevious = theDC.SetBkColor(GetSelectionBackColor());
        // Black text, or text the colour of the highlight, would not show on it.
        const bool theUnreadable = theText_ == RGB(0, 0, 0) || theText_ == GetSelectionBackColor();
        theDC.SetTextColor(theUnreadable ? GetSelectionTextColor() : theText_);
    } else {
        theDC.SetTextColor(theText_);
    }
    // The fill covers the whole run, tab gaps included, at the full line height. The glyphs then
    // go on top in transparent mode, so they paint no background of their own over it.
    theDC.FillWithBackground(cRect(theX, theY, theX + theWidth, theY + theHeight));
    theDC.SetBkMode(TRANSPARENT);
    const uint16_t theDrawn = thePanorama->DrawTabbedText(theDC, theText, theX, theY, theTabOrigin, myTabStops);
    if (theSelected)
        theDC.SetBkColor(thePrevious);
    return theDrawn;
}

// Paints one line at theY and returns its height, which callers add to theY to reach the next
// line. A missing panorama or line gives 0.
int32_t zTextLayout::DrawLine(size_t theLine, int32_t theY)
{
    zTextPanorama* thePanorama = GetTextPanorama();
    const zLine* theEntry = LineAt(theLine);
    if (!thePanorama || !theEntry)
        return 0;
    zPosition thePosition;
    PositionOfLine(theLine, thePosition);
    // Offsets here count from the start of the whole text, as the selection's do, so they can be
    // compared directly and used to cut pieces out of GetCharacters.
    const uint32_t theStart = thePosition.myOffset;
    const uint32_t theEnd = theStart + theEntry->GetTextLength();
    const int32_t theHeight = theEntry->myHeight;
    const int32_t theLineX = LineX(theLine);
    // Tabs are counted from the paragraph's left margin, not from where a piece begins. That keeps
    // the second and third pieces on the tab stops they would have if the line were drawn whole.
    const int32_t theOrigin = LeftMargin(size_t(thePosition.myParagraphIndex));
    const std::string_view theText = GetCharacters();
    int32_t theX = theLineX;
    uint16_t theH, theA;
    // Draws one piece and moves theX to its end, where the next one starts, so the pieces must be
    // drawn from left to right. Empty pieces are skipped.
    auto theDraw = [&](uint32_t theFrom, uint32_t theTo, bool theSelected) {
        if (theTo > theFrom)
            theX += DrawOrMeasureText(theText.substr(theFrom, theTo - theFrom), theX, theY, theOrigin, theH, theA, true, theSelected);
    };
    uint32_t theSelectionStart = 0, theSelectionEnd = 0;
    // Both ranges exclude their end. For a line covering 10 to 20, a selection of 15 to 30 gives a
    // plain piece 10 to 15, a highlighted piece 15 to 20 and an empty third piece. A selection of
    // 20 to 25 leaves this line plain.
    if (GetSelectionOffsets(theSelectionStart, theSelectionEnd) && theSelectionStart != theSelectionEnd &&
        theSelectionStart < theEnd && theSelectionEnd > theStart) {
        const uint32_t theA_ = std::max(theSelectionStart, theStart);
        const uint32_t theB = std::min(theSelectionEnd, theEnd);
        theDraw(theStart, theA_, false);
        theDraw(theA_, theB, true);
        theDraw(theB, theEnd, false);
    } else {
        theDraw(theStart, theEnd, false);
    }
    // The text painted its own background, so what remains is the strip from its end to the view's
    // right edge and the one left of its start. This has to follow the drawing, since theX holds
    // the text's end only then.
    cDeviceContext theDC(*thePanorama);
    const cBrush theErase = thePanorama->GetEraseBrush();
    const cRect theVisible = thePanorama->GetVisibleRect();
    if (theVisible.GetRight() > theX)
        theDC.FillRect(cRect(theX, theY, theVisible.GetRight(), theY + theHeight), theErase);
    if (theLineX > 0)
        theDC.FillRect(cRect(0, theY, theLineX, theY + theHeight), theErase);
    return theHeight;
}

// Lays out what is about to be shown, widens theUpdate to take in the lines that moved, draws the
// lines it touches and clears the area around the text. The caller's rectangle is changed on the
// way.
void zTextLayout::Paint(cRect& theUpdate, bool theUnclipped)
{
    zTextPanorama* thePanorama = GetTextPanorama();
    if (!thePanorama)
        return;
    if (!CanPaintText()) {
        cDeviceContext theDC(*thePanorama);
        theDC.FillRect(thePanorama->GetVisibleRect(), thePanorama->GetEraseBrush());
        return;
    }
    // Read before the layout runs, because LayOutVisible can change the document's height.
    const int32_t theOldHeight = GetDocumentHeight();
    int32_t theTop = 0, theBottom = 0;
    if (LayOutVisible(theUpdate.GetBottom(), theTop, theBottom)) {
        if (GetDocumentHeight() == theOldHeight) {
            // Joins the band that was laid out to the area already due. An update of 100 to 200
            // and a band of 80 to 150 give 80 to 200.
            theUpdate.SetTop(std::min(theUpdate.GetTop(), theTop));
            theUpdate.SetBottom(std::max(theUpdate.GetBottom(), theBottom));
        } else {
            // The heights below changed: the whole view is repainted.
            const cRect theVisible = thePanorama->GetVisibleRect();
            theUpdate.SetTop(theVisible.GetTop());
            theUpdate.SetBottom(theVisible.GetBottom());
            // The update now reaches the bottom of the view, which can be lower than the first
            // call went, so the layout runs again to that depth. Its result is not needed, as the
            // whole view is being repainted anyway.
            LayOutVisible(theUpdate.GetBottom(), theTop, theBottom);
        }
    }
    cRect theArea = theUpdate.Intersection(thePanorama->GetDocumentRect());
    if (!theUnclipped)
        theArea = theArea.Intersection(thePanorama->GetVisibleRect());
    if (!theArea.IsEmpty() && !myLines.empty()) {
        zPosition theFirst, theLast;
        // The returned top can lie above the area when the area starts in the middle of a line.
        // Starting from it draws that line whole and in its place.
        int32_t theY = PointToLine(cPoint(0, theArea.GetTop()), theFirst);
        PointToLine(cPoint(0, theArea.GetBottom() - 1), theLast);
        for (size_t theLine = size_t(theFirst.myLineIndex); theLine <= size_t(theLast.myLineIndex); ++theLine)
            theY += DrawLine(theLine, theY);
    }
    // What lies right of the document and below the text.
    cDeviceContext theDC(*thePanorama);
    const cRect theVisible = thePanorama->GetVisibleRect();
    const int32_t theWidth = GetDocumentWidth();
    const int32_t theHeight = GetDocumentHeight();
    if (theVisible.GetRight() > theWidth)
        theDC.FillRect(cRect(theWidth, theVisible.GetTop(), theVisible.GetRight(), theVisible.GetBottom()), thePanorama->GetEraseBrush());
    // Stops at the document's width, as the strip right of it was cleared just above. The larger
    // of the two tops matters when the view starts below the end of the text.
    if (theVisible.GetBottom() > theHeight)
        theDC.FillRect(cRect(0, std::max(theHeight, theVisible.GetTop()), theWidth, theVisible.GetBottom()), thePanorama->GetEraseBrush());
}

// Draws the lines between two positions at once instead of invalidating them. The positions may
// come in either order.
void zTextLayout::RedrawRange(const zPosition& theFirst, const zPosition& theSecond)
{
    zPosition theFrom = std::min(theFirst, theSecond);
    zPosition theTo = theFirst < theSecond ? theSecond : theFirst;
    bool theBroke = false;
    for (size_t theIndex = size_t(theFrom.myParagraphIndex); theIndex <= size_t(theTo.myParagraphIndex); ++theIndex)
        if (theIndex < myParagraphs.size() && (myParagraphs[theIndex]->myFlags & zParagraph::NeedsBreaking)) {
            BreakParagraph(theIndex);
            theBroke = true;
        }
    if (theBroke) {
        // Breaking a paragraph can renumber the lines, so the line indices held in both positions
        // are stale. The offsets still hold, and the positions are worked out again from them.
        OffsetToPosition(theFrom.myOffset, theFrom, true);
        OffsetToPosition(theTo.myOffset, theTo, false);
    }
    int32_t theY = LineTop(size_t(theFrom.myLineIndex));
    for (size_t theLine = size_t(theFrom.myLineIndex); theLine <= size_t(theTo.myLineIndex) && theLine < myLines.size(); ++theLine)
        theY += DrawLine(theLine, theY);
}

// theLast may lie past the end and is cut back to the last line. The test on theFirst also catches
// an empty list, where the size minus 1 would wrap around.
void zTextLayout::InvalidateLines(size_t theFirst, size_t theLast)
{
    if (theFirst >= myLines.size())
        return;
    theLast = std::min(theLast, myLines.size() - 1);
    InvalidateBand(LineTop(theFirst), LineTop(theLast) + myLines[theLast]->myHeight);
}

// Moves the two offsets and leaves the paragraph and line indices as they are, so the caller has
// to know that the text before the position changed within the same paragraph. The sum is made in
// 64 bits so that a negative shift works: offset 10 with -3 gives 7.
void zTextLayout::ShiftPosition(zPosition& thePosition, int32_t theDelta)
{
    thePosition.myOffset = uint32_t(int64_t(thePosition.myOffset) + theDelta);
    thePosition.myOffsetInParagraph = uint16_t(thePosition.myOffsetInParagraph + theDelta);
}

int32_t zTextLayout::TopVisibleLine(zPosition& thePosition) const
{
    const zTextPanorama* thePanorama = GetTextPanorama();
    const int32_t theY = thePanorama ? std::max(thePanorama->GetVisibleRect().GetTop(), thePanorama->GetDocumentRect().GetTop()) : 0;
    return PointToLine(cPoint(0, theY), thePosition);
}

// The last visible row is one above the exclusive bottom edge. An empty view or document would
// make that -1, which is raised to 0.
int32_t zTextLayout::BottomVisibleLine(zPosition& thePosition) const
{
    const zTextPanorama* thePanorama = GetTextPanorama();
    const int32_t theY =
        thePanorama ? std::min(thePanorama->GetVisibleRect().GetBottom(), thePanorama->GetDocumentRect().GetBottom()) - 1 : 0;
    return PointToLine(cPoint(0, std::max(theY, 0)), thePosition);
}

void zTextLayout::FirstFullyVisibleLine(zPosition& thePosition) const
{
    const int32_t theTop = TopVisibleLine(thePosition);
    const zTextPanorama* thePanorama = GetTextPanorama();
    if (thePanorama && theTop < thePanorama->GetVisibleRect().GetTop() && size_t(thePosition.myLineIndex) + 1 < myLines.size())
        PositionOfLine(size_t(thePosition.myLineIndex) + 1, thePosition);
}

void zTextLayout::ScrollToCaret()
{
    zTextPanorama* thePanorama = GetTextPanorama();
    if (!thePanorama)
        return;
    zPosition theCaret;
    GetCaretPosition(theCaret);
    // Lines above the caret have to be laid out before its point means anything. If that changed
    // something, the caret's line is looked up again from its offset.
    if (LayOutThrough(size_t(std::max(theCaret.myParagraphIndex, 0))))
        OffsetToPosition(theCaret.myOffset, theCaret, true);
    cPoint thePoint;
    PositionToPoint(theCaret, thePoint);
    thePoint = thePanorama->ClampToDocument(thePoint);
    const zLine* theLine = LineAt(size_t(theCaret.myLineIndex));
    const int32_t theAscent = theLine ? theLine->myAscent : 0;
    const int32_t theHeight = theLine ? theLine->myHeight : GetFontLineHeight();
    cRect theVisible = thePanorama->GetVisibleRect();
    const int32_t theViewHeight = theVisible.GetHeight();
    auto theInView = [&](const cPoint& thePointInView) {
        return thePointInView.GetX() >= theVisible.GetLeft() && thePointInView.GetX() < theVisible.GetRight() &&
               thePointInView.GetY() >= theVisible.GetTop() && thePointInView.GetY() < theVisible.GetBottom();
    };
    // The caret counts as visible when both the top of its line and its baseline are in view, so a
    // line with just its lower edge cut off causes no scrolling.
    const cPoint theBaseline(thePoint.GetX(), thePoint.GetY() + theAscent);
    if (!theInView(thePoint) || !theInView(theBaseline)) {
        const int32_t theUnit = std::max(thePanorama->GetScrollUnit(SB_VERT), 1);
        bool theVertical = true;
        int32_t theTop = 0, theSlack = 0;
        if (thePoint.GetY() < theVisible.GetTop()) {
            theTop = thePoint.GetY() / theUnit * theUnit;
            theSlack = theTop + std::min(theHeight, theViewHeight) - thePoint.GetY();
        } else if (theBaseline.GetY() >= theVisible.GetBottom()) {
            // Puts the line's end at the bottom of the view, rounded down to a whole scroll unit.
            // With the line at 315, height 20, view height 200 and unit 20, 135 becomes 120, which
            // leaves 5 of the line in view.
            theTop = (thePoint.GetY() + theHeight - theViewHeight) / theUnit * theUnit;
            theSlack = theTop + theViewHeight - thePoint.GetY();
        } else {
            theVertical = false;
        }
        if (theVertical) {
            // Adds a unit when the rounding left less than half a line. In the example above 10 is
            // more than 5, so the top becomes 140 and the line, 315 to 335, fits in the view of
            // 140 to 340.
            if (std::min(theHeight / 2, theViewHeight) > theSlack)
                theTop += theUnit;
            if (theTop != theVisible.GetTop())
                thePanorama->ScrollToCoordinate(SB_VERT, theTop);
        }
        const int32_t theAverage = std::max<int32_t>(GetAverageCharWidth(), 1);
        if (thePoint.GetX() < theAverage) {
            thePanorama->Scroll(SB_HORZ, SB_LEFT);
        } else {
            // Pages sideways until an average character at the caret fits in the view. The view is
            // read afresh because the vertical scroll may have moved it.
            for (theVisible = thePanorama->GetVisibleRect();;) {
                if (thePoint.GetX() >= theVisible.GetLeft() && thePoint.GetX() + theAverage <= theVisible.GetRight())
                    break;
                thePanorama->Scroll(SB_HORZ, thePoint.GetX() < theVisible.GetLeft() ? SB_PAGELEFT : SB_PAGERIGHT);
                const cRect theAfter = thePanorama->GetVisibleRect();
                // A page that moved nothing means the end of the range is reached; without this
                // test the loop would not end.
                if (theAfter == theVisible)
                    break;
                theVisible = theAfter;
            }
        }
    }
    thePanorama->UpdateCaret();
}
