#pragma once
// zGridRowViewer: what a browser grid asks of the viewer that made it. The viewer owns the look of
// the rows (their templates and cells): it draws a row into a rectangle, says what a press inside
// a row means, knows the width of its widest row and the design's values the grid reads, and
// keeps the waiters the grid starts with its window. The grid is the viewer's pane; the viewer is
// the grid's supervisor, so the commands the grid sends itself and does not take go on to it.

#include "browsers/forward.h"

#include <cstdint>

class cDeviceContext;
class cPoint;
class cRect;
class zOID;
class zWaiter;

class zGridRowViewer {
public:
    // Actions a press in a row asks for.
    enum Action : uint16_t { kNoAction = 0, kExpand = 1, kCollapse = 2, kSelectOnly = 3, kExtend = 4, kToggle = 5 };
    // The design's defaults: the item's children and their count.
    static constexpr uint16_t kDefaultChildListAttribute = 46, kDefaultChildCountAttribute = 47;

    virtual ~zGridRowViewer() = default;

    virtual void DrawRow(cDeviceContext& theDC, zBrowserRow& theRow, const cRect& theRect) = 0;
    // The action of a press at thePoint (grid coordinates) with the MK_ flags, and whether the
    // row may be dragged from there (0 no, 1 yes, other values leave the drag source as it is).
    virtual void HitTestRow(zBrowserRow& theRow, const cRect& theRect, const cPoint& thePoint, uint16_t theFlags,
                            uint16_t* theAction, uint16_t* theDragFlag) = 0;
    virtual int32_t GetRowWidth() = 0;
    // ROWHEIGHT, CHILDLISTATTRIBUTE and CHILDCOUNTATTRIBUTE of the design.
    virtual int32_t GetRowHeight() = 0;
    virtual uint16_t GetChildListAttribute() { return kDefaultChildListAttribute; }
    virtual uint16_t GetChildCountAttribute() { return kDefaultChildCountAttribute; }
    // The viewer's window keeps the waiter with its others; the waiter the window keeps already
    // for theFolder, or null.
    virtual void KeepWaiter(zWaiter* theWaiter) { (void)theWaiter; }
    virtual zWaiter* FindWaiterFor(const zOID& theFolder) { (void)theFolder; return nullptr; }
};
