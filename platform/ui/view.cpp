/*
 * Joins the library's views to Qt widgets. A view first registers its handle and its place in the
 * parent's child list, and gets its peer, which holds the widgets, afterwards; methods that need a
 * widget test for the peer. A desktop window has two widgets, an outer QMdiSubWindow for the frame
 * and an inner one for the client area, and moving, showing and titling work on the outer one.
 * SendMessage goes through HandleMessage, which picks the handler. Closing hides the view and
 * posts its deletion, and the destructor deletes the children. BuildControls fills a window from a
 * template.
 */
#include "platform/ui/view.h"

#include "platform/core/codepage.h"
#include "platform/core/library_errors.h"
#include "platform/core/resource_store.h"
#include "platform/ui/application.h"
#include "platform/ui/application_peer.h"
#include "platform/ui/check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/command_status.h"
#include "platform/ui/control.h"
#include "platform/ui/doc_window.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/handle_registry_p.h"
#include "platform/ui/icon.h"
#include "platform/ui/bitmap_peer.h"
#include "platform/ui/entry_list_box.h"
#include "platform/ui/list_box.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/postable.h"
#include "platform/ui/push_button.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/template_factory_p.h"
#include "platform/ui/template_item.h"
#include "platform/ui/verify_p.h"
#include "platform/ui/view_peer.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>

#include <algorithm>

namespace {

using cViewHandles = tHandleRegistry<cView>;

bool IsDefault(int32_t theValue)
{
    return theValue == cView::kDefaultPosition;
}

// The program's text is in code page 1252 and goes to Qt by way of UTF-8; GetTitle makes the same
// trip backwards.
QString ToQt(std::string_view theText)
{
    return QString::fromStdString(Cp1252ToUtf8(theText));
}

// Deletes a view by handle from the loop, after the message that closed it.
class cDestroyView : public cPostable {
public:
    explicit cDestroyView(uint16_t theHandle) : myHandle(theHandle) {}
    int HandlePosted() override
    {
        // The view is looked up only now, because it may have been deleted since the posting;
        // FromHandle then gives null and the delete does nothing.
        delete cView::FromHandle(myHandle);
        return 1;
    }
private:
    uint16_t myHandle;
};

// Finds the MDI frame whose client area theView is. A null view, a view with another kind of
// parent, or a frame's child other than its client gives null.
cMDIFrame* FrameOfClient(const cView* theView)
{
    cMDIFrame* theFrame = theView ? dynamic_cast<cMDIFrame*>(theView->GetParent()) : nullptr;
    return theFrame && theFrame->GetClient() == theView ? theFrame : nullptr;
}

}   // namespace

// The delegated constructor registers the view before a widget exists. A view made inside the MDI
// client becomes a desktop window; any other gets one plain widget, which serves as both outer and
// client widget.
cView::cView(cView* theParent, const cRect& theRect, uint16_t theId, uint32_t theStyle)
    : cView(theParent, theRect, theId, theStyle, PeerLater::Tag)
{
    if (cMDIFrame* theFrame = FrameOfClient(theParent)) {
        MakeDesktopWindow(theFrame, nullptr, theRect);
        return;
    }
    QWidget* theParentWidget = cViewPeer::ClientOf(theParent);
    auto* theWidget = new tPeerWidget<QWidget>(*this, theParentWidget);
    // Without a parent view the widget has to be a window of its own.
    if (!theParent)
        theWidget->setWindowFlag(Qt::Window);
    InstallPeer(std::make_unique<cViewPeer>(*this, theWidget));
}

// Registers the view but gives it no widget: whoever uses this constructor must call InstallPeer
// or MakeDesktopWindow afterwards. Until then GetRect and GetClientRect answer from myInitialRect.
// The parent view is also passed to the base class, as the bureaucrat above this one.
cView::cView(cView* theParent, const cRect& theRect, uint16_t theId, uint32_t theStyle, PeerLater)
    : cBureaucrat(theParent), myInitialRect(theRect), myId(theId), myStyle(theStyle)
{
    myIsEnabled = (theStyle & WS_DISABLED) == 0;
    Register(theParent);
}

// Starts without a parent, since MakeDesktopWindow puts the view under the frame's client. The
// title comes last because SetTitle does nothing before there is a peer.
cView::cView(cView* theDesktop, std::string_view theTitle, cDocWindow* theDocWindow, const cRect& theRect)
    : cView(nullptr, theRect, 0, WS_CHILD | WS_OVERLAPPEDWINDOW, PeerLater::Tag)
{
    MakeDesktopWindow(theDesktop, theDocWindow, theRect);
    SetTitle(theTitle);
}

