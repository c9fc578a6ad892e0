/*
 * Checks a circuit's write queue and the handling of completed queue entries. In the write tests,
 * one-byte tagged messages are queued on the home circuit, a scripted peer on its own thread
 * appends each arriving tag to a vector, and the test compares the resulting order. Those tests
 * must connect, start the manager and wait for the circuit to be armed before they fetch it. The
 * completion tests need no peer: they start entries that complete at once on a circuit of their
 * own, then run the loop to carry out the steps.
 */
#include "tests/protocol/connected_fixture.h"

#include "protocol/db_comm_queue_entry.h"
#include "protocol/status_response.h"
#include "store/translating_linearizer.h"

#include <functional>
#include <stdexcept>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

// A one-byte message that names itself, made as if linearized for the window theContext.
std::unique_ptr<zLinearizerForHost> Tagged(uint8_t theTag, intptr_t theContext = 0)
{
    auto buffer = std::make_unique<zLinearizerForHost>(0, zLinearizer::WireForm, theContext);
    buffer->WriteByte(theTag);
    return buffer;
}

// A peer that opens the home circuit and then records the first byte of theCount messages.
cScriptedPeer::Script RecordTags(std::vector<uint8_t>& theTags, size_t theCount, std::atomic<int>& theStage)
{
    // The vector and the stage belong to the test body and are captured by reference, while the
    // fixture joins the peer only in TearDown, after those locals are gone. So the script touches
    // neither once it has set the stage.
    return [&theTags, theCount, &theStage](cScriptedPeer::cSide& s) {
        s.AnswerOpen();
        for (size_t i = 0; i < theCount; ++i) {
            std::optional<cCommFrame> data = s.Expect(cCommFrame::Data);
            if (!data)
                break;
            theTags.push_back(data->myPayload[0]);
        }
        // Set after the last push, so a test that sees 1 can read the tags. It is also set when a
        // frame fails to come; the comparison of tags then shows the shortfall.
        theStage = 1;
        s.WaitForEnd();
    };
}

// An entry whose channel operation completes at once; its completion step records its tag.
class cTaggedEntry : public zDBCommQueueEntry {
public:
    cTaggedEntry(zCircuitKeeper* theCircuit, uint16_t theKind, std::vector<int>& theRun, int theTag)
        : zDBCommQueueEntry(theCircuit, theKind, kHousekeeping), myRun(theRun), myTag(theTag) {}
    int Run() override
    {
        myRun.push_back(myTag);
        return 1;
    }
protected:
    // Completing inside Issue leaves the completion waiting for the loop, which gives a test the
    // time between Start and Run to delete the entry.
    void Issue() override { Complete(0, 0, nullptr); }
private:
    // Shared by the entries of one case, so that it shows their order relative to each other.
    std::vector<int>& myRun;
    int myTag;
};

// An entry whose completion step runs theStep.
class cSteppedEntry : public zDBCommQueueEntry {
public:
    cSteppedEntry(zCircuitKeeper* theCircuit, std::function<void()> theStep)
        : zDBCommQueueEntry(theCircuit, kRead, kHousekeeping), myStep(std::move(theStep)) {}
    int Run() override
    {
        myStep();
        return 1;
    }
protected:
    void Issue() override { Complete(0, 0, nullptr); }
private:
    std::function<void()> myStep;
};

// Throws from its delivery.
class cThrowingWaiter : public zWaiter {
public:
    void OnResponse(zServiceMessage&) override { throw std::runtime_error("delivery failed"); }
};

}   // namespace

TEST_F(ConnectedTest, WritesGoByPriorityThenInTheOrderQueued)
{
    std::vector<uint8_t> tags;
    std::atomic<int> done{0};
    Connect(RecordTags(tags, 4, done));
    StartManager();
    // Circuit() answers null while the manager has no such circuit; a true result here means that
    // the pointer fetched next is valid.
    ASSERT_TRUE(RunUntilArmed(kHome));
    zCircuitKeeper* home = Circuit(kHome);
    // The first write starts at once and holds the write slot until its completion is handled.
    home->SendBuffer(Tagged(1), 6, 0, 0, nullptr);
    home->SendBuffer(Tagged(2), 6, 0, 0, nullptr);
    home->SendBuffer(Tagged(3), 6, 0, 0, nullptr);
    // Code 7 outranks the 6 of the writes still waiting, so 4 passes 2 and 3 but not 1, which has
    // already started. 2 and 3 share a code and keep their order: 1, 4, 2, 3.
    home->SendBuffer(Tagged(4), 7, 0, 0, nullptr);
    ASSERT_TRUE(Eventually([&] { return done == 1; }));
    EXPECT_EQ(tags, (std::vector<uint8_t>{1, 4, 2, 3}));
    myConnection->Close();
}

