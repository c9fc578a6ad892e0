#pragma once
// The class library's pane: a child window that draws itself. Every pane keeps a backing image;
// device contexts paint into it at any time, and the peer's paint event runs the pane's paint for
// the invalid region and then shows the image. Invalidation follows Windows: invalid rectangles
// gather into one update region, an erase request sticks until the next paint, and the paint
// erases (EraseBackground, with the background brush) before it draws (Draw), clipped to the
// region; Update paints at once what is invalid.
//
// Placement: every constructor takes one geometry record, x, y, width and height in
// a unit, and a sizing mode per axis. The pane places itself in its enclosure's client area and
// places itself again whenever the enclosure changes size:
//   unit -1 or 0: pixels; 1: dialog units (of the fixed dialog font).
//   sizing 0 (fixed), 0x1 (position from the left or top edge), 0x10 (inside a border pane):
//       left = x, extent = width;
//   0x2 alone: x is the distance of the far edge from the enclosure's far edge:
//       left = E - x - width;
//   0x1 | 0x2: left = x, and width is the distance of the far edge from the enclosure's far edge:
//       right = E - width;
//   0x20 (with 0x1 or alone): the extent is width percent of the enclosure: extent = E * width / 100;
//   with 0x2 it is measured from the far edge as above.
// (E is the enclosure's client width or height.)
//
// Input: mouse messages arrive in HandleMessage in client pixels and reach the typed handlers in
// the pane's logical coordinates. While a mouse action is installed, the pane's mouse events go
// to it until the button is released; while the pane has a drag source, a press may start a drag.

#include "platform/core/rect.h"
#include "platform/ui/brush.h"
#include "platform/ui/colors.h"
#include "platform/ui/drop_target.h"
#include "platform/ui/font.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <memory>
#include <vector>

class cPanePeer;
struct cTemplateItem;

struct cPaneGeometry {
    enum Unit : int16_t { DefaultUnit = -1, Pixels = 0, DialogUnits = 1 };
    enum Sizing : uint16_t { Fixed = 0, FromStart = 0x1, FromEnd = 0x2, InBorder = 0x10, Ratio = 0x20 };

    int32_t myX = 0;
    int32_t myY = 0;
    int32_t myWidth = 0;
    int32_t myHeight = 0;
    int16_t myUnit = DefaultUnit;
    uint16_t myHorzSizing = Fixed;
    uint16_t myVertSizing = Fixed;
    uint32_t myStyle = WS_CHILD | WS_VISIBLE;
    // A windowless pane keeps its rectangle but has no window: it is never shown (a placeholder).
    bool myIsWindowless = false;

    // The pane's rectangle in pixels inside an enclosure client area of theWidth x theHeight.
    cRect Resolve(int32_t theEnclosureWidth, int32_t theEnclosureHeight) const;
};

class cPane : public cView, public cDropTarget {
    OV_CLASS(cPane, cView)

    // In theEnclosure (a pane or any view; null makes a top-level pane) with theSupervisor as the
    // command target for what the pane does not take (the enclosure when null).
    cPane(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry);
    // Four 32-bit coordinates (x, y, width, height), a unit and two sizing modes.
    cPane(cView* theEnclosure, int32_t theX, int32_t theY, int32_t theWidth, int32_t theHeight, int16_t theUnit,
          uint16_t theHorzSizing, uint16_t theVertSizing, cBureaucrat* theSupervisor);
    // From a window template's item: its rectangle, style and sizing modes; the owner supervises.
    explicit cPane(const cTemplateItem& theItem);
    // A pane built from window template theTemplateId in theEnclosure, at theRect (pixels; the
    // template's own rectangle when empty), with the template's controls built in it for
    // theOwner, which also supervises the pane. A missing or broken template throws the
    // resource error and builds nothing.
    cPane(cView* theEnclosure, uint16_t theTemplateId, cBureaucrat* theOwner, const cRect& theRect = cRect());
    ~cPane() override;

    const cPaneGeometry& GetGeometry() const { return myGeometry; }
    void SetGeometry(const cPaneGeometry& theGeometry);
    // Places the pane again from its geometry in its enclosure's current client area.
    void Place();
    // The bureaucrat that owns the pane (a viewer); null when none.
    cBureaucrat* GetOwner() const { return GetSupervisor(); }
    bool HasWindow() const { return !myGeometry.myIsWindowless; }
    // A windowless pane only keeps the state.
    void Show(int theState = 1) override;
    // Fits the pane's wanted size into theRect (adjusting it); answers whether it did. The base has
    // no wanted size and answers false.
    virtual bool FitWantedSize(cRect& theRect) { (void)theRect; return false; }

