// The application's connection end to end: Connect over loopback TCP to a scripted service, the
// circuit manager it starts, the requester's codes, the line's drop, Disconnect and the exit with a
// live connection, and the scheduled run that nobody watches.

#include "items/transferable.h"
#include "platform/comm/comm_connection.h"
#include "platform/comm/comm_payload.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/ui/command_status.h"
#include "protocol/circuit_keeper.h"
#include "protocol/circuit_manager.h"
#include "protocol/connection_message.h"
#include "protocol/modem_chore.h"
#include "shell/status_panel.h"
#include "shell/toolbar.h"
#include "tests/fixtures/comm/fake_modem_process.h"
#include "tests/fixtures/frame/secret_store_stand_in.h"
#include "tests/shell/connection_fixture.h"

#include <algorithm>

namespace {

// The device path comes from a running cFakeModemProcess, so the tests check IsStarted() before
// they build this text. StartWith() then takes it as the profile of the run.
std::string ModemProfile(const std::string& theDevice)
{
    return "[COMM]\nTransport=modem\nResponseTimeout=5000\nDevice=" + theDevice + "\n";
}

// Looks at the type alone, so it says nothing about a frame's payload or its place in the order.
// An empty list gives false.
bool HasFrame(const std::vector<cCommFrame>& theFrames, uint8_t theType)
{
    return std::any_of(theFrames.begin(), theFrames.end(), [&](const cCommFrame& f) { return f.myType == theType; });
}

}   // namespace

TEST_F(ConnectionTest, AWelcomeStartsTheSessionWithItsCircuitManager)
{
    // The script fills this while the service runs, so the test decodes it only after
    // JoinAndReport() has returned.
    std::vector<uint8_t> theHello;
    cScriptedPeer& thePeer = Peer([&](cScriptedPeer::cSide& s) {
        Serve(s);
        theHello = s.myHelloPayload;
    });
    StartFor(thePeer.GetPort());
    Connect();
    ASSERT_TRUE(EventuallyTold());
    // Comparing the whole list proves more than that the code arrived: a second code, or a failure
    // told before the success, would fail here too.
    EXPECT_EQ(myCodes, std::vector<uint16_t>{zzKesApp::ID_CMD_CONNECTED});
    EXPECT_FALSE(myApp->IsConnecting());
    // The requester is let go once it has been told, so one attempt cannot report to it twice.
    EXPECT_EQ(myApp->GetConnectRequester(), nullptr);
    ASSERT_NE(zCircuitManager::Get(), nullptr);
    EXPECT_EQ(zCircuitManager::Get()->GetHomeCatalog(), 4101);
    EXPECT_TRUE(IsConnected());
    ASSERT_NE(myApp->GetConnection(), nullptr);
    EXPECT_EQ(GetAppConnection(), myApp->GetConnection());
    EXPECT_TRUE(myApp->GetConnection()->IsEstablished());
    // One command serves for both directions, and the item's text is what shows the user which of
    // them it will do now.
    EXPECT_EQ(MenuBar().GetItemText(zzKesApp::ID_CMD_CONNECT).View(), "&Disconnect");
    // The home circuit opens on its channel and waits for data.
    EXPECT_TRUE(Eventually(IsHomeCircuitArmed));
    // The dial-up dialog came and went by itself: the stand-in modem's steps succeed over TCP.
    ASSERT_GE(myRecorder->GetCount(), 1u);
    // front() is the first box of the run, and it relies on the count asserted just above.
    EXPECT_EQ(myRecorder->GetRecords().front().myTitle.View(), zConnectionMessage::kTitle);
    EXPECT_EQ(myRecorder->GetRecords().front().myAnswer, zConnectionMessage::kConnectedCommand);
    // The exit comes before the join because it takes the line down, which lets the service's
    // script come to its end. Clearing myIsStarted records that the application has already been
    // exited by hand.
    myApp->ExitInstance();
    myIsStarted = false;
    thePeer.JoinAndReport();
    std::optional<cCommPayload::Hello> theLogin = cCommPayload::DecodeHello(theHello);
    ASSERT_TRUE(theLogin);
    EXPECT_EQ(theLogin->myName, "member");
    EXPECT_EQ(theLogin->myPassword, "secret");
}

