/*
 * Painting has two stages: the pane draws into a backing image while its update region is not
 * empty, and the widget then copies that image to the screen with the caret on top. AddInvalid
 * grows the region and schedules a widget update, and TakeInvalid hands the region to a paint and
 * resets it. Resize waits while the surface is being painted and is completed by ReleaseSurface.
 * The pane's paint, messages and placement run inside cApplication::Guarded, and the pane is found
 * again by handle where it may have gone in between.
 */
#include "platform/ui/pane_peer.h"

#include "platform/ui/application.h"
#include "platform/ui/caret.h"
#include "platform/ui/input_p.h"

#include <QMouseEvent>
#include <QPaintEvent>

#include <utility>

namespace {

cPane* PaneOf(const QWidget* theWidget)
{
    // Null when the widget's view is not a pane, so callers test the result.
    return dynamic_cast<cPane*>(cViewPeer::ViewOf(theWidget));
}

}   // namespace

QColor ToQColor(COLORREF theColor)
{
    COLORREF theRgb = ResolveColor(theColor);
    // Tested after ResolveColor, so a value that resolves to no colour also becomes transparent.
    if (IsColorNone(theRgb))
        return QColor(Qt::transparent);
    return QColor(GetRValue(theRgb), GetGValue(theRgb), GetBValue(theRgb));
}

COLORREF FromQRgb(QRgb thePixel)
{
    if (qAlpha(thePixel) == 0)
        return kColorNone;
    QColor theColor = QColor::fromRgba(thePixel);
    // The channels are moved one by one because QRgb and COLORREF order them differently: opaque
    // red is 0xFFFF0000 as QRgb and 0x0000FF as COLORREF.
    return RGB(static_cast<uint8_t>(theColor.red()), static_cast<uint8_t>(theColor.green()), static_cast<uint8_t>(theColor.blue()));
}

cPaneWidget::cPaneWidget(QWidget* theParent) : QWidget(theParent)
{
    // Without tracking, Qt reports moves only while a button is down, and hovering would send no
    // WM_MOUSEMOVE.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    // Brings the parent's resize events to eventFilter.
    if (theParent)
        theParent->installEventFilter(this);
}

void cPaneWidget::paintEvent(QPaintEvent* theEvent)
{
    cPane* thePane = PaneOf(this);
    if (!thePane)
        return;
    // OnPaint may destroy the pane, so only the handle is kept across the call.
    uint16_t theHandle = thePane->GetHandle();
    cApplication::Guarded([&] {
        // With no update region, or with redraw held, the existing image is shown as it is.
        if (thePane->HasUpdateRegion() && !thePane->IsRedrawHeld())
            thePane->OnPaint();
    });
    thePane = dynamic_cast<cPane*>(cView::FromHandle(theHandle));
    if (!thePane)
        return;
    QPainter thePainter(this);
    thePainter.setClipRegion(theEvent->region());
    thePainter.drawImage(0, 0, std::as_const(thePane->GetPanePeer().GetSurface()).GetImage());
    cCaret* theCaret = cCaret::GetCurrent();
    if (theCaret && theCaret->GetPane() == thePane && theCaret->IsShown()) {
        cPoint theAt = thePane->LogicalToClient(theCaret->GetPosition());
        // XOR with white inverts each channel (0x20 becomes 0xDF). The image itself stays without
        // a caret, so painting from it again removes the caret.
        thePainter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        thePainter.fillRect(QRect(theAt.GetX(), theAt.GetY(), theCaret->GetWidth(), theCaret->GetHeight()), Qt::white);
    }
}

void cPaneWidget::SendMouse(uint16_t theMessage, QMouseEvent* theEvent)
{
    QPoint thePoint = theEvent->position().toPoint();
    uint16_t theFlags = static_cast<uint16_t>(ToMouseButtons(theEvent->buttons()) | ToKeyModifiers(theEvent->modifiers()));
    // Each coordinate is cut to 16 bits: x = -1 travels as 0xFFFF and must be read back as signed.
    intptr_t theLParam = cWindowMessage::MakeLParam(static_cast<uint16_t>(thePoint.x()), static_cast<uint16_t>(thePoint.y()));
    cPane* thePane = PaneOf(this);
    if (!thePane)
        return;
    uint16_t theHandle = thePane->GetHandle();
    cApplication::Guarded([&] {
        if (cView* theView = cView::FromHandle(theHandle))
            theView->HandleMessage(theMessage, theFlags, theLParam);
    });
    theEvent->accept();
}