// The controls need the window's widget, so they are built after MakeDesktopWindow. If
// BuildControls throws, the delegated constructor has already finished, so C++ runs ~cView, which
// deletes the controls built so far and leaves the document window.
cView::cView(cView* theDesktop, uint16_t theTemplateId, cDocWindow* theDocWindow, cBureaucrat* theOwner)
    : cView(nullptr, cRect(), theTemplateId, WS_CHILD | WS_OVERLAPPEDWINDOW, PeerLater::Tag)
{
    cWindowTemplate theTemplate = cWindowTemplate::Load(theTemplateId);
    cRect theRect(0, 0, theTemplate.myWidth, theTemplate.myHeight);
    if (theTemplate.myUnit == cWindowTemplate::DialogUnits)
        theRect = DialogUnitsToPixels(theRect);
    // Only the size comes from the template. With a width of 200 the right edge is
    // kDefaultPosition + 200, so InstallPeer takes 200 as the width but, seeing the default left
    // edge, does not move the window.
    theRect = cRect(kDefaultPosition, kDefaultPosition, kDefaultPosition + theRect.GetWidth(), kDefaultPosition + theRect.GetHeight());
    MakeDesktopWindow(theDesktop, theDocWindow, theRect);
    SetTitle(theTemplate.myCaption);
    BuildControls(theTemplate, theTemplateId, theOwner ? theOwner : theDocWindow);
}

// The order matters: timers and the document let go first, then the children are deleted while
// this view still has its handle and peer, then the helpers, and the widgets go last.
cView::~cView()
{
    myIsClosing = true;
    if (cApplication* theApplication = cApplication::GetCurrent())
        theApplication->GetPeer().RemoveViewTimer(myHandle, 0);
    if (myDocWindow) {
        cDocWindow* theDoc = myDocWindow;
        // Cleared before the call, so that anything LeaveWindow sets off finds this view already
        // without a document.
        myDocWindow = nullptr;
        theDoc->LeaveWindow(this);
    }
    while (!myChildren.empty())
        delete myChildren.back();   // each child takes itself out of the list
    // Helpers outlive the children, which may still use them while being deleted.
    myHelpers.clear();
    if (myParent)
        myParent->RemoveChild(this);
    // Once the handle is gone, FromHandle no longer finds this view while its widgets are being
    // destroyed.
    cViewHandles::Get().Remove(myHandle);
    myPeer.reset();
}

// Gives the view its handle and enters it in the parent's child list. From here on the parent owns
// the view, as its destructor deletes what is in that list.
void cView::Register(cView* theParent)
{
    myHandle = cViewHandles::Get().Add(this);
    myParent = theParent;
    if (theParent)
        theParent->AddChild(this);
}

// Takes the child out of the list without deleting it; a view that is not in the list changes
// nothing.
void cView::RemoveChild(cView* theChild)
{
    myChildren.erase(std::remove(myChildren.begin(), myChildren.end(), theChild), myChildren.end());
}

// Turns a registered view into a window of the MDI area. theDesktop may be the frame itself or its
// client view; anything else, null included, stops the program at the check below.
void cView::MakeDesktopWindow(cView* theDesktop, cDocWindow* theDocWindow, const cRect& theRect)
{
    cMDIFrame* theFrame = dynamic_cast<cMDIFrame*>(theDesktop);
    if (!theFrame)
        theFrame = FrameOfClient(theDesktop);
    UI_VERIFY(theFrame != nullptr);   // a desktop window needs the MDI frame
    cView* theClient = theFrame->GetClient();
    // A view made with the client as its parent is already in the right list; adding it again
    // would have the list name it twice.
    if (myParent != theClient) {
        if (myParent)
            myParent->RemoveChild(this);
        myParent = theClient;
        theClient->AddChild(this);
    }
    // A supervisor set earlier is kept. Otherwise commands go up to the document window if there
    // is one, and else to the frame.
    if (!GetSupervisor())
        SetSupervisor(theDocWindow ? static_cast<cBureaucrat*>(theDocWindow) : theFrame);
    // Must be set before InstallPeer and ApplyFrameStyle, which both take a different path for
    // desktop windows.
    myIsDesktopWindow = true;
    myInitialRect = theRect;
    auto* theArea = qobject_cast<QMdiArea*>(cViewPeer::ClientOf(theClient));
    auto* theSubWindow = new tPeerWidget<QMdiSubWindow>(*this);
    auto* theWidget = new tPeerWidget<QWidget>(*this);
    theSubWindow->setWidget(theWidget);
    // Qt must not delete the widget when the sub-window closes; the view and its peer decide when
    // it goes.
    theSubWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    theArea->addSubWindow(theSubWindow);
    // The window starts hidden, and the style bit is cleared to match. The program brings it up
    // with Show.
    theSubWindow->hide();
    myStyle &= ~WS_VISIBLE;
    InstallPeer(std::make_unique<cViewPeer>(*this, theWidget, theSubWindow));
    ApplyFrameStyle();
    // The document hears of the window only when its peer and frame are complete.
    if (theDocWindow)
        theDocWindow->AddWindow(this);
}

