/*
 * Drives an MDI frame with its menus, document windows and session messages, and checks what
 * reaches the application. The fixture installs the menu templates, then builds a recording
 * application and a recording frame; both write to one log in the application, so the order of
 * events across the two can be compared. Tests give input through the driver or post messages,
 * then run the loop until the effect shows, because posted messages and the deletion of document
 * windows wait for it. The later tests use a document whose view comes from a window template, to
 * follow commands and keys from the view to the document and on to the application.
 */
#include "platform/ui/mdi_frame.h"

#include "platform/ui/check_box.h"
#include "platform/ui/command_status.h"
#include "platform/ui/doc_window.h"
#include "platform/ui/menu.h"
#include "platform/ui/push_button.h"
#include "platform/ui/system_metrics.h"
#include "tests/fixtures/ui/test_resources.h"
#include "tests/fixtures/ui/ui_test.h"

#include <string>
#include <vector>

namespace {

using R = cTestResources;

// A menu bar in the shape of the program's: six pull-downs, the last two the Test and Debug ones.
void AddMenus(cTestResources& theResources)
{
    // Menu 100 is the bar; menus 2 and 3 are the ones the frame adds behind its six pull-downs,
    // which makes eight. The accelerator table shares the number 100 and covers just 263, 512 and
    // 4865: the items 513 and 8500 show a key in their text but have no entry. The tests name
    // these command numbers directly, so a change here has to be followed there.
    theResources
        .Menu(100, {R::Popup("&File", {R::Item("&Print...\tCtrl+P", 263), R::Separator(), R::Item("E&xit", 496)}),
                    R::Popup("&Edit", {R::Item("&Undo\tCtrl+Z", 512), R::Separator(), R::Item("&Cut\tCtrl+X", 513),
                                       R::Item("&Keep Updated\tCtrl+K", 8500)}),
                    R::Popup("&Options", {R::Popup("Ne&w", {R::Item("Mail Message", 8472), R::Item("Discussion", 8473)}),
                                          R::Item("&Connect", 8468)}),
                    R::Popup("&Text", {R::Item("&Bold\tCtrl+B", 4865)}),
                    R::Popup("Te&st", {R::Item("Test", 8192)}),
                    R::Popup("Debug", {R::Item("Dump Heap", 497)})})
        .Accelerators(100, {{0x08, 'P', 263}, {0x08, 'Z', 512}, {0x08, 'B', 4865}})
        .Menu(2, {R::Popup("&Window", {R::Item("&Refresh", 8527), R::Item("Ca&scade", 3841), R::Item("&Align", 3840)})})
        .Menu(3, {R::Popup("&Help", {R::Item("&About...", 8286)})})
        .Install();
}

// The application: records the commands that reach it.
class cRecordingApp : public cApplication {
public:
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override
    {
        // Recorded before the base class sees it, so the list holds commands that arrived, whether
        // or not the base takes them.
        myCommands.push_back(theCommand);
        return cApplication::HandleCommand(theCommand, theArgument, theWord);
    }
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override
    {
        myLog.push_back("state pass");
        cApplication::UpdateCommandState(theStatus, theWord);
        // Just 8472 and 263 are enabled. 8500 is checked and 8468 renamed without being enabled,
        // and the tests count on both staying grey.
        theStatus.Enable(8472);
        theStatus.Enable(263);
        theStatus.Check(8500);
        theStatus.SetText(8468, "&Disconnect");
    }
    std::vector<uint16_t> myCommands;
    std::vector<std::string> myLog;
};

// The frame: writes down the messages the program takes over.
class cRecordingFrame : public cMDIFrame {
public:
    // The three numbers are the templates of the menu bar, the Window menu and the Help menu, so
    // AddMenus must have installed them before a frame is built.
    cRecordingFrame(cRecordingApp* theApplication) : cMDIFrame(theApplication, 100, 2, 3), myApp(theApplication) {}
    intptr_t HandleMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t theWord) override
    {
        // The popup arrives as a handle in the word parameter; looking it up in the bar gives a
        // title that can be read in the log.
        if (theMessage == WM_INITMENUPOPUP)
            myApp->myLog.push_back("init menu popup " + GetMenuBar()->FindPopup(theWParam)->GetTitle().Std());
        // Other messages pass without an entry, which lets the tests compare the whole log
        // exactly. The second number is the word parameter; the long one is not recorded.
        if (theMessage == WM_QUIT || theMessage == WM_ENDSESSION || theMessage == WM_NCLBUTTONDBLCLK)
            myApp->myLog.push_back("message " + std::to_string(theMessage) + " " + std::to_string(theWParam));
        return cMDIFrame::HandleMessage(theMessage, theWParam, theLParam, theWord);
    }
    // Ends here with 0 and does not call the base class, so these events leave nothing but their
    // log entry.
    intptr_t HandleFrameMessage(uint16_t theMessage, uint16_t theWParam, intptr_t theLParam, uint16_t) override
    {
        myApp->myLog.push_back("frame event " + std::to_string(theMessage) + " " + std::to_string(theWParam) + " "
                               + std::to_string(theLParam));
        return 0;
    }
    cRecordingApp* myApp;
};

