/*
 * Runs the whole application object through start, command routing, posted messages, closing and
 * shutdown, and checks what reached the handlers, the notice recorder and the driver's list of
 * boxes seen. Command handlers are plain functions with no context argument, so they report
 * through the file-wide theCalls and take their orders from theThrower, which the tests clear or
 * set around each use. A typical test calls Start, acts through HandleCommand or PostMessage, and
 * lets the loop run where the effect is posted rather than immediate. Tests with several rounds
 * call TearDown themselves, so the fixture's TearDown must also cope with a program that is
 * already stopped.
 */
#include "shell/kes_app.h"
#include "shell/toolbar.h"

#include "items/folder.h"
#include "items/item_locker.h"
#include "items/list_folder.h"
#include "items/post_do_command.h"
#include "items/registrar.h"
#include "platform/core/file_errors.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/kes_general.h"
#include "platform/ui/command_status.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/doc_window.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/help.h"
#include "platform/ui/view.h"
#include "platform/ui/win_constants.h"
#include "protocol/connection_helper.h"
#include "shell/cmd_list.h"
#include "shell/command_dict.h"
#include "testharness/test_obj.h"
#include "viewers/inspector_director.h"
#include "tests/shell/connection_fixture.h"
#include "tests/shell/shell_fixture.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// The levels reached, in order. It outlives each test, and state queries add to it as well as
// commands, so a test that compares it clears it right before the step it checks.
std::vector<std::string> theCalls;

// Hands theResult back so that a handler can note its call and give its answer in one expression.
uint16_t Record(const char* theName, uint16_t theResult)
{
    theCalls.emplace_back(theName);
    return theResult;
}

// Takes the command: the result 0 ends the routing. With theQuery 1 it is asked for the command's
// state instead of being run, and the 1 written to theOut means enabled.
uint16_t AppHandles(cObject*, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    if (theQuery == 1 && theOut)
        *theOut = 1;
    return Record("app", 0);
}

// The result 2 means not taken, so the routing goes on to the next level. That is what lets a test
// see both levels in theCalls.
uint16_t AppPassesOn(cObject*, cObject*, uint16_t, uint16_t, uint16_t*)
{
    return Record("app", 2);
}

// An inspector director whose own levels answer as the test says.
class cRoutingDocument : public zInspectorDirector {
public:
    // theAnswer is what both routing methods return: 2 passes the command on, 0 takes it. It is a
    // public field so that a test can change it between commands.
    cRoutingDocument(cApplication* theApplication, uint16_t theAnswer)
        : zInspectorDirector(zOID(), theApplication), myAnswer(theAnswer) {}
    // Both entry points record the same word. A command sent through both of them would show
    // "inner" twice and fail the comparison.
    uint16_t RouteCommand(uint16_t, cObject*, uint16_t, uint16_t*) override { return Record("inner", myAnswer); }
    uint16_t RouteCommandDictFirst(uint16_t, cObject*, uint16_t, uint16_t*) override { return Record("inner", myAnswer); }
    uint16_t myAnswer;
};

// An application whose connection state the test sets, standing for the connection layer.
class cOnlineApp : public zzKesApp {
public:
    using zzKesApp::zzKesApp;
    // Starts out true, so a close request meets an open connection without any service running.
    bool IsOnline() const override { return myIsOnline; }
    // The flag drops only after the base method has run, so an IsOnline call made during the
    // base's disconnection still gets true.
    void Disconnect() override
    {
        ++myDisconnects;
        zzKesApp::Disconnect();
        myIsOnline = false;
    }
    // 0 refuses the close, 1 allows it.
    int CanClose() override { return myCanClose; }
    bool myIsOnline = true;
    int myDisconnects = 0;
    int myCanClose = 1;
};

// A file-access failure of a kind the mapping does not name.
class xShareViolation : public xFileAccessError {
    OV_CLASS(xShareViolation, xFileAccessError)
    using xFileAccessError::xFileAccessError;
};

// What the handler below throws, set by the test for each case. An empty function means nothing is
// thrown.
std::function<void()> theThrower;
uint16_t Throws(cObject*, cObject*, uint16_t, uint16_t theQuery, uint16_t*)
{
    // Throws only when the command is run. A state query reaches the same handler with another
    // theQuery, and an exception there could add notices to the single one the test counts.
    if (theQuery == 0 && theThrower)
        theThrower();
    return 0;
}

