#include "platform/comm/comm_connection.h"
#include "platform/comm/comm_payload.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/frame_app.h"
#include "protocol/connection_message.h"
#include "protocol/modem_chore.h"
#include "resources/program_resources.h"
#include "tests/fixtures/comm/fake_modem_process.h"
#include "tests/fixtures/comm/recording_entry.h"
#include "tests/fixtures/comm/scripted_peer.h"
#include "tests/fixtures/core/temp_home.h"
#include "tests/fixtures/frame/notice_recorder.h"
#include "tests/fixtures/ui/ui_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace {

// The dial-up runs its dialog modally; the recorder's modal loop runs the program's loop (with
// its chores and sockets), and "the user" looks at the dialog at every step. One modal step runs
// the loop until the dialog has ended, so that the dial-up's own response time-outs end it
// however fast the machine runs the loop, never the presenter's cap of steps.
class DialUpTest : public cUiTest {
protected:
    std::unique_ptr<cApplication> MakeApplication() override { return std::make_unique<cFrameApp>(); }

    void SetUp() override
    {
        InstallProgramResources();
        cUiTest::SetUp();
        // After the application, whose framing part installs the window presenter.
        myRecorder = std::make_unique<cNoticeRecorder>();
        myRecorder->SetModalStep([this] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < deadline) {
                App().RunOneStep(myLoop, 20);
                zConnectionMessage* dialog = zConnectionMessage::GetRunning();
                if (dialog && myUser)
                    myUser(*dialog);
                if (!dialog || dialog->IsEnded())
                    return true;
            }
            return false;
        });
    }

    void TearDown() override
    {
        SetAppProfileObject(nullptr);
        myProfile.reset();
        myRecorder.reset();
        cUiTest::TearDown();
    }

    // Runs the loop until theCondition holds, with room for a loaded machine.
    bool Eventually(const std::function<bool()>& theCondition)
    {
        return Driver().RunUntil(theCondition, std::chrono::seconds(20));
    }

    // [COMM] for the fake modem's line, with short response time-outs, and theExtra lines.
    void UseModem(const std::string& theDevice, const std::string& theExtra = {})
    {
        myHome.WriteFile("orvane.ini", "[COMM]\nTransport=modem\nResponseTimeout=300\nDevice=" + theDevice + "\n" + theExtra);
        myProfile = std::make_unique<cProfile>(myHome / "orvane.ini");
        SetAppProfileObject(myProfile.get());
    }

    // The user presses the dialog's button once the dial-up has failed, noting what it showed.
    void PressOkAfterFailure()
    {
        myUser = [this](zConnectionMessage& theDialog) {
            if (theDialog.GetStatus() == zConnectionMessage::kRunning || myPressed)
                return;
            myPressed = true;
            myStatus = theDialog.GetStatus();
            myText = std::string(theDialog.GetText().View());
            myButton = std::string(theDialog.GetButton(0).myLabel.View());
            theDialog.HandleCommand(zConnectionMessage::kButton);
        };
    }

    cTempHome myHome;
    std::unique_ptr<cProfile> myProfile;
    cNoticeRecorder& Notices() { return *myRecorder; }

    std::unique_ptr<cNoticeRecorder> myRecorder;
    cApplication::cLoopState myLoop;
    std::function<void(zConnectionMessage&)> myUser;
    bool myPressed = false;
    uint16_t myStatus = 0;
    std::string myText;
    std::string myButton;
};

}   // namespace

