/*
 * Places panes, paints them and routes their mouse input. A geometry is resolved against the
 * enclosure's inner size into client pixels, and again when the pane is re-placed. Requests to
 * redraw gather in the peer's invalid region; OnPaint takes that region and erases, frames and
 * draws it, then lets the attached draw objects add theirs. Mouse messages go to an active mouse
 * action first, then to the drag source, then to the OnMouse hooks. One capture handle is shared
 * by all panes.
 */
#include "platform/ui/pane.h"

#include "platform/core/resource_templates.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/device_context.h"
#include "platform/ui/device_context_peer.h"
#include "platform/ui/drag_drop.h"
#include "platform/ui/draw_object.h"
#include "platform/ui/mouse_action.h"
#include "platform/ui/pane_peer.h"
#include "platform/ui/template_item.h"

#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The pane that holds the mouse capture, 0 for none. Being a handle, it is looked up at each use.
uint16_t theCaptureHandle = 0;

// Negative extents become 0, so Qt gets an empty rectangle.
QRect ToQRect(const cRect& theRect)
{
    return QRect(theRect.GetLeft(), theRect.GetTop(), std::max(0, theRect.GetWidth()), std::max(0, theRect.GetHeight()));
}

// Adds the width to x because QRect::right() is one less than the exclusive right edge that cRect
// uses.
cRect FromQRect(const QRect& theRect)
{
    if (theRect.isEmpty())
        return cRect();
    return cRect(theRect.x(), theRect.y(), theRect.x() + theRect.width(), theRect.y() + theRect.height());
}

// One axis of the placement: the start and the extent in enclosure pixels.
void ResolveAxis(uint16_t theSizing, int32_t thePosition, int32_t theExtent, int32_t theEnclosure,
                 int32_t* theStart, int32_t* theLength)
{
    bool isFromStart = (theSizing & cPaneGeometry::FromStart) != 0;
    bool isFromEnd = (theSizing & cPaneGeometry::FromEnd) != 0;
    // With Ratio the extent is a percentage of the enclosure: 25 in 400 pixels gives 100. The
    // product is taken in 64 bits so that it can't overflow, and the division drops the fraction.
    int32_t theSize = theExtent;
    if (theSizing & cPaneGeometry::Ratio)
        theSize = static_cast<int32_t>(static_cast<int64_t>(theEnclosure) * theExtent / 100);
    // Held at both ends: the position is the near margin and the extent the far one. An enclosure
    // of 200 with position 10 and extent 30 gives start 10 and length 160; margins larger than the
    // enclosure give length 0.
    if (isFromEnd && isFromStart && !(theSizing & cPaneGeometry::Ratio)) {
        *theStart = thePosition;
        *theLength = std::max(0, theEnclosure - theExtent - thePosition);
        return;
    }
    // Held at the far end only: the position is the gap to that edge. In 200 pixels, position 10
    // and size 50 start at 140.
    if (isFromEnd && !isFromStart) {
        *theStart = theEnclosure - thePosition - theSize;
        *theLength = theSize;
        return;
    }
    *theStart = thePosition;
    *theLength = theSize;
}

cRect EnclosureClient(const cView* theEnclosure)
{
    if (!theEnclosure)
        return cRect(0, 0, 0, 0);
    // A pane's children are sized by the area inside its frame, other views' by the whole client
    // area.
    if (const cPane* thePane = dynamic_cast<const cPane*>(theEnclosure))
        return thePane->GetInnerRect();
    return theEnclosure->GetClientRect();
}

// The pane's rectangle in its enclosure's client area: the geometry is in the enclosure's logical
// coordinates (a panorama's document), its extents relative to the enclosure's inner size.
cRect PlacementIn(const cView* theEnclosure, const cPaneGeometry& theGeometry)
{
    cRect theClient = EnclosureClient(theEnclosure);
    cRect theRect = theGeometry.Resolve(theClient.GetWidth(), theClient.GetHeight());
    if (const cPane* thePane = dynamic_cast<const cPane*>(theEnclosure))
        return thePane->LogicalToClient(theRect);
    return theRect;
}

cPaneGeometry GeometryOf(const cTemplateItem& theItem)
{
    cPaneGeometry theGeometry;
    theGeometry.myX = theItem.myRect.GetLeft();
    theGeometry.myY = theItem.myRect.GetTop();
    theGeometry.myWidth = theItem.myRect.GetWidth();
    theGeometry.myHeight = theItem.myRect.GetHeight();
    theGeometry.myUnit = cPaneGeometry::Pixels;
    // Without control data the geometry keeps its default sizing and style.
    if (theItem.myControl) {
        theGeometry.myHorzSizing = theItem.myControl->myHorzSizing;
        theGeometry.myVertSizing = theItem.myControl->myVertSizing;
        theGeometry.myStyle = theItem.myControl->myStyle | WS_CHILD;
    }
    return theGeometry;
}

