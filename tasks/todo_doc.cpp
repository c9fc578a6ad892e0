/*
 * Runs the Task List window: builds its view from a template, connects the list box and panel to
 * the list, and turns buttons, keys and row selection into calls on the zSMTaskManager. The list
 * is known here by id, so the handlers lock it while they work on it and leave it alone when the
 * lock yields no list. Progress comes back through the status object handed over in AttachToList.
 * Show builds and attaches a fresh view when the old one is closed. The Session Log is a second
 * window of the same document and closes along with the main one.
 */
#include "tasks/todo_doc.h"

#include "items/item.h"
#include "items/item_locker.h"
#include "items/transferable.h"
#include "platform/core/dyn_string.h"
#include "platform/frame/message_box.h"
#include "platform/ui/application.h"
#include "platform/ui/check_box.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/list_box.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/push_button.h"
#include "platform/ui/view.h"
#include "platform/ui/win_constants.h"
#include "shell/kes_panel.h"
#include "tasks/task.h"
#include "tasks/task_manager.h"
#include "tasks/task_status_obj.h"
#include "tasks/task_token.h"
#include "viewers/item_viewer.h"

#include <algorithm>
#include <memory>

namespace {

constexpr uint16_t kTitles = 12839;
constexpr uint16_t kEditorialTitle = 0;
// The panel: a bar of 110 (the window's full bar) and 14 high, the text beside it limited to 187
// while the list runs.
constexpr int32_t kBarLength = 110;
constexpr int32_t kBarHeight = 14;
constexpr int32_t kRunningTextWidth = 187;
// Passed by OnPause in place of 187, since the bar that shares the panel is hidden while the list
// is paused.
constexpr int32_t kWholeWidth = -1;

// Parent of both windows; null when there is no current application.
cView* Desktop()
{
    cApplication* application = cApplication::GetCurrent();
    return application ? application->GetMDIFrame() : nullptr;
}

// A pointer can still be set while its view is closing, so a null test alone is not enough before
// using it.
bool IsOpen(const cView* theView) { return theView && !theView->IsClosing(); }

} // namespace

zSMToDoDoc::zSMToDoDoc(const zOID& theList, cBureaucrat* theOwner) : cDocWindow(theOwner, 1, 0), myTaskListzOID(theList)
{
    // Build has to come first, because AttachToList takes the list box and the panel out of
    // myView. Show then finds the view open and does not build a second one.
    myView = Build();
    AttachToList();
    Show();
}

void zSMToDoDoc::AttachToList()
{
    // Without its list (which the store always holds) the window keeps its template's state.
    zItemLocker locker(myTaskListzOID);
    auto* list = locker.GetPtrAs<zSMTaskManager>();
    if (!list)
        return;
    list->AttachListBox(GetList());
    SetDisconnectCheck(list->IsDisconnectWhenFinished());
    // The list receives ownership of the status object, while the panel it draws on stays with
    // this window's view. A template without such a panel simply gets no status object.
    if (auto* panel = dynamic_cast<zKesPanel*>(myView->FindSubview(kPanel)))
        list->AttachStatusObject(std::make_unique<zSMTaskStatusObj>(panel, true));
}

zSMToDoDoc::~zSMToDoDoc()
{
    if (myTaskListzOID.IsNull())
        return;
    zItemLocker locker(myTaskListzOID);
    // The list may be tied to another window by now, and that tie must stay, so only a list that
    // still names this window is detached.
    if (auto* list = locker.GetPtrAs<zSMTaskManager>(); list && list->GetWindow() == this)
        list->DetachWindow();
}

void zSMToDoDoc::OnTaskListGone()
{
    ForgetTaskList();
    CloseAll();
}

