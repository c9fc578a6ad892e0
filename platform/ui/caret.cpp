#include "platform/ui/caret.h"

#include "platform/ui/pane.h"
#include "platform/ui/pane_peer.h"

namespace {

cCaret* theCurrentCaret = nullptr;

}   // namespace

cCaret::cCaret(cPane& thePane, int32_t theWidth, int32_t theHeight)
    : myPaneHandle(thePane.GetHandle()), myWidth(theWidth < 1 ? 1 : theWidth), myHeight(theHeight < 1 ? 1 : theHeight)
{
    // One caret for the program: the one before stops being the caret (its owner still deletes it).
    if (theCurrentCaret)
        theCurrentCaret->Refresh();
    theCurrentCaret = this;
}

cCaret::~cCaret()
{
    if (theCurrentCaret == this)
        theCurrentCaret = nullptr;
    Refresh();
}

cCaret* cCaret::GetCurrent()
{
    return theCurrentCaret;
}

cPane* cCaret::GetPane() const
{
    return dynamic_cast<cPane*>(cView::FromHandle(myPaneHandle));
}

void cCaret::MoveTo(const cPoint& thePoint)
{
    Refresh();
    myPosition = thePoint;
    Refresh();
}

void cCaret::Show()
{
    if (myHideCount > 0 && --myHideCount == 0)
        Refresh();
}

void cCaret::Hide()
{
    if (myHideCount++ == 0)
        Refresh();
}

void cCaret::Refresh() const
{
    // The caret lies over the image; showing the pane again puts it on or takes it off.
    if (cPane* thePane = GetPane()) {
        cPoint theAt = thePane->LogicalToClient(myPosition);
        thePane->GetPanePeer().Show(QRegion(theAt.GetX(), theAt.GetY(), myWidth, myHeight));
    }
}

cCaretGuard::cCaretGuard(cCaret* theCaret) : myCaret(theCaret)
{
    if (myCaret)
        myCaret->Hide();
}

cCaretGuard::~cCaretGuard()
{
    // The caret may have gone while the guard lived.
    if (myCaret && cCaret::GetCurrent() == myCaret)
        myCaret->Show();
}