cPaneGeometry GeometryOfTemplate(uint16_t theTemplateId, const cRect& theRect)
{
    cWindowTemplate theTemplate = cWindowTemplate::Load(theTemplateId);
    cRect thePlace = theRect;
    // An empty theRect asks for the template's own place. Only that one may be in dialog units; a
    // rectangle from the caller is taken as pixels.
    if (thePlace.IsEmpty()) {
        thePlace = cRect(theTemplate.myX, theTemplate.myY, theTemplate.myX + theTemplate.myWidth, theTemplate.myY + theTemplate.myHeight);
        if (theTemplate.myUnit == cWindowTemplate::DialogUnits)
            thePlace = cView::DialogUnitsToPixels(thePlace);
    }
    cPaneGeometry theGeometry;
    theGeometry.myX = thePlace.GetLeft();
    theGeometry.myY = thePlace.GetTop();
    theGeometry.myWidth = thePlace.GetWidth();
    theGeometry.myHeight = thePlace.GetHeight();
    theGeometry.myUnit = cPaneGeometry::Pixels;
    // Only the visible and disabled bits are taken over from the template; its other style bits
    // are dropped.
    theGeometry.myStyle = WS_CHILD | (theTemplate.myStyle & (WS_VISIBLE | WS_DISABLED));
    if (!(theTemplate.myStyle & WS_CHILD))
        theGeometry.myStyle |= WS_VISIBLE;   // a dialog-like template: shown in its pane
    return theGeometry;
}

}   // namespace

cRect cPaneGeometry::Resolve(int32_t theEnclosureWidth, int32_t theEnclosureHeight) const
{
    cRect theRect(myX, myY, myX + myWidth, myY + myHeight);
    // Converted before the axes are resolved, since the enclosure's size is in pixels.
    if (myUnit == DialogUnits)
        theRect = cView::DialogUnitsToPixels(theRect);
    int32_t theLeft = 0, theWidth = 0, theTop = 0, theHeight = 0;
    ResolveAxis(myHorzSizing, theRect.GetLeft(), theRect.GetWidth(), theEnclosureWidth, &theLeft, &theWidth);
    ResolveAxis(myVertSizing, theRect.GetTop(), theRect.GetHeight(), theEnclosureHeight, &theTop, &theHeight);
    return cRect(theLeft, theTop, theLeft + theWidth, theTop + theHeight);
}

// Builds the view without its peer, so each constructor that delegates here with the tag must call
// MakePeer itself. The base class is given theGeometry, because myGeometry isn't set until the
// base is complete.
cPane::cPane(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry, PeerLaterTag)
    : cView(theEnclosure, PlacementIn(theEnclosure, theGeometry), 0, theGeometry.myStyle, PeerLater::Tag),
      myGeometry(theGeometry)
{
    if (theSupervisor)
        SetSupervisor(theSupervisor);
}

cPane::cPane(cView* theEnclosure, cBureaucrat* theSupervisor, const cPaneGeometry& theGeometry)
    : cPane(theEnclosure, theSupervisor, theGeometry, PeerLaterTag{})
{
    MakePeer();
}

cPane::cPane(cView* theEnclosure, int32_t theX, int32_t theY, int32_t theWidth, int32_t theHeight, int16_t theUnit,
             uint16_t theHorzSizing, uint16_t theVertSizing, cBureaucrat* theSupervisor)
    : cPane(theEnclosure, theSupervisor,
            cPaneGeometry{theX, theY, theWidth, theHeight, theUnit, theHorzSizing, theVertSizing, WS_CHILD | WS_VISIBLE})
{
}

cPane::cPane(const cTemplateItem& theItem) : cPane(theItem.myParent, theItem.myOwner, GeometryOf(theItem))
{
    // The constructor delegated to passes id 0, so the item's id is set afterwards.
    SetId(theItem.GetId());
}

cPane::cPane(cView* theEnclosure, uint16_t theTemplateId, cBureaucrat* theOwner, const cRect& theRect)
    : cPane(theEnclosure, theOwner, GeometryOfTemplate(theTemplateId, theRect), PeerLaterTag{})
{
    // The peer comes first, as the controls become children and need this pane's widget as their
    // parent. Without an owner the pane itself takes that role.
    MakePeer();
    BuildControls(cWindowTemplate::Load(theTemplateId), theTemplateId, theOwner ? theOwner : static_cast<cBureaucrat*>(this));
}