TEST_F(ConnectionTest, AnAttemptThatFailsTellsTheRequesterAndLeavesNoConnection)
{
    // A case with a script gets a service of its own. A case without one gets a closed port, and
    // its null notice sends the check to the text of the dial-up dialog instead.
    struct Case {
        const char* name;
        cScriptedPeer::Script script;   // none: nothing listens on the port
        const char* notice;             // the notice shown, or none
    };
    const Case theCases[] = {
        {"refused login", [](cScriptedPeer::cSide& s) {
             // The refusal answers the Hello with reason 1, which the client is expected to turn
             // into the member name or password text. Without a Hello nothing is sent, and the
             // case fails on its notice.
             if (s.Expect(cCommFrame::Hello))
                 s.Send(cCommFrame::Refuse, 0, cCommPayload::Encode(cCommPayload::Reason{1, {}}));
             // The script holds the line after its frame, so that the notice comes from the frame
             // itself. Only the third case closes the line from the service's side.
             s.WaitForEnd();
         }, "The member name or password is not correct."},
        {"BYE before the welcome", [](cScriptedPeer::cSide& s) {
             if (s.Expect(cCommFrame::Hello))
                 s.Send(cCommFrame::Bye, 0, cCommPayload::Encode(cCommPayload::Reason{cCommFrame::ByeShutdown, {}}));
             s.WaitForEnd();
         }, "The service ended the connection."},
        {"line closed before the welcome", [](cScriptedPeer::cSide& s) {
             s.Expect(cCommFrame::Hello);
             s.CloseLine();
         }, "The connection to the service was lost."},
        {"nothing listening", {}, nullptr},
    };
    // Set once, ahead of the loop, for all four cases. The case with nothing listening depends on
    // it, since its dialog stays up until someone answers.
    PressOkAfterFailure();
    for (const Case& c : theCases) {
        SCOPED_TRACE(c.name);
        // The codes gather in the fixture, so without this the second pass would compare two
        // failures with a list of one.
        myCodes.clear();
        // An empty script converts to false, which leaves the pointer null and makes the next line
        // choose ClosedLoopbackPort().
        cScriptedPeer* thePeer = c.script ? &Peer(c.script) : nullptr;
        StartFor(thePeer ? thePeer->GetPort() : ClosedLoopbackPort());
        Connect();
        ASSERT_TRUE(EventuallyTold());
        // The requester gets the same single code for every kind of failure; the cause shows only
        // in the text that the user sees.
        EXPECT_EQ(myCodes, std::vector<uint16_t>{zzKesApp::ID_CMD_CONNECT_FAILED});
        EXPECT_FALSE(myApp->IsConnecting());
        EXPECT_EQ(myApp->GetConnectRequester(), nullptr);
        EXPECT_EQ(myApp->GetConnection(), nullptr);
        EXPECT_EQ(GetAppConnection(), nullptr);
        EXPECT_EQ(zCircuitManager::Get(), nullptr);
        if (c.notice) {
            ASSERT_GE(myRecorder->GetCount(), 1u);
            EXPECT_EQ(myRecorder->Last().myText.View(), c.notice);
        } else {
            // The port failure shows in the dial-up dialog, which the user answers.
            ASSERT_GE(myRecorder->GetCount(), 1u);
            EXPECT_EQ(myRecorder->Last().myText.View(), zModemChore::kPortFailedText);
        }
        // After a failed attempt the command must be offered again, or the user could not retry
        // without restarting the program.
        cCommandStatus theStatus;
        myApp->UpdateCommandState(theStatus, 0);
        EXPECT_TRUE(theStatus.IsEnabled(zzKesApp::ID_CMD_CONNECT));
        // Ends this pass's application by hand, so that the next StartFor() begins with a new one
        // on another port.
        ShellTest::TearDown();
        myIsStarted = false;
    }
}