    // Rectangles: the frame rectangle (in the enclosure's client coordinates), the bounds (the
    // same, settable with a redraw flag) and the inner rectangle (the client area inside the
    // frame, in client coordinates).
    cRect GetFrameRect() const { return GetRect(); }
    cRect GetBounds() const { return GetRect(); }
    void SetBounds(const cRect& theRect, int theRedraw = 1) { SetRect(theRect, theRedraw); }
    virtual cRect GetInnerRect() const;
    // The frame: a line of the foreground colour of this thickness per axis (0: none).
    void SetFrameWidth(int16_t theHorizontal, int16_t theVertical);
    int16_t GetFrameWidth() const { return myFrameWidth; }
    int16_t GetFrameHeight() const { return myFrameHeight; }
    int16_t GetFrameThickness() const { return myFrameWidth > myFrameHeight ? myFrameWidth : myFrameHeight; }
    virtual void PaintFrame(cDeviceContext& theDC);
    void SetRect(const cRect& theRect, int theRepaint = 1) override;

    // Colours: the background (kColorNone: the pane erases nothing and what lies under it shows),
    // its brush, the foreground (frame and default text colour), the font of new contexts.
    void SetBackground(COLORREF theColor);
    COLORREF GetBackground() const { return myBackground; }
    cBrush GetBackgroundBrush() const { return cBrush(myBackground); }
    void SetForeground(COLORREF theColor) { myForeground = theColor; }
    COLORREF GetForeground() const { return myForeground; }
    void SetFont(const cFont& theFont) { myFont = theFont; }
    const cFont& GetFont() const { return myFont; }

    // Invalidation, in logical coordinates. The rectangle's right and bottom edges lie outside it.
    void Invalidate(const cRect& theRect, bool theErase = true);
    void InvalidateAll(bool theErase = true);
    void Validate(const cRect& theRect);
    void ValidateAll();
    // The update region's bounds in client coordinates (GetUpdateRect); empty when nothing is
    // invalid. theErase asks for the background to be erased now when an erase is pending.
    cRect GetUpdateRect(bool theErase = false);
    bool HasUpdateRegion() const;
    bool IsErasePending() const;
    // UpdateWindow: paints now what is invalid (nothing when nothing is).
    void Update();
    // Invalidates everything (erasing) and, when theMode is not 0, paints at once.
    void Repaint(int theMode = 1);
    // Redraw hold: while held, invalid parts wait; allowing again paints them later.
    void HoldRedraw();
    void AllowRedraw();
    bool IsRedrawHeld() const { return myRedrawHold > 0; }
    // Whether scrolling may move pixels by block copy rather than repaint (default yes).
    bool CanCopyPixels() const { return myCanCopyPixels; }
    void SetCanCopyPixels(bool theCanCopy) { myCanCopyPixels = theCanCopy; }
    // Moves the pixels of theRect (logical) by (theDX, theDY) with a block copy, clipped to the
    // client area; what was invalid inside the rectangle moves with its pixels. The caller
    // invalidates what the copy uncovered.
    void ScrollRect(const cRect& theRect, int32_t theDX, int32_t theDY);

    // Painting. OnPaint is the paint message: the base opens the paint context (BeginPaint), erases
    // when asked, draws the frame, calls Draw with the update rectangle (logical coordinates) and
    // closes the context; the backing image then holds the new drawing.
    virtual void OnPaint();
    virtual void Draw(cDeviceContext& theDC, const cRect& theUpdateRect);
    // Fills the rectangle theDC may draw in with the background brush; answers 1 (erased).
    virtual int EraseBackground(cDeviceContext& theDC);
    // Opens the paint context: clipped to the update region, which becomes valid; theErase says
    // whether an erase was pending (cleared now). The paint ends when the context is destroyed.
    std::unique_ptr<cDeviceContext> BeginPaint(bool* theErase = nullptr);
    // Fills theRect (logical) with the background brush in theDC.
    void EraseRect(cDeviceContext& theDC, const cRect& theRect);
    // Told by a paint that caught a failure of Draw (the rectangle it was drawing); a paint must
    // end without passing the failure on. The base does nothing.
    virtual void OnPaintFailed(const cRect& theRect) { (void)theRect; }
    // Draw objects are told after the pane has drawn (in the order attached); not owned.
    void AttachDrawObject(cDrawObject* theObject);
    void DetachDrawObject(cDrawObject* theObject);

    // Coordinates. Logical coordinates are the client's in a plain pane and the document's in a
    // panorama.
    virtual cPoint LogicalToClient(const cPoint& thePoint) const { return thePoint; }
    virtual cPoint ClientToLogical(const cPoint& thePoint) const { return thePoint; }
    cRect LogicalToClient(const cRect& theRect) const;
    cRect ClientToLogical(const cRect& theRect) const;
    // A client point or rectangle of this pane in the client coordinates of its enclosure.
    cPoint ClientToEnclosure(const cPoint& thePoint) const;
    cRect ClientToEnclosure(const cRect& theRect) const;
    // A client point of theFrom in the client coordinates of theTo.
    static cPoint ConvertPoint(const cView& theFrom, const cView& theTo, const cPoint& thePoint);
    cPoint ClientToScreen(const cPoint& thePoint) const;
    cPoint ScreenToClient(const cPoint& thePoint) const;