cPane::~cPane()
{
    // Walks a copy, since an object may detach itself in PaneGone and so change the list.
    for (cDrawObject* theObject : std::vector<cDrawObject*>(myDrawObjects))
        theObject->PaneGone();
    // Done here while the object is still a cPane: GetCapture casts to that type, and in the base
    // destructor the cast would fail.
    if (theCaptureHandle == GetHandle())
        ReleaseCapture();
    if (myMouseAction) {
        // Reached when the action holds no capture. It leaves the pane before Cancel, so nothing
        // called from there finds it installed.
        std::unique_ptr<cMouseAction> theAction = std::move(myMouseAction);
        theAction->Cancel();
    }
}

void cPane::MakePeer()
{
    QWidget* theParent = cViewPeer::ClientOf(GetParent());
    auto* theWidget = new tPeerWidget<cPaneWidget>(*this, theParent);
    if (myGeometry.myIsWindowless)
        SetStyle(GetStyle() & ~WS_VISIBLE);   // the peer stays hidden
    cRect theRect = PlacementIn(GetParent(), myGeometry);
    theWidget->setGeometry(ToQRect(theRect));
    // A pane without an enclosure becomes a window of its own.
    if (!GetParent())
        theWidget->setWindowFlag(Qt::Window);
    auto thePeer = std::make_unique<cPanePeer>(*this, theWidget);
    // A second, non-owning pointer to the peer, taken before InstallPeer receives the ownership.
    myPanePeer = thePeer.get();
    InstallPeer(std::move(thePeer));
    // The whole pane starts out invalid with an erase pending, so the first paint covers all of
    // it.
    myPanePeer->AddInvalid(QRegion(0, 0, theRect.GetWidth(), theRect.GetHeight()), true);
}

void cPane::Show(int theState)
{
    // Without a window there is no widget to show; the state is only recorded in the style.
    if (!HasWindow()) {
        SetStyle(theState ? GetStyle() | WS_VISIBLE : GetStyle() & ~WS_VISIBLE);
        return;
    }
    cView::Show(theState);
}

void cPane::AttachDrawObject(cDrawObject* theObject)
{
    // The pane doesn't own these objects. A second entry for the same one would have it called
    // twice per paint.
    if (theObject && std::find(myDrawObjects.begin(), myDrawObjects.end(), theObject) == myDrawObjects.end())
        myDrawObjects.push_back(theObject);
}

void cPane::DetachDrawObject(cDrawObject* theObject)
{
    myDrawObjects.erase(std::remove(myDrawObjects.begin(), myDrawObjects.end(), theObject), myDrawObjects.end());
}

void cPane::SetGeometry(const cPaneGeometry& theGeometry)
{
    myGeometry = theGeometry;
    Place();
}

void cPane::Place()
{
    if (!GetParent())
        return;
    cRect theRect = PlacementIn(GetParent(), myGeometry);
    if (theRect != GetRect()) {
        // Calls the base version on purpose: cPane::SetRect would overwrite myGeometry with fixed
        // pixels and lose the sizing that is being applied here.
        cView::SetRect(theRect, 1);
        SyncSize();
    }
}

// Qt holds back the resize event of a hidden widget until it is shown. This compares the surface
// with the widget and calls OnSize by hand, so that a hidden pane has the right size too.
void cPane::SyncSize()
{
    QWidget* theWidget = myPanePeer->GetWidget();
    if (!theWidget || theWidget->isVisible())
        return;
    const cSurface& theSurface = std::as_const(*myPanePeer).GetSurface();
    if (theSurface.GetWidth() != theWidget->width() || theSurface.GetHeight() != theWidget->height())
        OnSize(theWidget->width(), theWidget->height());
}

void cPane::SetRect(const cRect& theRect, int theRepaint)
{
    // An explicit placement becomes the pane's fixed geometry (in the enclosure's logical
    // coordinates, as the geometry is).
    const cPane* theEnclosure = dynamic_cast<const cPane*>(GetParent());
    cPoint theOrigin = theEnclosure ? theEnclosure->ClientToLogical(theRect.GetTopLeft()) : theRect.GetTopLeft();
    myGeometry.myX = theOrigin.GetX();
    myGeometry.myY = theOrigin.GetY();
    myGeometry.myWidth = theRect.GetWidth();
    myGeometry.myHeight = theRect.GetHeight();
    myGeometry.myUnit = cPaneGeometry::Pixels;
    // Replaces any ratio or end-anchored sizing; SetGeometry can bring it back.
    myGeometry.myHorzSizing = cPaneGeometry::Fixed;
    myGeometry.myVertSizing = cPaneGeometry::Fixed;
    cView::SetRect(theRect, theRepaint);
    SyncSize();
}

