#pragma once
// The layout of a plain text viewer: the text cut into paragraphs at each CR, each paragraph
// broken into lines that fit the available width, and the conversions between offsets,
// positions and points that painting, the caret and the mouse use.
//
// Layout is lazy: every paragraph first gets an estimate (pieces of the estimated characters per
// line, in the font's line height), and is broken properly only when it is painted, needed for
// the caret, or the width changes. No y coordinate is stored: tops are sums of paragraph heights,
// then of line heights within one paragraph.
//
// The viewer derives from this and answers the characters, the paragraph styling, its font and
// its panorama; all measuring and drawing goes through DrawOrMeasureText, which the styled
// viewers replace, and tests replace MeasureText and the panorama's figures alone.

#include "text/line.h"
#include "text/paragraph.h"
#include "text/position.h"
#include "text/forward.h"

#include "platform/ui/colors.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class cDeviceContext;
class cPoint;
class cRect;
class zTextPanorama;

class zTextLayout {
public:
    enum Direction : uint16_t { Backward = 0, Forward = 1 };
    static constexpr uint16_t kDefaultTabInterval = 36;

    virtual ~zTextLayout();

    // What the viewer answers.
    virtual std::string_view GetCharacters() const = 0;
    virtual zParagraphStyling* GetParagraphStylingAt(size_t theParagraph) const = 0;
    virtual zTextPanorama* GetTextPanorama() const { return nullptr; }
    virtual const zFont* GetTextFont() const { return nullptr; }
    // The colour of the text styling's colour number.
    virtual COLORREF GetTextColor() const { return RGB(0, 0, 0); }
    // The selection's two offsets; false when nothing is selected.
    virtual bool GetSelectionOffsets(uint32_t& theStart, uint32_t& theEnd) const;
    // The caret's place (the selection's end it stands at); offset 0 when there is none.
    virtual void GetCaretPosition(zPosition& thePosition) const { OffsetToPosition(0, thePosition, true); }
    // The caret's height at a position: the font's line height in a plain text.
    virtual uint16_t GetLineHeightAt(const zPosition& thePosition) const { (void)thePosition; return GetFontLineHeight(); }
    // Ready (text loaded and laid out) and consistent: painting draws the text only then.
    virtual bool CanPaintText() const { return true; }
    // Width of the text drawn from x with the tab stops relative to theTabOrigin; the line height
    // and the ascent of the font go to the outputs.
    virtual uint16_t MeasureText(const zPosition& thePosition, std::string_view theText, int32_t theX, int32_t theTabOrigin,
                                 uint16_t& theHeight, uint16_t& theAscent);
    virtual uint16_t GetFontLineHeight() const;
    virtual uint16_t GetAverageCharWidth() const;
    virtual int32_t GetDocumentWidth() const;
    virtual int32_t GetDocumentHeight() const;
    virtual void SetDocumentHeight(int32_t theHeight);
    // A band of the document needs repainting.
    virtual void InvalidateBand(int32_t theTop, int32_t theBottom);
    virtual bool CanBreakAfter(uint32_t theOffset) const { (void)theOffset; return false; }
    // A paragraph is about to be broken into lines again: what stood on its lines may move.
    virtual void WillBreakParagraph(size_t theParagraph) { (void)theParagraph; }
    virtual std::unique_ptr<zParagraph> NewParagraphObject(uint16_t theStart, uint16_t theLength);
    // The panorama's notices: its size changed; whether its caret may exist (a ready, editable
    // viewer); it became or stopped being the active pane.
    virtual void PaneResized() {}
    virtual bool CanHaveCaret() const { return false; }
    virtual void AddStyleMenu() {}
    virtual void RemoveStyleMenu() {}
    // The mouse, as the panorama delivers it (document points, MK_ flags); non-zero when taken.
    virtual int MouseDown(const cPoint& thePoint, uint16_t theFlags) { (void)thePoint; (void)theFlags; return 0; }
    virtual void DoubleClick(const cPoint& thePoint, uint16_t theFlags) { (void)thePoint; (void)theFlags; }
    // The selection a drag sets; a layout without a selection ignores it.
    virtual void SetSelection(const zPosition& theA, const zPosition& theB, bool theRepaint, bool theCaretAtStart)
    {
        (void)theA; (void)theB; (void)theRepaint; (void)theCaretAtStart;
    }
    // The selection's ends found again from their offsets, after lines were broken.
    virtual void ResyncSelection() {}
    // The position under a point of the document (PointToPosition without its x).
    void PositionAtPoint(const cPoint& thePoint, zPosition& thePosition);

