/*
 * Builds the main window: a QMainWindow whose central widget stacks the frame's child views above
 * a QMdiArea, with a menu bar and its accelerators. HandleCommand offers a command to the active
 * desktop window's document window first, and falls back to the base view when there is none or
 * when a command is already being forwarded. Desktop windows aren't kept in a list here; they are
 * read from the area's subwindows at each call, leaving out views that are closing.
 */
#include "platform/ui/mdi_frame.h"

#include "platform/ui/application.h"
#include "platform/ui/doc_window.h"
#include "platform/ui/menu.h"
#include "platform/ui/menu_peer.h"
#include "platform/ui/view_peer.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// Double clicks on the menu bar reach the frame as WM_NCLBUTTONDBLCLK with hit-test HTMENU and the
// point on the screen.
class cMenuBarWatcher : public QObject {
public:
    cMenuBarWatcher(QObject* theParent, uint16_t theFrameHandle) : QObject(theParent), myFrameHandle(theFrameHandle) {}

protected:
    // Answering true stops the double click from reaching the menu bar, which happens only when
    // the frame's message handler returns nonzero.
    bool eventFilter(QObject* theWatched, QEvent* theEvent) override
    {
        if (theEvent->type() != QEvent::MouseButtonDblClick)
            return QObject::eventFilter(theWatched, theEvent);
        QPoint thePoint = static_cast<QMouseEvent*>(theEvent)->globalPosition().toPoint();
        bool isTaken = false;
        cApplication::Guarded([&] {
            // Each coordinate is cut to 16 bits, so a screen left of the main one gives wrapped
            // values: x -5 is sent as 65531 and has to be read back as a signed 16-bit number.
            if (cView* theFrame = cView::FromHandle(myFrameHandle))
                isTaken = theFrame->HandleMessage(WM_NCLBUTTONDBLCLK, HTMENU,
                                                  cWindowMessage::MakeLParam(static_cast<uint16_t>(thePoint.x()),
                                                                             static_cast<uint16_t>(thePoint.y()))) != 0;
        });
        return isTaken;
    }

private:
    uint16_t myFrameHandle;
};

// The client area: the desktop windows' parent.
class cMDIClient : public cView {
public:
    explicit cMDIClient(cMDIFrame* theFrame) : cView(theFrame, cRect(), 0, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, PeerLater::Tag)
    {
        auto* theArea = new tPeerWidget<QMdiArea>(*this);
        theArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
        InstallPeer(std::make_unique<cViewPeer>(*this, theArea));
        QObject::connect(theArea, &QMdiArea::subWindowActivated, theArea, [](QMdiSubWindow* theSubWindow) {
            cApplication::Guarded([theSubWindow] {
                // Qt also sends this signal with a null subwindow, when no window is active any
                // more.
                cView* theView = theSubWindow ? cViewPeer::ViewOf(theSubWindow) : nullptr;
                if (theView && theView->GetDocWindow())
                    theView->GetDocWindow()->ViewActivated(theView);
            });
        });
    }
};

std::unique_ptr<cMenu> LoadPopup(uint16_t theTemplateId)
{
    return theTemplateId ? cMenu::Load(theTemplateId, cMenu::Kind::Popup) : nullptr;
}

}   // namespace

// The order matters: the frame's peer and layout must exist before the client is made, because
// AdoptChildWidget places child widgets in that layout.
cMDIFrame::cMDIFrame(cApplication* theApplication, uint16_t theMenuBarId, uint16_t theWindowMenuId, uint16_t theHelpMenuId)
    : cView(nullptr, cRect(), 0, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, PeerLater::Tag)
{
    SetSupervisor(theApplication);
    auto* theWindow = new tPeerWidget<QMainWindow>(*this);
    auto* theContent = new tPeerWidget<QWidget>(*this);
    auto* theLayout = new QVBoxLayout(theContent);
    theLayout->setContentsMargins(0, 0, 0, 0);
    theLayout->setSpacing(0);
    theWindow->setCentralWidget(theContent);
    theWindow->resize(640, 480);
    InstallPeer(std::make_unique<cViewPeer>(*this, theContent, theWindow));
    myClient = new cMDIClient(this);

    std::unique_ptr<cMenu> theBar = theMenuBarId ? cMenu::Load(theMenuBarId, cMenu::Kind::MenuBar)
                                                 : std::make_unique<cMenu>(cMenu::Kind::MenuBar);
    if (std::unique_ptr<cMenu> theMenu = LoadPopup(theWindowMenuId)) {
        // The pointer is taken before the bar takes ownership of the popup; from then on it only
        // refers into the bar.
        myWindowMenu = theMenu.get();
        theBar->AppendPopup(std::move(theMenu));
    }
    if (std::unique_ptr<cMenu> theMenu = LoadPopup(theHelpMenuId)) {
        myHelpMenu = theMenu.get();
        theBar->AppendPopup(std::move(theMenu));
    }
    // Comes after the popups are appended, since SetMenuBar forgets a window or help menu that
    // isn't in the new bar. The bar's template id also serves as the accelerator table's id.
    SetMenuBar(std::move(theBar), theMenuBarId);
}