class MDIFrameTest : public cUiTest {
protected:
    void SetUp() override
    {
        // The templates come first because the frame below builds its menus from them.
        AddMenus(myResources);
        cUiTest::SetUp();
        myFrame = new cRecordingFrame(&Recorder());
        // The application gets the frame as its main window; the fixture keeps a plain pointer and
        // never deletes it.
        App().SetMainWindow(myFrame);
        myFrame->Show();
    }
    std::unique_ptr<cApplication> MakeApplication() override { return std::make_unique<cRecordingApp>(); }
    // The cast holds because MakeApplication above builds a cRecordingApp for this fixture.
    cRecordingApp& Recorder() { return static_cast<cRecordingApp&>(App()); }

    cTestResources myResources;
    cRecordingFrame* myFrame = nullptr;
};

TEST_F(MDIFrameTest, MenuBarComesFromItsTemplateWithTheWindowAndHelpMenusAfterIt)
{
    cMenu* theBar = myFrame->GetMenuBar();
    ASSERT_EQ(theBar->GetItemCount(), 8u);
    EXPECT_EQ(theBar->GetSubMenu(0)->GetTitle(), "&File");
    EXPECT_EQ(theBar->GetSubMenu(6), myFrame->GetWindowMenu());
    EXPECT_EQ(theBar->GetSubMenu(7), myFrame->GetHelpMenu());
    EXPECT_EQ(theBar->GetItemText(263), "&Print...\tCtrl+P");
    // The search goes by the title without its ampersand: "Options" finds "&Options".
    cMenu* theOptions = theBar->FindSubMenu("Options");
    ASSERT_NE(theOptions, nullptr);
    // An item that opens a popup, and a separator, have no command of their own and answer with a
    // fixed id instead.
    EXPECT_EQ(theOptions->GetItemId(0), cMenu::kPopupId);
    EXPECT_EQ(theOptions->GetSubMenu(0)->GetItemId(1), 8473);
    EXPECT_EQ(theBar->GetSubMenu(0)->GetItemId(1), cMenu::kSeparatorId);
    EXPECT_TRUE(theBar->IsPopupOf(theOptions->GetSubMenu(0)));
}

TEST_F(MDIFrameTest, RemovingTheDebugThenTheTestMenuLeavesNeither)
{
    cMenu* theBar = myFrame->GetMenuBar();
    // The higher position goes first. Removing 4 first would move Debug down to 4 and the Window
    // menu to 5, and the second call would then delete the wrong one.
    EXPECT_TRUE(theBar->DeletePopup(5));
    EXPECT_TRUE(theBar->DeletePopup(4));
    EXPECT_EQ(theBar->FindSubMenu("Test"), nullptr);
    EXPECT_EQ(theBar->FindSubMenu("Debug"), nullptr);
    EXPECT_FALSE(theBar->HasItem(8192));
    EXPECT_FALSE(theBar->HasItem(497));
    EXPECT_EQ(theBar->GetItemCount(), 6u);
    EXPECT_FALSE(theBar->DeletePopup(17));
}