cRect cPane::GetInnerRect() const
{
    cRect theRect = GetClientRect();
    theRect.Inflate(-myFrameWidth, -myFrameHeight);
    return theRect;
}

void cPane::SetFrameWidth(int16_t theHorizontal, int16_t theVertical)
{
    myFrameWidth = std::max<int16_t>(0, theHorizontal);
    myFrameHeight = std::max<int16_t>(0, theVertical);
    InvalidateAll();
    // The inner rectangle has changed, and the child panes are placed by it.
    PlaceChildren();
}

void cPane::PaintFrame(cDeviceContext& theDC)
{
    if (myFrameWidth <= 0 && myFrameHeight <= 0)
        return;
    // The device context draws in logical coordinates. Converting the client area keeps the frame
    // at the pane's edges when the content is scrolled.
    cRect theClient = ClientToLogical(GetClientRect());
    cBrush theBrush(myForeground);
    int32_t l = theClient.GetLeft(), t = theClient.GetTop(), r = theClient.GetRight(), b = theClient.GetBottom();
    // Four strips: top and bottom are myFrameHeight thick, left and right myFrameWidth. They
    // overlap at the corners in the same brush.
    theDC.FillRect(cRect(l, t, r, t + myFrameHeight), theBrush);
    theDC.FillRect(cRect(l, b - myFrameHeight, r, b), theBrush);
    theDC.FillRect(cRect(l, t, l + myFrameWidth, b), theBrush);
    theDC.FillRect(cRect(r - myFrameWidth, t, r, b), theBrush);
}

void cPane::SetBackground(COLORREF theColor)
{
    // Invalidates nothing; the new colour shows at the next erase.
    myBackground = theColor;
}

void cPane::Invalidate(const cRect& theRect, bool theErase)
{
    // theRect is logical, whereas the peer's region is in client pixels.
    myPanePeer->AddInvalid(QRegion(ToQRect(LogicalToClient(theRect))), theErase);
}

void cPane::InvalidateAll(bool theErase)
{
    cRect theClient = GetClientRect();
    myPanePeer->AddInvalid(QRegion(ToQRect(theClient)), theErase);
}

void cPane::Validate(const cRect& theRect)
{
    myPanePeer->RemoveInvalid(QRegion(ToQRect(LogicalToClient(theRect))));
}

void cPane::ValidateAll()
{
    bool theErase = false;
    // Taking the region empties it; the result is dropped, so nothing is painted.
    myPanePeer->TakeInvalid(&theErase);
}

cRect cPane::GetUpdateRect(bool theErase)
{
    cRect theRect = FromQRect(myPanePeer->GetInvalid().boundingRect());
    // Erases at once and clears the pending flag, so the following OnPaint doesn't erase again.
    // Unlike BeginPaint, this leaves the region itself invalid. The result is the region's
    // bounding box in client pixels.
    if (theErase && myPanePeer->IsErasePending() && !theRect.IsEmpty()) {
        myPanePeer->SetErasePending(false);
        cDeviceContext theDC(*this);
        theDC.SetClipRect(ClientToLogical(theRect));
        EraseBackground(theDC);
    }
    return theRect;
}

bool cPane::HasUpdateRegion() const
{
    return !myPanePeer->GetInvalid().isEmpty();
}

bool cPane::IsErasePending() const
{
    return myPanePeer->IsErasePending();
}

void cPane::Update()
{
    // While redraw is held the region is kept and goes on growing until AllowRedraw.
    if (!HasUpdateRegion() || IsRedrawHeld())
        return;
    OnPaint();
    myPanePeer->ShowAll();
}

void cPane::Repaint(int theMode)
{
    InvalidateAll(true);
    if (theMode != 0)
        Update();
}

void cPane::HoldRedraw()
{
    // Holds nest: two calls need two AllowRedraw calls before anything shows.
    ++myRedrawHold;
}

void cPane::AllowRedraw()
{
    // An AllowRedraw without a matching hold leaves the count at 0 and does nothing.
    if (myRedrawHold > 0 && --myRedrawHold == 0 && HasUpdateRegion())
        myPanePeer->ShowAll();
}

std::unique_ptr<cDeviceContext> cPane::BeginPaint(bool* theErase)
{
    bool isErasing = false;
    // The region is taken before any drawing, so what is invalidated during the paint starts a new
    // region and isn't lost. The erase is only reported; the caller has to do it.
    QRegion theRegion = myPanePeer->TakeInvalid(&isErasing);
    if (theErase)
        *theErase = isErasing;
    std::unique_ptr<cDeviceContext> theDC(new cDeviceContext(*this, cDeviceContext::Kind::PanePaint));
    theDC->myPeer->SetPaintRegion(theRegion);
    return theDC;
}