// The tests use this number and the two after it: 8600 and 8601 are registered, while 8602 stays
// without registration for the check that such a command is not routed.
constexpr uint16_t kCommand = 8600;

}   // namespace

TEST_F(ShellTest, StartsAndStopsTheStartUpObjectsInOrder)
{
    std::vector<std::string> theStages;
    // Set before Start, because the first stages are reported while the application is being
    // constructed.
    zzKesApp::SetStageObserver([&](std::string_view theStage) { theStages.emplace_back(theStage); });
    Start();
    // The shutdown is done by hand instead of through TearDown, because the delete stages are
    // reported only when the application goes and theStages has to be compared after that.
    myApp->ExitInstance();
    myIsStarted = false;
    myRecorder.reset();
    myDriver.reset();
    myApp.reset();
    // The objects start in the order they were constructed, with the store opened just before
    // zDBInit. They stop in reverse, from zDocInit back to zFrameInit. zToolsInit stands apart: it
    // has no stop stage and is deleted last, after zFrameInit.
    const std::vector<std::string> theExpected = {
        "construct test objects", "construct zFrameInit", "construct cCommInit", "construct zDBInit",
        "construct zServInit", "construct zDocInit", "construct zToolsInit",
        "initialise", "start zFrameInit", "start cCommInit", "open store", "start zDBInit", "start zServInit",
        "start zDocInit", "start zToolsInit", "run data recovery tool", "set up menus",
        "exit", "stop zDocInit", "stop zServInit", "stop zDBInit", "stop cCommInit", "stop zFrameInit",
        "delete test objects", "delete zDocInit", "delete zServInit", "delete zDBInit", "delete cCommInit",
        "delete zFrameInit", "delete zToolsInit",
    };
    EXPECT_EQ(theStages, theExpected);
    // The stages go to the log file as well, which is read here after the application has gone.
    EXPECT_NE(myHome.ReadFile("ov1.log").find("start zFrameInit"), std::string::npos);
}

TEST_F(ShellTest, TheTestSwitchKeepsOrRemovesTheTestAndDebugMenus)
{
    struct Case {
        const char* myName;
        const char* myProfile;
        bool myKeeps;
    };
    const Case theCases[] = {
        {"absent", "", false},
        {"zero", "[KESDBG]\nTMENU=0\n", false},
        {"one", "[KESDBG]\nTMENU=1\n", true},
    };
    for (const Case& theCase : theCases) {
        SCOPED_TRACE(theCase.myName);
        // The profile has to be in place before Start. Each round writes its own, so the "absent"
        // case really runs with an empty file.
        myHome.WriteFile("orvane.ini", theCase.myProfile);
        Start();
        const std::vector<std::string> theTitles = MenuTitles();
        const bool hasTest = std::find(theTitles.begin(), theTitles.end(), "Te&st") != theTitles.end();
        const bool hasDebug = std::find(theTitles.begin(), theTitles.end(), "Debug") != theTitles.end();
        EXPECT_EQ(hasTest, theCase.myKeeps);
        EXPECT_EQ(hasDebug, theCase.myKeeps);
        // The two extra titles are Test and Debug: 6 + 2 = 8.
        EXPECT_EQ(theTitles.size(), theCase.myKeeps ? 8u : 6u);   // with Window and Help
        EXPECT_EQ(myApp->AreTestMenusOn(), theCase.myKeeps);

        // The state pass asks the test objects only while the menus are on, and the debug
        // commands stay off otherwise.
        cCommandStatus theStatus;
        myApp->UpdateCommandState(theStatus, 0);
        EXPECT_EQ(theStatus.IsEnabled(8192), theCase.myKeeps);
        if (!theCase.myKeeps) {
            // The entry must exist before its state means anything: this tells a command that was
            // switched off from one the state pass never entered.
            ASSERT_NE(theStatus.Find(497), nullptr);
            EXPECT_FALSE(theStatus.IsEnabled(497));
        }
        TearDown();
    }
}

TEST_F(ShellTest, TestCommandsReachTheirObjectsOnlyWithTheTestMenus)
{
    for (bool isOn : {false, true}) {
        SCOPED_TRACE(isOn);
        myHome.WriteFile("orvane.ini", isOn ? "[KESDBG]\nTMENU=1\n" : "");
        Start();
        myApp->HandleCommand(8192, nullptr, 1);
        // The test object is there in both rounds, so a count of 0 shows that the command was held
        // back and not that its receiver was missing.
        EXPECT_EQ(static_cast<zzTestObj*>(myApp->GetTestObject(0))->GetChecked(), isOn ? 1 : 0);
        TearDown();
    }
}

