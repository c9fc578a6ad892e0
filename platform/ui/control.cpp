/*
 * Builds controls as child views and carries their notices to the owner and then to the enclosing
 * dialog.
 */
#include "platform/ui/control.h"

#include "platform/ui/dialog_box.h"
#include "platform/ui/template_item.h"

cControl::cControl(cView* theParent, const cRect& theRect, uint16_t theId, uint32_t theStyle, cBureaucrat* theOwner)
    : cView(theParent, theRect, theId, theStyle | WS_CHILD, PeerLater::Tag)
{
    if (theOwner)
        SetOwner(theOwner);
}

cControl::cControl(const cTemplateItem& theItem)
    : cView(theItem.myParent, theItem.myRect, theItem.GetId(), theItem.GetStyle() | WS_CHILD, PeerLater::Tag)
{
    if (theItem.myOwner)
        SetOwner(theItem.myOwner);
}

cControl::~cControl() = default;

void cControl::SetText(std::string_view theText)
{
    SetTitle(theText);
}

cDynString cControl::GetText() const
{
    return GetTitle();
}

int cControl::Notify(uint16_t theCode, Change theChange)
{
    // The handle is taken before the owner runs, because HandleCommand may destroy this object;
    // after that call no member may be touched, and the lookup decides whether the dialog can
    // still be told. Change::None stops after the owner's answer.
    uint16_t theHandle = GetHandle();
    int theResult = 0;
    if (cBureaucrat* theOwner = GetOwner())
        theResult = theOwner->HandleCommand(theCode, this, 1);
    if (theChange == Change::None)
        return theResult;
    // The owner may have closed the window that held the control.
    if (cView* theSelf = cView::FromHandle(theHandle))
        if (auto* theDialog = dynamic_cast<cDialogBox*>(theSelf->GetTopView()))
            theDialog->ControlChanged();
    return theResult;
}
