/*
 * Drives the modem chat against a fake modem process on a serial device, and the same cCommModem
 * over TCP, where it only stands in for a real one. A test sends a step and then polls
 * WaitForResponse until it answers something other than NotYet; WaitFor wraps that loop with a
 * deadline. The first tests own their modem and open the port themselves. The CommDialUpTest ones
 * let a cCommConnection call back through SetNotify: the callback runs the chat, and its result
 * decides whether the session starts on the line or the open fails.
 */
#include "platform/comm/comm_channel.h"
#include "platform/comm/comm_connection.h"
#include "platform/comm/comm_modem.h"
#include "platform/comm/comm_payload.h"
#include "platform/comm/comm_queue_entry.h"
#include "platform/core/dyn_string.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "tests/fixtures/comm/fake_modem_process.h"
#include "tests/fixtures/comm/recording_entry.h"
#include "tests/fixtures/comm/scripted_peer.h"
#include "tests/fixtures/core/temp_home.h"
#include "tests/fixtures/frame/notice_recorder.h"
#include "tests/fixtures/ui/ui_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Asks until the answer is in or theLimitMs has passed, as the dial-up chore does step by step.
int WaitFor(cCommModem& theModem, cCommModem::Mode theMode, std::string_view theExpected, cDynString& theReceived,
            int theLimitMs = 5000)
{
    // The limit goes to the modem as well, but the loop keeps a deadline of its own, so a modem
    // that goes on answering NotYet cannot hang the test. On expiry the caller gets NotYet.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(theLimitMs);
    int answer = cCommModem::NotYet;
    while ((answer = theModem.WaitForResponse(theMode, uint32_t(theLimitMs), theReceived, theExpected)) == cCommModem::NotYet
           && Clock::now() < deadline)
        std::this_thread::yield();
    return answer;
}

// The [COMM] settings of a connection that dials through theDevice, with short time-outs.
void SetSerial(const std::string& theDevice, cCommConfig& theConfig)
{
    theConfig.myTransport = cCommConfig::Transport::Modem;
    theConfig.myDevice = theDevice;
    theConfig.myResponseTimeoutMs = 300;
}

// A modem of its own (no connection being opened) on the fake modem's line.
std::unique_ptr<cCommModem> SerialModem(cTempHome& theHome, const std::string& theDevice, std::unique_ptr<cProfile>& theProfile)
{
    theHome.WriteFile("orvane.ini", "[COMM]\nTransport=modem\nResponseTimeout=300\nDevice=" + theDevice + "\n");
    theProfile = std::make_unique<cProfile>(theHome / "orvane.ini");
    // The profile has to be in place while the modem is constructed: its ResponseTimeout of 300
    // then replaces the 45 seconds passed in. It is taken away at once, so that the application
    // does not keep a pointer to a test's object.
    SetAppProfileObject(theProfile.get());
    auto modem = std::make_unique<cCommModem>(45, 1);
    SetAppProfileObject(nullptr);
    return modem;
}

}   // namespace