TEST_F(ShellTest, CommandLineMarksAScheduledRunOnlyForTheTokenB)
{
    struct Case {
        const char* myLine;
        bool myIsScheduled;
    };
    // The line is cut at separators, here slash, dash, comma, blank, tab and newline, and one
    // whole token must be B in either case. "a\tb\n" gives the tokens a and b and so counts, while
    // "BB", "B1" and "ab" are single longer tokens and do not.
    const Case theCases[] = {
        {"/B", true}, {"-b", true}, {"x,B", true}, {"a\tb\n", true}, {"/UC B", true},
        {"BB", false}, {"B1", false}, {"", false}, {"/UC", false}, {"ab", false},
    };
    for (const Case& theCase : theCases) {
        SCOPED_TRACE(theCase.myLine);
        EXPECT_EQ(zzKesApp::IsScheduledRunCommandLine(theCase.myLine), theCase.myIsScheduled);
    }
}

TEST_F(ShellTest, AScheduledRunDisablesTheWindowAndClosesWhenTheConnectionFails)
{
    // Nothing listens on the port, so the connection attempt fails without a service having to be
    // scripted.
    Start(ServiceProfile(ClosedLoopbackPort()), "/B");
    ASSERT_TRUE(myApp->IsScheduledRun());
    EXPECT_TRUE(RunLoopUntilQuit());
    EXPECT_FALSE(myApp->GetMainWindow()->IsEnabled());
    cProfile theProfile(myHome / "orvane.ini");
    cDynString theStatus;
    // The outcome is read back from the profile on disk, where it remains after the program has
    // quit.
    ASSERT_TRUE(theProfile.ProfileReadString("AutoSchedule", "UpdateStatus", theStatus));
    EXPECT_EQ(theStatus.View(), "ConnectionFailure");
    EXPECT_EQ(myApp->GetConnectRequester(), nullptr);   // freed after its last call
}

// The counterpart of the scheduled run: without the B token the loop goes idle with the program
// still open, the window enabled and no notice shown.
TEST_F(ShellTest, AnOrdinaryRunStaysOpenAndEnabled)
{
    Start();
    myDriver->RunUntilIdle();
    EXPECT_FALSE(myApp->IsQuitting());
    EXPECT_TRUE(myApp->GetMainWindow()->IsEnabled());
    EXPECT_EQ(myRecorder->GetCount(), 0u);
}

TEST_F(ShellTest, RoutesInnermostFirstOrApplicationFirstByTheRouteFlag)
{
    Start();
    auto* theDocument = new cRoutingDocument(myApp.get(), 2);
    auto* theView = new cView(myApp->GetMDIFrame(), "Routed", theDocument);
    theView->Show(1);
    theView->Activate();
    // The view becomes the active child from the loop. Until then the document is not the
    // innermost level and the commands below would miss it.
    ASSERT_TRUE(myDriver->RunUntil([&] { return myApp->GetMDIFrame()->GetActiveChild() == theView; }));

    // The two registrations differ only in the route flag, so the order seen in theCalls comes
    // from that flag alone.
    zCommandDict::RegisterFunction(kCommand, AppPassesOn, zCommandDict::Application, zCommandDict::InnermostFirst, 0);
    zCommandDict::RegisterFunction(kCommand + 1, AppPassesOn, zCommandDict::Application, zCommandDict::ApplicationFirst, 0);
    theCalls.clear();
    myApp->HandleCommand(kCommand, nullptr, 1);
    EXPECT_EQ(theCalls, (std::vector<std::string>{"inner", "app"}));
    theCalls.clear();
    myApp->HandleCommand(kCommand + 1, nullptr, 1);
    EXPECT_EQ(theCalls, (std::vector<std::string>{"app", "inner"}));

    // A level that takes the command ends the routing.
    theDocument->myAnswer = 0;
    theCalls.clear();
    myApp->HandleCommand(kCommand, nullptr, 1);
    EXPECT_EQ(theCalls, (std::vector<std::string>{"inner"}));

    // A command without registrations is neither routed nor queried (a list of its own: the
    // toolbar's Find button is routed).
    theCalls.clear();
    myApp->HandleCommand(kCommand + 2, nullptr, 1);
    zCmdList theList;
    theList.Register(new zCommandID(kCommand + 2, zCommandID::Control, theView));
    myApp->UpdateCommandStates(theList, nullptr);
    EXPECT_TRUE(theCalls.empty());
    EXPECT_TRUE(theView->IsEnabled());
    theDocument->CloseAll();
}