TEST_F(MDIFrameTest, ItemsAreChangedByCommandIdAnywhereInTheBar)
{
    cMenu* theBar = myFrame->GetMenuBar();
    // 8473 lies two levels down, in the New popup of Options, so the search has to go through
    // nested menus.
    EXPECT_TRUE(theBar->EnableItem(8473, 0));
    EXPECT_FALSE(theBar->IsItemEnabled(8473));
    EXPECT_TRUE(theBar->CheckItem(8500, 1));
    EXPECT_TRUE(theBar->IsItemChecked(8500));
    EXPECT_TRUE(theBar->SetItemText(8468, "&Disconnect"));
    EXPECT_EQ(theBar->GetItemText(8468), "&Disconnect");
    cMenu* theText = theBar->FindSubMenu("Text");
    theText->AppendItem("Heading", 9000);
    EXPECT_EQ(theText->GetItemId(theText->GetItemCount() - 1), 9000);
    // Appended to the Text menu but deleted through the bar, which finds it by its number.
    EXPECT_TRUE(theBar->DeleteItem(9000));
    EXPECT_FALSE(theBar->HasItem(9000));
    // No item has the number 4242, and the call says so by returning false.
    EXPECT_FALSE(theBar->EnableItem(4242, 1));
}

TEST_F(MDIFrameTest, OpeningAPopupSendsInitMenuPopupBeforeTheStatePass)
{
    cMenu* theEdit = myFrame->GetMenuBar()->FindSubMenu("Edit");
    cUiDriver::OpenMenuBarPopup(*myFrame, *myFrame->GetMenuBar()->FindSubMenu("Options"));
    cUiDriver::CloseMenus();
    cUiDriver::OpenMenuBarPopup(*myFrame, *theEdit);
    cUiDriver::CloseMenus();
    // An opening gives one message and then one state pass; closing the menus adds nothing.
    EXPECT_EQ(Recorder().myLog, (std::vector<std::string>{"init menu popup &Options", "state pass", "init menu popup &Edit", "state pass"}));
    cMenu* theBar = myFrame->GetMenuBar();
    EXPECT_TRUE(theBar->IsItemEnabled(8472));
    EXPECT_TRUE(theBar->IsItemChecked(8500));
    EXPECT_EQ(theBar->GetItemText(8468), "&Disconnect");
    for (uint16_t theCommand : {512, 513, 8500, 8468})
        EXPECT_FALSE(theBar->IsItemEnabled(theCommand)) << theCommand << ": a command that nobody enables is greyed";
}

TEST_F(MDIFrameTest, AGreyedItemTakesNoClickAndItsAcceleratorDoesNothing)
{
    cMenu* theBar = myFrame->GetMenuBar();
    cUiDriver::OpenMenuBarPopup(*myFrame, *theBar->FindSubMenu("Edit"));
    // Opening the menu ran a state pass in which nobody enabled 512, so the click is not taken.
    EXPECT_FALSE(cUiDriver::ClickMenuItem(*theBar->FindSubMenu("Edit"), 512));
    cUiDriver::OpenMenuBarPopup(*myFrame, *theBar->FindSubMenu("Options"));
    EXPECT_TRUE(cUiDriver::ClickMenuItem(*theBar->FindSubMenu("Options"), 8472));
    // Greyed before the key, or enabled before it and greyed by the pass the key runs: no command.
    theBar->EnableItem(4865, 1);
    // Z is grey already, B was enabled by hand just above, and P belongs to 263, which the state
    // pass enables. P is sent last, so its command shows that the keys before it have had their
    // turn.
    cUiDriver::SendKey(*myFrame, 'Z', MK_CONTROL);
    cUiDriver::SendKey(*myFrame, 'B', MK_CONTROL);
    cUiDriver::SendKey(*myFrame, 'P', MK_CONTROL);
    ASSERT_TRUE(Driver().RunUntil([&] { return Recorder().myCommands.size() >= 2; }));
    // Runs on after the two expected commands so that a third one, arriving late, would still
    // spoil the comparison below.
    EXPECT_TRUE(Driver().RunUntilIdle());
    EXPECT_EQ(Recorder().myCommands, (std::vector<uint16_t>{8472, 263}));
}

TEST_F(MDIFrameTest, MenuItemsAndAcceleratorsGiveTheirCommandToTheApplication)
{
    cUiDriver::ChooseMenuItem(*myFrame->GetMenuBar(), 8473);
    cUiDriver::SendKey(*myFrame, 'P', MK_CONTROL);
    cUiDriver::SendKey(*myFrame, 'P');   // no accelerator without Ctrl
    ASSERT_TRUE(Driver().RunUntil([&] { return Recorder().myCommands.size() >= 2; }));
    EXPECT_TRUE(Driver().RunUntilIdle());
    EXPECT_EQ(Recorder().myCommands, (std::vector<uint16_t>{8473, 263}));
}

