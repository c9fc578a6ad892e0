/*
 * Runs the circuit manager against a scripted peer that plays the service over a real session. A
 * test starts the manager and waits until a circuit has its read armed, then sends, loses the line
 * or moves the clock, while recording waiters note what the circuit delivers. Stages keep both
 * sides in step: the peer sets one when its part is done, or waits for one that the test sets.
 * Time-outs follow myNow, which tests advance by hand, and take effect in Tick. The manager can
 * delete itself with its last circuit, so its end is checked through zCircuitManager::Get.
 */
#include "tests/protocol/connected_fixture.h"

#include "protocol/application_id_mapping.h"
#include "protocol/debug_message.h"
#include "protocol/db_comm_queue_entry.h"
#include "protocol/logout_request.h"
#include "protocol/status_response.h"
#include "store/translating_linearizer.h"

#include <algorithm>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

// A linearized message of theLength bytes for a circuit's SendBuffer.
std::unique_ptr<zLinearizerForHost> Message(uint32_t theLength, uint8_t theFill = 0x41)
{
    // The bytes are filler without a valid class id: the peer compares or measures them and does
    // not decode them.
    auto buffer = std::make_unique<zLinearizerForHost>(0, zLinearizer::WireForm, 0);
    for (uint32_t i = 0; i < theLength; ++i)
        buffer->WriteByte(theFill);
    return buffer;
}

// The class id leads a message with its low byte first; fewer than two bytes give 0.
uint16_t ClassIDOf(const Bytes& theBytes)
{
    return theBytes.size() < 2 ? 0 : uint16_t(theBytes[0] | theBytes[1] << 8);
}

}   // namespace

TEST_F(ConnectedTest, TheHomeCircuitCarriesRequestsAndAnswersAndHidesDebugMessages)
{
    zStatusResponseSM answer = zStatusResponseSM::MakeAnswer(4321, zStatusResponseSM::kUpToDate, zOID());
    const Bytes answerBytes = WireBytes(answer);
    zDebugMessage debug(4322, "hello");
    const Bytes debugBytes = WireBytes(debug);
    Bytes received;
    Connect([&](cScriptedPeer::cSide& s) {
        if (s.AnswerOpen() != kHome)
            s.Fail("the home circuit did not open channel 4101");
        std::optional<cCommFrame> request = s.Expect(cCommFrame::Data);
        if (request)
            received = request->myPayload;
        // The debug message goes ahead of the answer on the same channel. Had it been passed to
        // the waiter, it would be on record by the time the answer is.
        SendMessage(s, kHome, debugBytes);
        SendMessage(s, kHome, answerBytes);
        s.SetStage(1);
        s.WaitForEnd();
    });
    StartManager();
    ASSERT_TRUE(RunUntilArmed(kHome));
    cRecordingWaiter& waiter = Waiter();
    // The debug message shows a box when it arrives, so its answer has to be queued before the
    // loop runs.
    Driver().AnswerNextMessageBox(1);
    zOODBApplicationIDMappingSR request(5000);
    const Bytes expected = WireBytes(request);
    request.Send(&waiter, 1);
    ASSERT_TRUE(RunUntilStage(1));
    // The stage says that the peer has sent its messages, not that they were delivered, so the
    // loop runs on until the waiter has a status.
    ASSERT_TRUE(Eventually([&] { return !waiter.myStatuses.empty(); }));
    EXPECT_EQ(received, expected);
    EXPECT_EQ(waiter.mySent, 1);
    // The debug message acted on itself; no waiter saw it.
    EXPECT_EQ(waiter.myClassIDs, std::vector<uint16_t>{zStatusResponseSM::kClassID});
    EXPECT_EQ(waiter.myStatuses, std::vector<uint16_t>{zStatusResponseSM::kUpToDate});
    // The circuit re-armed its pending read after each message.
    EXPECT_TRUE(RunUntilArmed(kHome));
    myConnection->Close();
}