// Takes over the peer and applies what was set before it existed: rectangle, visibility, enabled
// state and the transparent style.
void cView::InstallPeer(std::unique_ptr<cViewPeer> thePeer)
{
    myPeer = std::move(thePeer);
    QWidget* theOuter = myPeer->GetOuter();
    if (myIsDesktopWindow) {
        const cRect& r = myInitialRect;
        // A default or empty size becomes 400 by 300, each direction judged by itself: a width of
        // 500 with no height gives 500 by 300.
        int theWidth = IsDefault(r.GetRight()) || r.GetWidth() <= 0 ? 400 : r.GetWidth();
        int theHeight = IsDefault(r.GetBottom()) || r.GetHeight() <= 0 ? 300 : r.GetHeight();
        theOuter->resize(theWidth, theHeight);
        // Both coordinates must be given; if either is the default, the window is not moved and
        // Qt's placement stands.
        if (!IsDefault(r.GetLeft()) && !IsDefault(r.GetTop()))
            theOuter->move(r.GetLeft(), r.GetTop());
    } else {
        // A direct child of the MDI frame is handed to the frame and not placed by its rectangle.
        if (cMDIFrame* theFrame = dynamic_cast<cMDIFrame*>(myParent))
            theFrame->AdoptChildWidget(*this);
        else if (!myInitialRect.IsEmpty() || myInitialRect.GetLeft() || myInitialRect.GetTop())
            theOuter->setGeometry(myInitialRect.GetLeft(), myInitialRect.GetTop(),
                                  std::max(0, myInitialRect.GetWidth()), std::max(0, myInitialRect.GetHeight()));
        // Only a view with a parent follows WS_VISIBLE here. A window without a parent stays
        // hidden until Show is called.
        if (myParent && (myStyle & WS_VISIBLE))
            theOuter->show();
        else if (myParent)
            theOuter->hide();
    }
    theOuter->setEnabled(myIsEnabled);
    if (myExStyle & WS_EX_TRANSPARENT)
        theOuter->raise();
}

cView* cView::FromHandle(uint16_t theHandle)
{
    return theHandle ? cViewHandles::Get().Find(theHandle) : nullptr;
}

void cView::SetStyle(uint32_t theStyle)
{
    myStyle = theStyle;
    ApplyFrameStyle();
}

// Translates the window style bits into Qt window flags and size limits. It does nothing for other
// views or before the peer is installed, so MakeDesktopWindow calls it once the peer is there.
void cView::ApplyFrameStyle()
{
    if (!myIsDesktopWindow || !myPeer)
        return;
    QWidget* theOuter = myPeer->GetOuter();
    Qt::WindowFlags theFlags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (myStyle & WS_SYSMENU)
        theFlags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (myStyle & WS_MINIMIZEBOX)
        theFlags |= Qt::WindowMinimizeButtonHint;
    if (myStyle & WS_MAXIMIZEBOX)
        theFlags |= Qt::WindowMaximizeButtonHint;
    // setWindowFlags hides the widget, so its visibility is noted first and restored at the end.
    bool isVisible = !theOuter->isHidden();
    theOuter->setWindowFlags(theFlags);
    // Without a sizing frame the size is pinned to the present one. With it the limits are opened
    // again, or a size pinned earlier would still hold.
    if (!(myStyle & WS_THICKFRAME))
        theOuter->setFixedSize(theOuter->size());
    else
        theOuter->setMinimumSize(0, 0), theOuter->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (isVisible)
        theOuter->show();
}

// Takes a system command away by clearing the style bit that provides it; SetStyle then rebuilds
// the frame. Returns false for a command not listed here and changes nothing.
bool cView::RemoveSystemCommand(uint16_t theCommand)
{
    switch (theCommand) {
    case SC_CLOSE: SetStyle(myStyle & ~WS_SYSMENU); return true;
    case SC_MAXIMIZE: SetStyle(myStyle & ~WS_MAXIMIZEBOX); return true;
    case SC_MINIMIZE: SetStyle(myStyle & ~WS_MINIMIZEBOX); return true;
    case SC_SIZE: SetStyle(myStyle & ~WS_THICKFRAME); return true;
    default: return false;
    }
}

void cView::SetExStyle(uint32_t theExStyle)
{
    myExStyle = theExStyle;
    // A transparent view is drawn over its siblings; the drawing under it comes with the panes.
    if ((theExStyle & WS_EX_TRANSPARENT) && myPeer && myPeer->GetOuter())
        myPeer->GetOuter()->raise();
}

// Looks at direct children only; FindSubview goes deeper.
cView* cView::FindChild(uint16_t theId) const
{
    for (cView* theChild : myChildren)
        if (theChild->GetId() == theId)
            return theChild;
    return nullptr;
}

// Searches depth first, testing a child before its own children. If the first child holds a view
// with id 7 and the second child has id 7 itself, the one inside the first child is returned.
cView* cView::FindSubview(uint16_t theId) const
{
    for (cView* theChild : myChildren) {
        if (theChild->GetId() == theId)
            return theChild;
        if (cView* theFound = theChild->FindSubview(theId))
            return theFound;
    }
    return nullptr;
}

// Walks up from theView's parent, so a view is not its own child, and null gives false.
bool cView::IsChild(const cView* theView) const
{
    for (const cView* v = theView ? theView->myParent : nullptr; v; v = v->myParent)
        if (v == this)
            return true;
    return false;
}