void cPane::OnPaint()
{
    bool theErase = false;
    std::unique_ptr<cDeviceContext> theDC = BeginPaint(&theErase);
    if (theErase)
        EraseBackground(*theDC);
    PaintFrame(*theDC);
    cRect theUpdate = theDC->GetClipRect();
    Draw(*theDC, theUpdate);
    // Walks a copy, because a draw object may attach or detach others while it draws. These
    // objects come last and so lie on top of the pane's own drawing.
    for (cDrawObject* theObject : std::vector<cDrawObject*>(myDrawObjects))
        theObject->PaneDrawn(*theDC, theUpdate);
}

void cPane::Draw(cDeviceContext& theDC, const cRect& theUpdateRect)
{
    (void)theDC;
    (void)theUpdateRect;
}

int cPane::EraseBackground(cDeviceContext& theDC)
{
    // A pane without a background colour keeps its old pixels but still answers 1, so the erase
    // counts as done.
    if (IsColorNone(myBackground))
        return 1;
    theDC.FillRect(theDC.GetClipRect(), GetBackgroundBrush());
    return 1;
}

void cPane::EraseRect(cDeviceContext& theDC, const cRect& theRect)
{
    if (!IsColorNone(myBackground))
        theDC.FillRect(theRect, GetBackgroundBrush());
}

cRect cPane::LogicalToClient(const cRect& theRect) const
{
    return cRect(LogicalToClient(theRect.GetTopLeft()), LogicalToClient(theRect.GetBottomRight()));
}

cRect cPane::ClientToLogical(const cRect& theRect) const
{
    return cRect(ClientToLogical(theRect.GetTopLeft()), ClientToLogical(theRect.GetBottomRight()));
}

cPoint cPane::ClientToEnclosure(const cPoint& thePoint) const
{
    cRect theFrame = GetRect();
    // The point (5, 5) in a pane placed at (20, 30) is (25, 35) in the enclosure's client area.
    cPoint theResult(thePoint.GetX() + theFrame.GetLeft(), thePoint.GetY() + theFrame.GetTop());
    // In a panorama the enclosure's client point lies in its document.
    if (const cPane* theEnclosure = dynamic_cast<const cPane*>(GetParent()))
        return theEnclosure->ClientToLogical(theResult);
    return theResult;
}

cRect cPane::ClientToEnclosure(const cRect& theRect) const
{
    return cRect(ClientToEnclosure(theRect.GetTopLeft()), ClientToEnclosure(theRect.GetBottomRight()));
}

cPoint cPane::ConvertPoint(const cView& theFrom, const cView& theTo, const cPoint& thePoint)
{
    QWidget* theFromWidget = cViewPeer::ClientOf(&theFrom);
    QWidget* theToWidget = cViewPeer::ClientOf(&theTo);
    if (!theFromWidget || !theToWidget)
        return thePoint;
    // Goes by way of screen coordinates, so the two views need not share an enclosure.
    QPoint theResult = theToWidget->mapFromGlobal(theFromWidget->mapToGlobal(QPoint(thePoint.GetX(), thePoint.GetY())));
    return cPoint(theResult.x(), theResult.y());
}

cPoint cPane::ClientToScreen(const cPoint& thePoint) const
{
    QPoint theResult = myPanePeer->GetWidget()->mapToGlobal(QPoint(thePoint.GetX(), thePoint.GetY()));
    return cPoint(theResult.x(), theResult.y());
}

cPoint cPane::ScreenToClient(const cPoint& thePoint) const
{
    QPoint theResult = myPanePeer->GetWidget()->mapFromGlobal(QPoint(thePoint.GetX(), thePoint.GetY()));
    return cPoint(theResult.x(), theResult.y());
}

intptr_t cPane::PaneQuery(uint16_t theQuery, intptr_t theArgument)
{
    (void)theArgument;
    // Answers a caret width of 1; 0 stands for no answer.
    return theQuery == kQueryCaretWidth ? 1 : 0;
}

intptr_t cPane::QueryPanes(uint16_t theQuery, intptr_t theArgument)
{
    for (cView* theChild : GetChildren())
        if (auto* thePane = dynamic_cast<cPane*>(theChild))
            if (intptr_t theAnswer = thePane->PaneQuery(theQuery, theArgument))
                return theAnswer;
    return 0;
}

int cPane::TakeFocus()
{
    if (!IsVisible() || !IsEnabled())
        return 0;
    SetFocus();
    return 1;
}