// A menu item chosen with Shift down: the key stays down while its command runs, and is up again
// for the next program of the process, as it was before the choice.
TEST_F(MDIFrameTest, AKeyHeldForAMenuChoiceIsUpForTheNextProgram)
{
    // GetKeyState is negative while a key is down, so 0 or more means it is up. Checked first,
    // because a key left down by an earlier test would make the rest meaningless.
    ASSERT_GE(GetKeyState(VK_SHIFT), 0);
    cMenu& theOptions = *myFrame->GetMenuBar()->FindSubMenu("Options");
    cUiDriver::OpenMenuBarPopup(*myFrame, theOptions, MK_SHIFT);
    EXPECT_TRUE(cUiDriver::ClickMenuItem(theOptions, 8472, MK_SHIFT));
    ASSERT_TRUE(Driver().RunUntil([&] { return !Recorder().myCommands.empty(); }));
    EXPECT_LT(GetKeyState(VK_SHIFT), 0) << "let go before its command ran";
    // Called by hand to end one application and start another within the same process; the test
    // framework's own TearDown then ends the second. theOptions refers to a menu of the first
    // frame, so it is not used past this point.
    TearDown();
    SetUp();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "still held by the program before";
}

TEST_F(MDIFrameTest, PostedCommandMessageIsTheFramesCommandAndReachesTheApplication)
{
    // The word parameter carries the command. 8468 arrives although the application never enables
    // it: a posted command is not held back by the state of its menu item.
    App().PostMessage(myFrame, WM_POSTEDCOMMAND, 8468, 0);
    ASSERT_TRUE(Driver().RunUntil([&] { return !Recorder().myCommands.empty(); }));
    EXPECT_EQ(Recorder().myCommands, std::vector<uint16_t>{8468});
}

TEST_F(MDIFrameTest, FramingEventsGoToHandleFrameMessageAndTheQuitNumberReachesTheWindow)
{
    // 0x601 is 1537 in the log below, where the frame event shows both of its parameters, 7 and
    // 42.
    App().PostMessage(myFrame, 0x601, 7, 42);
    // The quit message goes to the window like another message. Its 830 travels in the long
    // parameter, which the frame does not log, so the entry shows 18 and the word parameter 0.
    App().PostMessage(myFrame, WM_QUIT, 0, 830);
    ASSERT_TRUE(Driver().RunUntilIdle());
    EXPECT_EQ(Recorder().myLog, (std::vector<std::string>{"frame event 1537 7 42", "message 18 0"}));
    EXPECT_FALSE(App().IsQuitting()) << "message 18 must not end the loop";
}

TEST_F(MDIFrameTest, EndOfTheSessionIsEndSessionOneToTheMainWindow)
{
    App().EndSession();
    // 22 is WM_ENDSESSION, and the 1 is its word parameter, which says that the session really
    // ends.
    EXPECT_EQ(Recorder().myLog, std::vector<std::string>{"message 22 1"});
    EXPECT_TRUE(App().IsQuitting()) << "the library's default ends the loop";
}

TEST_F(MDIFrameTest, DoubleClickOnTheMenuBarIsANonClientDoubleClickOnTheMenu)
{
    cUiDriver::DoubleClickMenuBar(*myFrame, cPoint(5, 5));
    // 163 is WM_NCLBUTTONDBLCLK. The 5 is the hit code HTMENU and not the x of the click, which
    // happens to be 5 as well.
    EXPECT_EQ(Recorder().myLog, std::vector<std::string>{"message 163 5"});
}

TEST_F(MDIFrameTest, CascadeAndTileAreTheLibrarysOwn)
{
    // No desktop window is open, so this checks that the frame's library takes the commands, not
    // how windows are arranged.
    EXPECT_EQ(App().HandleCommand(kCmdCascadeWindows, nullptr, 1), 1);
    EXPECT_EQ(App().HandleCommand(kCmdTileWindows, nullptr, 1), 1);
}

// A document window that counts its deletion.
class cCountedDoc : public cDocWindow {
public:
    cCountedDoc(cBureaucrat* theOwner, int& theDeleted) : cDocWindow(theOwner), myDeleted(theDeleted) {}
    // The counter is a local of the test, held by reference, so the document must be gone before
    // the test returns. That is why the tests wait for the count before they end.
    ~cCountedDoc() override { ++myDeleted; }
    int CanClose() override { return myCanClose; }
    int& myDeleted;
    // A test sets this to 0 to make the document refuse to close, and back to 1 to let it go.
    int myCanClose = 1;
};