cMDIFrame::~cMDIFrame()
{
    // The desktop windows go with the client, before the menus they might still ask about.
    delete myClient;
    // The desktop methods test this pointer, so a call during the rest of the destruction finds no
    // client instead of a deleted one.
    myClient = nullptr;
}

intptr_t cMDIFrame::HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord)
{
    if (theMessage >= WM_FRAMEEVENT_FIRST && theMessage <= WM_FRAMEEVENT_LAST)
        return HandleFrameMessage(theMessage, theWParam, theLParam, theWord);
    return cView::HandleMessage(theMessage, theWParam, theLParam, theWord);
}

intptr_t cMDIFrame::HandleFrameMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord)
{
    (void)theMessage;
    (void)theWParam;
    (void)theLParam;
    (void)theWord;
    return 0;
}

void cMDIFrame::SetMenuBar(std::unique_ptr<cMenu> theMenuBar, uint16_t theAcceleratorId)
{
    auto* theWindow = static_cast<QMainWindow*>(GetPeer()->GetOuter());
    // The window lets go of the old Qt menu bar before the assignment below destroys the menu that
    // it belongs to.
    if (myMenuBar && myMenuBar->GetPeer().GetMenuBar())
        theWindow->setMenuBar(nullptr);
    myMenuBar = std::move(theMenuBar);
    // Cleared first, so a bar without a table of its own doesn't keep the old bar's accelerators.
    myAccelerators = {};
    if (!myMenuBar) {
        myWindowMenu = myHelpMenu = nullptr;
        return;
    }
    // Both pointers refer into the menu bar and would dangle after a replacement, so each is kept
    // only if the new bar holds that popup.
    if (myWindowMenu && !myMenuBar->IsPopupOf(myWindowMenu))
        myWindowMenu = nullptr;
    if (myHelpMenu && !myMenuBar->IsPopupOf(myHelpMenu))
        myHelpMenu = nullptr;
    if (QMenuBar* theBar = myMenuBar->GetPeer().GetMenuBar()) {
        theWindow->setMenuBar(theBar);
        // The watcher is a child of the bar it watches and goes with it, so each new bar gets its
        // own.
        theBar->installEventFilter(new cMenuBarWatcher(theBar, GetHandle()));
    }
    if (theAcceleratorId)
        if (std::optional<cAcceleratorTable> theTable = cAcceleratorTable::Find(theAcceleratorId))
            myAccelerators = *theTable;
}

uint16_t cMDIFrame::FindAccelerator(uint16_t theKey, uint16_t theModifiers) const
{
    return myAccelerators.FindCommand(theKey, theModifiers);
}

bool cMDIFrame::IsCommandAvailable(uint16_t theCommand)
{
    cMenu* thePopup = myMenuBar ? myMenuBar->FindItemMenu(theCommand) : nullptr;
    // An item placed directly on the bar counts as available, as there is no popup whose opening
    // would set its state.
    if (!thePopup || thePopup == myMenuBar.get())
        return true;
    // The state has to be refreshed before it is read; otherwise the answer would be the one from
    // the last time the popup opened.
    HandleMessage(WM_INITMENUPOPUP, thePopup->GetHandle(), 0);
    return thePopup->IsItemEnabled(theCommand);
}