void cPaneWidget::mousePressEvent(QMouseEvent* theEvent)
{
    uint16_t theMessage = theEvent->button() == Qt::RightButton ? WM_RBUTTONDOWN
                          : theEvent->button() == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    SendMouse(theMessage, theEvent);
}

void cPaneWidget::mouseReleaseEvent(QMouseEvent* theEvent)
{
    uint16_t theMessage = theEvent->button() == Qt::RightButton ? WM_RBUTTONUP
                          : theEvent->button() == Qt::MiddleButton ? WM_MBUTTONUP : WM_LBUTTONUP;
    SendMouse(theMessage, theEvent);
}

void cPaneWidget::mouseDoubleClickEvent(QMouseEvent* theEvent)
{
    // Qt sends this in place of the second press, so a double click arrives as down, up, double
    // click, up.
    uint16_t theMessage = theEvent->button() == Qt::RightButton ? WM_RBUTTONDBLCLK
                          : theEvent->button() == Qt::MiddleButton ? WM_MBUTTONDBLCLK : WM_LBUTTONDBLCLK;
    SendMouse(theMessage, theEvent);
}

void cPaneWidget::mouseMoveEvent(QMouseEvent* theEvent)
{
    SendMouse(WM_MOUSEMOVE, theEvent);
}

bool cPaneWidget::eventFilter(QObject* theWatched, QEvent* theEvent)
{
    // The enclosure changed size: the pane places itself again from its geometry.
    if (theWatched == parentWidget() && theEvent->type() == QEvent::Resize)
        if (cPane* thePane = PaneOf(this))
            cApplication::Guarded([&] { thePane->Place(); });
    // False lets the parent handle its own resize as well.
    return false;
}

cPanePeer::cPanePeer(cPane& thePane, QWidget* theWidget)
    : cViewPeer(thePane, theWidget), myPane(thePane),
      mySurface(theWidget->width(), theWidget->height(), QColor(Qt::transparent))
{
}

cPanePeer::~cPanePeer() = default;

void cPanePeer::AddInvalid(const QRegion& theRegion, bool theErase)
{
    // Parts outside the image are dropped; if nothing is left, no paint is scheduled.
    QRegion theClipped = theRegion.intersected(QRect(0, 0, mySurface.GetWidth(), mySurface.GetHeight()));
    if (theClipped.isEmpty())
        return;
    myInvalid += theClipped;
    // Only ever set here: a later call without erase does not cancel an earlier request.
    if (theErase)
        myIsErasePending = true;
    Show(theClipped);
}

void cPanePeer::RemoveInvalid(const QRegion& theRegion)
{
    // A pending erase goes with the last invalid pixel.
    myInvalid -= theRegion;
    if (myInvalid.isEmpty())
        myIsErasePending = false;
}

QRegion cPanePeer::TakeInvalid(bool* theErase)
{
    if (theErase)
        *theErase = myIsErasePending;
    myIsErasePending = false;
    QRegion theRegion = myInvalid;
    // Emptied before the caller paints, so areas invalidated from here on form a new region.
    myInvalid = QRegion();
    return theRegion;
}

void cPanePeer::Show(const QRegion& theRegion)
{
    if (QWidget* theWidget = GetWidget())
        theWidget->update(theRegion);
}

void cPanePeer::ShowAll()
{
    if (QWidget* theWidget = GetWidget())
        theWidget->update();
}

QColor cPanePeer::GetFill() const
{
    // Nothing is there until the pane erases or draws (a pane without background shows through).
    return QColor(Qt::transparent);
}

void cPanePeer::ReleaseSurface()
{
    mySurface.Release();
    // Still painting means another context holds the surface; the last release applies the size.
    if (myHasPendingSize && !mySurface.IsPainting()) {
        myHasPendingSize = false;
        Resize(myPendingWidth, myPendingHeight);
    }
}

void cPanePeer::Resize(int theWidth, int theHeight)
{
    if (mySurface.IsPainting()) {
        // Only the latest size is kept: 300 x 200 and then 320 x 240 during one paint gives a
        // single resize to 320 x 240.
        myHasPendingSize = true;
        myPendingWidth = theWidth;
        myPendingHeight = theHeight;
        return;
    }
    if (theWidth == mySurface.GetWidth() && theHeight == mySurface.GetHeight())
        return;
    mySurface.Resize(theWidth, theHeight, GetFill());
    // The old region is replaced by the whole new area. The surface must already have its new
    // size, because AddInvalid clips to it.
    myInvalid = QRegion();
    AddInvalid(QRegion(0, 0, theWidth, theHeight), true);
}