cView* cView::GetTopView()
{
    cView* theView = this;
    // Stops at a desktop window, since going on would lead to the MDI client and the frame above
    // it.
    while (theView->myParent && !theView->myIsDesktopWindow)
        theView = theView->myParent;
    return theView;
}

void cView::SetTitle(std::string_view theTitle)
{
    if (!myPeer)
        return;
    myPeer->GetOuter()->setWindowTitle(ToQt(theTitle));
}

void cView::SetIcon(const cIcon* theIcon)
{
    myIcon = theIcon;
    if (!myPeer)
        return;
    myPeer->GetOuter()->setWindowIcon(theIcon ? QIcon(QPixmap::fromImage(theIcon->GetImage().GetPeer().GetImage())) : QIcon());
}

cDynString cView::GetTitle() const
{
    if (!myPeer)
        return {};
    return cDynString(Utf8ToCp1252(myPeer->GetOuter()->windowTitle().toStdString()));
}

// Keeps WS_VISIBLE in step with the widget. Showing a desktop window or a view without a parent
// also activates it; a child view is only shown.
void cView::Show(int theState)
{
    if (!myPeer)
        return;
    QWidget* theOuter = myPeer->GetOuter();
    if (!theState) {
        myStyle &= ~WS_VISIBLE;
        theOuter->hide();
        // A hidden desktop window can't stay the active one, so the frame is asked to activate
        // another.
        if (myIsDesktopWindow)
            if (cMDIFrame* theFrame = FrameOfClient(myParent))
                theFrame->ActivateNext();
        return;
    }
    myStyle |= WS_VISIBLE;
    theOuter->show();
    if (myIsDesktopWindow || !myParent)
        Activate();
}

bool cView::IsVisible() const
{
    return myPeer && !myPeer->GetOuter()->isHidden();
}

void cView::Enable(int theState)
{
    // The flag and the style bit say the same thing and change together. They hold the view's own
    // state, so IsEnabled does not reflect a disabled parent.
    myIsEnabled = theState != 0;
    if (theState)
        myStyle &= ~WS_DISABLED;
    else
        myStyle |= WS_DISABLED;
    if (myPeer)
        myPeer->GetOuter()->setEnabled(myIsEnabled);
}

bool cView::IsEnabled() const
{
    return myIsEnabled;
}

void cView::SetFocus()
{
    if (!myPeer)
        return;
    QWidget* theWidget = myPeer->GetWidget();
    // A widget gets the keyboard only when its window is active, so the window is activated first.
    if (QWidget* theWindow = theWidget->window(); theWindow && !theWindow->isActiveWindow())
        theWindow->activateWindow();
    if (myIsDesktopWindow) {
        Activate();
        return;
    }
    theWidget->setFocus(Qt::OtherFocusReason);
}

bool cView::HasFocus() const
{
    return GetFocus() == this;
}

bool cView::HasFocusWithin() const
{
    cView* theFocus = GetFocus();
    return theFocus && (theFocus == this || IsChild(theFocus));
}

cView* cView::GetFocus()
{
    QWidget* theWidget = QApplication::focusWidget();
    // While Qt reports no focus widget, the one remembered by the active window stands in for it.
    if (!theWidget)
        if (QWidget* theWindow = QApplication::activeWindow())
            theWidget = theWindow->focusWidget();
    return theWidget ? cViewPeer::ViewOf(theWidget) : nullptr;
}

// Finds the view that holds, or would regain, the focus inside this one. It asks the view's own
// widget, not the application, so it can answer while another window is active.
cView* cView::GetFocusWithin() const
{
    QWidget* theOwn = GetPeer() ? GetPeer()->GetWidget() : nullptr;
    if (!theOwn)
        return nullptr;
    QWidget* theWidget = theOwn->focusWidget();
    // The remembered widget counts only if it is this view's widget or lies inside it.
    if (!theWidget || !(theWidget == theOwn || theOwn->isAncestorOf(theWidget)))
        return nullptr;
    return cViewPeer::ViewOf(theWidget);
}

cView* cView::GetActiveWindow()
{
    QWidget* theWindow = QApplication::activeWindow();
    cView* theView = theWindow ? cViewPeer::ViewOf(theWindow) : nullptr;
    // When the MDI frame is active, its active child window is the answer; the frame itself is
    // returned only if it has none.
    if (cMDIFrame* theFrame = dynamic_cast<cMDIFrame*>(theView))
        if (cView* theChild = theFrame->GetActiveChild())
            return theChild;
    return theView;
}

cRect cView::GetRect() const
{
    if (!myPeer)
        return myInitialRect;
    QRect r = myPeer->GetOuter()->geometry();
    // The right and bottom edges are exclusive: x 10 with width 100 gives 110, where
    // QRect::right() would give 109.
    return cRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}

