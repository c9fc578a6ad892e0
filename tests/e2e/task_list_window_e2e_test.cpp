// The Task List window in the running program against the local service: opened from Options >
// Task List, its buttons pressed and its keys typed as the user does, its rows following the list
// as tasks come and go; the Session Log window; and the list as the window left it, read back
// after a restart. The toolbar's status panel with the connection and the running task.

#include "platform/ui/check_box.h"
#include "platform/ui/draw_text.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/list_box.h"
#include "platform/ui/win_constants.h"
#include "shell/kes_panel.h"
#include "shell/toolbar.h"
#include "tasks/replicate_task.h"
#include "tasks/task.h"
#include "tasks/task_log.h"
#include "tasks/task_manager.h"
#include "tasks/todo_doc.h"
#include "tasks/toolbar_task_status_obj.h"
#include "tests/e2e/e2e_fixture.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// About 300 KB of body text: its pod comes in some 150 messages.
std::string LongBody()
{
    std::string text;
    for (int i = 0; text.size() < 300 * 1024; ++i)
        text += "Line " + std::to_string(i) + " of the harbour's long report.\n";
    return text;
}

const std::map<std::string, std::string> kTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-tides.article", "Title: High Tides\n\nThe sea rises.\n"},
    {"top/20-rail.article", "Title: Light Rail\n\nThe line opens.\n"},
    {"top/30-ferry.article", "Title: Ferry Times\n\nThe boat leaves at noon.\n"},
    {"top/40-report.article", "Title: Harbour Report\n\n" + LongBody()},
};

class TaskListWindowTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(kTree);
        StartService();
    }

    static zSMTaskManager& TaskList(zItemLocker& theLocker)
    {
        theLocker.Lock(kTaskManagerzOID);
        auto* list = theLocker.GetPtrAs<zSMTaskManager>();
        EXPECT_NE(list, nullptr);
        return *list;
    }
    // A download of the seeded item at thePath queued in the Task List; the task's id.
    zOID QueueDownload(const std::string& thePath)
    {
        const zOID task = zSMReplicateTask::Create(myIDs.at(thePath), 0x0FC0, 0, false, 0);
        zItemLocker locker;
        TaskList(locker).AddTask(task, false, true);
        return task;
    }
    static std::vector<zOID> ListedTasks()
    {
        zItemLocker locker;
        zSMTaskManager& list = TaskList(locker);
        std::vector<zOID> tasks;
        for (uint16_t i = 0; i < list.GetTaskCount(); ++i)
            tasks.push_back(list.GetToken(i).GetTaskzOID());
        return tasks;
    }
    // The tasks the window's rows name, in row order.
    std::vector<zOID> RowTasks()
    {
        std::vector<zOID> tasks;
        cListBox& rows = Rows();
        for (int32_t i = 0; i < rows.GetCount(); ++i) {
            auto* token = dynamic_cast<zSMTaskToken*>(rows.GetItemAt(i));
            tasks.push_back(token ? token->GetTaskzOID() : zOID());
        }
        return tasks;
    }

    // Options > Task List, as the user chooses it.
    zSMToDoDoc& OpenFromMenu()
    {
        cUiDriver::ChooseMenuItem(MenuBar(), 8516);
        myDriver->RunUntilIdle();
        zItemLocker locker;
        auto* window = dynamic_cast<zSMToDoDoc*>(TaskList(locker).GetWindow());
        EXPECT_NE(window, nullptr);
        EXPECT_NE(window->GetView(), nullptr);
        return *window;
    }
    zSMToDoDoc* Window()
    {
        zItemLocker locker;
        return dynamic_cast<zSMToDoDoc*>(TaskList(locker).GetWindow());
    }
    cView& View() { return *Window()->GetView(); }
    cListBox& Rows() { return *View().GetListBox(zSMToDoDoc::kList); }
    cPushButton& Button(uint16_t theId) { return *View().GetPushButton(theId); }
    void Press(uint16_t theId)
    {
        cUiDriver::Click(Button(theId));
        myDriver->RunUntilIdle();
    }
    void SelectRow(int32_t theRow)
    {
        cUiDriver::ClickRow(Rows(), theRow);
        myDriver->RunUntilIdle();
    }
    bool IsShown(uint16_t theId) { return View().GetControl(theId)->IsVisible(); }
    bool IsEnabled(uint16_t theId) { return View().GetControl(theId)->IsEnabled(); }

    std::string PanelText() { return std::string(myApp->GetToolbar()->GetStatusPanel()->GetText()); }
    std::string CountText()
    {
        auto* count = dynamic_cast<cDrawText*>(myApp->GetToolbar()->GetStatusPanel()->FindSubview(zTlbTaskStatusObj::kCountTextId));
        return count ? count->GetText().Std() : "<none>";
    }
    std::string WindowPanelText()
    {
        auto* panel = dynamic_cast<zStatusPanel*>(View().FindSubview(zSMToDoDoc::kPanel));
        return panel ? std::string(panel->GetText()) : "<none>";
    }

    std::map<std::string, zOID> myIDs;
};