TEST_F(ConnectedTest, TheWindowTheUserLooksAtGoesFirstAboveRequestCodeTwo)
{
    constexpr intptr_t kLookedAt = 42;
    // The source is static and the fixture's TearDown does not reset it, so the test clears it
    // itself.
    zCircuitManager::SetActiveContextSource([] { return kLookedAt; });
    std::vector<uint8_t> tags;
    std::atomic<int> done{0};
    Connect(RecordTags(tags, 4, done));
    StartManager();
    ASSERT_TRUE(RunUntilArmed(kHome));
    zCircuitKeeper* home = Circuit(kHome);
    home->SendBuffer(Tagged(1), 6, 0, 0, nullptr);
    home->SendBuffer(Tagged(2), 6, 0, 0, nullptr);
    home->SendBuffer(Tagged(3, kLookedAt), 2, 0, 0, nullptr);
    // Code 3 is below the 6 of message 2, so only the window can put 4 ahead of it. After 4, the
    // codes decide: 2 with code 6, then 3 with code 2.
    home->SendBuffer(Tagged(4, kLookedAt), 3, 0, 0, nullptr);
    ASSERT_TRUE(Eventually([&] { return done == 1; }));
    zCircuitManager::SetActiveContextSource({});
    // 4 is for the window looked at; 3 is too, but a write of code 2 carries no window.
    EXPECT_EQ(tags, (std::vector<uint8_t>{1, 4, 2, 3}));
    myConnection->Close();
}

TEST_F(ConnectedTest, AnAnsweredOrCancelledRequestThatIsStillQueuedIsNeverSent)
{
    std::vector<uint8_t> tags;
    std::atomic<int> done{0};
    // Two frames, not three, because the request 1002 is withdrawn before it goes out.
    Connect(RecordTags(tags, 2, done));
    zCircuitManager& manager = StartManager();
    ASSERT_TRUE(RunUntilArmed(kHome));
    zCircuitKeeper* home = Circuit(kHome);
    home->SendBuffer(Tagged(1), 6, 1001, 1, nullptr);
    home->SendBuffer(Tagged(2), 6, 1002, 1, nullptr);
    home->SendBuffer(Tagged(3), 6, 1003, 1, nullptr);
    // 1002 is still queued: the answer takes the write away instead of the awaiting entry.
    EXPECT_EQ(manager.RequestAnswered(home, 1002, 6), 0);
    EXPECT_EQ(home->GetQueue().CancelWrite(1001), 0);   // already issued
    ASSERT_TRUE(Eventually([&] { return done == 1; }));
    EXPECT_EQ(tags, (std::vector<uint8_t>{1, 3}));
    // 1001 went out and awaits its answer; answering it frees the slot.
    EXPECT_EQ(home->GetAwaiting().GetCount(6), 2);
    // The result tells the two cases apart: 0 above, where a queued write was withdrawn, and 1
    // here, where an awaiting entry was released and the count falls from 2 to 1.
    EXPECT_EQ(manager.RequestAnswered(home, 1001, 6), 1);
    EXPECT_EQ(home->GetAwaiting().GetCount(6), 1);
    myConnection->Close();
}

TEST_F(ConnectedTest, AFullAwaitingLevelHoldsWritesBackUntilAnAnswerComes)
{
    std::vector<uint8_t> tags;
    std::atomic<int> done{0};
    Connect(RecordTags(tags, 9, done));
    zCircuitManager& manager = StartManager();
    ASSERT_TRUE(RunUntilArmed(kHome));
    zCircuitKeeper* home = Circuit(kHome);
    // Requests 2001 to 2009 share code 6. The first eight fill that level, so the ninth stays
    // queued.
    for (uint8_t i = 1; i <= 9; ++i)
        home->SendBuffer(Tagged(i), 6, uint16_t(2000 + i), 1, nullptr);
    ASSERT_TRUE(Eventually([&] { return tags.size() == 8 || done == 1; }));
    // Gives a ninth write time to show up if the limit did not hold it.
    Driver().RunUntilIdle(std::chrono::milliseconds(200));
    EXPECT_EQ(tags.size(), 8u);
    // Frees one of the eight places, which lets tag 9 go out and the script reach its count.
    manager.RequestAnswered(home, 2001, 6);
    ASSERT_TRUE(Eventually([&] { return done == 1; }));
    EXPECT_EQ(tags.back(), 9);
    myConnection->Close();
}

