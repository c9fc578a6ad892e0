/*
 * Runs a drag from the owner pane's mouse events: SetPressPoint arms it, MouseMoved turns an armed
 * press into a drag through StartDrag, Track follows the mouse from target to target, and
 * ButtonReleased or CancelDrag ends it in Finish. Owner and target are kept as handles and looked
 * up at each use, so a view that goes during the drag is found as null and not through a dangling
 * pointer. The latest DragOver answer decides whether a release becomes a Drop.
 */
#include "platform/ui/drag_drop.h"

#include "platform/ui/cursor.h"
#include "platform/ui/drop_target.h"
#include "platform/ui/pane.h"
#include "platform/ui/verify_p.h"
#include "platform/ui/view_peer.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

cDragDrop::cDragDrop(cPane& theOwner) : myOwnerHandle(theOwner.GetHandle()) {}

cDragDrop::~cDragDrop()
{
    cPane* theOwner = GetOwnerPane();
    if (!theOwner)
        return;
    // The pane may hold another drag source by now, so its pointer is cleared only when it still
    // names this object.
    if (theOwner->GetDragSource() == this)
        theOwner->SetDragSource(nullptr);
    if (myIsDragging && theOwner->HasCapture())
        cPane::ReleaseCapture();
}

cPane* cDragDrop::GetOwnerPane() const
{
    return dynamic_cast<cPane*>(cView::FromHandle(myOwnerHandle));
}

cPane& cDragDrop::GetOwner() const
{
    cPane* theOwner = GetOwnerPane();
    UI_VERIFY(theOwner != nullptr);   // the program asked for the pane of a drag after it went
    return *theOwner;
}

cView* cDragDrop::GetTarget() const
{
    return cView::FromHandle(myTargetHandle);
}

namespace {

cDropTarget* AsTarget(cView* theView)
{
    // Null for a null view and for a view that does not also derive from cDropTarget.
    return dynamic_cast<cDropTarget*>(theView);
}

// A screen point in the target's coordinates: a pane's logical ones, else the client's.
cPoint TargetPoint(cView& theTarget, const cPoint& theScreen)
{
    QWidget* theWidget = cViewPeer::ClientOf(&theTarget);
    QPoint theClient = theWidget ? theWidget->mapFromGlobal(QPoint(theScreen.GetX(), theScreen.GetY())) : QPoint();
    cPoint thePoint(theClient.x(), theClient.y());
    if (auto* thePane = dynamic_cast<cPane*>(&theTarget))
        return thePane->ClientToLogical(thePoint);
    return thePoint;
}

}   // namespace

int cDragDrop::BeginDrag(const cPoint& thePressPoint)
{
    (void)thePressPoint;
    return 1;
}

int cDragDrop::StartDrag(const cPoint& thePressPoint)
{
    myPressPoint = thePressPoint;
    // Disarmed before BeginDrag is asked, so a refusal holds until the next SetPressPoint instead
    // of the question coming back on every move.
    myIsArmed = false;
    if (!BeginDrag(thePressPoint))
        return 0;
    myIsDragging = true;
    myIsAccepted = false;
    myTargetHandle = 0;
    GetOwner().SetCapture();
    return 1;
}

cCursor* cDragDrop::GetCursor(const cPoint& thePoint)
{
    (void)thePoint;
    return nullptr;
}

void cDragDrop::CancelDrag()
{
    if (myIsDragging)
        Finish(0);
}

int cDragDrop::MouseMoved(const cPoint& thePoint, uint16_t theFlags)
{
    if (myIsDragging) {
        Track(thePoint);
        return 1;
    }
    if (!myIsArmed || !(theFlags & MK_LBUTTON))
        return 0;
    // Either axis is enough, and the distance must be exceeded: after a press at (10, 10), a move
    // to (14, 14) does nothing, while (15, 10) starts the drag.
    int32_t theDX = std::abs(thePoint.GetX() - myPressPoint.GetX());
    int32_t theDY = std::abs(thePoint.GetY() - myPressPoint.GetY());
    if (theDX <= kDragDistance && theDY <= kDragDistance)
        return 0;
    if (!StartDrag(myPressPoint))
        return 0;
    // The drag began at the press point, but the mouse is already further on: the view under it
    // gets its first DragOver in this same event.
    Track(thePoint);
    return 1;
}