TEST_F(TaskListWindowTest, TheWindowStepsTheListOffLineAndTheListIsReadBackAsItLeftIt)
{
    StartClient(false);
    const zOID tides = QueueDownload("top/10-tides.article");
    const zOID rail = QueueDownload("top/20-rail.article");
    const zOID ferry = QueueDownload("top/30-ferry.article");
    OpenFromMenu();
    EXPECT_EQ(View().GetTitle().Std(), "Task List");
    EXPECT_EQ(RowTasks(), (std::vector<zOID>{kCheckMailTaskzOID, tides, rail, ferry}));
    EXPECT_EQ(Rows().GetTextAt(2).Std(), "Retrieve zOID " + myIDs.at("top/20-rail.article").FormatHex().Std());
    EXPECT_EQ(WindowPanelText(), "Not Connected");
    EXPECT_FALSE(IsEnabled(zSMToDoDoc::kStartOver)) << "off line";
    EXPECT_FALSE(IsEnabled(zSMToDoDoc::kDelete)) << "no row selected yet";

    // The Check Mail task is neither deleted nor moved; a queued task is both.
    SelectRow(0);
    EXPECT_FALSE(IsEnabled(zSMToDoDoc::kDelete));
    EXPECT_FALSE(IsEnabled(zSMToDoDoc::kDoThisNext));
    SelectRow(3);
    EXPECT_TRUE(IsEnabled(zSMToDoDoc::kDelete));
    EXPECT_TRUE(IsEnabled(zSMToDoDoc::kDoThisNext));

    // Off line, Do This Next puts the task behind the Check Mail task.
    Press(zSMToDoDoc::kDoThisNext);
    EXPECT_EQ(ListedTasks(), (std::vector<zOID>{kCheckMailTaskzOID, ferry, tides, rail}));
    EXPECT_EQ(RowTasks(), ListedTasks());

    // Delete asks first: Cancel keeps the task, Delete takes it out of the list and the store.
    SelectRow(2);
    myRecorder->AnswerNextBox(3);
    Press(zSMToDoDoc::kDelete);
    EXPECT_EQ(myRecorder->Last().myNumber, zSMToDoDoc::kDeleteBox);
    EXPECT_EQ(ListedTasks().size(), 4u);
    SelectRow(2);
    myRecorder->AnswerNextBox(zSMToDoDoc::kDeleteAnswer);
    Press(zSMToDoDoc::kDelete);
    EXPECT_EQ(ListedTasks(), (std::vector<zOID>{kCheckMailTaskzOID, ferry, rail}));
    EXPECT_EQ(RowTasks(), ListedTasks());
    EXPECT_FALSE(tides.IsInStore());

    // Pause gives way to Continue; Space on the focused check box sets "Disconnect When Finished".
    Press(zSMToDoDoc::kPause);
    EXPECT_FALSE(IsShown(zSMToDoDoc::kPause));
    EXPECT_TRUE(IsShown(zSMToDoDoc::kContinue));
    EXPECT_EQ(WindowPanelText(), "Task List Paused");
    cCheckBox& check = *View().GetCheckBox(zSMToDoDoc::kDisconnectCheck);
    check.SetFocus();
    myDriver->RunUntilIdle();
    cUiDriver::SendKey(check, VK_SPACE);
    myDriver->RunUntilIdle();
    EXPECT_TRUE(check.IsChecked());
    {
        zItemLocker locker;
        EXPECT_TRUE(TaskList(locker).IsPaused());
        EXPECT_TRUE(TaskList(locker).IsDisconnectWhenFinished());
    }

    // Quitting with the window open.
    StopClient();
    StartClient(false);
    EXPECT_EQ(ListedTasks(), (std::vector<zOID>{kCheckMailTaskzOID, ferry, rail}));
    OpenFromMenu();
    EXPECT_EQ(RowTasks(), ListedTasks());
    EXPECT_TRUE(IsShown(zSMToDoDoc::kContinue)) << "the list is still paused";
    EXPECT_FALSE(IsShown(zSMToDoDoc::kPause));
    EXPECT_TRUE(View().GetCheckBox(zSMToDoDoc::kDisconnectCheck)->IsChecked());

    // Enter on the focused Continue button is a click: the list is no longer paused.
    Button(zSMToDoDoc::kContinue).SetFocus();
    myDriver->RunUntilIdle();   // the window system activates the window
    ASSERT_TRUE(Button(zSMToDoDoc::kContinue).HasFocus());
    cUiDriver::SendKey(Button(zSMToDoDoc::kContinue), VK_RETURN);
    myDriver->RunUntilIdle();
    EXPECT_TRUE(IsShown(zSMToDoDoc::kPause));
    zItemLocker locker;
    EXPECT_FALSE(TaskList(locker).IsPaused());
}