namespace {

// The fields below theRoot in tree order: panes without children of their own (a pane that holds
// others is a container, not a field) and controls that are focus stops.
void CollectFields(const cView& theRoot, std::vector<cView*>& theFields)
{
    for (cView* theChild : theRoot.GetChildren()) {
        // Skips everything below a hidden or disabled view as well, since its children are not
        // visited.
        if (!theChild->IsVisible() || !theChild->IsEnabled())
            continue;
        if (auto* theControl = dynamic_cast<cControl*>(theChild)) {
            if (theControl->IsFocusStop())
                theFields.push_back(theChild);
            // A control counts as one field at most; its own child views are not searched.
            continue;
        }
        if (dynamic_cast<cPane*>(theChild) && theChild->GetChildCount() == 0)
            theFields.push_back(theChild);
        else
            CollectFields(*theChild, theFields);
    }
}

bool GiveFocus(cView* theField)
{
    // A pane may refuse the focus, and the caller then tries the next field; other views are not
    // asked.
    if (auto* thePane = dynamic_cast<cPane*>(theField))
        return thePane->TakeFocus() != 0;
    theField->SetFocus();
    return true;
}

}   // namespace

// Moves the focus one field on or back and returns 1 when a field took it. Fields that refuse are
// passed over. theWrapped reports whether the search went round an end.
int cPane::TabToNextField(bool theForward, int theWrap, int* theWrapped)
{
    if (theWrapped)
        *theWrapped = 0;
    std::vector<cView*> theFields;
    CollectFields(*this, theFields);
    if (theFields.empty())
        return 0;
    cView* theFocus = cView::GetFocus();
    int theCount = static_cast<int>(theFields.size());
    int theCurrent = -1;
    // The focus may sit in a view inside a field, which then counts as the current one.
    for (int i = 0; i < theCount; ++i)
        if (theFields[static_cast<size_t>(i)] == theFocus || theFields[static_cast<size_t>(i)]->IsChild(theFocus))
            theCurrent = i;
    int theStep = theForward ? 1 : -1;
    // With no current field the search starts just outside the list: going forward, -1 steps to 0;
    // going back, the count steps to the last field.
    int theIndex = theCurrent < 0 ? (theForward ? -1 : theCount) : theCurrent;
    for (int theTried = 0; theTried < theCount; ++theTried) {
        theIndex += theStep;
        if (theIndex >= theCount || theIndex < 0) {
            if (!theWrap)
                return 0;
            // With three fields, the last current and going forward, the index steps from 2 to 3
            // and wraps to 0.
            theIndex = theForward ? 0 : theCount - 1;
            if (theWrapped)
                *theWrapped = 1;
        }
        // Back at the start, so no other field would take the focus.
        if (theIndex == theCurrent)
            return 0;
        if (GiveFocus(theFields[static_cast<size_t>(theIndex)]))
            return 1;
    }
    return 0;
}

int cPane::OnMouseDown(const cPoint& thePoint, uint16_t theFlags)
{
    (void)thePoint;
    (void)theFlags;
    return 0;
}

int cPane::OnMouseUp(const cPoint& thePoint, uint16_t theFlags)
{
    (void)thePoint;
    (void)theFlags;
    return 0;
}

int cPane::OnMouseMove(const cPoint& thePoint, uint16_t theFlags)
{
    (void)thePoint;
    (void)theFlags;
    return 0;
}

int cPane::OnDoubleClick(const cPoint& thePoint, uint16_t theFlags)
{
    (void)thePoint;
    (void)theFlags;
    return 0;
}

int cPane::OnRightMouseDown(const cPoint& thePoint, uint16_t theFlags)
{
    (void)thePoint;
    (void)theFlags;
    return 0;
}

void cPane::SetCapture()
{
    if (theCaptureHandle == GetHandle())
        return;
    // The former holder's action is cancelled first, while no pane has the capture, so its cleanup
    // can't disturb the new holder.
    ReleaseCapture();
    theCaptureHandle = GetHandle();
    QWidget* theWidget = myPanePeer->GetWidget();
    // Qt lets only a visible widget grab the mouse. For a hidden one the handle alone records the
    // capture.
    if (theWidget && theWidget->isVisible())
        theWidget->grabMouse();
}