TEST_F(MDIFrameTest, DocumentWindowKeepsItsViewsAndDeletesItselfWhenTheLastOneCloses)
{
    int theDeleted = 0;
    // Never deleted by the test: the document deletes itself once its last view has closed.
    auto* theDoc = new cCountedDoc(&App(), theDeleted);
    auto* theFirst = new cView(myFrame, "First", theDoc);
    auto* theSecond = new cView(myFrame, "Second", theDoc);
    theFirst->Show();
    theSecond->Show();
    EXPECT_EQ(App().GetDocWindowCount(), 1u);
    EXPECT_EQ(theDoc->GetWindowCount(), 2u);
    EXPECT_EQ(theDoc->GetFrame(), theFirst);
    EXPECT_EQ(theDoc->GetLastFrame(), theSecond);
    EXPECT_EQ(theDoc->IndexOf(theSecond), 1);
    // A view built with a title becomes a child of the frame's client area and not of the frame
    // itself.
    EXPECT_EQ(theFirst->GetParent(), myFrame->GetClient());
    EXPECT_EQ(myFrame->GetActiveChild(), theSecond);
    EXPECT_EQ(theDoc->GetActiveView(), theSecond);
    EXPECT_EQ(theSecond->GetTitle(), "Second");

    // Null stands for the active view, here the second one, so the first remains and keeps the
    // document alive.
    EXPECT_TRUE(theDoc->CloseView(nullptr));   // the active view
    ASSERT_TRUE(Driver().RunUntil([&] { return theDoc->GetWindowCount() == 1; }));
    EXPECT_EQ(theDeleted, 0);
    EXPECT_TRUE(theFirst->Close());
    // Closing the last view leads to the deletion, but from the loop. After this line theDoc
    // points to nothing.
    ASSERT_TRUE(Driver().RunUntil([&] { return theDeleted == 1; }));
    EXPECT_EQ(App().GetDocWindowCount(), 0u);
}

TEST_F(MDIFrameTest, CloseIsRefusedWhenTheDocumentCannotClose)
{
    int theDeleted = 0;
    auto* theDoc = new cCountedDoc(&App(), theDeleted);
    auto* theView = new cView(myFrame, "Only", theDoc);
    theView->Show();
    theDoc->myCanClose = 0;
    EXPECT_FALSE(theView->Close());
    EXPECT_FALSE(theDoc->CloseAll());
    // Gives the loop a chance to carry out a close that was queued in spite of the refusal, so the
    // count below means something.
    EXPECT_TRUE(Driver().RunUntilIdle());
    EXPECT_EQ(theDoc->GetWindowCount(), 1u);
    theDoc->myCanClose = 1;
    EXPECT_TRUE(theDoc->CloseAll());
    ASSERT_TRUE(Driver().RunUntil([&] { return theDeleted == 1; }));
}

TEST_F(MDIFrameTest, CloseAllWhileWalkingTheDocumentWindowsLeavesTheWalkIntact)
{
    int theDeleted = 0;
    for (int i = 0; i < 3; ++i)
        (new cView(myFrame, "Window", new cCountedDoc(&App(), theDeleted)))->Show();
    // Walks a copy, since closing may take documents out of the application's own list. The
    // pointers in the copy stay good for the whole walk because the deletions wait for the loop.
    for (cDocWindow* theDoc : std::vector<cDocWindow*>(App().GetDocWindows()))
        EXPECT_TRUE(theDoc->CloseAll());
    EXPECT_TRUE(theDeleted == 0) << "deletion waits for the loop";
    ASSERT_TRUE(Driver().RunUntil([&] { return theDeleted == 3; }));
    EXPECT_TRUE(myFrame->GetDesktopWindows().empty());
}

TEST_F(MDIFrameTest, ChildWalkSurvivesAChildClosingItself)
{
    std::vector<cView*> theViews;
    for (int i = 0; i < 3; ++i)
        theViews.push_back(new cView(myFrame, "W", nullptr));
    int theSeen = 0;
    // theChild is compared and never followed, as one of the pointers names a deleted view once
    // the first has been met. Three are seen, while two children remain.
    for (cView* theChild : myFrame->GetClient()->GetChildren()) {
        ++theSeen;
        if (theChild == theViews[0])
            delete theViews[1];   // a neighbour goes during the walk; the snapshot still names it
    }
    EXPECT_EQ(theSeen, 3);
    EXPECT_EQ(myFrame->GetClient()->GetChildCount(), 2u);
}