TEST_F(ConnectionTest, TheLineDroppingClosesTheCircuitsAndTheApplicationCanConnectAgain)
{
    cScriptedPeer& theFirst = Peer([](cScriptedPeer::cSide& s) {
        // A failed login or a negative answer to the open ends the script early, and then the home
        // circuit is never armed in the test below.
        if (!s.Login() || s.AnswerOpen() < 0)
            return;
        // The script waits here until the test has seen the home circuit armed. Without the stage
        // the line could drop during the login, which is a different failure with a different
        // outcome.
        s.WaitForStage(1);
        s.CloseLine();
    });
    StartFor(theFirst.GetPort());
    Connect();
    ASSERT_TRUE(EventuallyTold());
    ASSERT_TRUE(Eventually(IsHomeCircuitArmed));
    // Releases the script from WaitForStage(1), and the line closes under an open circuit.
    theFirst.SetStage(1);
    // The aborted circuits take the manager with them, which drops the line, well before the
    // circuits' 30-s tick.
    ASSERT_TRUE(myDriver->RunUntil([&] { return zCircuitManager::Get() == nullptr && myApp->GetConnection() == nullptr; },
                                   std::chrono::seconds(20)));
    EXPECT_FALSE(IsConnected());
    EXPECT_EQ(GetAppConnection(), nullptr);
    // A dropped line must not leave the state that a chosen Disconnect passes through, or the main
    // window and the Connect command would stay blocked.
    EXPECT_FALSE(myApp->IsDisconnecting());
    EXPECT_EQ(MenuBar().GetItemText(zzKesApp::ID_CMD_CONNECT).View(), "&Connect");
    EXPECT_TRUE(myApp->GetMainWindow()->IsEnabled());
    EXPECT_FALSE(myApp->IsQuitting());

    cScriptedPeer& theSecond = Peer([](cScriptedPeer::cSide& s) { Serve(s); });
    // The application keeps running, so the new service is handed to it with UsePeer() and not
    // with another StartFor(). This is what proves that one run can connect twice.
    UsePeer(theSecond);
    // Drops the code of the first connection, so the list below holds the second attempt's answer
    // alone.
    myCodes.clear();
    Connect();
    ASSERT_TRUE(EventuallyTold());
    EXPECT_EQ(myCodes, std::vector<uint16_t>{zzKesApp::ID_CMD_CONNECTED});
    EXPECT_TRUE(IsConnected());
    EXPECT_TRUE(Eventually(IsHomeCircuitArmed));
}

TEST_F(ConnectionTest, TheConnectCommandDisconnectsWhenConnected)
{
    cScriptedPeer& thePeer = StartConnected();
    // The disconnect has a circuit to log out of only when this holds, and the Data and Close
    // frames checked at the end depend on it.
    ASSERT_TRUE(IsHomeCircuitArmed());
    myApp->HandleCommand(zzKesApp::ID_CMD_CONNECT, nullptr, 0);
    // These three checks run before the driver turns again. They show the state between the
    // command and its completion: no longer connected, not yet finished, and the window disabled
    // so that no other command gets in.
    EXPECT_TRUE(myApp->IsDisconnecting());
    EXPECT_FALSE(IsConnected());
    EXPECT_FALSE(myApp->GetMainWindow()->IsEnabled());
    // The home circuit logs out and closes; the line goes with it.
    ASSERT_TRUE(Eventually([&] { return !myApp->IsDisconnecting(); }));
    EXPECT_EQ(zCircuitManager::Get(), nullptr);
    EXPECT_EQ(myApp->GetConnection(), nullptr);
    EXPECT_TRUE(myApp->GetMainWindow()->IsEnabled());
    EXPECT_EQ(MenuBar().GetItemText(zzKesApp::ID_CMD_CONNECT).View(), "&Connect");
    EXPECT_FALSE(myApp->IsQuitting());
    // mySeen is read only after the join, when the service has stopped adding frames to it.
    thePeer.JoinAndReport();
    EXPECT_TRUE(HasFrame(mySeen, cCommFrame::Data));   // the logout
    EXPECT_TRUE(HasFrame(mySeen, cCommFrame::Close));
    ASSERT_FALSE(mySeen.empty());
    // The order matters here: the Bye has to follow the circuit's logout and Close, because
    // nothing can be sent for a circuit once the line has been given up.
    EXPECT_EQ(mySeen.back().myType, cCommFrame::Bye);
}

