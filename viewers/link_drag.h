#pragma once
// zLinkDrag: dragging a link out of its pane. What travels is the link viewer's command target,
// a zOIDObject of the link's target and the item the link is shown in, made when the drag begins;
// a link without a target does not drag.

#include "platform/ui/drag_drop.h"

#include <memory>

class zLinkPane;
class zOIDObject;

class zLinkDrag : public cDragDrop {
    OV_CLASS(zLinkDrag, cDragDrop)

    explicit zLinkDrag(zLinkPane& theOwner);
    ~zLinkDrag() override;

    int BeginDrag(const cPoint& thePressPoint) override;
    void EndDrag(int theDropped) override;
    // What the drag carries while it is in progress; null otherwise.
    const zOIDObject* GetDragObject() const { return myObject.get(); }

private:
    zLinkPane* myPane;
    std::unique_ptr<zOIDObject> myObject;
};