// Works on the local view throughout, because myView is assigned only after the return; helpers
// that go through myView, such as SetPanelTextWidth, would not reach the new window yet.
cView* zSMToDoDoc::Build()
{
    auto* view = new cView(Desktop(), kTemplate, this, this);
    if (myTaskListzOID == kSystemTaskManagerzOID)
        view->SetTitle(cDynString::FromResource(kTitles, kEditorialTitle).View());
    if (auto* panel = dynamic_cast<zKesPanel*>(view->FindSubview(kPanel))) {
        panel->SetBorder(0);
        panel->SetTextOrigin(4, 1);
        // In a panel 320 wide the bar starts at 320 - 110 - 4 = 206 and ends 4 short of the right
        // edge. The text, from 4 to at most 191, stays clear of it.
        panel->SetGaugeOrigin(panel->GetClientRect().GetWidth() - kBarLength - 4, 1);
        panel->SetGaugeSize(kBarLength, kBarHeight);
        panel->SetTextWidth(kRunningTextWidth);
        panel->SetGaugeHidden(1);
    }
    bool isPaused = false;
    {
        zItemLocker locker(myTaskListzOID);
        auto* list = locker.GetPtrAs<zSMTaskManager>();
        // Without a list the window opens as if running, with Pause shown.
        isPaused = list && list->IsPaused();
    }
    // Exactly one of the two buttons is visible; SwapButtons keeps it so later.
    view->ShowControl(kContinue, isPaused ? 1 : 0);
    view->ShowControl(kPause, isPaused ? 0 : 1);
    // No row is selected yet.
    view->EnableCommand(kDelete, 0);
    view->EnableCommand(kDoThisNext, 0);
    // This is the connection state at build time; later changes have to come in through
    // EnableStartOver.
    view->EnableCommand(kStartOver, IsConnected() ? 1 : 0);
    return view;
}

cListBox* zSMToDoDoc::GetList() const
{
    return myView ? myView->GetListBox(kList) : nullptr;
}

int32_t zSMToDoDoc::GetSelectedRow() const
{
    cListBox* rows = GetList();
    return rows ? rows->GetSelectedIndex() : cListBox::kNone;
}

const zSMTaskToken* zSMToDoDoc::GetSelectedToken() const
{
    cListBox* rows = GetList();
    const int32_t row = GetSelectedRow();
    // Null for no selection and for a row object of another type. The pointer is borrowed from the
    // row, so it must be used before the rows change.
    return rows && row >= 0 ? dynamic_cast<const zSMTaskToken*>(rows->GetItemAt(row)) : nullptr;
}

void zSMToDoDoc::Show()
{
    // A new view has a new list box and panel, so the list must be attached again or it would go
    // on feeding the old ones.
    if (!IsOpen(myView)) {
        myView = Build();
        AttachToList();
    }
    myView->Show(1);
    myView->Activate();
    zItemLocker locker(myTaskListzOID);
    auto* list = locker.GetPtrAs<zSMTaskManager>();
    cListBox* rows = GetList();
    if (!list || !rows)
        return;
    const int32_t visible = rows->GetVisibleRowCount();
    // Puts the current task about mid-window: index 20 with 9 visible rows gives top row 16. Index
    // 2 would give -2 and is held at 0.
    rows->SetTopRow(std::max(list->GetCurrentIndex() - visible / 2, 0));
}

void zSMToDoDoc::EnableStartOver(bool theOn)
{
    if (IsOpen(myView))
        myView->EnableCommand(kStartOver, theOn ? 1 : 0);
}

void zSMToDoDoc::SetDisconnectCheck(bool theOn)
{
    if (cCheckBox* check = IsOpen(myView) ? myView->GetCheckBox(kDisconnectCheck) : nullptr)
        check->SetCheck(theOn ? 1 : 0);
}

