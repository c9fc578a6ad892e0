#pragma once
// The panorama: a pane that shows a window onto a larger document, in 32-bit document
// coordinates. The document rectangle is the whole area; the visible rectangle is the part shown,
// as large as the client area, its top left at the document's top left plus the scroll position
// (in scroll units per axis). Scrolling moves the pixels by block copy and paints only what came
// into view. Device contexts and the paint work in document coordinates. In a scroller pane the
// scroller's bars show and set the position; elsewhere the program scrolls.
//
// Scroll codes are Windows': SB_LINEUP/SB_LINELEFT 0, SB_LINEDOWN/SB_LINERIGHT 1, SB_PAGEUP/
// SB_PAGELEFT 2, SB_PAGEDOWN/SB_PAGERIGHT 3, SB_THUMBPOSITION 4, SB_THUMBTRACK 5, SB_TOP/SB_LEFT 6,
// SB_BOTTOM/SB_RIGHT 7, SB_ENDSCROLL 8. Orientations: SB_HORZ 0, SB_VERT 1.

#include "platform/ui/pane.h"

#include <cstdint>

constexpr uint16_t SB_HORZ = 0;
constexpr uint16_t SB_VERT = 1;
constexpr uint16_t SB_LINEUP = 0;
constexpr uint16_t SB_LINELEFT = 0;
constexpr uint16_t SB_LINEDOWN = 1;
constexpr uint16_t SB_LINERIGHT = 1;
constexpr uint16_t SB_PAGEUP = 2;
constexpr uint16_t SB_PAGELEFT = 2;
constexpr uint16_t SB_PAGEDOWN = 3;
constexpr uint16_t SB_PAGERIGHT = 3;
constexpr uint16_t SB_THUMBPOSITION = 4;
constexpr uint16_t SB_THUMBTRACK = 5;
constexpr uint16_t SB_TOP = 6;
constexpr uint16_t SB_LEFT = 6;
constexpr uint16_t SB_BOTTOM = 7;
constexpr uint16_t SB_RIGHT = 7;
constexpr uint16_t SB_ENDSCROLL = 8;

constexpr uint16_t WM_HSCROLL = 0x0114;
constexpr uint16_t WM_VSCROLL = 0x0115;

class cPanorama : public cPane {
    OV_CLASS(cPanorama, cPane)

    // Page-scroll commands: 4 up, 5 down; 8 to the top, 9 to the bottom.
    static constexpr uint16_t kCmdPageUp = 4;
    static constexpr uint16_t kCmdPageDown = 5;
    static constexpr uint16_t kCmdScrollTop = 8;
    static constexpr uint16_t kCmdScrollBottom = 9;

    // In theEnclosure: a scroller pane (the first panorama made in it becomes the pane it scrolls;
    // with zero coordinates it fills the scroller's interior) or any view. theUnitX and theUnitY are the scroll
    // units in pixels (16 x 16 for most).
    cPanorama(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry,
              int32_t theUnitX = 16, int32_t theUnitY = 16);
    ~cPanorama() override;

    cScrollerPane* GetScroller() const;

    // Document and visible rectangles (document coordinates).
    cRect GetDocumentRect() const { return myDocument; }
    cRect GetVisibleRect() const;
    // Sets the document rectangle; theFlag 1 redraws. The scroll position is kept in range, the
    // bars follow, and OnExtentChanged tells the subclass.
    virtual void SetDocumentRect(int theFlag, const cRect& theRect);
    // The extent: the document's size from (0, 0) (with redraw).
    void SetExtent(int32_t theWidth, int32_t theHeight) { SetDocumentRect(1, cRect(0, 0, theWidth, theHeight)); }
    cRect GetExtent() const { return myDocument; }
    virtual void OnExtentChanged(const cRect& theDocument) { (void)theDocument; }

