#pragma once
// What the drag machinery asks of the view under the mouse: every pane is one, and a control of
// the program's own (a drop button) can be one by deriving from it too. Points are the target's
// logical coordinates (a pane's) or its client coordinates (any other view).

#include "platform/core/point.h"
#include "platform/ui/forward.h"

class cDropTarget {
public:
    virtual ~cDropTarget() = default;

    // Non-zero accepts a drop here.
    virtual int DragOver(const cPoint& thePoint, cDragDrop& theDrag) { (void)thePoint; (void)theDrag; return 0; }
    virtual void DragLeave(cDragDrop& theDrag) { (void)theDrag; }
    // The drop; the answer goes to the drag's EndDrag.
    virtual int Drop(const cPoint& thePoint, cDragDrop& theDrag) { (void)thePoint; (void)theDrag; return 0; }
};
