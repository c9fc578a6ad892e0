/*
 * Builds a top-level dialog from a template or from code and runs it modally on a nested loop, or
 * shows it modeless. Construction makes the window first, then sizes it and, from a template, adds
 * the controls. Run points myLoop at a loop state on its own stack and steps the application until
 * EndDialog ends that state or the application quits. Escape and the close box become Cancel
 * commands, and HandleCommand settles OK and Cancel through OnEnd and EndDialog. myIsEnded
 * outlasts the run, so an ended dialog needs Rearm before it can run again.
 */
#include "platform/ui/dialog_box.h"

#include "platform/core/resource_templates.h"
#include "platform/ui/application_peer.h"
#include "platform/ui/control.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/focus_p.h"
#include "platform/ui/push_button.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/verify_p.h"
#include "platform/ui/view_peer.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>

namespace {

// Null when there is no application, main window or peer; callers then place against the screen or
// the origin.
QWidget* MainWindowWidget()
{
    cApplication* theApplication = cApplication::GetCurrent();
    cView* theMain = theApplication ? theApplication->GetMainWindow() : nullptr;
    return theMain && theMain->GetPeer() ? theMain->GetPeer()->GetOuter() : nullptr;
}

// Rectangles back from pixels to dialog units.
cRect PixelsToDialogUnits(const cRect& theRect)
{
    uint32_t theUnits = cView::GetDialogBaseUnits();
    int32_t theX = static_cast<int32_t>(theUnits & 0xFFFF);
    int32_t theY = static_cast<int32_t>(theUnits >> 16);
    // Integer division drops fractions, so a round trip can lose a pixel: with base units of 8 by
    // 16, a right edge of 101 gives 101 * 4 / 8 = 50.
    return cRect(theRect.GetLeft() * 4 / theX, theRect.GetTop() * 8 / theY, theRect.GetRight() * 4 / theX,
                 theRect.GetBottom() * 8 / theY);
}

// Walks depth first, a parent before its children, so the order of the result decides which button
// GetDefaultButton finds first.
void CollectButtons(cView& theView, std::vector<cPushButton*>& theButtons)
{
    for (cView* theChild : theView.GetChildren()) {
        if (auto* theButton = dynamic_cast<cPushButton*>(theChild))
            theButtons.push_back(theButton);
        CollectButtons(*theChild, theButtons);
    }
}

}   // namespace

cDialogBox::cDialogBox(cBureaucrat* theOwner, uint16_t theTemplateId) : cDialogBox(theOwner, theTemplateId, {}, cRect())
{
}

cDialogBox::cDialogBox(cBureaucrat* theOwner, const cWindowTemplate& theTemplate, uint16_t theTemplateId)
    : cDialogBox(theOwner, theTemplateId, &theTemplate)
{
}

cDialogBox::cDialogBox(cBureaucrat* theOwner, std::string_view theTitle, const cRect& theRect)
    : cDialogBox(theOwner, 0, theTitle, theRect)
{
}

cDialogBox::cDialogBox(cBureaucrat* theOwner, uint16_t theTemplateId, const cWindowTemplate* theTemplate)
    : cView(nullptr, cRect(), theTemplateId, WS_POPUP | WS_CAPTION | WS_SYSMENU, PeerLater::Tag), myTemplateId(theTemplateId)
{
    // The window must exist before BuildFrom, which sets the client size and creates the controls
    // in it.
    MakeWindow(theOwner);
    BuildFrom(*theTemplate);
}

void cDialogBox::MakeWindow(cBureaucrat* theOwner)
{
    SetSupervisor(theOwner);
    // Qt needs its application object before the first widget is constructed.
    cApplicationPeer::EnsureQtApplication();
    // A window of its own, not a child of the main window's: the dialog lives as long as its
    // caller keeps it, also past the main window.
    auto* theWidget = new tPeerWidget<QWidget>(*this, nullptr, Qt::Dialog);
    InstallPeer(std::make_unique<cViewPeer>(*this, theWidget));
}

cDialogBox::cDialogBox(cBureaucrat* theOwner, uint16_t theTemplateId, std::string_view theTitle, const cRect& theRect)
    : cView(nullptr, theRect, theTemplateId, WS_POPUP | WS_CAPTION | WS_SYSMENU, PeerLater::Tag), myTemplateId(theTemplateId)
{
    MakeWindow(theOwner);
    // A template id wins over theTitle and theRect; myIsPlaced stays false, so the dialog is
    // centred when shown.
    if (theTemplateId) {
        BuildFrom(cWindowTemplate::Load(theTemplateId));
        return;
    }
    SetTitle(theTitle);
    SetClientSize(std::max(0, theRect.GetWidth()), std::max(0, theRect.GetHeight()));
    // Both coordinates must be given: if either is the default position, the dialog is centred
    // instead.
    if (theRect.GetLeft() != kDefaultPosition && theRect.GetTop() != kDefaultPosition) {
        GetPeer()->GetOuter()->move(theRect.GetLeft(), theRect.GetTop());
        myIsPlaced = true;
    }
}