TEST_F(MDIFrameTest, SystemCommandsMinimiseMaximiseAndRestoreADesktopWindow)
{
    auto* theView = new cView(myFrame, "W", nullptr, cRect(10, 10, 210, 160));
    theView->Show();
    theView->Maximize();
    EXPECT_TRUE(theView->IsMaximized());
    EXPECT_TRUE(myFrame->IsActiveChildMaximized());
    EXPECT_EQ(theView->GetPlacement().myShowCommand, SW_SHOWMAXIMIZED);
    // Back to the normal state first, so that minimising does not start from a maximised window.
    theView->Restore();
    theView->Minimize();
    EXPECT_TRUE(theView->IsIconic());
    theView->Restore();
    EXPECT_FALSE(theView->IsIconic());
    // The view has no document to look after it, so the test deletes it.
    delete theView;
}

TEST_F(MDIFrameTest, PlacementRecordRestoresTheSamePlace)
{
    auto* theView = new cView(myFrame, "W", nullptr, cRect(20, 30, 220, 180));
    theView->Show();
    cWindowPlacement thePlacement = theView->GetPlacement();
    EXPECT_EQ(thePlacement.myLength, 22);
    // Moves the view away from the recorded place, so that the comparison below can fail if
    // SetPlacement does nothing.
    theView->Move(0, 0, 50, 50);
    theView->SetPlacement(thePlacement);
    cRect theRect = theView->GetRect();
    EXPECT_EQ(theRect, cRect(thePlacement.myLeft, thePlacement.myTop, thePlacement.myRight, thePlacement.myBottom));
    delete theView;
}

TEST_F(MDIFrameTest, ChildOfTheFrameIsFoundByIdAboveTheClientArea)
{
    // Built with a rectangle and an id, without a title, the view stays a direct child of the
    // frame, where both searches find it.
    auto* theToolbar = new cView(myFrame, cRect(0, 0, 640, 40), 9907);
    EXPECT_EQ(myFrame->FindChild(9907), theToolbar);
    EXPECT_EQ(myFrame->FindSubview(9907), theToolbar);
}

TEST(SystemMetricsTest, OffscreenMetricsAreFixed)
{
    // The numbers below hold for the offscreen platform; on a real screen they would depend on the
    // machine, so the test stops here.
    ASSERT_TRUE(IsOffscreenPlatform());
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER), 19);
}

}   // namespace