// Releases the capture whichever pane holds it, and cancels that pane's mouse action.
void cPane::ReleaseCapture()
{
    cPane* theOwner = GetCapture();
    // Cleared before Cancel is called below: the action asks whether its pane has the capture, and
    // an old value would bring it back in here.
    theCaptureHandle = 0;
    if (!theOwner)
        return;
    // Checks that this widget is still Qt's grabber, as a hidden pane never grabbed.
    if (QWidget* theWidget = theOwner->myPanePeer->GetWidget(); theWidget && QWidget::mouseGrabber() == theWidget)
        theWidget->releaseMouse();
    // A pane that loses the capture while its action tracks the mouse (another pane took it)
    // ends the tracking; an action that ends itself has left the pane before it releases.
    if (theOwner->myMouseAction) {
        std::unique_ptr<cMouseAction> theAction = std::move(theOwner->myMouseAction);
        theAction->Cancel();
    }
}

cPane* cPane::GetCapture()
{
    return dynamic_cast<cPane*>(cView::FromHandle(theCaptureHandle));
}

void cPane::SetMouseAction(std::unique_ptr<cMouseAction> theAction)
{
    if (myMouseAction) {
        // The old action is cancelled before the new one starts; in the reverse order its Cancel
        // would release the capture the new one has just taken. Passing null merely ends the
        // current action.
        std::unique_ptr<cMouseAction> theOld = std::move(myMouseAction);
        theOld->Cancel();
    }
    myMouseAction = std::move(theAction);
    if (myMouseAction)
        myMouseAction->Start();
}

int cPane::DragOver(const cPoint& thePoint, cDragDrop& theDrag)
{
    (void)thePoint;
    (void)theDrag;
    return 0;
}

int cPane::Drop(const cPoint& thePoint, cDragDrop& theDrag)
{
    (void)thePoint;
    (void)theDrag;
    return 0;
}

intptr_t cPane::HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord)
{
    switch (theMessage) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND: {
        cDeviceContext theDC(*this);
        return EraseBackground(theDC);
    }
    default:
        break;
    }
    // The Win32 numbers from WM_MOUSEMOVE to WM_MBUTTONDBLCLK are contiguous and cover the moves
    // and the left, right and middle buttons. Wheel messages lie above them and go to cView.
    if (theMessage >= WM_MOUSEMOVE && theMessage <= WM_MBUTTONDBLCLK) {
        if (!IsEnabled())
            return 0;
        // The low word is x and the high word y, both signed: while the mouse is captured, 0xFFFB
        // means -5, left of the pane.
        cPoint thePoint(static_cast<int16_t>(theLParam & 0xFFFF), static_cast<int16_t>((theLParam >> 16) & 0xFFFF));
        return DispatchMouse(theMessage, theWParam, thePoint);
    }
    return cView::HandleMessage(theMessage, theWParam, theLParam, theWord);
}

intptr_t cPane::DispatchMouse(uint16_t theMessage, uint16_t theFlags, const cPoint& theClientPoint)
{
    cPoint thePoint = ClientToLogical(theClientPoint);
    uint16_t theHandle = GetHandle();
    // An active action gets every mouse message, and the result is 1 whatever OnEvent answers, so
    // the hooks below stay silent during a drag.
    if (myMouseAction) {
        if (theMessage == WM_MOUSEMOVE) {
            myMouseAction->MouseMoved(thePoint.GetX(), thePoint.GetY());
        } else if (theMessage == WM_LBUTTONUP) {
            // The action goes after the release; it may not outlive the drag.
            std::unique_ptr<cMouseAction> theAction = std::move(myMouseAction);
            theAction->ButtonReleased(thePoint.GetX(), thePoint.GetY());
        } else {
            myMouseAction->OnEvent(theMessage, theFlags, thePoint);
        }
        return 1;
    }
    // The drag source only notes a press, which goes on to OnMouseDown. A move or release that it
    // takes ends here.
    if (myDragSource) {
        if (theMessage == WM_LBUTTONDOWN)
            myDragSource->SetPressPoint(thePoint);
        else if (theMessage == WM_MOUSEMOVE && myDragSource->MouseMoved(thePoint, theFlags))
            return 1;
        else if (theMessage == WM_LBUTTONUP && myDragSource->ButtonReleased(thePoint, theFlags))
            return 1;
    }
    switch (theMessage) {
    case WM_LBUTTONDOWN:
        if (!HasFocus())
            TakeFocus();
        // Taking the focus runs other code, which may destroy this pane. The handle saved above
        // tells, without touching the object.
        if (!cView::FromHandle(theHandle))
            return 1;
        return OnMouseDown(thePoint, theFlags);
    case WM_LBUTTONUP:
        return OnMouseUp(thePoint, theFlags);
    case WM_MOUSEMOVE:
        return OnMouseMove(thePoint, theFlags);
    case WM_LBUTTONDBLCLK:
        return OnDoubleClick(thePoint, theFlags);
    case WM_RBUTTONDOWN:
        return OnRightMouseDown(thePoint, theFlags);
    default:
        return 0;
    }
}