TEST_F(ConnectedTest, AMessageOverFourKilobytesIsNotSentAndAbortsTheCircuit)
{
    Bytes sent;
    Connect([&](cScriptedPeer::cSide& s) {
        s.AnswerOpen();
        std::optional<cCommFrame> data = s.Expect(cCommFrame::Data);
        if (data)
            sent = data->myPayload;
        // The abort closes the channel without a logout.
        std::optional<cCommFrame> close = s.Expect(cCommFrame::Close);
        if (close)
            s.Send(cCommFrame::Closed, close->myChannel);
        s.SetStage(1);
        s.WaitForEnd();
    });
    StartManager();
    ASSERT_TRUE(RunUntilArmed(kHome));
    cRecordingWaiter& waiter = Waiter();
    zCircuitKeeper* home = Circuit(kHome);
    // 4096 bytes is the largest message that goes out. The next call is one byte over, so the peer
    // gets a single data frame and then the close.
    home->SendBuffer(Message(4096), 4, 0, 0, nullptr);
    home->SendBuffer(Message(4097), 4, 0, 0, nullptr);
    ASSERT_TRUE(RunUntilStage(1));
    ASSERT_TRUE(Eventually([&] { return !waiter.myStatuses.empty(); }));
    EXPECT_EQ(sent.size(), 4096u);
    EXPECT_EQ(waiter.myStatuses, std::vector<uint16_t>{zStatusResponseSM::kCircuitAborted});
    ASSERT_GE(myNotices.GetCount(), 1u);
    EXPECT_EQ(myNotices.GetRecords().front().myNumber, 13183);
    // The abort sets this flag as well, although the peer was sent no logout.
    EXPECT_TRUE(home->HasFlag(zCircuitKeeper::kLogoutSent));
    myConnection->Close();
}

TEST_F(ConnectedTest, ARefusedChannelAbortsItsCircuitAndTheLastCircuitTakesTheManager)
{
    Connect([&](cScriptedPeer::cSide& s) {
        s.AnswerOpen(cCommFrame::UnknownCircuit);
        std::optional<cCommFrame> close = s.Expect(cCommFrame::Close);
        if (close)
            s.Send(cCommFrame::Closed, close->myChannel);
        s.WaitForEnd();
    });
    StartManager();
    // The home circuit is the sole one here, so its abort leaves the manager without circuits and
    // it goes too.
    ASSERT_TRUE(Eventually([&] { return zCircuitManager::Get() == nullptr; }));
    EXPECT_EQ(myConnectionGone, 1);
    myConnection->Close();
}

TEST_F(ConnectedTest, LosingTheSessionFailsEveryCircuitWithStatus1003)
{
    Connect([&](cScriptedPeer::cSide& s) {
        s.AnswerOpen();
        s.AnswerOpen();
        // Holds the line open until both circuits have waiters; dropped earlier, there would be
        // nobody to record the status.
        s.WaitForStage(1);
        s.CloseLine();
    });
    zCircuitManager& manager = StartManager();
    ASSERT_TRUE(RunUntilArmed(kHome));
    cRecordingWaiter& home = Waiter();
    manager.OpenCircuit(4200);
    ASSERT_TRUE(RunUntilArmed(4200));
    cRecordingWaiter& other = Waiter(4200);
    myPeer->SetStage(1);
    ASSERT_TRUE(Eventually([&] { return !home.myStatuses.empty() && !other.myStatuses.empty(); }));
    EXPECT_EQ(home.myStatuses, std::vector<uint16_t>{zStatusResponseSM::kCircuitAborted});
    EXPECT_EQ(other.myStatuses, std::vector<uint16_t>{zStatusResponseSM::kCircuitAborted});
    // With their waiters gone the closed circuits go (at the latest at the next tick), and the
    // manager with the last of them.
    myWaiters.clear();
    Driver().RunUntilIdle();
    // Asks for the manager anew, because it may already have gone while the loop ran and the outer
    // reference would then dangle.
    if (zCircuitManager* manager = zCircuitManager::Get())
        manager->Tick();
    EXPECT_EQ(zCircuitManager::Get(), nullptr);
    EXPECT_EQ(myConnectionGone, 1);
}

