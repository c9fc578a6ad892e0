// The client against a service that sends what nobody asked for, at its own pace, over a real
// socket: records and pods of items no waiter asked for, statuses nobody awaits, and CLOSE frames
// for channels that are not open. None of it reaches the store or the line, and the log takes a
// line a kind.

#include "items/folder.h"
#include "items/transferable.h"
#include "localservice/wire_parts.h"
#include "platform/comm/comm_connection.h"
#include "platform/comm/comm_frame.h"
#include "platform/comm/comm_payload.h"
#include "platform/frame/frame_log.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/push_button.h"
#include "shell/login_dialog.h"
#include "protocol/status_response.h"
#include "store/pod_wire.h"
#include "store/pod_transfer.h"
#include "store/translating_linearizer.h"
#include "tests/shell/connection_fixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>

namespace {

constexpr uint16_t kHome = 4101;

zOID ItemID(uint32_t theNumber)
{
    return zOID(0x10000u + theNumber, kHome);
}

std::vector<uint8_t> RecordOf(uint32_t theNumber)
{
    zFolder folder(ItemID(theNumber));
    return lsWireParts::Record(folder, false).myBytes;
}

// A pod's first message as the service writes it, announcing theTotalSize bytes.
std::vector<uint8_t> FirstPodMessage(const zOID& theOwner, uint16_t thePart, uint32_t theTotalSize)
{
    zLinearizerForHost linearizer(4096, zLinearizer::WireForm, 0);
    linearizer.WriteUShort(zContentPod::kClassID);
    linearizer.WritezOID(theOwner);
    linearizer.WriteUShort(0);
    zPodWire::Head head;
    head.myPart = thePart;
    head.myTotalSize = theTotalSize;
    head.myFlags = 0x0040;
    head.myCount = 2048;
    zPodWire::WriteHead(linearizer, zPodWire::kContentPod, head);
    for (int i = 0; i < 2048; ++i)
        linearizer.WriteByte(uint8_t(i));
    return {linearizer.GetBuffer(), linearizer.GetBuffer() + linearizer.GetLength()};
}

std::vector<uint8_t> StatusBytes(uint16_t theNumber)
{
    zStatusResponseSM status = zStatusResponseSM::MakeAnswer(theNumber, 40, ItemID(0));
    return lsWireParts::Record(status, false).myBytes;
}

uintmax_t LogSize(const cTempHome& theHome)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(theHome / cFrameLog::kApplicationLogName, error);
    return error ? 0 : size;
}

class HostileServiceTest : public ConnectionTest {
protected:
    // Logs in, opens what is asked, waits for the test's stage 1, sends theFlood on the home channel,
    // and goes on serving until the client ends the line; theSeen gets what the client sent meanwhile.
    static void FloodAfterLogin(cScriptedPeer::cSide& theSide, const std::function<void(cScriptedPeer::cSide&)>& theFlood,
                                std::vector<cCommFrame>& theSeen)
    {
        if (!theSide.Login() || theSide.AnswerOpen() < 0)
            return;
        if (!theSide.WaitForStage(1))
            return;
        theFlood(theSide);
        theSide.SetStage(2);
        ConnectionTest::ServeLoggedIn(theSide, &theSeen);
    }

    uint32_t Folded(std::string_view theKind) const
    {
        cFrameLog* log = GetFrameLog();
        return log ? log->GetFoldedCount(theKind) : 0;
    }

    // Logs in to a peer that floods with theFlood once the home circuit is armed.
    cScriptedPeer& StartFlooded(std::function<void(cScriptedPeer::cSide&)> theFlood)
    {
        cScriptedPeer& peer = Peer([this, theFlood](cScriptedPeer::cSide& s) { FloodAfterLogin(s, theFlood, mySeen); });
        StartFor(peer.GetPort());
        myLogBefore = LogSize(myHome);
        Connect();
        EXPECT_TRUE(EventuallyTold());
        EXPECT_TRUE(Eventually(IsHomeCircuitArmed));
        // The clock of the folding stands still: the whole flood is one interval.
        cFrameLog::SetClock([] { return uint32_t(1000000); });
        peer.SetStage(1);
        return peer;
    }