void cView::SetRect(const cRect& theRect, int theRepaint)
{
    if (!myPeer)
        return;
    QWidget* theOuter = myPeer->GetOuter();
    // A desktop window without a sizing frame keeps the size the program gives it.
    if (myIsDesktopWindow && !(myStyle & WS_THICKFRAME))
        theOuter->setFixedSize(std::max(0, theRect.GetWidth()), std::max(0, theRect.GetHeight()));
    theOuter->setGeometry(theRect.GetLeft(), theRect.GetTop(), std::max(0, theRect.GetWidth()), std::max(0, theRect.GetHeight()));
    if (theRepaint)
        theOuter->update();
}

void cView::Move(int32_t theX, int32_t theY, int32_t theWidth, int32_t theHeight, int theRepaint)
{
    SetRect(cRect(theX, theY, theX + theWidth, theY + theHeight), theRepaint);
}

// The client area has its origin at 0, 0. Before the peer exists, the size comes from the initial
// rectangle.
cRect cView::GetClientRect() const
{
    if (!myPeer)
        return cRect(0, 0, myInitialRect.GetWidth(), myInitialRect.GetHeight());
    QSize theSize = myPeer->GetWidget()->size();
    return cRect(0, 0, theSize.width(), theSize.height());
}

void cView::SetClientSize(int32_t theWidth, int32_t theHeight)
{
    if (!myPeer)
        return;
    QWidget* theOuter = myPeer->GetOuter();
    QWidget* theWidget = myPeer->GetWidget();
    // The frame is whatever the outer widget has beyond the inner one. With 410 by 330 outside and
    // 400 by 300 inside it is 10 by 30, so a client of 500 by 200 needs 510 by 230 outside.
    QSize theFrame = theOuter->size() - theWidget->size();
    if (theOuter == theWidget)
        theFrame = QSize(0, 0);
    theOuter->resize(theWidth + theFrame.width(), theHeight + theFrame.height());
}

cRect cView::GetWindowRect() const
{
    if (!myPeer)
        return myInitialRect;
    QWidget* theOuter = myPeer->GetOuter();
    // A child's position is relative to its parent widget, so it is mapped to the screen; a
    // window's position is one on the screen already.
    QPoint theOrigin = theOuter->isWindow() ? theOuter->pos() : theOuter->mapToGlobal(QPoint(0, 0));
    return cRect(theOrigin.x(), theOrigin.y(), theOrigin.x() + theOuter->width(), theOrigin.y() + theOuter->height());
}

void cView::Activate()
{
    if (!myPeer)
        return;
    QWidget* theOuter = myPeer->GetOuter();
    if (myIsDesktopWindow) {
        auto* theSubWindow = static_cast<QMdiSubWindow*>(theOuter);
        if (QMdiArea* theArea = theSubWindow->mdiArea())
            theArea->setActiveSubWindow(theSubWindow);
        // The document is told after the sub-window has been made the active one.
        if (myDocWindow)
            myDocWindow->ViewActivated(this);
        return;
    }
    theOuter->window()->activateWindow();
    theOuter->window()->raise();
}

void cView::BringToTop()
{
    if (!myPeer)
        return;
    myPeer->GetOuter()->raise();
    if (myIsDesktopWindow || !myParent)
        Activate();
}

bool cView::IsIconic() const
{
    return myPeer && myPeer->GetOuter()->isMinimized();
}

bool cView::IsMaximized() const
{
    return myPeer && myPeer->GetOuter()->isMaximized();
}

// Goes through HandleMessage, so the command takes the same path as a WM_SYSCOMMAND passed to
// SendMessage.
void cView::SendSysCommand(uint16_t theCommand)
{
    HandleMessage(WM_SYSCOMMAND, theCommand, 0);
}

intptr_t cView::OnSysCommand(uint16_t theCommand)
{
    if (!myPeer)
        return 0;
    QWidget* theOuter = myPeer->GetOuter();
    // The low four bits are not part of the command and are masked off: 0xF032 is compared as
    // 0xF030.
    switch (theCommand & 0xFFF0) {
    case SC_MINIMIZE:
        theOuter->showMinimized();
        break;
    case SC_MAXIMIZE:
        theOuter->showMaximized();
        break;
    case SC_RESTORE:
        theOuter->showNormal();
        break;
    case SC_CLOSE:
        OnCloseRequest();
        break;
    default:
        break;
    }
    return 0;
}

// Gives the rectangle the window has when neither maximized nor minimized, together with its
// present state. Without a peer the placement is returned as constructed.
cWindowPlacement cView::GetPlacement() const
{
    cWindowPlacement thePlacement;
    if (!myPeer)
        return thePlacement;
    QWidget* theOuter = myPeer->GetOuter();
    QRect theNormal = theOuter->isWindow() ? theOuter->normalGeometry() : theOuter->geometry();
    // Qt may have no normal geometry to give; the present one is used then.
    if (theNormal.isEmpty())
        theNormal = theOuter->geometry();
    if (auto* theSubWindow = qobject_cast<QMdiSubWindow*>(theOuter); theSubWindow && !theOuter->isWindow()
                                                                    && (theOuter->isMaximized() || theOuter->isMinimized()))
        theNormal = theSubWindow->normalGeometry().isEmpty() ? theNormal : theSubWindow->normalGeometry();
    thePlacement.myShowCommand = theOuter->isMaximized() ? SW_SHOWMAXIMIZED
                                 : theOuter->isMinimized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    thePlacement.myLeft = static_cast<int16_t>(theNormal.x());
    thePlacement.myTop = static_cast<int16_t>(theNormal.y());
    thePlacement.myRight = static_cast<int16_t>(theNormal.x() + theNormal.width());
    thePlacement.myBottom = static_cast<int16_t>(theNormal.y() + theNormal.height());
    return thePlacement;
}