void cPane::OnSize(int32_t theWidth, int32_t theHeight)
{
    // The surface is resized first, so that OnSizeChanged can work with the new size.
    myPanePeer->Resize(theWidth, theHeight);
    OnSizeChanged(theWidth, theHeight);
}

void cPane::PlaceChildren()
{
    // Only child panes have a geometry to resolve again; other views stay where they are.
    for (cView* theChild : GetChildren())
        if (auto* thePane = dynamic_cast<cPane*>(theChild))
            thePane->Place();
}

void cPane::OnSetFocus(uint16_t theLostFocusHandle)
{
    (void)theLostFocusHandle;
    OnActivated();
}

void cPane::OnKillFocus()
{
    OnDeactivated();
}

// Moves the painted pixels and invalidates only what comes into view, which saves a full repaint.
void cPane::ScrollPixels(int32_t theDX, int32_t theDY)
{
    if (theDX == 0 && theDY == 0)
        return;
    cSurface& theSurface = myPanePeer->GetSurface();
    int theWidth = theSurface.GetWidth();
    int theHeight = theSurface.GetHeight();
    // Falls back to a full repaint when copying is switched off, when the shift leaves no old
    // pixel in view, or when a paint is under way, as an image takes only one active painter.
    if (!myCanCopyPixels || std::abs(theDX) >= theWidth || std::abs(theDY) >= theHeight || theSurface.IsPainting()) {
        InvalidateAll(true);
        return;
    }
    {
        // Source and target overlap, so the pixels are drawn from a copy.
        QImage theCopy = theSurface.GetImage().copy();
        QPainter thePainter(&theSurface.GetImage());
        // Source mode replaces the target's pixels, alpha included, rather than blending over
        // them.
        thePainter.setCompositionMode(QPainter::CompositionMode_Source);
        thePainter.drawImage(theDX, theDY, theCopy);
    }
    // What was invalid moves with the pixels; what came into view is invalid now.
    myPanePeer->OffsetInvalid(theDX, theDY);
    // With a surface of 100 by 80 and theDY of -20, the old picture now ends at y 60, and the
    // strip from 60 to 80 is invalid.
    QRegion theExposed(0, 0, theWidth, theHeight);
    theExposed -= QRegion(theDX, theDY, theWidth, theHeight);
    myPanePeer->AddInvalid(theExposed, true);
    myPanePeer->ShowAll();
}

// Moves the pixels of one logical rectangle. The strip left behind keeps its old pixels and isn't
// invalidated, so the caller has to draw it.
void cPane::ScrollRect(const cRect& theRect, int32_t theDX, int32_t theDY)
{
    cSurface& theSurface = myPanePeer->GetSurface();
    const cRect theClient = LogicalToClient(theRect);
    const QRect theArea(0, 0, theSurface.GetWidth(), theSurface.GetHeight());
    const QRect theSource = QRect(theClient.GetLeft(), theClient.GetTop(), theClient.GetWidth(), theClient.GetHeight()).intersected(theArea);
    if (theSource.isEmpty() || (theDX == 0 && theDY == 0))
        return;
    if (theSurface.IsPainting()) {
        // The image can't be changed during a paint, so both the old and the new place are marked
        // for the next one.
        myPanePeer->AddInvalid(QRegion(theSource.translated(theDX, theDY)).united(theSource), true);
        return;
    }
    {
        QImage theCopy = theSurface.GetImage().copy(theSource);
        QPainter thePainter(&theSurface.GetImage());
        thePainter.setCompositionMode(QPainter::CompositionMode_Source);
        thePainter.setClipRect(theArea);
        thePainter.drawImage(theSource.topLeft() + QPoint(theDX, theDY), theCopy);
    }
    // Parts of the band not painted yet are still to be painted where their pixels went.
    const QRegion theMoved = myPanePeer->GetInvalid().intersected(theSource).translated(theDX, theDY);
    if (!theMoved.isEmpty())
        myPanePeer->AddInvalid(theMoved, IsErasePending());
    myPanePeer->ShowAll();
}

// Reads from the pane's surface, in its pixels rather than logical coordinates. A point outside it
// gives kColorNone.
COLORREF cPane::GetImagePixel(int32_t theX, int32_t theY) const
{
    const cSurface& theSurface = myPanePeer->GetSurface();
    if (theX < 0 || theY < 0 || theX >= theSurface.GetWidth() || theY >= theSurface.GetHeight())
        return kColorNone;
    return FromQRgb(theSurface.GetImage().pixel(theX, theY));
}