namespace {

// A document window of the Task List's kind: its view comes from a template inside the desktop;
// its buttons' commands, Escape and Tab reach it.
class cTaskListDoc : public cDocWindow {
public:
    explicit cTaskListDoc(cBureaucrat* theOwner) : cDocWindow(theOwner)
    {
        // The frame comes from the current application, so that application, its frame and window
        // template 9816 must exist before this document is built.
        myView = new cView(cApplication::GetCurrent()->GetMDIFrame(), 9816, this);
        myView->Show();
    }
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override
    {
        // Takes the Pause button and the check box. Start Over, 8852, is left out and goes on to
        // the base class with everything else.
        if (theCommand == 8850 || theCommand == 8858) {
            myCommands.push_back(theCommand);
            return 1;
        }
        return cDocWindow::HandleCommand(theCommand, theArgument, theWord);
    }
    int OnKeyDown(uint16_t theKey) override
    {
        // Returning 0 leaves a key untaken, which is what lets Tab go on to move the focus between
        // the buttons.
        if (theKey != VK_ESCAPE)
            return 0;
        // Closes the active view, the single one this document has, so Escape ends the document as
        // well.
        CloseView(nullptr);
        return 1;
    }
    cView* myView;
    std::vector<uint16_t> myCommands;
};

void InstallTaskListWindow(cTestResources& theResources)
{
    cTestWindow theTaskList;
    theTaskList.myCaption = "Task List";
    theTaskList.myClassName = "cDocWindow";
    theTaskList.myWidth = 300;
    theTaskList.myHeight = 150;
    // The order matters: 8852 follows 8850, and the Tab test expects the focus to go from the
    // first to the second.
    theTaskList.myControls = {
        {"cPane", 0xFFFF, 0, 0, 300, 150},
        {"cPushButton", 8850, 14, 30, 110, 22, "Pause", 0x50000000, 0},
        {"cPushButton", 8852, 14, 55, 110, 22, "Start Over", 0x50000000, 0},
        {"cCheckBox", 8858, 16, 120, 200, 16, "Disconnect When Finished", 0x50000000, 0},
    };
    theResources.Window(9816, theTaskList).Install();
}

TEST_F(MDIFrameTest, DesktopViewFromATemplateGivesItsCommandsAndKeysToItsDocument)
{
    InstallTaskListWindow(myResources);
    auto* theDoc = new cTaskListDoc(&App());
    cView* theView = theDoc->myView;
    EXPECT_EQ(theView->GetTitle(), "Task List");
    ASSERT_NE(theView->GetPushButton(8850), nullptr);
    cUiDriver::Click(*theView->GetPushButton(8850));
    cUiDriver::Click(*theView->GetCheckBox(8858));
    EXPECT_EQ(theDoc->myCommands, (std::vector<uint16_t>{8850, 8858}));
    theView->GetPushButton(8850)->SetFocus();
    EXPECT_TRUE(Driver().RunUntilIdle());   // the window system activates the frame
    cUiDriver::SendKey(*theView, VK_TAB);
    EXPECT_EQ(cView::GetFocus(), theView->GetPushButton(8852));
    cUiDriver::SendKey(*theView, VK_ESCAPE);
    // The document may be deleted while the loop runs, so the wait asks the application for its
    // count and does not touch theDoc.
    ASSERT_TRUE(Driver().RunUntil([&] { return App().GetDocWindowCount() == 0; }));
}

// A document window that takes Undo and enables it; every other command goes on to its owner.
class cUndoDoc : public cTaskListDoc {
public:
    using cTaskListDoc::cTaskListDoc;
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override
    {
        if (theCommand == 512) {
            myCommands.push_back(theCommand);
            return 1;
        }
        return cTaskListDoc::HandleCommand(theCommand, theArgument, theWord);
    }
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override
    {
        cTaskListDoc::UpdateCommandState(theStatus, theWord);
        theStatus.Enable(512);
    }
};

TEST_F(MDIFrameTest, MenuCommandsGoThroughTheActiveDocumentWindowAsTheirStatesDo)
{
    InstallTaskListWindow(myResources);
    auto* theDoc = new cUndoDoc(&App());
    // Commands and states go through the active window, so the document's view must be active
    // before a menu is opened.
    ASSERT_TRUE(Driver().RunUntil([&] { return myFrame->GetActiveChild() == theDoc->myView; }));
    cMenu* theBar = myFrame->GetMenuBar();
    cUiDriver::OpenMenuBarPopup(*myFrame, *theBar->FindSubMenu("Edit"));
    EXPECT_TRUE(cUiDriver::ClickMenuItem(*theBar->FindSubMenu("Edit"), 512));
    cUiDriver::OpenMenuBarPopup(*myFrame, *theBar->FindSubMenu("Options"));
    EXPECT_TRUE(cUiDriver::ClickMenuItem(*theBar->FindSubMenu("Options"), 8472));
    ASSERT_TRUE(Driver().RunUntil([&] { return Recorder().myCommands.size() >= 1; }));
    // The wait above ends with the first command to reach the application; running to idle would
    // bring out a second copy of it, or an Undo that got past the document.
    EXPECT_TRUE(Driver().RunUntilIdle());
    EXPECT_EQ(theDoc->myCommands, std::vector<uint16_t>{512});
    EXPECT_EQ(Recorder().myCommands, std::vector<uint16_t>{8472}) << "what the document does not take goes on, once";

    theDoc->CloseAll();
    ASSERT_TRUE(Driver().RunUntil([&] { return App().GetDocWindowCount() == 0; }));
    // Opening the menu again runs a new state pass, now without the document, which greys 512 once
    // more.
    cUiDriver::OpenMenuBarPopup(*myFrame, *theBar->FindSubMenu("Edit"));
    EXPECT_FALSE(cUiDriver::ClickMenuItem(*theBar->FindSubMenu("Edit"), 512)) << "nobody takes Undo now";
}

}   // namespace