    // Pass-through queries; query 2 answers the caret width (1, a border's width).
    static constexpr uint16_t kQueryCaretWidth = 2;
    virtual intptr_t PaneQuery(uint16_t theQuery, intptr_t theArgument);
    // A notice passed to the pane; the base takes none (0).
    virtual intptr_t PaneNotify(uint16_t theNotice, intptr_t theArgument) { (void)theNotice; (void)theArgument; return 0; }
    // The first non-zero answer of the child panes' PaneQuery, in order; 0 when none answers.
    intptr_t QueryPanes(uint16_t theQuery, intptr_t theArgument);
    // The page measure the pane answers for two values; the base answers 1.
    virtual int32_t GetPageSize(uint16_t theFirst, uint16_t theSecond) { (void)theFirst; (void)theSecond; return 1; }

    // Focus. TakeFocus gives the pane the keyboard focus and answers 1; an override answering 0
    // never takes it (also not from the focus order).
    virtual int TakeFocus();
    // Moves the focus to the next (theForward) or previous field below this pane: the panes and
    // controls that take the focus, in tree order, starting after the one that has it. Past the
    // last one it goes on from the first when theWrap is not 0 and reports that in *theWrapped.
    // Answers 1 when the focus moved.
    int TabToNextField(bool theForward, int theWrap = 1, int* theWrapped = nullptr);
    // The notices of becoming and no longer being the pane that takes the keyboard input.
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}

    // Mouse: handlers get logical points and the MK_ flags; non-zero when handled.
    virtual int OnMouseDown(const cPoint& thePoint, uint16_t theFlags);
    virtual int OnMouseUp(const cPoint& thePoint, uint16_t theFlags);
    virtual int OnMouseMove(const cPoint& thePoint, uint16_t theFlags);
    virtual int OnDoubleClick(const cPoint& thePoint, uint16_t theFlags);
    virtual int OnRightMouseDown(const cPoint& thePoint, uint16_t theFlags);
    // Mouse capture: the pane gets the mouse events while it holds it.
    void SetCapture();
    static void ReleaseCapture();
    static cPane* GetCapture();
    bool HasCapture() const { return GetCapture() == this; }
    // The mouse-tracking action that takes the pane's mouse events while the button is held; the
    // pane owns it and destroys it after the release (or when another is installed).
    void SetMouseAction(std::unique_ptr<cMouseAction> theAction);
    cMouseAction* GetMouseAction() const { return myMouseAction.get(); }

    // Drag and drop of the program's own kind, inside the program.
    void SetDragSource(cDragDrop* theDrag) { myDragSource = theDrag; }   // not owned; null clears
    cDragDrop* GetDragSource() const { return myDragSource; }
    // The drag machinery asks the pane under the mouse (cDropTarget); the base refuses.
    int DragOver(const cPoint& thePoint, cDragDrop& theDrag) override;
    void DragLeave(cDragDrop& theDrag) override { (void)theDrag; }
    int Drop(const cPoint& thePoint, cDragDrop& theDrag) override;

    // The dispatch: the base's, plus WM_PAINT, WM_ERASEBKGND and the mouse messages.
    intptr_t HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord = 0) override;

    // One pixel of the backing image (client coordinates), RGB; kColorNone outside or where
    // nothing was drawn in a transparent pane.
    COLORREF GetImagePixel(int32_t theX, int32_t theY) const;

    cPanePeer& GetPanePeer() const { return *myPanePeer; }

protected:
    // Panes whose peer is made by a subclass: nothing is built until MakePeer.
    struct PeerLaterTag {};
    cPane(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry, PeerLaterTag);
    void MakePeer();

    void OnSize(int32_t theWidth, int32_t theHeight) override;
    void OnSetFocus(uint16_t theLostFocusHandle) override;
    void OnKillFocus() override;
    // Size changed: the backing image follows and the pane's children place themselves again.
    virtual void OnSizeChanged(int32_t theWidth, int32_t theHeight) { (void)theWidth; (void)theHeight; }

    // Moves the pixels of the client area by (theDX, theDY) with a block copy and invalidates what
    // came into view (erasing); without pixel copies everything is invalidated.
    void ScrollPixels(int32_t theDX, int32_t theDY);

private:
    friend class cPanePeer;
    friend class cDeviceContext;
    intptr_t DispatchMouse(uint16_t theMessage, uint16_t theFlags, const cPoint& theClientPoint);
    void PlaceChildren();
    // A hidden widget hears of its new size only when shown: the image follows at once.
    void SyncSize();

    cPanePeer* myPanePeer = nullptr;   // the view owns it
    cPaneGeometry myGeometry;
    std::unique_ptr<cMouseAction> myMouseAction;
    cDragDrop* myDragSource = nullptr;
    std::vector<cDrawObject*> myDrawObjects;   // not owned; each detaches itself
    cFont myFont;
    COLORREF myBackground = RGB(255, 255, 255);
    COLORREF myForeground = RGB(0, 0, 0);
    int myRedrawHold = 0;
    int16_t myFrameWidth = 0;
    int16_t myFrameHeight = 0;
    bool myCanCopyPixels = true;
};