TEST_F(ShellTest, StateQueriesSetTheControlsOfTheCommandList)
{
    Start();
    zCommandDict::RegisterFunction(kCommand, AppHandles, zCommandDict::Application, zCommandDict::InnermostFirst, 0);
    // Registered at a viewer type only, with the unhandled flag: off while no such viewer answers.
    zCommandDict::RegisterFunction(kCommand + 1, AppHandles, 500, zCommandDict::InnermostFirst, 1);
    auto* theOn = new cView(myApp->GetMainWindow(), cRect(0, 0, 10, 10), 1);
    auto* theOff = new cView(myApp->GetMainWindow(), cRect(0, 0, 10, 10), 2);
    zCmdList::Get()->Register(new zCommandID(kCommand, zCommandID::Control, theOn));
    zCmdList::Get()->Register(new zCommandID(kCommand + 1, zCommandID::Control, theOff));
    // Disabled first, so that finding it enabled afterwards can only be the work of the state
    // pass.
    theOn->Enable(0);
    cCommandStatus theStatus;
    myApp->UpdateCommandState(theStatus, 0);
    EXPECT_TRUE(theOn->IsEnabled());
    EXPECT_FALSE(theOff->IsEnabled());
    // The command list is shared by the whole program, so the entries pointing at these two views
    // are taken out again.
    zCmdList::Get()->Unregister(kCommand, true, zCommandID::Control);
    zCmdList::Get()->Unregister(kCommand + 1, true, zCommandID::Control);
}