TEST_F(ConnectedTest, AnIdleCircuitTimesOutWithALogoutAndABusyOneWithStatus1003)
{
    Bytes logout;
    std::vector<uint16_t> closed;
    Connect([&](cScriptedPeer::cSide& s) {
        s.AnswerOpen();   // home
        s.AnswerOpen();   // 4200: idle
        s.AnswerOpen();   // 4300: has a waiter
        s.SetStage(1);
        // Three frames are due: a logout and a close for the idle circuit, and a close alone for
        // the busy one.
        for (int i = 0; i < 3; ++i) {
            std::optional<cCommFrame> f = s.Receive();
            if (!f)
                break;
            if (f->myType == cCommFrame::Data)
                logout = f->myPayload;
            if (f->myType == cCommFrame::Close) {
                closed.push_back(f->myChannel);
                s.Send(cCommFrame::Closed, f->myChannel);
            }
        }
        s.SetStage(2);
        s.WaitForEnd();
    });
    zCircuitManager& manager = StartManager();
    manager.OpenCircuit(4200);
    manager.OpenCircuit(4300);
    ASSERT_TRUE(RunUntilStage(1));
    ASSERT_TRUE(RunUntilArmed(kHome) && RunUntilArmed(4200) && RunUntilArmed(4300));
    cRecordingWaiter& waiter = Waiter(4300);
    // Just short of the idle time-out nothing happens.
    myNow.AddSeconds(600);
    manager.Tick();
    EXPECT_EQ(manager.GetCircuits().size(), 3u);
    myNow.AddSeconds(1);
    manager.Tick();
    ASSERT_TRUE(RunUntilStage(2));
    // Circuit 4200 goes once it is closed. 4300 is closed as well but stays while its waiter
    // lives, so it and the home circuit make two.
    ASSERT_TRUE(Eventually([&] { return manager.GetCircuits().size() == 2; }));
    EXPECT_EQ(ClassIDOf(logout), zLogoutRequestSR::kClassID);
    // The order in which the two closes arrive is not part of the test.
    std::sort(closed.begin(), closed.end());
    EXPECT_EQ(closed, (std::vector<uint16_t>{4200, 4300}));
    EXPECT_EQ(waiter.myStatuses, std::vector<uint16_t>{zStatusResponseSM::kCircuitAborted});
    // The home circuit is exempt until the disconnect.
    EXPECT_NE(Circuit(kHome), nullptr);
    EXPECT_FALSE(Circuit(kHome)->HasFlag(zCircuitKeeper::kLogoutSent));
    myConnection->Close();
}

TEST_F(ConnectedTest, TimeOutsFollowTheirLimits)
{
    Connect([&](cScriptedPeer::cSide& s) {
        s.AnswerOpen();
        s.Expect(cCommFrame::Open);   // 4200 is never answered: it stays opening
        s.SetStage(1);
        s.WaitForEnd();
    });
    zCircuitManager& manager = StartManager();
    ASSERT_TRUE(RunUntilArmed(kHome));
    manager.OpenCircuit(4200);
    ASSERT_TRUE(RunUntilStage(1));
    // With the idle time-out off nothing ever times out.
    manager.SetTimeouts(0, 60, 0);
    myNow.AddSeconds(100000);
    manager.Tick();
    EXPECT_FALSE(Circuit(4200)->HasFlag(zCircuitKeeper::kLogoutSent));
    // An opening circuit times out after a quarter of the open time-out.
    manager.SetTimeouts(600, 60, 0);
    // Restarts the circuit's clock. Without it the 100000 s that passed above would time it out at
    // the first tick.
    Circuit(4200)->Touch();
    // A quarter of 60 s is 15 s, and the limit has to be exceeded: nothing happens at 15, the
    // circuit times out at 16.
    myNow.AddSeconds(15);
    manager.Tick();
    EXPECT_FALSE(Circuit(4200)->HasFlag(zCircuitKeeper::kLogoutSent));
    myNow.AddSeconds(1);
    manager.Tick();
    EXPECT_TRUE(Circuit(4200)->HasFlag(zCircuitKeeper::kLogoutSent));
    myConnection->Close();
}