TEST_F(ConnectionTest, ACloseRequestWhileConnectedDisconnectsAndThenCloses)
{
    StartConnected();
    ASSERT_TRUE(IsHomeCircuitArmed());
    // The request is taken but not carried out at once: the application first disconnects, and
    // begins to quit only when that has finished. That is why IsQuitting() is false here and is
    // waited for on the line after.
    EXPECT_EQ(myApp->RequestClose(), 1);
    EXPECT_FALSE(myApp->IsQuitting());
    ASSERT_TRUE(Eventually([&] { return myApp->IsQuitting(); }));
    EXPECT_EQ(zCircuitManager::Get(), nullptr);
    EXPECT_EQ(myApp->GetConnection(), nullptr);
}

TEST_F(ConnectionTest, ACloseRequestDuringTheLoginEndsTheAttemptWithoutClosing)
{
    cScriptedPeer& thePeer = Peer([](cScriptedPeer::cSide& s) {
        s.Expect(cCommFrame::Hello);   // and no answer: the client gives up
        s.WaitForEnd();
    });
    StartFor(thePeer.GetPort());
    Connect();
    // The connection does not exist from the first moment of the attempt, so the pointer is tested
    // before its state. Waiting for LoggingIn places the request after the dial-up and before any
    // welcome.
    ASSERT_TRUE(Eventually([&] { return myApp->GetConnection() && myApp->GetConnection()->GetState() == cCommConnection::State::LoggingIn; }));
    // Returns 1 just as it does when connected, but here only the attempt ends and the user has to
    // ask again to close.
    EXPECT_EQ(myApp->RequestClose(), 1);
    ASSERT_TRUE(EventuallyTold());
    EXPECT_EQ(myCodes, std::vector<uint16_t>{zzKesApp::ID_CMD_CONNECT_FAILED});
    // Lets anything still queued run first; otherwise a quit that was merely late would pass the
    // next check unseen.
    myDriver->RunUntilIdle();
    EXPECT_FALSE(myApp->IsQuitting());
    EXPECT_FALSE(myApp->IsConnecting());
    EXPECT_EQ(myApp->GetConnection(), nullptr);
    EXPECT_TRUE(myApp->GetMainWindow()->IsEnabled());
}

TEST_F(ConnectionTest, TheExitWithALiveConnectionTakesTheCircuitsDownAndSaysGoodbye)
{
    cScriptedPeer& thePeer = StartConnected();
    ASSERT_TRUE(IsHomeCircuitArmed());
    // Nothing turns the driver between this call and the checks, so the circuits, the manager and
    // the connection must all be gone by the time ExitInstance() returns.
    myApp->ExitInstance();
    myIsStarted = false;
    EXPECT_EQ(zCircuitManager::Get(), nullptr);
    EXPECT_EQ(myApp->GetConnection(), nullptr);
    EXPECT_EQ(GetAppConnection(), nullptr);
    thePeer.JoinAndReport();
    ASSERT_FALSE(mySeen.empty());
    EXPECT_EQ(mySeen.back().myType, cCommFrame::Bye);
    // The frame type alone would not tell a normal goodbye from another one, such as the
    // ByeShutdown a service sends, so the reason is decoded as well.
    std::optional<cCommPayload::Reason> theBye = cCommPayload::DecodeReason(mySeen.back().myPayload);
    ASSERT_TRUE(theBye);
    EXPECT_EQ(theBye->myReason, cCommFrame::ByeNormal);
}