void cView::SetPlacement(const cWindowPlacement& thePlacement)
{
    if (!myPeer)
        return;
    QWidget* theOuter = myPeer->GetOuter();
    // The window is made normal first, so that the rectangle becomes the one it is later restored
    // to; only then is it maximized or minimized.
    theOuter->showNormal();
    theOuter->setGeometry(thePlacement.myLeft, thePlacement.myTop, std::max(0, thePlacement.myRight - thePlacement.myLeft),
                          std::max(0, thePlacement.myBottom - thePlacement.myTop));
    if (thePlacement.myShowCommand == SW_SHOWMAXIMIZED)
        theOuter->showMaximized();
    else if (thePlacement.myShowCommand == SW_SHOWMINIMIZED)
        theOuter->showMinimized();
}

// Returns true when the view is going away, also if that was settled earlier. The view itself is
// asked first, and a refusal leaves everything as it was.
bool cView::Close()
{
    if (myIsClosing)
        return true;
    if (!CanClose())
        return false;
    // The document has a say only when its last window closes; with two windows open, closing one
    // does not ask it.
    if (myDocWindow && myDocWindow->GetWindowCount() == 1 && !myDocWindow->CanClose())
        return false;
    DestroyLater();
    return true;
}

// Hides the view at once but leaves the deletion to the loop, because the call may come from one
// of the view's own methods, which must still be able to return.
void cView::DestroyLater()
{
    if (myIsClosing)
        return;
    // Set before posting, so a second call does not post a second deletion.
    myIsClosing = true;
    if (myPeer)
        myPeer->GetOuter()->hide();
    if (cApplication* theApplication = cApplication::GetCurrent())
        theApplication->PostLater(new cDestroyView(myHandle));
}

intptr_t cView::SendMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam)
{
    return HandleMessage(theMessage, theWParam, theLParam);
}

// Returns false when there is no current application to take the message.
bool cView::PostMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam)
{
    cApplication* theApplication = cApplication::GetCurrent();
    return theApplication && theApplication->PostMessage(this, theMessage, theWParam, theLParam);
}

intptr_t cView::HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord)
{
    (void)theWord;
    // Input to a disabled view goes nowhere.
    bool isInput = theMessage == WM_KEYDOWN || theMessage == WM_CHAR || (theMessage >= WM_MOUSEMOVE && theMessage <= WM_MBUTTONDBLCLK);
    if (isInput && !myIsEnabled)
        return 0;
    // The long parameter carries two 16-bit values. For WM_SIZE, 0x01E00280 splits into 0x0280 and
    // 0x01E0, a width of 640 and a height of 480.
    uint16_t theLow = static_cast<uint16_t>(theLParam & 0xFFFF);
    uint16_t theHigh = static_cast<uint16_t>((theLParam >> 16) & 0xFFFF);
    switch (theMessage) {
    case WM_POSTEDCOMMAND:
        return HandleCommand(theWParam, nullptr, 1);
    case WM_COMMAND:
        // The low word is the handle of the control that sent the command; with 0 there, the
        // handler gets null as the sender.
        return HandleCommand(theWParam, cView::FromHandle(theLow), 1);
    case WM_TIMER:
        OnTimer(theWParam);
        return 0;
    case WM_SYSCOMMAND:
        return OnSysCommand(theWParam);
    case WM_CLOSE:
        OnCloseRequest();
        return 0;
    case WM_ENDSESSION:
        OnEndSession(theWParam != 0);
        return 0;
    case WM_KEYDOWN:
        return HandleKey(theWParam, theLow, theHigh);
    case WM_CHAR:
        return HandleChar(static_cast<uint8_t>(theWParam), theLow, theHigh);
    case WM_SIZE:
        OnSize(theLow, theHigh);
        return 0;
    case WM_SETFOCUS:
        OnSetFocus(theWParam);
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus();
        return 0;
    case WM_INITMENUPOPUP:
        return OnInitMenuPopup(theWParam, theLow, theHigh != 0);
    default:
        return OnOtherMessage(theMessage, theWParam, theLParam);
    }
}

// Only the main window ends the program, and only when the session really ends; a cancelled one
// has zero in WM_ENDSESSION's first parameter.
void cView::OnEndSession(bool theIsEnding)
{
    cApplication* theApplication = cApplication::GetCurrent();
    if (theIsEnding && theApplication && theApplication->GetMainWindow() == this)
        theApplication->Quit();
}