TEST(CommModem, ReportsTheLineConditionsWhileDialing)
{
    struct Case {
        const char* script;
        int answer;
    } cases[] = {
        {"busy.chat", cCommModem::Busy},
        {"nodialtone.chat", cCommModem::NoDialTone},
        {"nocarrier.chat", cCommModem::NoNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        cFakeModemProcess fake(c.script);
        ASSERT_TRUE(fake.IsStarted());
        cTempHome home;
        std::unique_ptr<cProfile> profile;
        std::unique_ptr<cCommModem> modem = SerialModem(home, fake.GetDevice(), profile);
        EXPECT_EQ(modem->GetResponseTimeoutMs(), 300u);
        ASSERT_EQ(modem->OpenPort(128, 256), 0) << modem->GetFailure();
        modem->PrepareModem();
        modem->InitModem();
        cDynString received;
        // Dialing starts only after the answer to InitModem is in; otherwise that OK could still
        // arrive during the wait for the dial's result.
        ASSERT_EQ(WaitFor(*modem, cCommModem::Response, "OK", received), cCommModem::Arrived);
        modem->Dial();
        // Cleared so that the earlier OK is not part of the text judged next. The expected text is
        // empty because in Dialing mode the modem's own report gives the answer.
        received = "";
        EXPECT_EQ(WaitFor(*modem, cCommModem::Dialing, "", received), c.answer);
        modem->ClosePort();
        // The exit is awaited after the port is closed, not while this side still holds the line.
        EXPECT_EQ(fake.WaitForExit(), 0);
    }
}

TEST(CommModem, AMuteModemNeverAnswersAndTheTextKeptStaysBounded)
{
    cFakeModemProcess fake("mute.chat");
    ASSERT_TRUE(fake.IsStarted());
    cTempHome home;
    std::unique_ptr<cProfile> profile;
    std::unique_ptr<cCommModem> modem = SerialModem(home, fake.GetDevice(), profile);
    ASSERT_EQ(modem->OpenPort(128, 256), 0);
    modem->InitModem();
    // Filled beforehand, because a mute modem sends nothing that could make the text grow. The
    // wait itself has to cut it down to kMaxKept.
    cDynString received(std::string(5000, 'x'));
    // This wait runs to its full limit, hence 300 ms instead of the default 5000.
    EXPECT_EQ(WaitFor(*modem, cCommModem::Response, "OK", received, 300), cCommModem::NotYet);
    EXPECT_LE(received.View().size(), cCommModem::kMaxKept);
}

TEST(CommModem, OpenPortFailsForADeviceThatIsNotThere)
{
    cTempHome home;
    std::unique_ptr<cProfile> profile;
    std::unique_ptr<cCommModem> modem = SerialModem(home, (home / "no-such-tty").string(), profile);
    EXPECT_LT(modem->OpenPort(128, 256), 0);
    EXPECT_FALSE(modem->GetLine().IsOpen());
}

namespace {


class CommDialUpTest : public cUiTest {
protected:
    // Runs the loop until theCondition holds, with room for a loaded machine.
    bool Eventually(const std::function<bool()>& theCondition)
    {
        // Twenty seconds is a ceiling and not a delay: the run ends as soon as the condition
        // holds.
        return Driver().RunUntil(theCondition, std::chrono::seconds(20));
    }
};

}   // namespace

// The whole serial road: the modem dials through the fake modem's chat, the fake modem bridges
// the line to the service, and the session's frames run over the serial line.
TEST_F(CommDialUpTest, FramesRunOverTheSerialLineAfterTheDialUp)
{
    cNoticeRecorder notices;
    cScriptedPeer peer([&peer](cScriptedPeer::cSide& s) {
        s.Login();
        s.AnswerOpen();
        // The echo is what arrives for the pend further down. Without a DATA frame nothing is sent
        // back, and that wait runs out.
        std::optional<cCommFrame> data = s.Expect(cCommFrame::Data);
        if (data)
            s.Send(cCommFrame::Data, data->myChannel, data->myPayload);
        s.WaitForEnd();
        s.SetStage(1);
    });
    cTempHome home;
    cFakeModemProcess fake("ok.chat", peer.GetPort(), home / "transcript");
    ASSERT_TRUE(fake.IsStarted());

    cCommConnection connection;
    SetSerial(fake.GetDevice(), connection.GetConfig());
    cRecordingTarget target;
    connection.SetResultTarget(&target);
    std::string gatewayText;
    // Plays the part of the dial-up chore: 0 lets the session begin on the dialed line, -1 gives
    // the attempt up. The modem object ends with the callback, yet ClosePort is not called on
    // success, because the frames go on over the same line.
    connection.SetNotify([&]() -> int {
        cCommModem modem(45, 1);
        if (modem.OpenPort(128, 256) < 0)
            return -1;
        modem.PrepareModem();
        modem.InitModem();
        // Each step is sent through its member pointer, then awaited in its mode until the
        // expected text shows up. The order is that of the chat, since each prompt answers the
        // step before it.
        struct Step {
            void (cCommModem::*mySend)();
            cCommModem::Mode myMode;
            const char* myExpected;
        } steps[] = {
            {&cCommModem::Dial, cCommModem::Dialing, ""},
            {&cCommModem::SendPadStep1, cCommModem::Response, "AL="},
            {&cCommModem::SendPadStep2, cCommModem::Response, "@"},
            {&cCommModem::SendGatewayStep, cCommModem::Response, "SSWORD"},
            {&cCommModem::SendGatewayPassword, cCommModem::Response, "name>"},
            {&cCommModem::SendLogin, cCommModem::Response, "cal>"},
        };
        cDynString received;
        if (WaitFor(modem, cCommModem::Response, "OK", received) != cCommModem::Arrived)
            return -1;
        for (const Step& step : steps) {
            (modem.*step.mySend)();
            // Without this, a prompt already matched could satisfy the next wait, and gatewayText
            // would hold more than one step's text.
            received = "";
            if (WaitFor(modem, step.myMode, step.myExpected, received) != cCommModem::Arrived)
                return -1;
            if (step.mySend == &cCommModem::SendGatewayPassword)
                gatewayText = std::string(received.View());
        }
        // Nothing is awaited after the last step; what comes next on the line belongs to the
        // session.
        modem.SendFinalStep();
        return 0;
    });
    // The channel below is given only a number and no connection, so the application's pointer is
    // set before one is made.
    SetAppConnection(&connection);
    connection.Open("member", "secret");
    // Waiting for either outcome lets a failed dial-up end the wait at once; the next check tells
    // the two apart.
    ASSERT_TRUE(Eventually([&] { return !target.myResults.empty() || !target.myFailures.empty(); }));
    ASSERT_EQ(target.myResults, std::vector<uint16_t>{0});
    // The gateway echoes its login; the echo is not kept in the received text.
    EXPECT_EQ(gatewayText.find("ORVANE"), std::string::npos) << gatewayText;
    EXPECT_NE(gatewayText.find("name>"), std::string::npos);

    {
        cCommChannel channel(4101);
        cRecordingEntry open, write, pend;
        channel.Open(&open);
        ASSERT_TRUE(Eventually([&] { return open.myCompletions > 0; }));
        EXPECT_EQ(open.myError, 0);
        const std::vector<uint8_t> message = {0x15, 0x08, 1, 2, 3};
        channel.Write(&write, message.data(), uint16_t(message.size()));
        channel.PendData(&pend);
        ASSERT_TRUE(Eventually([&] { return pend.myCompletions > 0; }));
        EXPECT_EQ(pend.myCount, message.size());
        uint8_t buffer[4096];
        cRecordingEntry read;
        // No wait follows: pend has already counted the bytes as arrived, so the read has to
        // complete before it returns.
        channel.Read(&read, buffer, pend.myCount);
        EXPECT_EQ(read.myData, message);
        // Closing ends the session for the peer, whose script sits in WaitForEnd; Join depends on
        // that.
        connection.Close();
    }
    // Cleared while the connection still exists, so that the application is not left with a
    // dangling pointer.
    SetAppConnection(nullptr);
    ASSERT_TRUE(peer.Join());
    for (const std::string& failure : peer.GetFailures())
        ADD_FAILURE() << "peer: " << failure;
    const std::string transcript = home.ReadFile("transcript");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // whatever follows the login in the transcript is left open.
    EXPECT_EQ(transcript.rfind("ATZ\rATDT\r\rD1\rC ORVANE\rORVANE\rORVANE\r", 0), 0u) << transcript;
    EXPECT_TRUE(notices.GetRecords().empty());
}

// The first wait lasts as long as the TCP connect; it never holds the caller.
TEST_F(CommDialUpTest, OverTcpTheModemStandsInItsFirstWaitIsTheConnectAndTheOtherStepsSucceedAtOnce)
{
    cScriptedPeer peer([](cScriptedPeer::cSide& s) { s.WaitForEnd(); });
    cCommConnection connection;
    connection.GetConfig().myServicePort = peer.GetPort();
    connection.SetNotify([&]() -> int {
        cCommModem modem(45, 1);
        // No profile is set here, so the 45 seconds given to the constructor apply, as 45000 ms.
        EXPECT_EQ(modem.GetResponseTimeoutMs(), 45000u);
        EXPECT_EQ(modem.OpenPort(128, 256), 0);
        cDynString received;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int answer = cCommModem::NotYet;
        // A limit of 0 makes each call a mere look at the state, so the loop itself carries the
        // deadline.
        while (answer == cCommModem::NotYet && std::chrono::steady_clock::now() < deadline)
            answer = modem.WaitForResponse(cCommModem::Response, 0, received, "OK");
        EXPECT_EQ(answer, cCommModem::Arrived);
        EXPECT_TRUE(modem.GetLine().IsOpen());
        modem.Dial();
        // Asked once and not in a loop: after the connect, a step has to be answered on the first
        // call.
        EXPECT_EQ(modem.WaitForResponse(cCommModem::Dialing, 0, received, ""), cCommModem::Arrived);
        modem.HangUp();
        modem.ClosePort();
        // Refusing here makes the open fail although the connect worked, and that failure is what
        // the test waits for below.
        return -1;
    });
    cRecordingTarget target;
    connection.SetResultTarget(&target);
    connection.Open("member", "secret");
    ASSERT_TRUE(Eventually([&] { return !target.myFailures.empty(); }));
    EXPECT_TRUE(peer.Join());
}