TEST_F(ShellTest, PostedCommandsRunFromTheLoopInOrder)
{
    Start();
    std::vector<uint16_t> theRun;
    struct cTarget : cBureaucrat {
        std::vector<uint16_t>* myRun;
        int HandleCommand(uint16_t theCommand, cObject*, uint16_t) override
        {
            myRun->push_back(theCommand);
            return 1;
        }
    } theTarget;
    theTarget.myRun = &theRun;
    // Delivery depends on the target being registered; a posted command for an unregistered one is
    // dropped, as the next test shows.
    zRegistrar::RegisterWindow(kTopzOID, &theTarget, 8658);
    // A posted command queues itself when constructed and is not deleted by its maker. The empty
    // head and tail checked at the end show that each one left the queue after its run.
    new zPostDoCommand(nullptr, &theTarget, 1, new cObject, 1);
    auto* theSecond = new zPostDoCommand(nullptr, &theTarget, 2, nullptr, 1);
    EXPECT_FALSE(theSecond->IsPosted());   // waits for the first
    // The posted-command message: the frame hands it to the application as a command.
    zCommandDict::RegisterFunction(kCommand, AppHandles, zCommandDict::Application, zCommandDict::InnermostFirst, 0);
    theCalls.clear();
    myApp->PostMessage(myApp->GetMainWindow(), WM_POSTEDCOMMAND, kCommand, 0);
    // Queuing and posting run nothing by themselves; the work starts when the loop does.
    EXPECT_TRUE(theRun.empty());
    ASSERT_TRUE(myDriver->RunUntil([&] { return theRun.size() == 2 && !theCalls.empty(); }));
    EXPECT_EQ(theRun, (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(theCalls, (std::vector<std::string>{"app"}));
    EXPECT_EQ(zPostDoCommand::GetHead(), nullptr);
    EXPECT_EQ(zPostDoCommand::GetTail(), nullptr);
    // theTarget is a local, so its registration has to go before it does.
    zRegistrar::UnregisterAll(&theTarget);
}

TEST_F(ShellTest, APostedCommandWhoseTargetWentAwayIsNotDelivered)
{
    Start();
    std::vector<uint16_t> theRun;
    struct cTarget : cBureaucrat {
        std::vector<uint16_t>* myRun;
        int HandleCommand(uint16_t theCommand, cObject*, uint16_t) override
        {
            myRun->push_back(theCommand);
            return 1;
        }
    } theKept, theGone, theNeverRegistered;
    theKept.myRun = theGone.myRun = theNeverRegistered.myRun = &theRun;
    zRegistrar::RegisterWindow(kTopzOID, &theKept, 8658);
    zRegistrar::RegisterWithValue(kInboxFolderzOID, &theGone, 8965, 46);
    const zRegistration* theGoneRegistration = zRegistrar::Find(kInboxFolderzOID, &theGone, zRegistrar::Registry::Values);
    ASSERT_NE(theGoneRegistration, nullptr);
    new zPostDoCommand(theGoneRegistration, &theGone, 1, new cObject, 1);   // its argument is deleted all the same
    new zPostDoCommand(nullptr, &theNeverRegistered, 2, new cObject, 1);
    new zPostDoCommand(nullptr, &theKept, 3, nullptr, 1);
    // The target goes away between the queuing of its command and the first turn of the loop,
    // which is the case under test.
    zRegistrar::UnregisterAll(&theGone);
    // Waits for the queue to empty and not for theRun to fill, since a dropped command leaves no
    // mark in theRun. That 3 still arrives shows that the two dropped ahead of it do not block the
    // queue.
    ASSERT_TRUE(myDriver->RunUntil([&] { return zPostDoCommand::GetHead() == nullptr; }));
    EXPECT_EQ(theRun, (std::vector<uint16_t>{3}));
    zRegistrar::UnregisterAll(&theKept);
    EXPECT_FALSE(zRegistrar::IsObjectRegistered(&theKept));
}

TEST_F(ShellTest, ExceptionsInAHandlerBecomeNoticesAndTheLoopGoesOn)
{
    Start();
    zCommandDict::RegisterFunction(kCommand, Throws, zCommandDict::Application, zCommandDict::InnermostFirst, 0);
    struct Case {
        const char* myName;
        std::function<void()> myThrow;
        uint16_t myCode;
    };
    // xFileNotFound has a number of its own, 13070. The unnamed kind falls back to 13035, the
    // number for file access in general, and xKesGeneral brings its own number along.
    const Case theCases[] = {
        {"file not found", [] { throw xFileNotFound("gone", "/x"); }, 13070},
        {"an unnamed file-access kind", [] { throw xShareViolation("shared", "/x"); }, 13035},
        {"the program's own", [] { throw xKesGeneral(13164); }, 13164},
    };
    for (const Case& theCase : theCases) {
        SCOPED_TRACE(theCase.myName);
        theThrower = theCase.myThrow;
        myRecorder->ClearRecords();
        myApp->PostMessage(myApp->GetMainWindow(), WM_POSTEDCOMMAND, kCommand, 0);
        // The exit waits behind the command that throws, so Run returns only if the loop survives
        // the exception and goes on to the next message.
        myApp->PostMessage(myApp->GetMainWindow(), WM_POSTEDCOMMAND, zzKesApp::ID_CMD_EXIT, 0);
        myApp->Run(myApp->GetMainLoop());
        ASSERT_EQ(myRecorder->GetCount(), 1u);
        EXPECT_EQ(myRecorder->Last().myNumber, theCase.myCode);
        // The exit has ended this program, so the next case needs a fresh one, with the handler
        // registered again.
        TearDown();
        Start();
        zCommandDict::RegisterFunction(kCommand, Throws, zCommandDict::Application, zCommandDict::InnermostFirst, 0);
    }
    // A program exception with its close word set asks for the close itself.
    theThrower = [] { throw xKesGeneral(13164, xKesGeneral::RequestClose); };
    // No exit is posted this time: the exception alone has to make Run return.
    myApp->PostMessage(myApp->GetMainWindow(), WM_POSTEDCOMMAND, kCommand, 0);
    myApp->Run(myApp->GetMainLoop());
    EXPECT_TRUE(myApp->IsQuitting());
    // The function outlives the test, so it is emptied for whatever runs after.
    theThrower = nullptr;
}

TEST_F(ShellTest, CloseWhileConnectedDisconnectsFirst)
{
    auto& theApp = Start<cOnlineApp>();
    // The 1 means that the request was accepted, not that the program is quitting: the close is
    // put off until the disconnection is over, and the window stays disabled meanwhile.
    EXPECT_EQ(theApp.RequestClose(), 1);
    EXPECT_FALSE(theApp.IsQuitting());
    EXPECT_TRUE(theApp.IsDisconnecting());
    EXPECT_TRUE(theApp.IsCloseAfterDisconnect());
    EXPECT_FALSE(theApp.GetMainWindow()->IsEnabled());
    // A second request during the disconnection only notes the close again.
    EXPECT_EQ(theApp.RequestClose(), 1);
    EXPECT_EQ(theApp.myDisconnects, 1);
    EXPECT_TRUE(RunLoopUntilQuit());
    EXPECT_FALSE(theApp.IsDisconnecting());
    EXPECT_TRUE(theApp.GetMainWindow()->IsEnabled());
}

TEST_F(ShellTest, ARefusedCloseKeepsTheProgramRunning)
{
    auto& theApp = Start<cOnlineApp>();
    // Off line, the request goes straight to the question whether the program can close, with no
    // disconnection before it.
    theApp.myIsOnline = false;
    theApp.myCanClose = 0;
    EXPECT_EQ(theApp.RequestClose(), 0);
    myDriver->RunUntilIdle();
    EXPECT_FALSE(theApp.IsQuitting());
}

// With CanClose at 0 an ordinary request is refused, as the test above shows. The session end
// quits at once, without a turn of the loop, and still disconnects, because cOnlineApp starts on
// line.
TEST_F(ShellTest, TheSessionEndClosesWithoutAskingEvenWhenACloseWouldBeRefused)
{
    auto& theApp = Start<cOnlineApp>();
    theApp.myCanClose = 0;
    theApp.EndSession();
    EXPECT_TRUE(theApp.IsQuitting());
    EXPECT_EQ(theApp.myDisconnects, 1);
}

TEST_F(ShellTest, TheOutsideRunNowMessageConnectsFirstAndRecordsTheFailure)
{
    // Started without the B token, so the posted message alone sets off the connection and the
    // status it leaves in the profile.
    Start(ServiceProfile(ClosedLoopbackPort()));
    myApp->PostMessage(myApp->GetMainWindow(), zMDIAppDesktop::kRunTasksNowMessage, 0, 0);
    ASSERT_TRUE(myDriver->RunUntilIdle());
    cProfile theProfile(myHome / "orvane.ini");
    cDynString theStatus;
    ASSERT_TRUE(theProfile.ProfileReadString("AutoSchedule", "UpdateStatus", theStatus));
    EXPECT_EQ(theStatus.View(), "ConnectionFailure");
    EXPECT_FALSE(myApp->IsQuitting());   // only a scheduled run closes on the failure
}

TEST_F(ShellTest, TheFramingQuitEventRequestsTheClose)
{
    Start();
    // The same message as the framing event but with a different last parameter, which is all that
    // tells the two apart.
    myApp->PostMessage(myApp->GetMainWindow(), WM_QUIT, 0, 7);   // another quit: not the framing event
    myDriver->RunUntilIdle();
    EXPECT_FALSE(myApp->IsQuitting());
    myApp->PostMessage(myApp->GetMainWindow(), WM_QUIT, 0, zMDIAppDesktop::kQuitEventParam);
    EXPECT_TRUE(RunLoopUntilQuit());
}

TEST_F(ShellTest, F6PutsTheFocusOnTheToolbarsInboxButton)
{
    Start();
    ASSERT_NE(myApp->GetToolbar(), nullptr);
    // 0x75 is the virtual key code of F6. The result 1 says that the key was used; the focus
    // itself is waited for, since it may move only from the loop.
    EXPECT_EQ(myApp->HandleKey(0x75, 1, 0), 1);
    cView* theButton = myApp->GetToolbar()->FindSubview(zKesToolbar::kInboxButton);
    ASSERT_NE(theButton, nullptr);
    EXPECT_TRUE(myDriver->RunUntil([&] { return theButton->HasFocus(); }));
}

TEST_F(ShellTest, TheDocumentWindowShowsOneTitledView)
{
    Start();
    cDocWindow* theDocument = myApp->CreateDocument();
    ASSERT_NE(theDocument, nullptr);
    ASSERT_EQ(theDocument->GetWindowCount(), 1u);
    EXPECT_EQ(theDocument->GetFrame()->GetTitle().View(), "Kestrin Window");
    theDocument->CloseAll();
    EXPECT_TRUE(myDriver->RunUntil([&] { return myApp->GetDocWindowCount() == 0; }));
}

TEST_F(ShellTest, TheUpdateSwitchesShowTheirNoticeOnlyAsTheExactFirstArgument)
{
    struct Case {
        const char* myLine;
        uint16_t myNotice;   // 0: none
    };
    // The switch must be the first argument and match in case, unlike the B token, which is taken
    // in either case and at any place. What follows the switch does not matter, so "/UF x" still
    // counts.
    const Case theCases[] = {{"/UC", 13295}, {"/UF x", 13296}, {"/uc", 0}, {"x /UC", 0}, {"", 0}};
    for (const Case& theCase : theCases) {
        SCOPED_TRACE(theCase.myLine);
        Start({}, theCase.myLine);
        ASSERT_EQ(myRecorder->GetCount(), theCase.myNotice ? 1u : 0u);
        if (theCase.myNotice) {
            EXPECT_EQ(myRecorder->Last().myNumber, theCase.myNotice);
        }
        TearDown();
    }
}

TEST_F(ShellTest, ExportAndImportOnlyAnnounceThatTheyAreNotImplemented)
{
    Start();
    // Both answers are queued before the command, because the file dialog and the message box are
    // met inside HandleCommand.
    myDriver->AnswerNextDialog([](cDialogBox& d) {
        auto& theFiles = static_cast<cFileDialog&>(d);
        cDynString theName;
        theFiles.GetControlText(cFileDialog::kFileNameId, theName);
        EXPECT_EQ(theName.View(), "Kestrin.out");
        cUiDriver::PressButton(theFiles, cFileDialog::kOkId);
    });
    myDriver->AnswerNextMessageBox(1);
    const size_t theBefore = myDriver->GetSeen().size();   // the login
    myApp->HandleCommand(zzKesApp::ID_CMD_EXPORT, nullptr, 1);
    // Two boxes were added, the file dialog at theBefore and the message box at theBefore + 1,
    // which is the one read below.
    ASSERT_EQ(myDriver->GetSeen().size(), theBefore + 2);
    EXPECT_EQ(myDriver->GetSeen()[theBefore + 1].myTitle.View(), "AAARRRGH!");
    const std::string theText(myDriver->GetSeen()[theBefore + 1].myText.View());
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(theText.rfind("Unimplemented: export ", 0), 0u) << theText;
    EXPECT_NE(theText.find("Kestrin.out"), std::string::npos) << theText;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "Kestrin.out"));

    // A cancelled choice shows nothing.
    myDriver->AnswerNextDialog([](cDialogBox& d) { cUiDriver::PressButton(d, cFileDialog::kCancelId); });
    myApp->HandleCommand(zzKesApp::ID_CMD_IMPORT, nullptr, 1);
    // One more than the count of theBefore + 2 after the export: the cancelled file dialog itself,
    // with no message box after it.
    EXPECT_EQ(myDriver->GetSeen().size(), theBefore + 3);
}