// Brings the items up to date just before a menu opens. A menu bar keeps its items' states, while
// another menu is reset before the handlers are asked.
intptr_t cView::OnInitMenuPopup(uint16_t theMenuHandle, uint16_t thePosition, bool theIsSystemMenu)
{
    (void)thePosition;
    cMenu* theMenu = cMenu::FromHandle(theMenuHandle);
    cApplication* theApplication = cApplication::GetCurrent();
    if (!theMenu || theIsSystemMenu || !theApplication)
        return 0;
    // Only what a handler of the current chain enables stays enabled.
    if (!theMenu->IsMenuBar())
        theMenu->ResetAllItems();
    cCommandStatus theStatus(theMenu, this);
    theApplication->RunCommandStatePass(theStatus);
    return 0;
}

// Setting a timer under an id in use replaces it, as the old entry is removed first. Id 0 is
// refused because cTimer objects register under it with their owner's handle.
void cView::SetTimer(uint16_t theTimerId, uint32_t thePeriodMs)
{
    cApplication* theApplication = cApplication::GetCurrent();
    if (!theApplication || theTimerId == 0)
        return;
    theApplication->GetPeer().RemoveViewTimer(myHandle, theTimerId);
    theApplication->GetPeer().AddTimer(nullptr, myHandle, theTimerId, thePeriodMs);
}

void cView::KillTimer(uint16_t theTimerId)
{
    // Id 0 is ignored here; the destructor passes it to the peer when it clears up the view's
    // timers.
    if (cApplication* theApplication = cApplication::GetCurrent(); theApplication && theTimerId != 0)
        theApplication->GetPeer().RemoveViewTimer(myHandle, theTimerId);
}

cControl* cView::GetControl(uint16_t theId) const { return FindAs<cControl>(theId); }
cCheckBox* cView::GetCheckBox(uint16_t theId) const { return FindAs<cCheckBox>(theId); }
cEntryListBox* cView::GetEntryList(uint16_t theId) const { return FindAs<cEntryListBox>(theId); }
cRadioGroup* cView::GetRadioGroup(uint16_t theId) const { return FindAs<cRadioGroup>(theId); }
cRadioButton* cView::GetRadioButton(uint16_t theId) const { return FindAs<cRadioButton>(theId); }
cPushButton* cView::GetPushButton(uint16_t theId) const { return FindAs<cPushButton>(theId); }
cEditControl* cView::GetEditControl(uint16_t theId) const { return FindAs<cEditControl>(theId); }
cListBox* cView::GetListBox(uint16_t theId) const { return FindAs<cListBox>(theId); }
cComboBox* cView::GetComboBox(uint16_t theId) const { return FindAs<cComboBox>(theId); }

// Finds the view at any depth. A control takes the text as its own, any other view as its title;
// false means there is no such id.
bool cView::SetControlText(uint16_t theId, std::string_view theText)
{
    cView* theView = FindSubview(theId);
    if (!theView)
        return false;
    if (cControl* theControl = dynamic_cast<cControl*>(theView))
        theControl->SetText(theText);
    else
        theView->SetTitle(theText);
    return true;
}

uint32_t cView::GetControlText(uint16_t theId, cString& theText) const
{
    // Cleared first, so an unknown id leaves an empty text and returns 0. The cast below also
    // copes with a null view.
    theText.Clear();
    cView* theView = FindSubview(theId);
    if (cControl* theControl = dynamic_cast<cControl*>(theView))
        theText = theControl->GetText();
    else if (theView)
        theText = theView->GetTitle();
    return theText.GetLength();
}

// Reaches every control with this id at any depth, unlike FindSubview, which stops at the first
// match. A view that is not a control is left alone, but its children are still searched.
void cView::EnableCommand(uint16_t theId, int theState)
{
    for (cView* theChild : myChildren) {
        if (theChild->GetId() == theId && dynamic_cast<cControl*>(theChild))
            theChild->Enable(theState);
        theChild->EnableCommand(theId, theState);
    }
}

bool cView::ShowControl(uint16_t theId, int theState)
{
    cView* theView = FindSubview(theId);
    if (!theView)
        return false;
    theView->Show(theState);
    return true;
}

// Packs the average letter width into the low word and the font height into the high word: 7 and
// 16 give 0x00100007. The value is computed once, so a later change of the application's font has
// no effect on it.
uint32_t cView::GetDialogBaseUnits()
{
    static uint32_t theUnits = 0;
    if (theUnits == 0) {
        // Asking for the application's font and measuring it needs a Qt application, which may not
        // exist yet.
        cApplicationPeer::EnsureQtApplication();
        QFontMetrics theMetrics(QApplication::font());
        int theWidth = theMetrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // The string has 52 letters; dividing by 26 and then halving with 1 added rounds the
        // average. A width of 390 gives 15, then 16 / 2 = 8.
        uint32_t theX = static_cast<uint32_t>((theWidth / 26 + 1) / 2);
        uint32_t theY = static_cast<uint32_t>(theMetrics.height());
        theUnits = (theY << 16) | theX;
    }
    return theUnits;
}