cDialogBox::~cDialogBox()
{
    UI_VERIFY(myLoop == nullptr);   // a dialog is deleted after its run, never during it
}

void cDialogBox::BuildFrom(const cWindowTemplate& theTemplate)
{
    cView::SetTitle(theTemplate.myCaption);
    // The template's origin takes part only in the conversion. Just the width and height are used
    // below, so the dialog does not open at myX, myY.
    cRect theRect(theTemplate.myX, theTemplate.myY, theTemplate.myX + theTemplate.myWidth, theTemplate.myY + theTemplate.myHeight);
    if (theTemplate.myUnit == cWindowTemplate::DialogUnits)
        theRect = DialogUnitsToPixels(theRect);
    SetClientSize(theRect.GetWidth(), theRect.GetHeight());
    BuildControls(theTemplate, myTemplateId, this);
}

void cDialogBox::SetTitle(std::string_view theTitle)
{
    cView::SetTitle(theTitle);
}

int cDialogBox::RunModal()
{
    return Run(true);
}

int cDialogBox::RunModalHidden()
{
    // A dialog that has already ended keeps its code, which Run then returns without looping.
    if (!myIsEnded)
        myEndCode = kCmdCancel;
    return Run(false);
}

int cDialogBox::Run(bool theIsShown)
{
    // A close asked for before the run (also from the constructor) ends it at once.
    if (myIsEnded)
        return myEndCode;
    cApplication* theApplication = cApplication::GetCurrent();
    UI_VERIFY(theApplication != nullptr);
    UI_VERIFY(myLoop == nullptr);
    QWidget* theWidget = GetPeer()->GetOuter();

    // Undone on every way out, exceptions included.
    struct cRunScope {
        cDialogBox& myDialog;
        cApplication& myApplication;
        bool myIsShown;
        ~cRunScope()
        {
            // Cleared first, so an EndDialog called during the rest of this cleanup no longer
            // reaches the loop state.
            myDialog.myLoop = nullptr;
            myDialog.myIsModal = false;
            myApplication.EndModal(myDialog);
            if (QWidget* w = myDialog.GetPeer()->GetOuter()) {
                // Hidden before the modality changes, since Qt ignores a change of modality on a
                // visible window.
                w->hide();
                w->setWindowModality(Qt::NonModal);
            }
            // Balances the HoldInput(1) of a hidden run, also when a handler throws.
            if (!myIsShown)
                myApplication.GetPeer().HoldInput(-1);
        }
    };
    // Declared before theScope and so destroyed after it: myLoop is reset while the state it
    // points to still exists.
    cApplication::cLoopState theLoop;
    myLoop = &theLoop;
    myIsModal = true;
    cRunScope theScope{*this, *theApplication, theIsShown};
    if (theIsShown) {
        // Has to come before Show, or the modality would not take effect.
        theWidget->setWindowModality(Qt::ApplicationModal);
        CenterOverOwner();
        Show(1);
        if (cControl* theFirst = GetInitialFocus())
            theFirst->SetFocus();
    } else {
        theApplication->GetPeer().HoldInput(1);
    }
    theApplication->BeginModal(*this);
    while (!theApplication->IsDone(theLoop))
        theApplication->RunOneStep(theLoop);
    // This replaces a code set with SetEndCode too; only EndDialog makes a code final.
    if (!myIsEnded)
        myEndCode = kCmdCancel;   // the application quit under the dialog
    return myEndCode;
}

void cDialogBox::ShowModeless()
{
    CenterOverOwner();
    Show(1);
}

// Without a loop this still records the end, so a later Run returns theCode at once. With one, the
// window hides now and Run returns after the current step unwinds.
void cDialogBox::EndDialog(int theCode)
{
    myEndCode = theCode;
    myIsEnded = true;
    if (myLoop)
        myLoop->End();
    // A dialog taken down at the program's end has no window left.
    if (GetPeer() && GetPeer()->GetOuter())
        GetPeer()->GetOuter()->hide();
}

// Stops at the first control that refuses and gives it the focus; the ones after it are not asked.
bool cDialogBox::ValidateControls()
{
    for (cControl* theControl : GetFocusStops(*this))
        if (!theControl->Validate()) {
            theControl->SetFocus();
            return false;
        }
    return true;
}

int cDialogBox::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand == kCmdOK) {
        // A refused OK still counts as handled, so it does not travel on to the owner.
        if (!ValidateControls())
            return 1;
        // The hook runs while the dialog is not yet marked as ended; a code it sets with
        // SetEndCode is overwritten by EndDialog.
        OnEnd(1);
        EndDialog(kCmdOK);
        return 1;
    }
    if (theCommand == kCmdCancel) {
        OnEnd(0);
        EndDialog(kCmdCancel);
        return 1;
    }
    // A command of one of its own controls stops here; others go on to the owner.
    if (auto* theControl = dynamic_cast<cView*>(theArgument); theControl && IsChild(theControl))
        return 0;
    return cView::HandleCommand(theCommand, theArgument, theWord);
}