// A document window may hand a command it doesn't handle back to the frame. The flag then makes
// the second call skip the active child and go to the base view; without it the two would call
// each other endlessly.
int cMDIFrame::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    cView* theChild = myIsForwarding ? nullptr : GetActiveChild();
    cDocWindow* theDoc = theChild ? theChild->GetDocWindow() : nullptr;
    if (!theDoc || theDoc->IsDeleting())
        return cView::HandleCommand(theCommand, theArgument, theWord);
    myIsForwarding = true;
    // Clearing in a destructor resets the flag when the call throws as well as when it returns. A
    // flag left set would keep later commands from the document windows.
    struct cClear {
        bool& myFlag;
        ~cClear() { myFlag = false; }
    } theClear{myIsForwarding};
    return theDoc->HandleCommand(theCommand, theArgument, theWord);
}

void cMDIFrame::AdoptChildWidget(cView& theChild)
{
    auto* theLayout = static_cast<QVBoxLayout*>(GetPeer()->GetWidget()->layout());
    QWidget* theWidget = theChild.GetPeer()->GetOuter();
    // While the client's own constructor runs, myClient is still null, so a child adopted at that
    // time is taken for the client. The stretch of 1 gives it the height the other children leave
    // over.
    if (&theChild == myClient || !myClient) {
        theLayout->addWidget(theWidget, 1);
        return;
    }
    // Other children of the frame (the toolbar) stand above the client area, in the order made.
    int theHeight = theChild.myInitialRect.GetHeight();
    if (theHeight > 0)
        theWidget->setFixedHeight(theHeight);
    // The client is last in the layout, so count - 1 is the place just before it: with a toolbar
    // and the client the count is 2, and a new child goes in at 1, between them.
    theLayout->insertWidget(theLayout->count() - 1, theWidget);
}

cView* cMDIFrame::GetActiveChild() const
{
    if (!myClient)
        return nullptr;
    auto* theArea = static_cast<QMdiArea*>(myClient->GetPeer()->GetWidget());
    QMdiSubWindow* theSubWindow = theArea->currentSubWindow();
    cView* theView = theSubWindow ? cViewPeer::ViewOf(theSubWindow) : nullptr;
    // A view that is closing counts as no active child, so commands are no longer forwarded to its
    // document window.
    return theView && !theView->IsClosing() ? theView : nullptr;
}

bool cMDIFrame::IsActiveChildMaximized() const
{
    cView* theChild = GetActiveChild();
    return theChild && theChild->IsMaximized();
}

std::vector<cView*> cMDIFrame::GetDesktopWindows() const
{
    std::vector<cView*> theViews;
    if (!myClient)
        return theViews;
    auto* theArea = static_cast<QMdiArea*>(myClient->GetPeer()->GetWidget());
    for (QMdiSubWindow* theSubWindow : theArea->subWindowList(QMdiArea::ActivationHistoryOrder))
        if (cView* theView = cViewPeer::ViewOf(theSubWindow); theView && !theView->IsClosing())
            theViews.push_back(theView);
    return theViews;
}

void cMDIFrame::ActivateNext()
{
    if (!myClient)
        return;
    auto* theArea = static_cast<QMdiArea*>(myClient->GetPeer()->GetWidget());
    // The most recently active window that is still shown.
    QList<QMdiSubWindow*> theList = theArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    // The history order ends with the most recent window, so the search runs backwards: with A, B,
    // C and C hidden, B is activated. If all are hidden, nothing changes.
    for (auto it = theList.rbegin(); it != theList.rend(); ++it)
        if (!(*it)->isHidden()) {
            theArea->setActiveSubWindow(*it);
            return;
        }
}

void cMDIFrame::Cascade()
{
    if (myClient)
        static_cast<QMdiArea*>(myClient->GetPeer()->GetWidget())->cascadeSubWindows();
}

void cMDIFrame::Tile()
{
    if (myClient)
        static_cast<QMdiArea*>(myClient->GetPeer()->GetWidget())->tileSubWindows();
}

void cMDIFrame::Enable(int theState)
{
    cView::Enable(theState);
}

// Going through HandleCommand lets the active document window see the command first; nothing here
// closes the window itself.
void cMDIFrame::OnCloseRequest()
{
    // Closing the frame is the Exit command, which the application decides.
    HandleCommand(kCmdExit, nullptr, 1);
}