// A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the base
// height. Edges are scaled, not sizes, so two controls that share an edge in the template still
// share it in pixels.
cRect cView::DialogUnitsToPixels(const cRect& theRect)
{
    uint32_t theUnits = GetDialogBaseUnits();
    int32_t theX = static_cast<int32_t>(theUnits & 0xFFFF);
    int32_t theY = static_cast<int32_t>(theUnits >> 16);
    auto theScale = [](int32_t theValue, int32_t theUnit, int32_t theDivisor) {
        int64_t theProduct = static_cast<int64_t>(theValue) * theUnit;
        // Rounds to nearest, with halves going away from zero. With a base width of 7, 50 units
        // are 350, plus 2 is 352, and 352 / 4 = 88; -50 gives -88 in the same way. The 64-bit
        // product can't overflow.
        return static_cast<int32_t>((theProduct + (theProduct >= 0 ? theDivisor / 2 : -theDivisor / 2)) / theDivisor);
    };
    return cRect(theScale(theRect.GetLeft(), theX, 4), theScale(theRect.GetTop(), theY, 8),
                 theScale(theRect.GetRight(), theX, 4), theScale(theRect.GetBottom(), theY, 8));
}

// Takes ownership of a helper and keeps it until the view's destructor; null is ignored.
void cView::KeepHelper(std::unique_ptr<cObject> theHelper)
{
    if (theHelper)
        myHelpers.push_back(std::move(theHelper));
}

// Builds the controls in template order, asking the library first and the application second. A
// control without a maker, or one whose parent is no view, ends the build with an exception.
void cView::BuildControls(const cWindowTemplate& theTemplate, uint16_t theTemplateId, cBureaucrat* theOwner)
{
    // Holds the view built for each template entry, so later entries can find their parent by
    // index. The slot of a helper stays null, which is how a control placed in one is caught.
    std::vector<cView*> theBuilt(theTemplate.myControls.size(), nullptr);
    for (size_t i = 0; i < theTemplate.myControls.size(); ++i) {
        const cWindowTemplate::Control& theControl = theTemplate.myControls[i];
        cView* theParent = this;
        if (theControl.myParent != cWindowTemplate::kNoParent) {
            // The reader checked that a parent comes before its children.
            theParent = theControl.myParent < i ? theBuilt[theControl.myParent] : nullptr;
            if (!theParent)
                throw xResourceNotLoaded(cResourceStore::Describe(cResourceStore::WindowTemplate, theTemplateId)
                                         + ": control " + std::to_string(i) + " lies in an item that is no window");
        }
        cRect theRect(theControl.myX, theControl.myY, theControl.myX + theControl.myWidth, theControl.myY + theControl.myHeight);
        if (theTemplate.myUnit == cWindowTemplate::DialogUnits)
            theRect = DialogUnitsToPixels(theRect);
        // The item only points into the template, which the constructor holds as a local variable,
        // so these pointers must not be kept after the build.
        cTemplateItem theItem;
        theItem.myTemplate = &theTemplate;
        theItem.myControl = &theControl;
        theItem.myTemplateId = theTemplateId;
        theItem.myParent = theParent;
        theItem.myOwner = theOwner;
        theItem.myRect = theRect;
        std::unique_ptr<cObject> theObject = BuildLibraryControl(theItem);
        if (!theObject)
            if (cApplication* theApplication = cApplication::GetCurrent())
                theObject.reset(theApplication->CreateControl(theItem, 0));
        if (!theObject)
            throw xResourceNotLoaded(cResourceStore::Describe(cResourceStore::WindowTemplate, theTemplateId)
                                     + ": no control class \"" + theControl.myClassName + "\"");
        if (cView* theView = dynamic_cast<cView*>(theObject.get())) {
            // A view that did not place itself in its parent goes there now; the parent owns it.
            UI_VERIFY(theView->GetParent() == theParent);
            theBuilt[i] = theView;
            // The parent's child list already owns the view; without the release it would be
            // deleted twice.
            theObject.release();
            continue;
        }
        // A helper: the list it lies in uses it; any other is kept by the view it lies in.
        if (auto* theHelper = dynamic_cast<cItemHelper*>(theObject.get()))
            if (auto* theList = dynamic_cast<cListBox*>(theParent)) {
                // Ownership moves to a pointer of the helper's own type, so the first owner must
                // let go before the list's is made.
                theObject.release();
                theList->SetHelper(std::unique_ptr<cItemHelper>(theHelper));
                continue;
            }
        theParent->KeepHelper(std::move(theObject));
    }
}

// Draws the outer widget, so a desktop window is saved with its frame. Returns false without a
// peer, for an empty picture or when the file can't be written.
bool cView::SavePicture(const std::string& thePath) const
{
    if (!myPeer)
        return false;
    QPixmap thePicture = myPeer->GetOuter()->grab();
    return !thePicture.isNull() && thePicture.save(QString::fromUtf8(thePath.c_str()), "PNG");
}