int cDialogBox::HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags)
{
    (void)theRepeat;
    (void)theFlags;
    switch (theKey) {
    case VK_RETURN:
        // Enter is used up even when no button can be pressed.
        DefaultAction();
        return 1;
    case VK_ESCAPE:
        // Goes through the virtual HandleCommand, so a subclass's override and OnEnd(0) take part
        // as they do for a Cancel button.
        HandleCommand(kCmdCancel, nullptr, 1);
        return 1;
    case VK_TAB:
        MoveFocus();
        return 1;
    default:
        return 0;
    }
}

void cDialogBox::OnCloseRequest()
{
    HandleCommand(kCmdCancel, nullptr, 1);
}

cControl* cDialogBox::GetInitialFocus()
{
    std::vector<cControl*> theStops = GetFocusStops(*this);
    return theStops.empty() ? nullptr : theStops.front();
}

void cDialogBox::DefaultAction()
{
    // A focused button goes before the default one, but only if it belongs to this dialog.
    if (auto* theFocused = dynamic_cast<cPushButton*>(cView::GetFocus()); theFocused && IsChild(theFocused)) {
        theFocused->Press();
        return;
    }
    if (cPushButton* theDefault = GetDefaultButton(); theDefault && theDefault->IsEnabled())
        theDefault->Press();
}

void cDialogBox::MoveFocus()
{
    // A negative key state means Shift is down, which reverses the direction.
    MoveFocusWithin(*this, GetKeyState(VK_SHIFT) < 0);
}

cPushButton* cDialogBox::GetDefaultButton() const
{
    std::vector<cPushButton*> theButtons;
    CollectButtons(*const_cast<cDialogBox*>(this), theButtons);
    for (cPushButton* theButton : theButtons)
        if (theButton->IsDefault())
            return theButton;
    return nullptr;
}

void cDialogBox::SetDefaultButton(uint16_t theId)
{
    std::vector<cPushButton*> theButtons;
    CollectButtons(*this, theButtons);
    // Every button is set, not just the match, so at most the buttons with theId stay default; an
    // id that no button has leaves none.
    for (cPushButton* theButton : theButtons)
        theButton->SetDefault(theButton->GetId() == theId);
}

cRect cDialogBox::GetLayoutRect() const
{
    return PixelsToDialogUnits(GetRect());
}

void cDialogBox::SetLayoutRect(const cRect& theLayoutRect)
{
    cRect thePixels = DialogUnitsToPixels(theLayoutRect);
    QWidget* theOwner = MainWindowWidget();
    QPoint theOrigin = theOwner ? theOwner->geometry().topLeft() : QPoint(0, 0);
    // The layout position is relative to the main window: a converted left of 20 with that window
    // at x 100 becomes 120. Without a main window nothing is added.
    thePixels.Offset(theOrigin.x(), theOrigin.y());
    SetRect(thePixels);
    myIsPlaced = true;
}

void cDialogBox::SetControlLayoutRect(uint16_t theId, const cRect& theLayoutRect)
{
    // An unknown id is ignored, and no main window offset is added here.
    if (cView* theView = FindSubview(theId))
        theView->SetRect(DialogUnitsToPixels(theLayoutRect));
}

void cDialogBox::LayoutAndShow()
{
    if (!myIsPlaced)
        CenterOverOwner();
    Show(1);
}

void cDialogBox::CenterOverOwner()
{
    // A position given by the constructor or SetLayoutRect is kept on every later show.
    if (myIsPlaced)
        return;
    QWidget* theWidget = GetPeer()->GetOuter();
    QWidget* theOwner = MainWindowWidget();
    QRect theArea = theOwner ? theOwner->geometry()
                             : (QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 800, 600));
    QSize theSize = theWidget->size();
    // In an 800 by 600 area at (0, 0), a 300 by 200 dialog goes to (250, 200). One wider than the
    // area starts left of it: a width of 1000 gives -100.
    theWidget->move(theArea.x() + (theArea.width() - theSize.width()) / 2, theArea.y() + (theArea.height() - theSize.height()) / 2);
}

// Answers false when the dialog has no edit control with theId.
bool cDialogBox::SelectEditText(uint16_t theId, int32_t theStart, int32_t theEnd)
{
    cEditControl* theEdit = GetEditControl(theId);
    if (!theEdit)
        return false;
    theEdit->SetSelection(theStart, theEnd);
    return true;
}

void cDialogBox::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    cView::UpdateCommandState(theStatus, theWord);
}