TEST_F(ShellTest, HomeBaseIsThereWithItsTitleAfterItsCommand)
{
    Start();
    StoreBuiltInDesign();
    myApp->HandleCommand(8483, nullptr, 1);
    zItemLocker theLocker(kTopzOID);
    auto* theFolder = theLocker.GetPtrAs<zFolder>();
    ASSERT_NE(theFolder, nullptr);
    EXPECT_EQ(theFolder->GetTitle().View(), "Home Base");
}

namespace {

// A help that records the topics it is asked to show.
class cRecordingHelp : public cHelp {
public:
    // Keeps a reference, so the topics can be read by the test after the application has taken
    // over the help object.
    explicit cRecordingHelp(std::vector<uint16_t>& theTopics) : myTopics(theTopics) {}
    void Show(uint16_t theKind, uint16_t theTopic) override
    {
        EXPECT_EQ(theKind, 1);
        myTopics.push_back(theTopic);
    }

private:
    std::vector<uint16_t>& myTopics;
};

}   // namespace

TEST_F(ShellTest, TheHelpCommandsAskTheWindowLayersHelp)
{
    Start();
    std::vector<uint16_t> theTopics;
    myApp->SetHelp(std::make_unique<cRecordingHelp>(theTopics));
    for (uint16_t theCommand : {8528, 8465, 8529, 8530, 8531})
        EXPECT_EQ(myApp->HandleCommand(theCommand, nullptr, 1), 1);
    // The topic asked for is the number of the command itself, in the order the commands were
    // sent.
    EXPECT_EQ(theTopics, (std::vector<uint16_t>{8528, 8465, 8529, 8530, 8531}));
}