    void TearDown() override
    {
        ConnectionTest::TearDown();
        cFrameLog::SetClock({});
        cCommConnection::SetClock({});
    }

    // Starts the program against a service that takes HELLO and never answers; theUser meets the
    // login dialog and has typed the password and pressed Connect when it is called.
    void StartAgainstSilentService(std::function<void(cDialogBox&)> theUser)
    {
        cScriptedPeer& peer = Peer([this](cScriptedPeer::cSide& s) {
            s.Expect(cCommFrame::Hello);
            myIsLineEnded = s.WaitForEnd(60000);
        });
        myClosesLogin = false;
        cCommConnection::SetClock([this] { return myNow; });
        myBeforeInit = [this, theUser = std::move(theUser)] {
            myDriver->AnswerNextDialog([this, theUser](cDialogBox& d) {
                cUiDriver::TypeText(*d.GetEditControl(zLoginDialog::kPasswordField), "secret");
                cUiDriver::PressButton(d, zLoginDialog::kConnectButton);
                EXPECT_TRUE(Eventually([&] {
                    return myApp->GetConnection() && myApp->GetConnection()->GetState() == cCommConnection::State::LoggingIn;
                }));
                theUser(d);
            });
        };
        StartWith(ServiceProfile(peer.GetPort()) + "[Security]\nUSER=member\n");
        ASSERT_TRUE(Eventually([&] { return myDriver->GetPendingAnswerCount() == 0 && myApp->GetActiveDialog() == nullptr; }));
    }

    bool HasNotice(std::string_view theText) const
    {
        const auto& records = myRecorder->GetRecords();
        return std::any_of(records.begin(), records.end(), [&](const cLogPresenter::Record& r) { return r.myText.View() == theText; });
    }

    std::chrono::steady_clock::time_point myNow = std::chrono::steady_clock::now();
    bool myIsLineEnded = false;

    uintmax_t myLogBefore = 0;
};

}   // namespace

TEST_F(HostileServiceTest, RecordsAndPodsNobodyAskedForStayOutOfTheStore)
{
    constexpr uint32_t kRecords = 5000;
    constexpr uint16_t kPods = 200;
    StartFlooded([](cScriptedPeer::cSide& s) {
        for (uint32_t i = 1; i <= kRecords; ++i)
            s.Send(cCommFrame::Data, kHome, RecordOf(i));
        // Each announces 4 GB; a receive begun for it would make the pod and take its parts.
        for (uint16_t part = 2; part < 2 + kPods; ++part)
            s.Send(cCommFrame::Data, kHome, FirstPodMessage(ItemID(1), part, 0xFFFFFFF0u));
    });
    ASSERT_TRUE(Eventually([&] {
        return Folded("comm queue: record not asked for") == kRecords - 1 && Folded("comm queue: pod not asked for") == kPods - 1;
    })) << Folded("comm queue: record not asked for") << " " << Folded("comm queue: pod not asked for");
    for (uint32_t i = 1; i <= kRecords; i += 499)
        EXPECT_FALSE(ItemID(i).IsInStore(0)) << i;
    for (uint16_t part = 2; part < 2 + kPods; ++part)
        EXPECT_FALSE(ItemID(1).IsInStore(part)) << part;
    // One line a kind, not one a message.
    EXPECT_LT(LogSize(myHome) - myLogBefore, 2000u);
}

TEST_F(HostileServiceTest, StatusesNobodyAwaitsAreCountedNotLogged)
{
    constexpr uint32_t kStatuses = 20000;
    StartFlooded([](cScriptedPeer::cSide& s) {
        for (uint32_t i = 0; i < kStatuses; ++i)
            s.Send(cCommFrame::Data, kHome, StatusBytes(uint16_t(30000 + i % 20000)));
    });
    ASSERT_TRUE(Eventually([&] { return Folded("comm queue: status nothing awaits") == kStatuses - 1; }));
    EXPECT_LT(LogSize(myHome) - myLogBefore, 2000u);
    EXPECT_TRUE(IsConnected());
}