// Nobody answers a box here: only the program itself may end the dial-up dialog.
TEST_F(ConnectionTest, AScheduledRunThatCannotConnectEndsWithoutWaitingForAnyone)
{
    struct Case {
        const char* name;
        cScriptedPeer::Script script;   // none: nothing listens on the port
    };
    // The two cases fail at different points: the first while dialing, the second in the login
    // after the dial-up has succeeded.
    const Case theCases[] = {
        {"nothing listening", {}},
        {"refused login", [](cScriptedPeer::cSide& s) {
             if (s.Expect(cCommFrame::Hello))
                 s.Send(cCommFrame::Refuse, 0, cCommPayload::Encode(cCommPayload::Reason{1, {}}));
             s.WaitForEnd();
         }},
    };
    // No password is kept for the run, and there is no secret service to keep one.
    cSecretStoreStandIn theSecrets(cSecretStoreStandIn::Service::Absent);
    for (const Case& c : theCases) {
        SCOPED_TRACE(c.name);
        cScriptedPeer* thePeer = c.script ? &Peer(c.script) : nullptr;
        // With "/B" the run starts its own attempt. The test never calls Connect(), and so it
        // waits for the quit and not for a code to a requester.
        StartFor(thePeer ? thePeer->GetPort() : ClosedLoopbackPort(), "/B");
        ASSERT_TRUE(Eventually([&] { return myApp->IsQuitting(); }));
        EXPECT_FALSE(myApp->GetMainWindow()->IsEnabled());
        EXPECT_EQ(myApp->GetConnection(), nullptr);
        // The outcome is read back from the profile on disk, which is where a run without a user
        // leaves it.
        cProfile theProfile(myHome / "orvane.ini");
        cDynString theStatus;
        ASSERT_TRUE(theProfile.ProfileReadString("AutoSchedule", "UpdateStatus", theStatus));
        EXPECT_EQ(theStatus.View(), "ConnectionFailure");
        ASSERT_TRUE(theProfile.ProfileReadString("AutoSchedule", "UpdateReason", theStatus));
        // Both cases expect this same reason, the refused login included: the missing secret
        // service is recorded whichever way the connection failed.
        EXPECT_EQ(theStatus.View(), zzKesApp::kNoSecretServiceReason);
        EXPECT_NE(myHome.ReadFile("ov1.log").find("Scheduled update: no password is kept"), std::string::npos);
        // The dial-up dialog was answered by its own failure; the refusal's notice only went
        // to the log.
        ASSERT_GE(myRecorder->GetCount(), 1u);
        EXPECT_EQ(myRecorder->Last().myTitle.View(), zConnectionMessage::kTitle);
        // With nothing listening the dialog ends on its own failure and is answered with its
        // button. With a refusal the dialog has already closed itself as connected, so the text
        // has to be looked for in the log.
        if (!c.script) {
            EXPECT_EQ(myRecorder->Last().myText.View(), zModemChore::kPortFailedText);
            EXPECT_EQ(myRecorder->Last().myAnswer, zConnectionMessage::kButton);
        } else {
            EXPECT_EQ(myRecorder->Last().myAnswer, zConnectionMessage::kConnectedCommand);
            EXPECT_NE(myHome.ReadFile("ov1.log").find("The member name or password is not correct."), std::string::npos);
        }
        ShellTest::TearDown();
        myIsStarted = false;
    }
}

TEST_F(ConnectionTest, AScheduledRunConnectsWithItsWindowDisabled)
{
    cScriptedPeer& thePeer = Peer([](cScriptedPeer::cSide& s) { Serve(s); });
    StartFor(thePeer.GetPort(), "/B");
    // No Connect() comes before this: the scheduled run brings the connection up by itself, which
    // is also why there is no requester to find below.
    ASSERT_TRUE(Eventually([] { return IsConnected(); }));
    // Its Task List has nothing to do: the end-of-list question comes up next.
    myRecorder->AnswerNextBox(3);
    EXPECT_FALSE(myApp->GetMainWindow()->IsEnabled());
    EXPECT_EQ(myApp->GetConnectRequester(), nullptr);
    EXPECT_FALSE(myApp->IsQuitting());
    cProfile theProfile(myHome / "orvane.ini");
    cDynString theStatus;
    ASSERT_TRUE(theProfile.ProfileReadString("AutoSchedule", "UpdateStatus", theStatus));
    EXPECT_EQ(theStatus.View(), "");
}

