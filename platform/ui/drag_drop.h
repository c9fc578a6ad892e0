#pragma once
// Drag and drop of the program's own kind between its windows (in-process only: a drag never
// leaves the program's windows). A drag object is bound to the pane it starts from, which holds it
// as its drag source. The pane's mouse handling drives it: a press keeps the press point; a move
// of more than kDragDistance pixels with the button held starts the drag (BeginDrag); every move
// then finds the target under the mouse (the innermost view that is a cDropTarget: a pane, or a
// drop button of the program), tells the target it left DragLeave, asks the one under it DragOver
// and shows the cursor that GetCursor answers (null keeps the current one); the release drops on
// the target under the mouse when it accepted (Drop) and ends the drag.

#include "platform/core/object.h"
#include "platform/core/point.h"
#include "platform/ui/forward.h"

#include <cstdint>

class cDragDrop : public cObject {
    OV_CLASS(cDragDrop, cObject)

    static constexpr int32_t kDragDistance = 4;

    explicit cDragDrop(cPane& theOwner);
    ~cDragDrop() override;
    cDragDrop(const cDragDrop&) = delete;
    cDragDrop& operator=(const cDragDrop&) = delete;

    // The owner pane; null once it is gone (a drag object may outlive it).
    cPane* GetOwnerPane() const;
    cPane& GetOwner() const;   // only while the owner lives
    // The press point, in the owner's logical coordinates.
    cPoint GetPressPoint() const { return myPressPoint; }
    void SetPressPoint(const cPoint& thePoint) { myPressPoint = thePoint; myIsArmed = true; }
    bool IsDragging() const { return myIsDragging; }
    bool IsArmed() const { return myIsArmed; }
    // The target under the mouse during the drag (a view that is a cDropTarget) and whether it
    // accepted; null when none.
    cView* GetTarget() const;
    bool IsAccepted() const { return myIsAccepted; }

    // The drag begins at the press point; an override answering 0 refuses (no drag).
    virtual int BeginDrag(const cPoint& thePressPoint);
    // The library's drag start: begins the drag now, from the press point (the owner captures the
    // mouse). Answers 1 when a drag is in progress.
    int StartDrag(const cPoint& thePressPoint);
    // The cursor to show over thePoint (owner's coordinates) as the drag stands; null keeps the
    // current one. The base answers null.
    virtual cCursor* GetCursor(const cPoint& thePoint);
    // After the drop or the cancel; theDropped is the target's Drop answer (0 when none).
    virtual void EndDrag(int theDropped) { (void)theDropped; }
    // Ends a drag without dropping (tells the target it left).
    void CancelDrag();

    // The two mouse handlers the owner calls (owner's logical point, MK_ flags). Each does the
    // ordinary handling (arming, starting) or the drag handling; non-zero when they took the event.
    virtual int MouseMoved(const cPoint& thePoint, uint16_t theFlags);
    virtual int ButtonReleased(const cPoint& thePoint, uint16_t theFlags);

    // The innermost view of the program's windows under a screen point that is a drop target; the
    // innermost pane; null when none.
    static cView* FindTargetAt(const cPoint& theScreenPoint);
    static cPane* FindPaneAt(const cPoint& theScreenPoint);

private:
    void Track(const cPoint& thePoint);
    void Finish(int theDropped);

    uint16_t myOwnerHandle;
    cPoint myPressPoint;
    uint16_t myTargetHandle = 0;
    cPoint myCursorPoint;
    bool myIsArmed = false;
    bool myIsDragging = false;
    bool myIsAccepted = false;
};