TEST_F(ConnectedTest, AfterTheDisconnectEveryCircuitTimesOutAfterFifteenSeconds)
{
    Connect([&](cScriptedPeer::cSide& s) {
        s.AnswerOpen();
        // With no Closed from the peer, the circuit cannot finish closing in the normal way and is
        // left to the time-out.
        std::vector<cCommFrame> seen;   // the logout and CLOSE go unanswered
        s.WaitForEnd(10000, &seen);
    });
    zCircuitManager& manager = StartManager();
    ASSERT_TRUE(RunUntilArmed(kHome));
    manager.CloseAll();
    EXPECT_FALSE(IsConnected());
    // Waits until the circuit is closing, so that the 15 s are measured from a close already under
    // way.
    ASSERT_TRUE(Eventually([&] { return Circuit(kHome)->HasFlag(zCircuitKeeper::kClosing); }));
    myNow.AddSeconds(15);
    manager.Tick();
    ASSERT_NE(zCircuitManager::Get(), nullptr);
    myNow.AddSeconds(1);
    manager.Tick();
    // The tick before this may have destroyed the manager, so the local reference must not be used
    // from here on.
    EXPECT_EQ(zCircuitManager::Get(), nullptr);
    EXPECT_EQ(myConnectionGone, 1);
    myConnection->Close();
}

TEST_F(ConnectedTest, ACompletionDuringLinearizingWaitsAndRunsOnceAfterIt)
{
    zStatusResponseSM answer = zStatusResponseSM::MakeAnswer(77, 0, zOID());
    const Bytes answerBytes = WireBytes(answer);
    Connect([&](cScriptedPeer::cSide& s) {
        s.AnswerOpen();
        s.WaitForStage(1);
        SendMessage(s, kHome, answerBytes);
        s.WaitForEnd();
    });
    zCircuitManager& manager = StartManager();
    ASSERT_TRUE(RunUntilArmed(kHome));
    cRecordingWaiter& waiter = Waiter();
    manager.BeginLinearizing();
    myPeer->SetStage(1);
    // The answer has been read but its completion is parked in the chore, since delivering it now
    // would break into the linearizing.
    ASSERT_TRUE(Eventually([] { return zOODBChore::Get().GetDeferredCount() == 1; }));
    // Running the loop further must not release it; that is left to EndLinearizing.
    Driver().RunUntilIdle(std::chrono::milliseconds(200));
    EXPECT_TRUE(waiter.myStatuses.empty());
    EXPECT_EQ(zOODBChore::Get().GetDeferredCount(), 1u);
    manager.EndLinearizing();
    ASSERT_TRUE(Eventually([&] { return !waiter.myStatuses.empty(); }));
    // Gives a second delivery time to show itself before the count is checked.
    Driver().RunUntilIdle(std::chrono::milliseconds(200));
    EXPECT_EQ(waiter.myStatuses.size(), 1u);
    myConnection->Close();
}

