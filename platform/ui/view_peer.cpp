/*
 * Turns Qt events on a view's widgets into the numbered messages that views understand. The view's
 * filter sees a key press or mouse button first, then Qt's own handling runs, and only keys still
 * left over go to the view's dispatch; focus and size changes are reported after Qt has dealt with
 * them. Widget and view are linked by handle, not pointer, because a call into a view may end with
 * that view gone, so the code looks the handle up again before going on.
 */
#include "platform/ui/view_peer.h"

#include "platform/ui/application.h"
#include "platform/ui/application_peer.h"
#include "platform/ui/input_p.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QVariant>

namespace {

constexpr char kHandleProperty[] = "orvaneViewHandle";
// Handle of the view whose widget last lost the focus, 0 until that first happens. Qt sends
// FocusOut before the matching FocusIn, so FocusIn can pass it on as the wParam of WM_SETFOCUS.
uint16_t theLastFocusLost = 0;

intptr_t KeyLParam(const QKeyEvent* theKey)
{
    intptr_t theLParam = 1;   // repeat count
    // Bit 30 of a key message's lParam says that the key was already down, which is how a handler
    // tells a held key from a fresh press.
    if (theKey->isAutoRepeat())
        theLParam |= 0x40000000;
    return theLParam;
}

// Down, up and double-click numbers come in threes per button, in the order left, right, middle: a
// right press is 0x0201 + 3 * 1 = 0x0204, a middle release 0x0202 + 3 * 2 = 0x0208.
uint16_t MouseMessage(QEvent::Type theType, Qt::MouseButton theButton)
{
    int theIndex = theButton == Qt::RightButton ? 1 : theButton == Qt::MiddleButton ? 2 : 0;
    switch (theType) {
    case QEvent::MouseButtonPress: return static_cast<uint16_t>(WM_LBUTTONDOWN + 3 * theIndex);
    case QEvent::MouseButtonRelease: return static_cast<uint16_t>(WM_LBUTTONUP + 3 * theIndex);
    case QEvent::MouseButtonDblClick: return static_cast<uint16_t>(WM_LBUTTONDBLCLK + 3 * theIndex);
    default: return WM_MOUSEMOVE;
    }
}

// Offers the key to the filter, then to the Qt widget, then to the view's dispatch, stopping at
// the first that takes it. A virtual key or character of 0 means there is none, and no message is
// made for it.
bool HandleKeyPress(uint16_t theHandle, QKeyEvent* theKey, const std::function<bool(QEvent*)>& theBase)
{
    uint16_t theVirtualKey = ToVirtualKey(theKey->key());
    uint8_t theChar = ToCharacter(theKey->text());
    intptr_t theLParam = KeyLParam(theKey);
    bool isSwallowed = false;
    cApplication::Guarded([&] {
        if (cView* theView = cView::FromHandle(theHandle)) {
            isSwallowed = theVirtualKey && theView->FilterMessage({WM_KEYDOWN, theVirtualKey, theLParam}) != 0;
            // The WM_KEYDOWN filter may have destroyed the view, so the handle is checked before
            // theView is used again.
            if (!isSwallowed && theChar && cView::FromHandle(theHandle))
                isSwallowed = theView->FilterMessage({WM_CHAR, theChar, theLParam}) != 0;
        }
    });
    if (isSwallowed) {
        theKey->accept();
        return true;
    }
    // Tab moves the focus our way (the owner's MoveFocus), not Qt's.
    bool isTab = theVirtualKey == VK_TAB && !(theKey->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!isTab) {
        bool theResult = theBase(theKey);
        // A widget that used the key, such as an edit taking a letter, leaves the event accepted;
        // an ignored one falls through to the view.
        if (theKey->isAccepted())
            return theResult;
    }
    cApplication::Guarded([&] {
        cView* theView = cView::FromHandle(theHandle);
        if (!theView || !theView->IsEnabled())
            return;
        intptr_t isHandled = theVirtualKey ? theView->HandleMessage(WM_KEYDOWN, theVirtualKey, theLParam) : 0;
        // The character follows only when WM_KEYDOWN returned 0 and the view outlived it. A Tab
        // yields no WM_CHAR here.
        theView = cView::FromHandle(theHandle);
        if (!isHandled && theChar && theView && !isTab)
            theView->HandleMessage(WM_CHAR, theChar, theLParam);
    });
    // The view's dispatch walked the whole chain of supervisors; Qt's parents must not see it again.
    theKey->accept();
    return true;
}

// Shows the mouse event to the view's filter alone; when that lets it pass, the widget's own Qt
// handling takes over and nothing is dispatched from here.
bool HandleMouse(QWidget* theWidget, uint16_t theHandle, QMouseEvent* theMouse, const std::function<bool(QEvent*)>& theBase)
{
    cWindowMessage theMessage;
    theMessage.myId = MouseMessage(theMouse->type(), theMouse->button());
    theMessage.myWParam = static_cast<uint16_t>(ToMouseButtons(theMouse->buttons()) | ToKeyModifiers(theMouse->modifiers()));
    QPoint thePoint = theMouse->position().toPoint();
    QWidget* theClient = cViewPeer::ClientOf(cView::FromHandle(theHandle));
    // The event may come from a widget other than the client, so the point is converted by way of
    // screen coordinates into those of the client area.
    if (theClient && theClient != theWidget)
        thePoint = theClient->mapFromGlobal(theWidget->mapToGlobal(thePoint));
    // Coordinates are cut to 16 bits, so a point left of or above the client area wraps: -5
    // travels as 65531 and must be read back as signed.
    theMessage.myLParam = cWindowMessage::MakeLParam(static_cast<uint16_t>(thePoint.x()), static_cast<uint16_t>(thePoint.y()));
    bool isSwallowed = false;
    cApplication::Guarded([&] {
        if (cView* theView = cView::FromHandle(theHandle))
            isSwallowed = theView->FilterMessage(theMessage) != 0;
    });
    if (isSwallowed) {
        theMouse->accept();
        return true;
    }
    return theBase(theMouse);
}

}   // namespace