TEST_F(ShellTest, CommandsWhoseWindowsAreNotBuiltSayTheyAreNotAvailableYet)
{
    Start();
    // Go to and Next Unread.
    for (uint16_t theCommand : {8496, 8499}) {
        SCOPED_TRACE(theCommand);
        // Cleared for each command, so that the count of 1 below speaks for that command alone.
        myRecorder->ClearRecords();
        EXPECT_EQ(myApp->HandleCommand(theCommand, nullptr, 1), 1);
        ASSERT_EQ(myRecorder->GetCount(), 1u);
        EXPECT_EQ(myRecorder->Last().myNumber, 13258);
    }
}

TEST_F(ShellTest, TheServiceHomeFollowsTheUseTheServicePreference)
{
    struct Case {
        const char* myName;
        const char* myProfile;
        bool myStoreTopFolder;
        uint16_t myNotice;
        bool myMakesChannelChanger;
    };
    // With the preference on, the command goes to the top folder, which opens if stored and
    // otherwise gives notice 13272. Without the preference it goes to the channel changer.
    const Case theCases[] = {
        {"off line, top folder not stored", "[Preferences]\nUseTheService=1\n", false, 13272, false},
        // It opens in its window.
        {"top folder stored", "[Preferences]\nUseTheService=1\n", true, 0, false},
        // The channel changer's surrogate must come from the service: off line the user is asked
        // to connect and declines, which needs no notice.
        {"the channel changer", "", false, 0, true},
    };
    for (const Case& theCase : theCases) {
        SCOPED_TRACE(theCase.myName);
        Start(std::string("[KESDBG]\nTMENU=0\n") + theCase.myProfile);
        StoreBuiltInDesign();
        if (theCase.myStoreTopFolder)
            zFolder::CreateWithzOID(zItem::Secondary::Without, kSuperFolderzOID);
        if (theCase.myMakesChannelChanger)
            myDriver->AnswerNextDialog([](cDialogBox& d) { cUiDriver::PressButton(d, zConnectionHelper::kCancel); });
        myRecorder->ClearRecords();
        EXPECT_EQ(myApp->HandleCommand(8522, nullptr, 1), 1);
        // An answer still waiting would mean that the question to connect never appeared, which
        // the other checks would not show.
        EXPECT_EQ(myDriver->GetPendingAnswerCount(), 0u);
        ASSERT_EQ(myRecorder->GetCount(), theCase.myNotice ? 1u : 0u);
        if (theCase.myNotice) {
            EXPECT_EQ(myRecorder->Last().myNumber, theCase.myNotice);
        }
        // The channel changer is in the store even though the user declined to connect.
        EXPECT_EQ(kChannelChangerzOID.IsInStore(), theCase.myMakesChannelChanger);
        EXPECT_EQ(zInspectorDirector::FindForItem(kSuperFolderzOID) != nullptr, theCase.myStoreTopFolder);
        TearDown();
        myHome.WriteFile("orvane.ini", "");
        // The rounds share one home directory. Without this, the top folder stored in the second
        // round would still be there in the third, so the store is removed once TearDown has
        // stopped the program.
        std::filesystem::remove_all(myHome.GetPath() / "data");
    }
}