    uint32_t GetTextLength() const { return uint32_t(GetCharacters().size()); }
    const zParagraphList& GetParagraphs() const { return myParagraphs; }
    zParagraph* ParagraphAt(size_t theIndex) const { return theIndex < myParagraphs.size() ? myParagraphs[theIndex].get() : nullptr; }
    zLine* LineAt(size_t theIndex) const { return theIndex < myLines.size() ? myLines[theIndex].get() : nullptr; }
    size_t GetLineCount() const { return myLines.size(); }
    uint16_t GetCharsPerLine() const { return myCharsPerLine; }
    uint16_t GetTabInterval() const { return myTabInterval; }
    const std::vector<int32_t>& GetTabStops() const { return myTabStops; }
    bool IsLayoutInProgress() const { return myLayoutInProgress; }

    // Character classes.
    static bool IsBlank(uint8_t theChar) { return theChar == 32 || theChar == 13 || theChar == 9 || theChar == 160; }
    static bool IsBreak(uint8_t theChar) { return IsBlank(theChar) || theChar == 1; }
    static bool IsInsertableChar(uint8_t theChar);
    bool IsBlankChar(uint32_t theOffset) const;
    bool IsBreakChar(uint32_t theOffset) const;
    bool IsCRAt(uint32_t theOffset) const;
    // The nearest character of the set (or not of it) at or beyond theOffset in theDirection,
    // not passing theLimit; -1 when there is none.
    int64_t FindBlank(int64_t theOffset, uint16_t theDirection, int64_t theLimit) const;
    int64_t FindBreakChar(int64_t theOffset, uint16_t theDirection, int64_t theLimit) const;
    int64_t SkipBlanks(int64_t theOffset, uint16_t theDirection, int64_t theLimit) const;
    int64_t SkipBreakChars(int64_t theOffset, uint16_t theDirection, int64_t theLimit) const;
    // The next word in theDirection within [theLow, theHigh).
    bool WordBounds(int64_t theOffset, int64_t theLow, int64_t theHigh, int64_t& theStart, int64_t& theEnd,
                    uint16_t theDirection) const;
    bool WordAt(uint32_t theOffset, int64_t& theStart, int64_t& theEnd) const;
    bool MoveByWord(uint32_t& theOffset, uint16_t theDirection) const;
    bool HasNonBlank(size_t theParagraph) const;
    bool HasNonBlankIn(uint32_t theStart, uint16_t theLength) const;

    // Paragraphs and lines.
    void BuildParagraphs();
    void RebuildLayout(bool theKeepParagraphs = false);
    void EstimateLines(size_t theParagraph, size_t theFirstLine);
    uint16_t AvailableWidth(size_t theParagraph, bool theFirstLine) const;
    int32_t StartX(size_t theParagraph, bool theFirstLine) const;
    // The offsets of the break characters of a paragraph, in order, for breaking its lines.
    using BreakIndex = std::vector<uint32_t>;
    BreakIndex IndexBreaks(uint32_t theStart, uint16_t theLength) const;
    void BreakLine(size_t theParagraph, uint32_t theParagraphStart, uint16_t theLineStart, uint16_t theWidth,
                   const BreakIndex& theBreaks, int32_t& theX, uint16_t& theLength, uint16_t& theVisible,
                   uint16_t& theMeasured, uint16_t& theHeight, uint16_t& theAscent);
    void BreakParagraph(size_t theParagraph);
    // Breaks the paragraph's lines again from the line before theLine on, after an edit that
    // left the lines covering the paragraph; stops at the first line from theLine on that keeps
    // its place. Answers the first and last lines it changed, and the paragraph's height.
    void RebreakFromLine(size_t theParagraph, size_t theLine, size_t& theFirstChanged, size_t& theLastChanged,
                         int32_t& theHeight);
    // Breaks the marked paragraphs from the top down to theBottom; answers whether any was, with
    // the band they cover.
    bool LayOutVisible(int32_t theBottom, int32_t& theTop, int32_t& theBandBottom);
    bool LayOutThrough(size_t theParagraph);
    void RecomputeWrapParameters();
    void RewrapAll();
    void MarkUpdated() { myIsUpdated = true; }