cViewPeer::cViewPeer(cView& theView, QWidget* theWidget, QWidget* theOuter)
    : myView(&theView), myWidget(theWidget), myOuter(theOuter)
{
    myWidget->setProperty(kHandleProperty, QVariant::fromValue<uint>(theView.GetHandle()));
    if (myOuter)
        myOuter->setProperty(kHandleProperty, QVariant::fromValue<uint>(theView.GetHandle()));
}

// Detaches the widgets from the view and gives up the outer one, which takes its child widgets
// with it. There is nothing to do when Qt has already deleted them, since the QPointers are then
// null.
cViewPeer::~cViewPeer()
{
    QWidget* theOuter = GetOuter();
    if (!theOuter)
        return;
    // An invalid QVariant removes the property, so ViewOf no longer stops at this widget.
    theOuter->setProperty(kHandleProperty, QVariant());
    if (myWidget)
        myWidget->setProperty(kHandleProperty, QVariant());
    // A subwindow leaves its area at once, so the area's lists no longer show it.
    if (auto* theSubWindow = qobject_cast<QMdiSubWindow*>(theOuter))
        if (QMdiArea* theArea = theSubWindow->mdiArea())
            theArea->removeSubWindow(theSubWindow);
    theOuter->hide();
    cApplication* theApplication = cApplication::GetCurrent();
    // With an application running, the widget is handed over instead of deleted here: a filter or
    // handler may have destroyed the view while this widget's event function is still on the call
    // stack.
    if (theApplication)
        theApplication->GetPeer().Bury(theOuter, theApplication->GetStepDepth());
    else
        delete theOuter;
}

cView* cViewPeer::ViewOf(const QWidget* theWidget)
{
    for (const QWidget* w = theWidget; w; w = w->parentWidget()) {
        QVariant theHandle = w->property(kHandleProperty);
        // The nearest marked widget decides, even when its view is gone: the answer is then null,
        // not an enclosing view.
        if (theHandle.isValid())
            return cView::FromHandle(static_cast<uint16_t>(theHandle.toUInt()));
    }
    return nullptr;
}

QWidget* cViewPeer::ClientOf(const cView* theView)
{
    return theView && theView->GetPeer() ? theView->GetPeer()->GetWidget() : nullptr;
}

bool cViewPeer::HandleEvent(QWidget* theWidget, uint16_t theHandle, QEvent* theEvent,
                            const std::function<bool(QEvent*)>& theBase)
{
    // A widget can outlive its view; from then on it behaves as a plain Qt widget.
    if (!cView::FromHandle(theHandle))
        return theBase(theEvent);
    switch (theEvent->type()) {
    case QEvent::KeyPress:
        return HandleKeyPress(theHandle, static_cast<QKeyEvent*>(theEvent), theBase);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return HandleMouse(theWidget, theHandle, static_cast<QMouseEvent*>(theEvent), theBase);
    case QEvent::FocusIn: {
        bool theResult = theBase(theEvent);
        // A menu opening or closing moves no keyboard focus in the window system this layer
        // stands for: the window keeps it (and what is selected in it) while the user picks a
        // command.
        if (static_cast<QFocusEvent*>(theEvent)->reason() == Qt::PopupFocusReason)
            return theResult;
        uint16_t theLost = theLastFocusLost;
        cApplication::Guarded([&] {
            if (cView* theView = cView::FromHandle(theHandle))
                theView->HandleMessage(WM_SETFOCUS, theLost, 0);
        });
        return theResult;
    }
    case QEvent::FocusOut: {
        bool theResult = theBase(theEvent);
        // Returning before the handle is recorded keeps a menu from counting as a loss of focus.
        if (static_cast<QFocusEvent*>(theEvent)->reason() == Qt::PopupFocusReason)
            return theResult;
        theLastFocusLost = theHandle;
        cApplication::Guarded([&] {
            if (cView* theView = cView::FromHandle(theHandle))
                theView->HandleMessage(WM_KILLFOCUS, 0, 0);
        });
        return theResult;
    }
    case QEvent::Resize: {
        bool theResult = theBase(theEvent);
        cView* theView = cView::FromHandle(theHandle);
        // Only the client widget's size counts as the view's size. Resizes that arrive before the
        // view has its peer are not reported.
        if (theView && theView->GetPeer() && theView->GetPeer()->GetWidget() == theWidget) {
            QSize theSize = static_cast<QResizeEvent*>(theEvent)->size();
            cApplication::Guarded([&] {
                if (cView* v = cView::FromHandle(theHandle))
                    v->HandleMessage(WM_SIZE, 0, cWindowMessage::MakeLParam(static_cast<uint16_t>(theSize.width()),
                                                                             static_cast<uint16_t>(theSize.height())));
            });
        }
        return theResult;
    }
    case QEvent::Close:
        // The window system asks; the view decides (and closes itself later, if at all).
        theEvent->ignore();
        cApplication::Guarded([&] {
            if (cView* theView = cView::FromHandle(theHandle))
                theView->HandleMessage(WM_CLOSE, 0, 0);
        });
        return true;
    default:
        return theBase(theEvent);
    }
}
