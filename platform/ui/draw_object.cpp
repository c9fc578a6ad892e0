/*
 * Attaches the object to its pane for its lifetime; the handle lookup lets it outlive the pane.
 */
#include "platform/ui/draw_object.h"

#include "platform/ui/pane.h"

cDrawObject::cDrawObject(cPane& thePane) : myPaneHandle(thePane.GetHandle())
{
    thePane.AttachDrawObject(this);
}

cDrawObject::~cDrawObject()
{
    if (cPane* thePane = GetPane())
        thePane->DetachDrawObject(this);
}

cPane* cDrawObject::GetPane() const
{
    return dynamic_cast<cPane*>(cView::FromHandle(myPaneHandle));
}