TEST_F(ConnectedTest, ACatalogWithoutACircuitIsAskedForAndItsMessagesWait)
{
    Bytes onNewCircuit;
    uint16_t mappingNumber = 0;
    Connect([&](cScriptedPeer::cSide& s) {
        s.AnswerOpen();
        std::optional<cCommFrame> request = s.Expect(cCommFrame::Data);
        if (!request)
            return;
        // Bytes 0 and 1 hold the class id, 2 and 3 the message number, low byte first. The mapping
        // must repeat that number to be matched with the request.
        mappingNumber = uint16_t(request->myPayload[2] | request->myPayload[3] << 8);
        // Tells the client that catalog 5000 is served on circuit 4200.
        zOODBApplicationIDMappingSM mapping(mappingNumber, 5000, 4200);
        SendMessage(s, kHome, WireBytes(mapping));
        if (s.AnswerOpen() != 4200)
            s.Fail("the circuit of catalog 5000 did not open on 4200");
        std::optional<cCommFrame> data = s.Expect(cCommFrame::Data);
        if (data)
            onNewCircuit = data->myPayload;
        s.SetStage(1);
        s.WaitForEnd();
    });
    zCircuitManager& manager = StartManager();
    ASSERT_TRUE(RunUntilArmed(kHome));
    zCircuitKeeper* circuit = manager.OpenCircuitKeeperForCatalog(5000);
    // The circuit exists at once but has id 0 until the mapping arrives, so the message sent next
    // has to wait in it.
    EXPECT_EQ(circuit->GetCircuitID(), 0u);
    circuit->SendBuffer(Message(3, 0x33), 4, 0, 0, nullptr);
    ASSERT_TRUE(RunUntilStage(1));
    // The bytes come out unchanged on the new channel, after the open and not on the home circuit.
    EXPECT_EQ(onNewCircuit, (Bytes{0x33, 0x33, 0x33}));
    EXPECT_EQ(manager.LookupCatalog(5000), 4200u);
    EXPECT_EQ(circuit->GetCircuitID(), 4200u);
    myConnection->Close();
}

// An answered mapping leaves no waiter behind on the home circuit: a line lost afterwards takes
// the manager at once, not at the next 30-s tick (none is run here).
TEST_F(ConnectedTest, ALineLostAfterAMappingTakesTheManagerWithoutWaitingForATick)
{
    Connect([&](cScriptedPeer::cSide& s) {
        s.AnswerOpen();
        std::optional<cCommFrame> request = s.Expect(cCommFrame::Data);
        if (!request)
            return;
        const uint16_t number = uint16_t(request->myPayload[2] | request->myPayload[3] << 8);
        zOODBApplicationIDMappingSM mapping(number, 5000, 4200);
        SendMessage(s, kHome, WireBytes(mapping));
        s.AnswerOpen();
        s.WaitForStage(1);
        s.CloseLine();
    });
    zCircuitManager& manager = StartManager();
    ASSERT_TRUE(RunUntilArmed(kHome));
    manager.OpenCircuitKeeperForCatalog(5000);
    // An armed read on 4200 shows that the mapping was handled and the circuit opened, so the line
    // is lost after that and not during it.
    ASSERT_TRUE(RunUntilArmed(4200));
    myPeer->SetStage(1);
    ASSERT_TRUE(Eventually([&] { return zCircuitManager::Get() == nullptr; }));
    EXPECT_EQ(myConnectionGone, 1);
}

TEST(AwaitingServerResponse, HoldsBackWritesAtAndBelowAFullLevel)
{
    zAwaitingServerResponse table(8);
    for (uint16_t n = 1; n <= 8; ++n)
        EXPECT_EQ(table.Add(n, 6), 1);
    // Level 6 now holds its eight, so a write at 6 is refused, and so is one at 0, below it. Level
    // 7 lies above the full level and still takes one.
    EXPECT_EQ(table.Add(9, 6), 0);
    EXPECT_EQ(table.Add(10, 0), 0);
    EXPECT_EQ(table.Add(11, 7), 1);
    // Numbers with a meaning of their own are taken but never recorded.
    EXPECT_EQ(table.Add(0, 0), 1);
    EXPECT_EQ(table.Add(65535, 0), 1);
    // Both numbers were accepted above, yet there is nothing to remove, which shows that they were
    // not recorded.
    EXPECT_EQ(table.Remove(0, 8), 0);
    EXPECT_EQ(table.Remove(65535, 8), 0);
    // A number recorded before the counter wrapped is still found.
    EXPECT_EQ(table.Remove(3, 6), 1);
    EXPECT_EQ(table.Remove(3, 6), 0);
    // 11 was added at level 7 and is found with 8 as well. With 9 nothing is found, although 4 is
    // still in the table.
    EXPECT_EQ(table.Remove(11, 8), 1);
    EXPECT_EQ(table.Remove(4, 9), 0);
    // Removing 3 brought level 6 down from eight to seven, so it no longer holds back the levels
    // below it.
    EXPECT_EQ(table.Add(12, 5), 1);
}
