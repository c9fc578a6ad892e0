/*
 * Groups views under one document window, routes keys to hooks and focus moves, and handles
 * closing. Views and document window point at each other, and AddWindow and LeaveWindow keep both
 * sides in step. When the last view leaves, or CloseAll is accepted, DeleteLater posts an object
 * that deletes the document window from the application's loop. myIsDeleting marks that this is
 * under way and keeps it from being posted twice.
 */
#include "platform/ui/doc_window.h"

#include "platform/ui/application.h"
#include "platform/ui/focus_p.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/postable.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/view.h"

#include <algorithm>

namespace {

// Deletes a document window from the loop, when it still exists.
class cDeleteDocWindow : public cPostable {
public:
    explicit cDeleteDocWindow(cDocWindow* theDoc) : myDoc(theDoc) {}
    int HandlePosted() override
    {
        cApplication* theApplication = cApplication::GetCurrent();
        if (!theApplication)
            return 1;
        const std::vector<cDocWindow*>& theDocs = theApplication->GetDocWindows();
        // The pointer is only compared until it is found in the application's list, so a document
        // window deleted in the meantime is not touched.
        if (std::find(theDocs.begin(), theDocs.end(), myDoc) != theDocs.end())
            delete myDoc;
        return 1;
    }
private:
    cDocWindow* myDoc;
};

}   // namespace

cDocWindow::cDocWindow(cBureaucrat* theOwner, uint16_t theFlags, uint16_t theKind)
    : cBureaucrat(theOwner), myFlags(theFlags), myKind(theKind)
{
    if (cApplication* theApplication = cApplication::GetCurrent())
        theApplication->AddDocWindow(this);
}

cDocWindow::~cDocWindow()
{
    myIsDeleting = true;
    // The views go with the document window; each is taken out of the list first.
    std::vector<cView*> theViews;
    // With the list emptied and myDocWindow cleared below, a LeaveWindow during these deletes
    // finds nothing and returns early, so OnViewRemoved is not called for these views.
    theViews.swap(myWindows);
    for (cView* theView : theViews) {
        theView->myDocWindow = nullptr;
        delete theView;
    }
    if (cApplication* theApplication = cApplication::GetCurrent())
        theApplication->RemoveDocWindow(this);
}

void cDocWindow::AddWindow(cView* theView)
{
    if (!theView || IndexOf(theView) >= 0)
        return;
    // Taking a view from another document window may remove its last one, which schedules that
    // window's deletion.
    if (theView->myDocWindow && theView->myDocWindow != this)
        theView->myDocWindow->LeaveWindow(theView);
    theView->myDocWindow = this;
    myWindows.push_back(theView);
    OnViewAdded(theView);
}

void cDocWindow::LeaveWindow(cView* theView)
{
    auto it = std::find(myWindows.begin(), myWindows.end(), theView);
    if (it == myWindows.end())
        return;
    myWindows.erase(it);
    if (theView->myDocWindow == this)
        theView->myDocWindow = nullptr;
    // The hook sees the list without theView and runs before the check for an empty list, so a
    // view it adds keeps the document window alive.
    OnViewRemoved(theView);
    // The last view gone: the document window goes too.
    if (myWindows.empty() && !myIsDeleting)
        DeleteLater();
}

int32_t cDocWindow::IndexOf(const cView* theView) const
{
    auto it = std::find(myWindows.begin(), myWindows.end(), theView);
    return it == myWindows.end() ? -1 : static_cast<int32_t>(it - myWindows.begin());
}

cView* cDocWindow::FindWindowById(uint16_t theId) const
{
    for (cView* theView : myWindows)
        if (theView->GetId() == theId)
            return theView;
    return nullptr;
}

cView* cDocWindow::GetCurrentWindow() const
{
    // The remembered view counts only while it is still in the list and not closing. Otherwise the
    // latest added view that is not closing is taken: of A, B and C with C closing, that is B.
    cView* theCurrent = cView::FromHandle(myCurrentHandle);
    if (theCurrent && IndexOf(theCurrent) >= 0 && !theCurrent->IsClosing())
        return theCurrent;
    for (auto it = myWindows.rbegin(); it != myWindows.rend(); ++it)
        if (!(*it)->IsClosing())
            return *it;
    return nullptr;
}

void cDocWindow::ViewActivated(cView* theView)
{
    if (IndexOf(theView) < 0)
        return;
    myCurrentHandle = theView->GetHandle();
    OnViewActivated(theView);
}

int cDocWindow::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    return cBureaucrat::HandleCommand(theCommand, theArgument, theWord);
}

int cDocWindow::HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags)
{
    // The hook comes first, so a subclass can take Tab for itself.
    if (OnKeyDown(theKey))
        return 1;
    if (theKey == VK_TAB) {
        MoveFocus();
        return 1;
    }
    return cBureaucrat::HandleKey(theKey, theRepeat, theFlags);
}

int cDocWindow::HandleChar(uint8_t theChar, uint16_t theRepeat, uint16_t theFlags)
{
    if (OnChar(theChar))
        return 1;
    return cBureaucrat::HandleChar(theChar, theRepeat, theFlags);
}

void cDocWindow::MoveFocus()
{
    if (cView* theView = GetCurrentWindow())
        MoveFocusWithin(*theView, GetKeyState(VK_SHIFT) < 0);
}

// Null stands for the active view. CanClose is asked even when other views would remain, and true
// means the view's destruction is requested, not finished.
bool cDocWindow::CloseView(cView* theView)
{
    if (!theView)
        theView = GetActiveView();
    if (!theView || IndexOf(theView) < 0)
        return false;
    if (!CanClose())
        return false;
    theView->DestroyLater();
    return true;
}

bool cDocWindow::CloseAll()
{
    if (myIsDeleting)
        return true;
    if (!CanClose())
        return false;
    OnClosing();
    // Loops over a copy, so a view leaving myWindows meanwhile does not upset the iteration.
    for (cView* theView : std::vector<cView*>(myWindows))
        theView->DestroyLater();
    DeleteLater();
    return true;
}

// Deletion waits for the loop because callers such as LeaveWindow may still be running in this
// object.
void cDocWindow::DeleteLater()
{
    if (myIsDeleting)
        return;
    myIsDeleting = true;
    if (cApplication* theApplication = cApplication::GetCurrent())
        theApplication->PostLater(new cDeleteDocWindow(this));
}