TEST_F(TaskListWindowTest, TheSessionLogWindowShowsTheLogAndEscapeClosesOneWindowAtATime)
{
    StartClient(false);
    ASSERT_NE(zTaskLog::Get(), nullptr);
    zTaskLog::Get()->AddLine("*Session begun 27 December 2026 at 9:15am", false);
    zTaskLog::Get()->AddLine("\tCompleted Update \"High Tides\"", false);
    zSMToDoDoc& window = OpenFromMenu();
    Press(zSMToDoDoc::kSessionLog);
    cView* log = window.GetSessionLogWindow();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->GetTitle().Std(), "Orvane Session Log");
    auto* text = log->GetEditControl(zSMToDoDoc::kLogText);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText().Std(), zTaskLog::Get()->GetText().Std());
    EXPECT_NE(text->GetText().Std().find("Completed Update \"High Tides\""), std::string::npos);

    // Escape in the log closes only the log; the button shows it again; Escape in the Task List
    // closes both.
    cPushButton& ok = *log->GetPushButton(zSMToDoDoc::kLogOk);
    ok.SetFocus();
    myDriver->RunUntilIdle();
    cUiDriver::SendKey(ok, VK_ESCAPE);
    myDriver->RunUntilIdle();
    EXPECT_EQ(window.GetSessionLogWindow(), nullptr);
    ASSERT_NE(Window(), nullptr);
    Press(zSMToDoDoc::kSessionLog);
    ASSERT_NE(window.GetSessionLogWindow(), nullptr);
    Button(zSMToDoDoc::kSessionLog).SetFocus();
    myDriver->RunUntilIdle();
    cUiDriver::SendKey(Button(zSMToDoDoc::kSessionLog), VK_ESCAPE);
    myDriver->RunUntilIdle();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(myApp->GetDocWindows().size(), 0u);
}