// Answers 1 for a command dealt with here, even when its handler found nothing to do; the rest go
// to cDocWindow.
int zSMToDoDoc::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kPause: OnPause(); return 1;
    case kContinue: OnContinue(); return 1;
    case kStartOver: OnStartOver(); return 1;
    case kDelete: OnDelete(); return 1;
    case kDoThisNext: OnDoThisNext(); return 1;
    case kSessionLog: ShowSessionLog(); return 1;
    case kLogOk: CloseView(mySessionLogWindow); return 1;
    case kDisconnectCheck: {
        cCheckBox* check = IsOpen(myView) ? myView->GetCheckBox(kDisconnectCheck) : nullptr;
        zItemLocker locker(myTaskListzOID);
        // The box has its new state before this command arrives (OnChar toggles it first), so the
        // list is given what the box shows.
        if (auto* list = locker.GetPtrAs<zSMTaskManager>(); list && check)
            list->SetDisconnectWhenFinished(check->IsChecked(), false);
        return 1;
    }
    case kRowDoubleClicked: OpenSelectedItem(); return 1;
    case kSelectionChanged: SelectionChanged(); return 1;
    case kEditorialClose:
        // Only the system list's window closes when the editorial tools go.
        if (myTaskListzOID == kSystemTaskManagerzOID && IsOpen(myView)) {
            CloseView(myView);
            myView = nullptr;
            // A sender that passes a zCloseCriteriaResult learns from myStatus that this window
            // was closed; for another list, or with no open view, the result stays untouched.
            if (auto* answer = dynamic_cast<zCloseCriteriaResult*>(theArgument))
                answer->myStatus = 1;
        }
        return 1;
    // Taken without effect, so that these panel announcements do not travel on to cDocWindow.
    case zStatusPanel::kAnnounceCommand:
    case zKesPanel::kAnnounceKesCommand:
        return 1;
    default: return cDocWindow::HandleCommand(theCommand, theArgument, theWord);
    }
}

void zSMToDoDoc::SetPanelTextWidth(int32_t theWidth)
{
    if (auto* panel = IsOpen(myView) ? dynamic_cast<zKesPanel*>(myView->FindSubview(kPanel)) : nullptr)
        panel->SetTextWidth(theWidth);
}

// The callers must have checked that myView is open, as it is used here without a test.
void zSMToDoDoc::SwapButtons(uint16_t theShown, uint16_t theHidden)
{
    cPushButton* hidden = myView->GetPushButton(theHidden);
    cPushButton* shown = myView->GetPushButton(theShown);
    // Asked before the button is hidden, since hiding can cost it the focus. The focus then moves
    // to the button that takes its place, so the keyboard keeps working on the pair.
    const bool hadFocus = hidden && hidden->HasFocus();
    myView->ShowControl(theHidden, 0);
    myView->ShowControl(theShown, 1);
    if (hadFocus && shown)
        shown->SetFocus();
}

void zSMToDoDoc::OnPause()
{
    // Without the panel nothing happens at all: the buttons stay and the list is not paused.
    if (!IsOpen(myView) || !myView->FindSubview(kPanel))
        return;
    SwapButtons(kContinue, kPause);
    SetPanelTextWidth(kWholeWidth);
    zItemLocker locker(myTaskListzOID);
    if (auto* list = locker.GetPtrAs<zSMTaskManager>())
        list->Pause();
}

void zSMToDoDoc::OnContinue()
{
    if (!IsOpen(myView) || !myView->FindSubview(kPanel))
        return;
    // The text is narrowed before the list runs again and can show the bar beside it.
    SetPanelTextWidth(kRunningTextWidth);
    SwapButtons(kPause, kContinue);
    zItemLocker locker(myTaskListzOID);
    if (auto* list = locker.GetPtrAs<zSMTaskManager>())
        list->Continue();
}

void zSMToDoDoc::OnStartOver()
{
    if (!IsOpen(myView))
        return;
    // Both buttons go off because the reset changes the states they were judged by;
    // SelectionChanged turns them on again for a suitable row.
    myView->EnableCommand(kDelete, 0);
    myView->EnableCommand(kDoThisNext, 0);
    zItemLocker locker(myTaskListzOID);
    auto* list = locker.GetPtrAs<zSMTaskManager>();
    if (!list)
        return;
    // The reset comes before the run, with the redraw between them so that the rows are drawn from
    // the reset tasks.
    list->ResetTasks();
    if (cListBox* rows = GetList())
        rows->Redraw();
    list->RunTasks();
}