    // Sums over the lists.
    int32_t SumOfHeights() const;
    uint32_t ParagraphStart(size_t theParagraph) const;
    size_t FirstLineOf(size_t theParagraph) const;
    size_t ParagraphOfLine(size_t theLine) const;
    int32_t ParagraphTop(size_t theParagraph) const;
    int32_t LineTop(size_t theLine) const;
    int32_t LineX(size_t theLine) const;

    // Offsets, positions and points.
    void OffsetToPosition(uint32_t theOffset, zPosition& thePosition, bool theNextLine) const;
    void PositionToPoint(const zPosition& thePosition, cPoint& thePoint);
    int32_t PointToParagraph(const cPoint& thePoint, zPosition& thePosition) const;
    int32_t PointToLine(const cPoint& thePoint, zPosition& thePosition) const;
    int32_t PointToPosition(const cPoint& thePoint, zPosition& thePosition, int32_t& theX);
    void PositionOfLine(size_t theLine, zPosition& thePosition) const;
    void PositionOfParagraph(size_t theParagraph, zPosition& thePosition) const;
    uint16_t GetLineHeight(size_t theLine) const;
    // Adds theDelta to the offset and the offset in the paragraph; paragraph and line stay.
    static void ShiftPosition(zPosition& thePosition, int32_t theDelta);
    // The lines at the top and bottom edges of the visible part of the document (answering
    // their tops), and the first line whose top is in view.
    int32_t TopVisibleLine(zPosition& thePosition) const;
    int32_t BottomVisibleLine(zPosition& thePosition) const;
    void FirstFullyVisibleLine(zPosition& thePosition) const;
    // Scrolls the panorama so that the caret's line is in view, the view's top on a whole unit.
    void ScrollToCaret();
    uint16_t MeasureRange(const zPosition& thePosition, uint32_t theEnd, int32_t theX, int32_t theTabOrigin,
                          uint16_t& theHeight, uint16_t& theAscent);

    // Painting: only the lines that meet the update rectangle, each erasing only the parts of its
    // band that carry no text.
    static COLORREF GetSelectionBackColor() { return GetSysColor(COLOR_HIGHLIGHT); }
    static COLORREF GetSelectionTextColor() { return GetSysColor(COLOR_HIGHLIGHTTEXT); }
    void Paint(cRect& theUpdate, bool theUnclipped);
    int32_t DrawLine(size_t theLine, int32_t theY);
    virtual uint16_t DrawOrMeasureText(std::string_view theText, int32_t theX, int32_t theY, int32_t theTabOrigin, uint16_t& theHeight,
                               uint16_t& theAscent, bool theDraw, bool theSelected);
    void RedrawRange(const zPosition& theFirst, const zPosition& theSecond);
    void InvalidateLines(size_t theFirst, size_t theLast);

protected:
    uint16_t LeftMargin(size_t theParagraph) const;
    // Where a paragraph stands: its first character, its first line and its top.
    struct Place {
        uint32_t myStart = 0;
        size_t myFirstLine = 0;
        int32_t myTop = 0;
    };
    void BreakParagraphAt(size_t theParagraph, const Place& thePlace);

    zParagraphList myParagraphs;
    std::vector<std::unique_ptr<zLine>> myLines;
    uint16_t myCharsPerLine = 1;
    uint16_t myTabInterval = kDefaultTabInterval;
    std::vector<int32_t> myTabStops;
    bool myLayoutInProgress = false;
    bool myIsUpdated = false;
};