int cDragDrop::ButtonReleased(const cPoint& thePoint, uint16_t theFlags)
{
    (void)theFlags;
    myIsArmed = false;
    if (!myIsDragging)
        return 0;
    // The release may come at a point that no move reported, so the target and its answer are
    // brought up to date before they decide on the drop.
    Track(thePoint);
    int theDropped = 0;
    cView* theTarget = GetTarget();
    if (theTarget && myIsAccepted) {
        cPane& theOwner = GetOwner();
        cPoint theScreen = theOwner.ClientToScreen(theOwner.LogicalToClient(thePoint));
        theDropped = AsTarget(theTarget)->Drop(TargetPoint(*theTarget, theScreen), *this);
    }
    Finish(theDropped);
    return 1;
}

void cDragDrop::Track(const cPoint& thePoint)
{
    cPane& theOwner = GetOwner();
    cPoint theScreen = theOwner.ClientToScreen(theOwner.LogicalToClient(thePoint));
    cView* theTarget = FindTargetAt(theScreen);
    cView* thePrevious = GetTarget();
    if (thePrevious && thePrevious != theTarget)
        AsTarget(thePrevious)->DragLeave(*this);
    myTargetHandle = theTarget ? theTarget->GetHandle() : 0;
    myIsAccepted = false;
    if (theTarget && cView::FromHandle(myTargetHandle))
        myIsAccepted = AsTarget(theTarget)->DragOver(TargetPoint(*theTarget, theScreen), *this) != 0;
    // Asked last, so that an override of GetCursor can choose by GetTarget and IsAccepted as they
    // stand for this point.
    if (cCursor* theCursor = GetCursor(thePoint))
        theCursor->Set();
}

// A target whose Drop answered 0 gets DragLeave, just like one that never accepted. The state is
// cleared before EndDrag, which therefore sees IsDragging false and GetTarget null, and no member
// is touched after it.
void cDragDrop::Finish(int theDropped)
{
    if (!theDropped)
        if (cView* theTarget = GetTarget())
            AsTarget(theTarget)->DragLeave(*this);
    myIsDragging = false;
    myIsAccepted = false;
    myTargetHandle = 0;
    if (cPane* theOwner = GetOwnerPane(); theOwner && theOwner->HasCapture())
        cPane::ReleaseCapture();
    cCursor::SetCursor(kCursorNormal);
    EndDrag(theDropped);
}

namespace {

// The innermost view under a screen point, and then its enclosing views, until theWanted takes one.
template <class Wanted>
cView* FindViewAt(const cPoint& theScreenPoint, Wanted&& theWanted)
{
    QPoint thePoint(theScreenPoint.GetX(), theScreenPoint.GetY());
    // The program's own windows, the most recently raised first.
    const QWidgetList theWindows = QApplication::topLevelWidgets();
    for (auto it = theWindows.rbegin(); it != theWindows.rend(); ++it) {
        QWidget* theWindow = *it;
        if (!theWindow->isVisible() || !theWindow->geometry().contains(thePoint))
            continue;
        QWidget* theChild = theWindow->childAt(theWindow->mapFromGlobal(thePoint));
        for (cView* v = cViewPeer::ViewOf(theChild ? theChild : theWindow); v; v = v->GetParent())
            if (theWanted(v))
                return v;
        // The first window that contains the point decides, even when none of its views is wanted:
        // windows further down the list are not searched through it.
        return nullptr;
    }
    return nullptr;
}

}   // namespace

cView* cDragDrop::FindTargetAt(const cPoint& theScreenPoint)
{
    return FindViewAt(theScreenPoint, [](cView* v) { return AsTarget(v) != nullptr; });
}

cPane* cDragDrop::FindPaneAt(const cPoint& theScreenPoint)
{
    return dynamic_cast<cPane*>(FindViewAt(theScreenPoint, [](cView* v) { return dynamic_cast<cPane*>(v) != nullptr; }));
}