void zSMToDoDoc::OnDelete()
{
    const int32_t row = GetSelectedRow();
    if (row < 0)
        return;
    cMessageBox box(myView, kDeleteBox);
    if (box.Run() != kDeleteAnswer)
        return;
    // Locked only after the question is answered, so the list is not held while the box waits for
    // the user.
    zItemLocker locker(myTaskListzOID);
    if (auto* list = locker.GetPtrAs<zSMTaskManager>())
        list->RemoveAt(row);
}

void zSMToDoDoc::OnDoThisNext()
{
    const int32_t row = GetSelectedRow();
    zItemLocker locker(myTaskListzOID);
    auto* list = locker.GetPtrAs<zSMTaskManager>();
    if (!list || row < 0)
        return;
    // When connected, the list itself decides where the task goes; otherwise the row moves to
    // index 1, leaving row 0 in place.
    if (IsConnected())
        list->DoThisNext(row);
    else
        list->MoveToken(row, 1);   // behind the Check Mail task
    // The row has a new place, and Do This Next depends on the row number, so the buttons are
    // judged again.
    SelectionChanged();
}

void zSMToDoDoc::SelectionChanged()
{
    if (!IsOpen(myView))
        return;
    // Both start as false, so a missing selection, an empty token or an absent task leaves both
    // buttons off.
    bool mayDelete = false;
    bool mayMove = false;
    cListBox* rows = GetList();
    const int32_t row = GetSelectedRow();
    const zSMTaskToken* token = GetSelectedToken();
    zItemLocker locker;
    if (token && !token->GetTaskzOID().IsNull())
        locker.Lock(token->GetTaskzOID());
    if (auto* task = locker.GetPtrAs<zSMTask>()) {
        mayDelete = (task->GetFlags() & zSMTask::kDeletable) != 0;
        mayMove = row != 0;
        // The status can only take rights away. A new deletable task in row 3 gets both buttons;
        // once running it loses Do This Next and keeps Delete only if it is also interruptible. A
        // completed task loses both unless it repeats, and a paused one may still be deleted.
        switch (task->GetStatus()) {
        case zSMTask::kRunning:
            mayDelete = mayDelete && (task->GetFlags() & zSMTask::kInterruptible) != 0;
            mayMove = false;
            break;
        case zSMTask::kCompleted:
            if ((task->GetFlags() & zSMTask::kRepeating) == 0)
                mayDelete = mayMove = false;
            break;
        case zSMTask::kPaused:
            mayMove = false;
            break;
        default:
            break;
        }
        // Tested last, so that it overrides whatever the flags and the status allowed.
        if (task->GetzOID() == kCheckMailTaskzOID)
            mayDelete = mayMove = false;
    }
    myView->EnableCommand(kDelete, mayDelete ? 1 : 0);
    myView->EnableCommand(kDoThisNext, mayMove ? 1 : 0);
    if (rows)
        rows->Redraw();
}

void zSMToDoDoc::OpenSelectedItem()
{
    const zSMTaskToken* token = GetSelectedToken();
    // Stays null when there is no row, no token id or no task. The id is copied out under the
    // task's lock, which is gone again before the item is locked.
    zOID target;
    if (token && !token->GetTaskzOID().IsNull()) {
        zItemLocker locker(token->GetTaskzOID());
        if (auto* task = locker.GetPtrAs<zSMTask>())
            target = task->GetTargetzOID();
    }
    if (!target.IsNull()) {
        zItemLocker locker(target);
        // An item whose content is not held falls through to the same message box as a missing
        // target.
        if (auto* item = locker.GetPtrAs<zItem>(); item && item->IsContentHeld()) {
            item->OpenDefault(0);
            return;
        }
    }
    cMessageBox box(myView, kUnavailableBox);
    box.Run();
}

void zSMToDoDoc::ShowSessionLog()
{
    // The log's text is read when the window is created, so bringing an open log to the front does
    // not refresh it.
    if (!IsOpen(mySessionLogWindow))
        CreateSessionLogWindow();
    mySessionLogWindow->Show(1);
    mySessionLogWindow->Activate();
}