TEST_F(ShellTest, TheListIsMadeWhenMissingAndReadsBackAfterARestart)
{
    Start();
    StoreBuiltInDesign();
    myApp->HandleCommand(8517, nullptr, 1);
    EXPECT_NE(zInspectorDirector::FindForItem(kListFolderzOID), nullptr) << "opened in its window";
    // The restart makes the checks below read what was written to disk, not an object still held
    // in memory.
    TearDown();
    Start();
    zItemLocker theLocker(kListFolderzOID);
    auto* theFolder = theLocker.GetPtrAs<zListFolder>();
    ASSERT_NE(theFolder, nullptr);
    EXPECT_EQ(theFolder->GetTitle().View(), "The List");
    EXPECT_TRUE(theFolder->IsExplicitProtection());
    // The list has a secondary part, which must have been stored along with its primary one.
    EXPECT_TRUE(kListFolderzOID.IsInStore(kSecondaryIndex));
}

TEST_F(ShellTest, TheProgramsClipboardFormatsAreRegisteredAtStart)
{
    Start();
    std::vector<std::string> theNames;
    // Collects the names of 256 consecutive formats, so the test does not depend on the number
    // each name was given. The counter is wider than the format number and is narrowed only for
    // the call.
    for (uint32_t theFormat = cClipboard::kFirstPrivateFormat; theFormat < cClipboard::kFirstPrivateFormat + 256; ++theFormat)
        theNames.push_back(cClipboard::GetFormatName(uint16_t(theFormat)));
    for (const char* theName : {"zElements", "zLinks", "zTAG", "zMetafile"})
        EXPECT_NE(std::find(theNames.begin(), theNames.end(), theName), theNames.end()) << theName;
}