TEST_F(TaskListWindowTest, ConnectedTheWindowAndTheToolbarFollowTheRunningList)
{
    StartClient(false);
    EXPECT_EQ(PanelText(), "Not Connected");
    OpenFromMenu();
    myCodes.clear();
    myApp->Connect("demo", "orvane", std::make_unique<cCodeRecorder>(myCodes));
    ASSERT_TRUE(EventuallyTold()) << myService.ReadLog();
    ASSERT_TRUE(Eventually([] {
        zItemLocker locker(kTaskManagerzOID);
        auto* list = locker.GetPtrAs<zSMTaskManager>();
        return list && !list->IsSuspended() && !list->IsSessionBegun();
    }));
    // Not blank while connected: the Task List's status object has the panel.
    EXPECT_EQ(PanelText(), "Connected");
    EXPECT_EQ(CountText(), "All Tasks Completed");
    EXPECT_TRUE(IsEnabled(zSMToDoDoc::kStartOver));
    EXPECT_EQ(WindowPanelText(), "Connected");

    // A task that another part of the program adds while the window is open runs at once, as the
    // list had run to its end; its row follows it to its end.
    ASSERT_EQ(myService.Control("delay * 1500").back(), "ok");
    const zOID rail = QueueDownload("top/20-rail.article");
    EXPECT_EQ(RowTasks().back(), rail);
    {
        zItemLocker locker(rail);
        EXPECT_EQ(locker.GetPtrAs<zSMTask>()->GetStatus(), zSMTask::kRunning);
    }
    EXPECT_EQ(PanelText(), "Retrieving zOID " + myIDs.at("top/20-rail.article").FormatHex().Std());
    EXPECT_EQ(CountText(), "Task 2 of 2");
    EXPECT_EQ(WindowPanelText(), PanelText());
    ASSERT_TRUE(Eventually([&] {
        zItemLocker locker(rail);
        zItemLocker held;
        return locker.GetPtrAs<zSMTask>()->GetStatus() == zSMTask::kCompleted && !TaskList(held).IsSessionBegun();
    })) << myService.ReadLog();
    EXPECT_EQ(PanelText(), "Connected");
    EXPECT_EQ(CountText(), "All Tasks Completed");
    // A completed one-shot task can be neither deleted nor moved.
    SelectRow(1);
    EXPECT_FALSE(IsEnabled(zSMToDoDoc::kDelete));
    EXPECT_FALSE(IsEnabled(zSMToDoDoc::kDoThisNext));

    // Start Over takes the completed one-shot task out; the list runs again from its start.
    ASSERT_EQ(myService.Control("delay * 0").back(), "ok");
    Press(zSMToDoDoc::kStartOver);
    EXPECT_FALSE(IsEnabled(zSMToDoDoc::kDelete));
    EXPECT_FALSE(IsEnabled(zSMToDoDoc::kDoThisNext));
    EXPECT_EQ(RowTasks(), (std::vector<zOID>{kCheckMailTaskzOID}));
    EXPECT_EQ(ListedTasks(), RowTasks());
    EXPECT_FALSE(rail.IsInStore());
    // The list started over runs its Check Mail; disconnecting while it runs would ask first.
    ASSERT_TRUE(Eventually([&] {
        zItemLocker locker(kCheckMailTaskzOID);
        zItemLocker held;
        return locker.GetPtrAs<zSMTask>()->GetStatus() == zSMTask::kCompleted && !TaskList(held).IsSessionBegun();
    })) << myService.ReadLog();

    // Disconnecting clears the panel.
    cUiDriver::ChooseMenuItem(MenuBar(), zzKesApp::ID_CMD_CONNECT);
    ASSERT_TRUE(Eventually([&] { return !IsConnected() && !myApp->GetConnection(); })) << Notices();
    EXPECT_EQ(PanelText(), "Not Connected");
    EXPECT_EQ(CountText(), "");
    EXPECT_FALSE(IsEnabled(zSMToDoDoc::kStartOver));
    EXPECT_EQ(RowTasks(), (std::vector<zOID>{kCheckMailTaskzOID}));
}

// A download's bar moves as its pod's parts are written, although the parts after the first go
// straight to the pod and no waiter hears of them.
TEST_F(TaskListWindowTest, TheToolbarsBarMovesWithEveryPartOfAPodThatComesIn)
{
    const zOID report = myIDs.at("top/40-report.article");
    StartClient();
    // The item itself first, so that the bar knows its parts.
    ASSERT_EQ(Fetch(report, 0x1040), 0);
    ASSERT_FALSE(IsStored(report, kFirstPodIndex));
    ASSERT_TRUE(Eventually([] {
        zItemLocker locker(kTaskManagerzOID);
        return !locker.GetPtrAs<zSMTaskManager>()->IsSuspended();
    }));
    zStatusPanel& panel = *myApp->GetToolbar()->GetStatusPanel();
    ASSERT_EQ(myService.Control("throttle 300000").back(), "ok");
    const zOID task = zSMReplicateTask::Create(report, 0x0FC0, 0, false, 0);
    {
        zItemLocker locker;
        TaskList(locker).AddTask(task, false, true);
    }
    std::set<int32_t> fills;
    ASSERT_TRUE(Eventually([&] {
        zItemLocker locker(task);
        auto* running = locker.GetPtrAs<zSMTask>();
        if (running && running->GetStatus() == zSMTask::kRunning && panel.GetText().find("Harbour Report") != std::string::npos)
            fills.insert(panel.GetFill());
        return !running || running->GetStatus() != zSMTask::kRunning;
    })) << myService.ReadLog();
    ASSERT_EQ(myService.Control("throttle 0").back(), "ok");
    EXPECT_TRUE(IsStored(report, kFirstPodIndex));
    // The pod's first message and its last are the only ones the waiters hear of: many more
    // steps show that the parts between move the bar too.
    const auto between = std::count_if(fills.begin(), fills.end(), [&](int32_t f) { return f > 0 && f < panel.GetGaugeWidth(); });
    EXPECT_GE(between, 10) << fills.size();
}

} // namespace