void zSMToDoDoc::CreateSessionLogWindow()
{
    mySessionLogWindow = new cView(Desktop(), kSessionLogTemplate, this, this);
    const cRect client = mySessionLogWindow->GetClientRect();
    // A client area of 400 by 300 gives a pane from 8, 8 to 392, 254, which leaves 46 free below
    // it.
    const cRect area(8, 8, client.GetWidth() - 8, client.GetHeight() - 46);
    cDynString text;
    {
        // The text is fetched in its own scope, so the lock is gone before the control is made;
        // without a list the pane is empty.
        zItemLocker locker(myTaskListzOID);
        if (auto* list = locker.GetPtrAs<zSMTaskManager>())
            text = list->GetSessionLogText();
    }
    new cEditControl(mySessionLogWindow, area, kLogText, text.View(), kLogLimit,
                     ES_MULTILINE | WS_BORDER | WS_HSCROLL | WS_VSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_TABSTOP);
}

int zSMToDoDoc::OnKeyDown(uint16_t theKey)
{
    // Enter is a click on the focused control: taken here, the application's own key handling
    // never sees it.
    if (theKey == VK_RETURN)
        return OnChar('\r');
    if (theKey != VK_ESCAPE)
        return 0;
    // The window that has the focus, else the active one.
    cView* focus = cView::GetFocus();
    cView* top = focus ? focus->GetTopView() : nullptr;
    // A focused window that is neither of this document's two is replaced by null, which makes
    // CloseView take the active view.
    CloseView(top == myView || top == mySessionLogWindow ? top : nullptr);
    return 1;
}

int zSMToDoDoc::OnChar(uint16_t theChar)
{
    if (theChar != '\r' && theChar != ' ')
        return 0;
    cView* focus = cView::GetFocus();
    auto* control = dynamic_cast<cControl*>(focus);
    // The focus may lie in a window of another document, so the control has to be a child of one
    // of these two windows while that one is open.
    const bool isInside = control && ((IsOpen(myView) && myView->IsChild(control))
                                      || (IsOpen(mySessionLogWindow) && mySessionLogWindow->IsChild(control)));
    // Only the buttons and the check box take a key as a click; typing in the log's pane is typing.
    if (!isInside || !(dynamic_cast<cPushButton*>(control) || dynamic_cast<cCheckBox*>(control)))
        return 0;
    // The key does not change the box by itself, so it is toggled here, before HandleCommand reads
    // its state.
    if (control->GetId() == kDisconnectCheck)
        if (auto* check = dynamic_cast<cCheckBox*>(control))
            check->Toggle();
    // Control ids double as command numbers, so a key press takes the same path through the switch
    // as a click.
    HandleCommand(control->GetId(), control, 1);
    return 1;
}

bool zSMToDoDoc::CloseView(cView* theView)
{
    if (!theView)
        theView = GetActiveView();
    if (!theView)
        return false;
    if (theView == mySessionLogWindow) {
        // Cleared before the base class closes the view, so that code reached during the close
        // finds no log window to use or close again.
        mySessionLogWindow = nullptr;
        return cDocWindow::CloseView(theView);
    }
    if (theView == myView) {
        // The log is closed first, while the main view is still there. myView keeps its value at
        // this point, and IsOpen keeps other methods off it while it is closing.
        if (IsOpen(mySessionLogWindow)) {
            cView* log = mySessionLogWindow;
            mySessionLogWindow = nullptr;
            cDocWindow::CloseView(log);
        }
        return cDocWindow::CloseView(theView);
    }
    return cDocWindow::CloseView(theView);
}

void zSMToDoDoc::OnViewRemoved(cView* theView)
{
    if (theView == mySessionLogWindow)
        mySessionLogWindow = nullptr;
    if (theView != myView)
        return;
    // Closed some other way (its close box): the Session Log window goes with it.
    myView = nullptr;
    // After CloseView has closed the main view the log pointer is already null, so this does not
    // close the log twice.
    if (IsOpen(mySessionLogWindow)) {
        cView* log = mySessionLogWindow;
        mySessionLogWindow = nullptr;
        cDocWindow::CloseView(log);
    }
}