TEST_F(DialUpTest, FailuresShowTheirTextAndStatusAndHangUpOnlyOnceDialingHasBegun)
{
    struct Case {
        const char* script;
        uint16_t status;
        const char* text;
        bool hangsUp;
    } cases[] = {
        {"busy.chat", zConnectionMessage::kLineFailed, zModemChore::kBusyText, false},
        {"nodialtone.chat", zConnectionMessage::kLineFailed, zModemChore::kNoDialToneText, false},
        {"nocarrier.chat", zConnectionMessage::kLineFailed, zModemChore::kNoNetworkText, false},
        {"mute.chat", zConnectionMessage::kLineFailed, zModemChore::kMuteText, false},
        {"dial-timeout.chat", zConnectionMessage::kEnded, zModemChore::kNoNetworkText, true},
        {"gateway-silent.chat", zConnectionMessage::kEnded, zModemChore::kNoGatewayText, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        cFakeModemProcess fake(c.script, 0, myHome / "transcript");
        ASSERT_TRUE(fake.IsStarted());
        UseModem(fake.GetDevice());
        myPressed = false;
        PressOkAfterFailure();
        EXPECT_EQ(ConnectionProgressNotify(), -1);
        EXPECT_TRUE(myPressed);
        EXPECT_EQ(myStatus, c.status);
        EXPECT_EQ(myText, c.text);
        EXPECT_EQ(myButton, "Ok");
        EXPECT_EQ(Notices().Last().myAnswer, zConnectionMessage::kButton);
        ASSERT_EQ(fake.WaitForExit(), 0);
        const std::string transcript = myHome.ReadFile("transcript");
        EXPECT_EQ(transcript.find("+++") != std::string::npos, c.hangsUp) << transcript;
        EXPECT_EQ(transcript.find("ATH0\r") != std::string::npos, c.hangsUp) << transcript;
    }
}

TEST_F(DialUpTest, APortThatCannotBeOpenedSaysSo)
{
    UseModem((myHome / "no-such-tty").string());
    PressOkAfterFailure();
    EXPECT_EQ(ConnectionProgressNotify(), -1);
    EXPECT_EQ(myStatus, zConnectionMessage::kPortFailed);
    EXPECT_EQ(myText, zModemChore::kPortFailedText);
}

TEST_F(DialUpTest, CancelWhileDialingHangsUpAndAnswersNotConnected)
{
    cFakeModemProcess fake("cancel.chat", 0, myHome / "transcript");
    ASSERT_TRUE(fake.IsStarted());
    UseModem(fake.GetDevice());
    myUser = [this](zConnectionMessage& theDialog) {
        // Dialing: the number has gone out and the modem has not answered yet.
        if (myPressed || !theDialog.GetChore() || theDialog.GetChore()->GetState() != zModemChore::kDial
            || theDialog.GetText().View() != "Dialing the phone...")
            return;
        myPressed = true;
        theDialog.HandleCommand(zConnectionMessage::kButton);
        myText = std::string(theDialog.GetText().View());
        myStatus = theDialog.GetStatus();
    };
    EXPECT_EQ(ConnectionProgressNotify(), -1);
    EXPECT_EQ(myText, std::string(zConnectionMessage::kCancellingText) + std::string(128, ' '));
    EXPECT_EQ(myStatus, zConnectionMessage::kEnded);
    ASSERT_EQ(fake.WaitForExit(), 0);
    EXPECT_NE(myHome.ReadFile("transcript").find("ATH0\r"), std::string::npos);
}

// The whole road: the dialog dials through the fake modem, which bridges the line to the service;
// the session logs in over the serial line.
TEST_F(DialUpTest, AConnectedDialUpCarriesTheLoginOverTheSerialLine)
{
    struct Case {
        const char* script;
        const char* settings;
    } cases[] = {
        {"ok.chat", ""},
        {"custom.chat",
         "InitString=AT&F1\nInitResponse=READY\nPadTerminal=X3\nPadResponse1=PORT?\nPadResponse2=*\n"
         "GatewayAddress=GATEWAY7\nGatewayResponse=KEY:\nGatewayLogin=GWLOGIN\nGatewayPasswordResponse=Who>\n"
         "ServerLogin=SRVLOGIN\nServerLoginResponse=Ready>\nPrimaryNumber=555-1234\nOutsideLinePrefixOn=1\n"
         "OutsideLinePrefix=9,\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        cScriptedPeer peer([](cScriptedPeer::cSide& s) {
            s.Login();
            s.WaitForEnd();
        });
        cFakeModemProcess fake(c.script, peer.GetPort());
        ASSERT_TRUE(fake.IsStarted());
        UseModem(fake.GetDevice(), c.settings);
        cCommConnection connection;
        connection.SetNotify(ConnectionProgressNotify);
        cRecordingTarget target;
        connection.SetResultTarget(&target);
        connection.Open("member", "secret");
        ASSERT_TRUE(Eventually([&] { return !target.myResults.empty() || !target.myFailures.empty(); }));
        EXPECT_EQ(target.myResults, std::vector<uint16_t>{0});
        EXPECT_EQ(Notices().Last().myText, "Connected to Orvane.");
        EXPECT_EQ(Notices().Last().myAnswer, zConnectionMessage::kConnectedCommand);
        EXPECT_EQ(connection.GetLine().GetKind(), cCommLine::Kind::Serial);
        connection.Close();
        peer.JoinAndReport();
    }
}