// The peer does not read while it sends: an answer to each CLOSE would pile up in the client.
TEST_F(HostileServiceTest, ACloseIsAnsweredOnlyForAChannelThatIsOpen)
{
    constexpr uint32_t kCloses = 50000;
    cScriptedPeer& peer = StartFlooded([](cScriptedPeer::cSide& s) {
        for (uint32_t i = 0; i < kCloses; ++i)
            s.Send(cCommFrame::Close, uint16_t(5000 + i % 7));
        s.Send(cCommFrame::Close, kHome);
    });
    ASSERT_TRUE(Eventually([&] { return Folded("comm: frame for a channel not open") == kCloses - 1; }))
        << Folded("comm: frame for a channel not open");
    EXPECT_LT(LogSize(myHome) - myLogBefore, 4000u);
    ASSERT_TRUE(Eventually([&] { return peer.GetStage() >= 2; }));
    myApp->Disconnect();
    EXPECT_TRUE(Eventually([&] { return myApp->GetConnection() == nullptr; }));
    peer.JoinAndReport();
    // Only the home channel, which was open, is answered.
    std::vector<uint16_t> answered;
    for (const cCommFrame& frame : mySeen)
        if (frame.myType == cCommFrame::Closed)
            answered.push_back(frame.myChannel);
    EXPECT_EQ(answered, std::vector<uint16_t>{kHome});
}

// A peer that neither reads nor stops: each OPENED and CLOSE on the home channel opens it and closes
// it again, and each CLOSE is answered. The answers wait within the output's bound while the line
// is not read, and none is lost once the peer reads again.
TEST_F(HostileServiceTest, AnOpenAndCloseFloodHoldsTheReadingWithinTheOutputBound)
{
    std::atomic<bool> isHoldSeen{false};
    size_t pairs = 0;
    cScriptedPeer& peer = StartFlooded([&](cScriptedPeer::cSide& s) {
        std::vector<uint8_t> pair = cCommFrame::Encode(cCommFrame::Opened, kHome, cCommPayload::EncodeStatus(0));
        const std::vector<uint8_t> close = cCommFrame::Encode(cCommFrame::Close, kHome, {});
        pair.insert(pair.end(), close.begin(), close.end());
        pairs = s.FloodUntil(pair, [&] { return isHoldSeen.load(); });
        // Taken once everything before them is: the client has read the whole flood when the
        // second is counted (the first of a kind is logged, the rest counted).
        s.Send(cCommFrame::Close, 5000);
        s.Send(cCommFrame::Close, 5000);
    });
    size_t mostPending = 0;
    const auto pending = [&] {
        cCommConnection* connection = myApp->GetConnection();
        const size_t bytes = connection ? connection->GetPendingOutBytes() : 0;
        mostPending = std::max(mostPending, bytes);
        return connection;
    };
    ASSERT_TRUE(Eventually([&] { return pending() && pending()->IsHeldForOutput(); })) << mostPending;
    // Held: the loop goes on, and nothing more is read or answered.
    const size_t heldAt = pending()->GetPendingOutBytes();
    myDriver->RunUntilIdle();
    EXPECT_TRUE(pending()->IsHeldForOutput());
    EXPECT_EQ(pending()->GetPendingOutBytes(), heldAt);
    isHoldSeen = true;
    ASSERT_TRUE(Eventually([&] {
        return pending() && Folded("comm: frame for a channel not open") == 1 && pending()->GetPendingOutBytes() == 0;
    }));
    EXPECT_LE(mostPending, cCommConnection::kMaxPendingOut + cCommFrame::kMaxFrame);
    myApp->Disconnect();
    EXPECT_TRUE(Eventually([&] { return myApp->GetConnection() == nullptr; }));
    peer.JoinAndReport();
    const size_t answered = size_t(std::count_if(mySeen.begin(), mySeen.end(), [](const cCommFrame& f) {
        return f.myType == cCommFrame::Closed && f.myChannel == kHome;
    }));
    EXPECT_GT(pairs, cCommConnection::kMaxPendingOut / cCommFrame::kHeaderSize);
    EXPECT_EQ(answered, pairs);
}