    // Scroll units and steps per orientation (SB_HORZ, SB_VERT).
    virtual void SetScrollUnits(int32_t theUnitX, int32_t theUnitY);
    int32_t GetScrollUnit(uint16_t theOrientation) const { return myUnit[Axis(theOrientation)]; }
    // The scroll step of one axis in pixels: that axis's unit.
    void SetScrollStep(uint16_t theOrientation, int32_t thePixels)
    {
        SetScrollUnits(theOrientation == SB_HORZ ? thePixels : myUnit[0], theOrientation == SB_HORZ ? myUnit[1] : thePixels);
    }
    // One further setting per axis (the program passes 1 and 0); kept, with no effect of its own.
    void SetScrollOption(uint16_t theOrientation, int16_t theFirst, int16_t theSecond)
    {
        myOption[Axis(theOrientation)][0] = theFirst;
        myOption[Axis(theOrientation)][1] = theSecond;
    }
    int16_t GetScrollOption(uint16_t theOrientation, int theWhich) const { return myOption[Axis(theOrientation)][theWhich ? 1 : 0]; }
    // The page step in units (0: the visible extent less one unit, at least one unit).
    void SetPageStep(uint16_t theOrientation, int32_t theUnits) { myPageStep[Axis(theOrientation)] = theUnits; }
    int32_t GetPageStep(uint16_t theOrientation) const;
    // The line step in units (1 by default).
    void SetLineStep(uint16_t theOrientation, int32_t theUnits) { myLineStep[Axis(theOrientation)] = theUnits < 1 ? 1 : theUnits; }
    int32_t GetLineStep(uint16_t theOrientation) const { return myLineStep[Axis(theOrientation)]; }
    // The largest scroll position in units: the part of the document beyond the visible extent,
    // in whole units (rounded down), never negative.
    virtual int32_t GetScrollRange(uint16_t theOrientation) const;
    int32_t GetScrollPosition(uint16_t theOrientation) const { return myPosition[Axis(theOrientation)]; }
    // A document point in scroll units from the document's top left (rounded down).
    cPoint PointToUnits(const cPoint& thePoint) const;

    // Scrolls to a position in units (clamped to the range); answers 1 when it moved.
    virtual int ScrollTo(uint16_t theOrientation, int32_t thePosition);
    // Scrolls so the document point is the visible rectangle's top left (as far as the range
    // allows); answers 1 when it moved.
    int ScrollToPoint(const cPoint& thePoint);
    // Scrolls by a scroll code (theThumb is the position for SB_THUMBPOSITION and SB_THUMBTRACK);
    // answers 1 when it moved.
    virtual int Scroll(uint16_t theOrientation, uint16_t theCode, int32_t theThumb = 0);
    // Called after every change of the scroll position.
    virtual void OnScrolled(uint16_t theOrientation, int32_t theOldPosition) { (void)theOrientation; (void)theOldPosition; }

    // The erase brush (the background brush unless set).
    void SetEraseBrush(const cBrush& theBrush) { myEraseBrush = theBrush; myHasEraseBrush = true; }
    cBrush GetEraseBrush() const { return myHasEraseBrush ? myEraseBrush : GetBackgroundBrush(); }
    int EraseBackground(cDeviceContext& theDC) override;

    // Pagination, for printing page by page: pages of thePageSize (width, height) follow each
    // other down from the document's top; page numbers start at 1. The base clamps a size to at
    // least one pixel, counts whole pages (at least one), cuts a page to the document and draws a
    // page with Draw, its top left at the context's origin.
    virtual cPoint ClampPageSize(const cPoint& thePageSize) const;
    virtual int32_t GetPageCount(const cPoint& thePageSize) const;
    virtual cRect GetPageRect(int32_t thePage, const cPoint& thePageSize) const;
    virtual void DrawPage(cDeviceContext& theDC, int32_t thePage, const cPoint& thePageSize);

    // The after-resize hook: the base keeps the position in range (the visible rectangle changes
    // with the size, the bars follow).
    virtual void AfterResize();

    cPoint LogicalToClient(const cPoint& thePoint) const override;
    cPoint ClientToLogical(const cPoint& thePoint) const override;

    // Commands 4, 5, 8 and 9 scroll vertically (1 when it moved); the rest go to the base.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    // WM_HSCROLL and WM_VSCROLL (code in the word, thumb position in the low long word).
    intptr_t HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord = 0) override;

protected:
    void OnSizeChanged(int32_t theWidth, int32_t theHeight) override;
    static int Axis(uint16_t theOrientation) { return theOrientation == SB_HORZ ? 0 : 1; }

private:
    friend class cScrollerPane;
    void ClampPosition();
    void UpdateBars();

    cRect myDocument;
    int32_t myUnit[2] = {16, 16};
    int32_t myPosition[2] = {0, 0};
    int32_t myPageStep[2] = {0, 0};
    int32_t myLineStep[2] = {1, 1};
    int16_t myOption[2][2] = {{0, 0}, {0, 0}};
    cBrush myEraseBrush;
    bool myHasEraseBrush = false;
};