TEST_F(ConnectedTest, EveryWaiterHearsOfAnArrivalWhenOneOfThemThrows)
{
    Connect([](cScriptedPeer::cSide& s) {
        s.AnswerOpen();
        s.WaitForEnd();
    });
    zCircuitManager& manager = StartManager();
    ASSERT_TRUE(RunUntilArmed(kHome));
    auto* thrower = new cThrowingWaiter;   // the circuit deletes it when it throws
    manager.AddWaiterForID(kHome, thrower);
    cRecordingWaiter& listener = Waiter();
    zStatusResponseSM status(zStatusResponseSM::kSuccess);
    // Held on purpose before the call, so the check below shows that the hold is released even
    // when a delivery throws.
    zCircuitManager::Hold();
    EXPECT_THROW(Circuit(kHome)->NotifyWaitersOfMessage(status), std::runtime_error);
    EXPECT_EQ(listener.myStatuses.size(), 1u);
    // The thrower is already deleted here; its pointer serves only as a value to search for and
    // must not be dereferenced.
    EXPECT_EQ(Circuit(kHome)->IndexOfWaiter(thrower), -1);
    EXPECT_FALSE(zCircuitManager::IsHeld());
    myConnection->Close();
}

// A completion waits in the application's queue; an entry deleted meanwhile is skipped, the others
// run in the order they completed.
TEST_F(ConnectedTest, ACompletionWhoseEntryIsDeletedBeforeItRunsLapses)
{
    struct Case {
        const char* what;
        std::vector<int> myDeleted;   // tags deleted before the loop runs
        std::vector<int> myRun;
    };
    const Case kCases[] = {
        {"none deleted", {}, {1, 2, 3}},
        {"the first", {1}, {2, 3}},
        {"the middle one", {2}, {1, 3}},
        {"all", {1, 2, 3}, {}},
    };
    // Tag n takes kind n - 1: 1 opens, 2 reads, 3 closes, so the cases also mix kinds.
    const uint16_t kKinds[] = {zDBCommQueueEntry::kOpen, zDBCommQueueEntry::kRead, zDBCommQueueEntry::kClose};
    zOODBChore::Get();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        zCircuitKeeper circuit(4200, 4200);
        std::vector<int> run;
        std::vector<cTaggedEntry*> entries;
        for (int tag = 1; tag <= 3; ++tag) {
            entries.push_back(new cTaggedEntry(&circuit, kKinds[tag - 1], run, tag));
            entries.back()->Start();
        }
        // Deletion has to come before the loop runs. For {2}, entries[1] goes and the run is {1,
        // 3}.
        for (int tag : c.myDeleted)
            circuit.GetQueue().DeleteEntry(entries[size_t(tag - 1)]);
        Driver().RunUntilIdle(std::chrono::milliseconds(50));
        EXPECT_EQ(run, c.myRun);
    }
}

TEST_F(ConnectedTest, ACircuitIsBusyDuringAStepAndActiveAsOfTheStepsEnd)
{
    zOODBChore::Get();
    zCircuitKeeper circuit(4200, 4200);
    bool wasBusy = false;
    auto* entry = new cSteppedEntry(&circuit, [&] {
        // Sampled inside the step, since the flag is cleared again by the time the loop returns.
        wasBusy = circuit.HasFlag(zCircuitKeeper::kBusy);
        myNow = cTimeStamp(1000090);   // a slow step, which touches nothing itself
    });
    myNow = cTimeStamp(1000030);
    entry->Start();
    EXPECT_EQ(circuit.GetActivityTime().GetValue(), 1000030u);
    // Three distinct times show which moment is stamped: 1000030 at Start, 1000060 when the step
    // begins, 1000090 when it ends. A stamp taken before the step would leave 1000060.
    myNow = cTimeStamp(1000060);
    Driver().RunUntilIdle(std::chrono::milliseconds(50));
    EXPECT_TRUE(wasBusy);
    EXPECT_FALSE(circuit.HasFlag(zCircuitKeeper::kBusy));
    EXPECT_EQ(circuit.GetActivityTime().GetValue(), 1000090u);
}

// The circuit's own catalog 4200 counts too, so eight more make nine, one past the first block of
// eight, and the capacity becomes 16. Adding 5008 again leaves the size at 9.
TEST(CircuitKeeper, CatalogsGrowByEightAndAreKeptOnce)
{
    zCircuitKeeper circuit(4200, 4200);
    for (uint16_t c = 1; c <= 8; ++c)
        circuit.AddCatalog(uint16_t(5000 + c));
    EXPECT_EQ(circuit.GetCatalogCapacity(), 16);
    EXPECT_TRUE(circuit.HasCatalog(4200));
    EXPECT_TRUE(circuit.HasCatalog(5008));
    circuit.AddCatalog(5008);
    EXPECT_EQ(circuit.GetCatalogs().size(), 9u);
}