// [COMM] Transport=modem: the dial-up goes through the fake modem, which bridges the line to the
// service, and the session runs on the serial line.
TEST_F(ConnectionTest, TheModemTransportDialsAndRunsTheSessionOnTheSerialLine)
{
    cScriptedPeer& thePeer = Peer([this](cScriptedPeer::cSide& s) { Serve(s, &mySeen); });
    // The service's port goes to the modem and not to the profile, so the application can reach
    // the service only by dialing.
    cFakeModemProcess theModem("ok.chat", thePeer.GetPort());
    ASSERT_TRUE(theModem.IsStarted());
    StartWith(ModemProfile(theModem.GetDevice()));
    // What the toolbar's status panel says at every step of the dial-up, each text once.
    std::vector<std::string> theSteps;
    // Called over and over while the dialog is up. A text is added only when it differs from the
    // last one, so A, A, B gives A, B, while a text that comes back later is listed again.
    myUser = [&](zConnectionMessage&) {
        const std::string theText(myApp->GetToolbar()->GetStatusPanel()->GetText());
        if (theSteps.empty() || theSteps.back() != theText)
            theSteps.push_back(theText);
    };
    Connect();
    ASSERT_TRUE(EventuallyTold());
    EXPECT_EQ(myCodes, std::vector<uint16_t>{zzKesApp::ID_CMD_CONNECTED});
    ASSERT_NE(myApp->GetConnection(), nullptr);
    // Shows that the session really took the serial line, which the codes and the armed circuit
    // alone would not tell.
    EXPECT_EQ(myApp->GetConnection()->GetLine().GetKind(), cCommLine::Kind::Serial);
    EXPECT_TRUE(Eventually(IsHomeCircuitArmed));
    EXPECT_EQ(myRecorder->Last().myText.View(), "Connected to Orvane.");
    // Asks only that both texts appeared, in whatever order and among whatever others, so a new
    // step in the dial-up does not break the test.
    for (const char* theStep : {"Dialing the phone...", "Connecting to the network..."})
        EXPECT_NE(std::find(theSteps.begin(), theSteps.end(), theStep), theSteps.end()) << theStep;
    // Connected, the Task List's status object has the panel: it is not left blank.
    EXPECT_TRUE(Eventually([&] { return myApp->GetToolbar()->GetStatusPanel()->GetText() == "Connected"; }))
        << myApp->GetToolbar()->GetStatusPanel()->GetText();
}

TEST_F(ConnectionTest, AScheduledRunWhoseModemFindsTheLineBusyEndsWithoutWaitingForAnyone)
{
    // No port is given, because a busy line never gets as far as a service.
    cFakeModemProcess theModem("busy.chat");
    ASSERT_TRUE(theModem.IsStarted());
    StartWith(ModemProfile(theModem.GetDevice()), "/B");
    ASSERT_TRUE(Eventually([&] { return myApp->IsQuitting(); }));
    ASSERT_GE(myRecorder->GetCount(), 1u);
    // Last() is the dial-up dialog with the modem's own failure in it, and the run must end it
    // without anyone pressing the button.
    EXPECT_EQ(myRecorder->Last().myText.View(), zModemChore::kBusyText);
    EXPECT_EQ(myRecorder->Last().myAnswer, zConnectionMessage::kButton);
    EXPECT_EQ(myApp->GetConnection(), nullptr);
}

TEST_F(ConnectionTest, ACloseRequestWhileDialingCancelsTheDialUpAndKeepsTheProgram)
{
    cFakeModemProcess theModem("cancel.chat");
    ASSERT_TRUE(theModem.IsStarted());
    StartWith(ModemProfile(theModem.GetDevice()));
    bool isRequested = false;
    myUser = [&](zConnectionMessage& theDialog) {
        // The request must come once, and in the middle of the dialing. The chore is checked for
        // null before its state is read, and the text is compared too, so that the close arrives
        // while the user would see the dialing.
        if (isRequested || !theDialog.GetChore() || theDialog.GetChore()->GetState() != zModemChore::kDial ||
            theDialog.GetText().View() != "Dialing the phone...")
            return;
        isRequested = true;
        EXPECT_EQ(myApp->RequestClose(), 1);
    };
    Connect();
    ASSERT_TRUE(EventuallyTold());
    // Guards the rest of the test: if the hook never found its moment, the failure code below
    // would come from some other cause.
    EXPECT_TRUE(isRequested);
    EXPECT_EQ(myCodes, std::vector<uint16_t>{zzKesApp::ID_CMD_CONNECT_FAILED});
    // As in the login case, a late quit gets its chance to show before the test claims there is
    // none.
    myDriver->RunUntilIdle();
    EXPECT_FALSE(myApp->IsQuitting());
    EXPECT_FALSE(myApp->IsConnecting());
    EXPECT_FALSE(myApp->IsDisconnecting());
    EXPECT_EQ(myApp->GetConnection(), nullptr);
    EXPECT_TRUE(myApp->GetMainWindow()->IsEnabled());
    EXPECT_EQ(myRecorder->Last().myAnswer, zConnectionMessage::kButton);
    // Waits for the modem's process to end, and so proves that the cancel reached the modem and
    // did not merely close the dialog.
    EXPECT_EQ(theModem.WaitForExit(), 0);   // hung up
}