TEST_F(HostileServiceTest, ALoginTheServiceNeverAnswersEndsAfterTheResponseTimeOut)
{
    bool isWaitingJustBefore = false;
    bool isEditingAfter = false;
    StartAgainstSilentService([&](cDialogBox& d) {
        cEditControl* field = d.GetEditControl(zLoginDialog::kPasswordField);
        myNow += std::chrono::milliseconds(cCommConfig::kDefaultResponseTimeoutMs - 1000);
        myDriver->RunUntilIdle();
        isWaitingJustBefore = !field->IsEnabled() && myApp->GetConnection() != nullptr;
        myNow += std::chrono::milliseconds(1001);
        isEditingAfter = Eventually([&] { return field->IsEnabled(); });
        d.EndDialog(3);
    });
    EXPECT_TRUE(isWaitingJustBefore);
    EXPECT_TRUE(isEditingAfter);
    EXPECT_TRUE(HasNotice("The service did not answer in time. Please try again later."));
    EXPECT_EQ(myApp->GetConnection(), nullptr);
    myPeers.back()->JoinAndReport();
    EXPECT_TRUE(myIsLineEnded);
}

TEST_F(HostileServiceTest, QuitGivesUpALoginThatWaitsAndThenEndsTheProgram)
{
    bool isQuitEnabled = false;
    bool isGivenUp = false;
    StartAgainstSilentService([&](cDialogBox& d) {
        cPushButton* quit = d.GetPushButton(zLoginDialog::kQuitButton);
        isQuitEnabled = quit->IsEnabled();
        cUiDriver::PressButton(d, zLoginDialog::kQuitButton);
        isGivenUp = Eventually([&] {
            return d.GetEditControl(zLoginDialog::kPasswordField)->IsEnabled() && myApp->GetConnection() == nullptr;
        });
        cUiDriver::PressButton(d, zLoginDialog::kQuitButton);
    });
    EXPECT_TRUE(isQuitEnabled);
    EXPECT_TRUE(isGivenUp);
    EXPECT_TRUE(RunLoopUntilQuit());
    myPeers.back()->JoinAndReport();
    EXPECT_TRUE(myIsLineEnded);
}

// A service that takes the connection and never answers the TLS handshake: the attempt does not
// hold the loop (Connect comes back with the handshake still waiting), and it ends after the
// response time-out with the login never sent.
TEST_F(HostileServiceTest, AHandshakeTheServiceNeverAnswersRunsFromTheLoopAndEndsInTime)
{
    cScriptedPeer& peer = Peer([](cScriptedPeer::cSide& s) { s.WaitForEnd(60000); });
    cCommConnection::SetClock([this] { return myNow; });
    StartWith(ServiceProfile(peer.GetPort()) + "Tls=on\n");
    Connect();
    ASSERT_NE(myApp->GetConnection(), nullptr);
    EXPECT_EQ(myApp->GetConnection()->GetState(), cCommConnection::State::Securing);
    EXPECT_TRUE(myCodes.empty());
    // The loop goes on meanwhile.
    myDriver->RunUntilIdle();
    ASSERT_NE(myApp->GetConnection(), nullptr);
    EXPECT_EQ(myApp->GetConnection()->GetState(), cCommConnection::State::Securing);
    myNow += std::chrono::milliseconds(cCommConfig::kDefaultResponseTimeoutMs);
    ASSERT_TRUE(EventuallyTold());
    EXPECT_EQ(myCodes, std::vector<uint16_t>{zzKesApp::ID_CMD_CONNECT_FAILED});
    EXPECT_EQ(myApp->GetConnection(), nullptr);
    const auto& records = myRecorder->GetRecords();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const cLogPresenter::Record& r) {
        return r.myText.View().find("the secure connection was not set up in time") != std::string_view::npos;
    }));
}
