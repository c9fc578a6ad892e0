/*
 * Makes the dragged object in BeginDrag before the base class starts the drag, and frees it in
 * EndDrag after the base class's own EndDrag.
 */
#include "viewers/link_drag.h"

#include "documents/oid_object.h"
#include "viewers/link_pane.h"
#include "viewers/link_viewer.h"

zLinkDrag::zLinkDrag(zLinkPane& theOwner) : cDragDrop(theOwner), myPane(&theOwner) {}

zLinkDrag::~zLinkDrag() = default;

int zLinkDrag::BeginDrag(const cPoint& thePressPoint)
{
    if (!GetOwnerPane())
        return 0;
    std::unique_ptr<cObject> theTarget = myPane->GetViewer().NewItemCommandTarget();
    auto* theObject = dynamic_cast<zOIDObject*>(theTarget.get());
    if (!theObject)
        return 0;
    // The cast succeeded, so release and reset move one object between owners.
    theTarget.release();
    myObject.reset(theObject);
    return cDragDrop::BeginDrag(thePressPoint);
}

void zLinkDrag::EndDrag(int theDropped)
{
    cDragDrop::EndDrag(theDropped);
    myObject.reset();
}
