// Waiters without a live line: arrivals and answers are handed to a waiter as its circuit hands
// them, and the notifyees record what they are told.

#include "items/post_do_command.h"
#include "items/registrar.h"
#include "platform/ui/bureaucrat.h"
#include "protocol/circuit_manager.h"
#include "protocol/folder_request.h"
#include "protocol/replicate_parameters.h"
#include "protocol/response_waiter.h"
#include "protocol/service_message.h"
#include "protocol/status_response.h"
#include "protocol/waiter.h"
#include "protocol/waiter_notifyee.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// The tests call OnItemArrived and OnResponse on a waiter directly, and cWatcher windows record
// each command they get from it. A waiter is made with new and normally deletes itself once it has
// nothing left to wait for, so a test must not touch it after the call that ends it. cSetWaiter
// reports that moment through a flag set in its destructor, and what the waiter said is read from
// the watcher afterwards. The last test stands apart and checks how replicate flag words decode
// and encode.
struct cTold {
    uint16_t myCommand;
    uint16_t myStatus;
    bool myBusy;
};

// A window that records each command a waiter sends it, with the waiter's state at that moment.
class cWatcher : public cBureaucrat {
public:
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t) override
    {
        auto* waiter = dynamic_cast<zWaiter*>(theArgument);
        // The state is copied during the call because the waiter may be deleted before the test
        // looks. An argument that is no waiter is recorded with status 0xFFFF and as not busy.
        myTold.push_back({theCommand, waiter ? waiter->GetStatus() : uint16_t(0xFFFF), waiter && waiter->IsBusy()});
        // The throw comes after the record, so a delivery that fails still counts as one entry in
        // myTold.
        if (myThrows)
            throw std::runtime_error("window gone bad");
        return 1;
    }
    std::vector<uint16_t> Commands() const
    {
        std::vector<uint16_t> out;
        for (auto& t : myTold)
            out.push_back(t.myCommand);
        return out;
    }
    std::vector<cTold> myTold;
    bool myThrows = false;
};

// Waits for a set of objects; each arrival of one of them completes its request.
class cSetWaiter : public zWaiter {
public:
    // theDeleted may be null when a test does not care about the end; otherwise it must outlive
    // the waiter, which writes to it from its destructor.
    cSetWaiter(std::set<uint32_t> theAwaited, bool* theDeleted) : myAwaited(std::move(theAwaited)), myDeleted(theDeleted) {}
    ~cSetWaiter() override
    {
        if (myDeleted)
            *myDeleted = true;
    }
    // A fixed circuit number lets a test aim a local status at this waiter (7) or past it (any
    // other number).
    bool UsesCircuit(uint32_t theCircuitID) const override { return theCircuitID == myCircuitUsed; }
    uint32_t myCircuitUsed = 7;

protected:
    // Erasing the number makes each object count once: a second arrival of the same object returns
    // false, as does one never awaited. Only the object number is compared, so the part given with
    // the arrival has no effect.
    bool TestArrival(const zOID& theID, uint16_t, bool& theCompleted) override
    {
        if (!myAwaited.erase(theID.GetObjectNumber()))
            return false;
        theCompleted = true;
        return true;
    }
    // With {1, 2} awaited, the arrival of 1 leaves {2} and the wait goes on; the arrival of 2
    // empties the set and lets the waiter finish.
    bool HasMoreToWait() const override { return !myAwaited.empty(); }

private:
    std::set<uint32_t> myAwaited;
    bool* myDeleted;
};

zOID Item(uint32_t theNumber) { return zOID(theNumber, 0x1001); }

// One value for each mode, so a recorded command tells which notifyee was served. kNeverTold must
// not turn up in any expected list.
enum : uint16_t { kDone = 101, kArrival = 102, kEvery = 103, kNeverTold = 100 };

// The order of these calls matters: notifyees are told in the order they were added, so the
// expected lists run done, arrival, every.
void WatchInEveryMode(zWaiter& theWaiter, cWatcher& theWatcher)
{
    theWaiter.AddBureaucratNotifyee(&theWatcher, kNeverTold, zWaiterNotifyee::kNever);
    theWaiter.AddBureaucratNotifyee(&theWatcher, kDone, zWaiterNotifyee::kWhenDone);
    theWaiter.AddBureaucratNotifyee(&theWatcher, kArrival, zWaiterNotifyee::kOnArrival);
    theWaiter.AddBureaucratNotifyee(&theWatcher, kEvery, zWaiterNotifyee::kAlways);
}

TEST(WaiterTest, EachModeIsToldAtItsMomentAndTheWaiterGoesWhenNothingIsLeft)
{
    cWatcher watcher;
    bool deleted = false;
    auto* waiter = new cSetWaiter({1, 2}, &deleted);
    WatchInEveryMode(*waiter, watcher);

    waiter->OnItemArrived(Item(9), 0);   // not awaited: nobody hears of it
    EXPECT_TRUE(watcher.myTold.empty());

    // Object 2 is still awaited, so the when-done notifyee stays silent here.
    waiter->OnItemArrived(Item(1), 0);
    EXPECT_EQ(watcher.Commands(), (std::vector<uint16_t>{kArrival, kEvery}));
    EXPECT_FALSE(deleted);
    EXPECT_EQ(waiter->GetArrivedzOID(), zOID()) << "the arrival is cleared after the delivery";

    watcher.myTold.clear();
    waiter->OnItemArrived(Item(2), 3);
    EXPECT_EQ(watcher.Commands(), (std::vector<uint16_t>{kDone, kArrival, kEvery}));
    // By the time the done command is delivered the waiter already reports that it is not busy, so
    // a window can rely on that state inside its handler.
    EXPECT_FALSE(watcher.myTold[0].myBusy);
    EXPECT_TRUE(deleted);
    // The circuit manager's hold must be released again even though the waiter was deleted during
    // the delivery.
    EXPECT_FALSE(zCircuitManager::IsHeld());
}

// A window told of an arrival by the waiter is not told of the same change by the store: the
// next notification of that item to that window is swallowed, one per window, and only for the
// windows the waiter told.
TEST(WaiterTest, AWindowToldOfAnArrivalIsNotToldAgainByTheStore)
{
    // Counts the store's notifications (8658, with an id) besides what the waiter says.
    class cWindow : public cWatcher {
    public:
        // Store notifications are counted apart and everything else goes to the base class, so the
        // waiter's own commands do not disturb the count.
        int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override
        {
            if (theCommand != 8658)
                return cWatcher::HandleCommand(theCommand, theArgument, theWord);
            ++myNotified;
            return 1;
        }
        size_t myNotified = 0;
    };
    cWindow told, notTold, other;
    auto* waiter = new cSetWaiter({1, 2}, nullptr);
    waiter->AddBureaucratNotifyee(&told, kArrival, zWaiterNotifyee::kOnArrival);
    // This window is on the waiter's list but in a mode that is never told. It shows that being
    // listed is not enough to have the store's notification swallowed.
    waiter->AddBureaucratNotifyee(&notTold, kNeverTold, zWaiterNotifyee::kNever);
    for (cWindow* window : {&told, &notTold, &other})
        zRegistrar::RegisterWindow(Item(1), window, 8658);
    waiter->OnItemArrived(Item(1), 0);
    // In round 1 the told window has 0 notifications and the others 1; in round 2 it has 1 and the
    // others 2. The swallowing is used up by the first post.
    for (size_t round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        zRegistrar::PostToWindows(Item(1));
        // The notifications are queued as commands, so the counts are right only once the queue
        // has been run until it is empty.
        while (zPostDoCommand* command = zPostDoCommand::GetHead()) {
            command->Run();
            delete command;
        }
        EXPECT_EQ(told.myNotified, round - 1) << "the window the waiter told";
        EXPECT_EQ(notTold.myNotified, round);
        EXPECT_EQ(other.myNotified, round);
    }
    // The windows live on the stack, so their registrations have to go before the test returns.
    for (cWindow* window : {&told, &notTold, &other})
        zRegistrar::UnregisterAll(window);
    waiter->OnItemArrived(Item(2), 0);   // the last: the waiter goes
}

TEST(WaiterTest, AnAnswerWithAFailureStatusEndsTheResponseWaiterAtOnce)
{
    for (uint16_t code : {uint16_t(14), uint16_t(15), uint16_t(31), uint16_t(40)}) {
        SCOPED_TRACE(code);
        cWatcher watcher;
        auto request = std::make_unique<zServiceRequest>(6);
        // The number is read before the move, which leaves request empty.
        const uint16_t number = request->GetMessageNumber();
        auto* waiter = new zResponseWaiter(std::move(request));
        WatchInEveryMode(*waiter, watcher);

        zStatusResponseSM other = zStatusResponseSM::MakeAnswer(uint16_t(number + 1), code, zOID());
        waiter->OnResponse(other);
        EXPECT_TRUE(watcher.myTold.empty()) << "an answer to another request is not this waiter's";

        zStatusResponseSM answer = zStatusResponseSM::MakeAnswer(number, code, zOID());
        waiter->OnResponse(answer);   // deletes the waiter
        // An answer is not an arrival, so the on-arrival notifyee hears nothing although the wait
        // is over.
        ASSERT_EQ(watcher.Commands(), (std::vector<uint16_t>{kDone, kEvery}));
        EXPECT_EQ(watcher.myTold[0].myStatus, code);
    }
}

TEST(WaiterTest, AConfirmedAddRequestRunsTheNextStepAndEndsTheWait)
{
    // A local class cannot use the automatic variables of its function, so the counter is static.
    // It is set to zero below so that a repeated run starts afresh.
    static int steps = 0;
    class cStepWaiter : public zResponseWaiter {
    public:
        using zResponseWaiter::zResponseWaiter;
        void Continue() override { ++steps; }
    };
    steps = 0;
    cWatcher watcher;
    // The request belongs to the waiter from here on; its number is fetched back through
    // GetRequest.
    auto* waiter = new cStepWaiter(std::make_unique<zAddItemToFolderSR>(Item(1), Item(2), 0));
    const uint16_t number = waiter->GetRequest()->GetMessageNumber();
    WatchInEveryMode(*waiter, watcher);
    zStatusResponseSM answer = zStatusResponseSM::MakeAnswer(number, 0, zOID());
    waiter->OnResponse(answer);   // deletes the waiter
    EXPECT_EQ(steps, 1);
    ASSERT_EQ(watcher.Commands(), (std::vector<uint16_t>{kDone, kEvery}));
    EXPECT_EQ(watcher.myTold[0].myStatus, 0);
}

TEST(WaiterTest, ALocalStatusEndsOnlyAWaiterThatUsesThatCircuit)
{
    cWatcher watcher;
    bool deleted = false;
    auto* waiter = new cSetWaiter({1}, &deleted);
    waiter->AddBureaucratNotifyee(&watcher, kDone, zWaiterNotifyee::kWhenDone);

    // The status carries no request number to match; the catalog id set on it decides. 8 is not
    // the circuit this waiter uses, 7 is, and then the wait ends although object 1 never came.
    zStatusResponseSM elsewhere(zStatusResponseSM::kCircuitAborted);
    elsewhere.SetCatalogID(8);
    waiter->OnResponse(elsewhere);
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(watcher.myTold.empty());

    zStatusResponseSM here(zStatusResponseSM::kCircuitAborted);
    here.SetCatalogID(7);
    waiter->OnResponse(here);
    EXPECT_TRUE(deleted);
    ASSERT_EQ(watcher.myTold.size(), 1u);
    EXPECT_EQ(watcher.myTold[0].myStatus, zStatusResponseSM::kCircuitAborted);
}

TEST(WaiterTest, AWhenDoneNotifyeeWaitsForTheFollowers)
{
    cWatcher watcher;
    bool targetDeleted = false;
    bool followerDeleted = false;
    auto* target = new cSetWaiter({1}, &targetDeleted);
    auto* follower = new cSetWaiter({2}, &followerDeleted);
    target->AddFollower(follower);
    // Added through the follower: they land in the target's list.
    follower->AddBureaucratNotifyee(&watcher, kDone, zWaiterNotifyee::kWhenDone);
    follower->AddBureaucratNotifyee(&watcher, kEvery, zWaiterNotifyee::kAlways);
    EXPECT_EQ(target->GetNotifyeeCount(), 2u);

    target->OnItemArrived(Item(1), 0);
    EXPECT_EQ(watcher.Commands(), (std::vector<uint16_t>{kEvery})) << "a follower remains: the wait is not over";
    EXPECT_FALSE(targetDeleted);

    watcher.myTold.clear();
    follower->OnItemArrived(Item(2), 0);   // the follower ends; its release ends the target
    EXPECT_TRUE(followerDeleted);
    EXPECT_TRUE(targetDeleted);
    // The first kEvery is for the follower's arrival. The target then ends and tells its list once
    // more, giving kDone and kEvery.
    EXPECT_EQ(watcher.Commands(), (std::vector<uint16_t>{kEvery, kDone, kEvery}));
}

TEST(WaiterTest, DeletingATargetDeletesItsFollowers)
{
    bool targetDeleted = false;
    bool followerDeleted = false;
    auto* target = new cSetWaiter({1}, &targetDeleted);
    auto* follower = new cSetWaiter({2}, &followerDeleted);
    target->AddFollower(follower);
    // The follower still awaits object 2, so only its target's destructor can have ended it. The
    // target owns its followers, and a test must not delete both.
    delete target;
    EXPECT_TRUE(followerDeleted);
}

TEST(WaiterTest, ANotifyeeThatThrowsIsDroppedAndTheFailureGoesOn)
{
    cWatcher bad;
    bad.myThrows = true;
    bool deleted = false;
    auto* waiter = new cSetWaiter({1, 2}, &deleted);
    waiter->AddBureaucratNotifyee(&bad, kEvery, zWaiterNotifyee::kAlways);

    // The exception reaches the caller, yet the waiter survives it and still awaits object 2. The
    // hold on the circuit manager has to be undone on this path too.
    EXPECT_THROW(waiter->OnItemArrived(Item(1), 0), std::runtime_error);
    EXPECT_FALSE(zCircuitManager::IsHeld());
    EXPECT_TRUE(waiter->IsCancelled()) << "no live notifyee is left";
    EXPECT_FALSE(waiter->IsWatchedBy(&bad));
    waiter->OnItemArrived(Item(2), 0);   // a cancelled waiter goes at the next arrival, telling nobody
    EXPECT_TRUE(deleted);
    EXPECT_EQ(bad.myTold.size(), 1u);
}

TEST(WaiterTest, ForgettingAWindowCancelsOnlyWhenNoLiveNotifyeeIsLeft)
{
    cWatcher first;
    cWatcher second;
    bool deleted = false;
    auto* waiter = new cSetWaiter({1}, &deleted);
    waiter->AddBureaucratNotifyee(&first, kEvery, zWaiterNotifyee::kAlways);
    waiter->AddBureaucratNotifyee(&second, kEvery, zWaiterNotifyee::kAlways);

    waiter->ForgetBureaucrat(&first);
    EXPECT_FALSE(waiter->IsCancelled());
    EXPECT_TRUE(waiter->IsWatchedBy(&second));
    // Cancelling only marks the waiter. It stays allocated until its next arrival, which is why
    // the test can still ask it questions here.
    waiter->ForgetBureaucrat(&second);
    EXPECT_TRUE(waiter->IsCancelled());
    waiter->OnItemArrived(Item(1), 0);
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(first.myTold.empty());
    EXPECT_TRUE(second.myTold.empty());
}

TEST(WaiterTest, PatternsMatchTheTargetNotTheModeOrValue)
{
    cWatcher window;
    // A pattern is built from the target alone, without mode or value. An equal id with another
    // part, another id, or another kind of notifyee does not match.
    const zStorableNotifyee pattern(Item(1), 0);
    EXPECT_TRUE(pattern.Matches(zStorableNotifyee(zWaiterNotifyee::kAlways, 5, Item(1), 0)));
    EXPECT_FALSE(pattern.Matches(zStorableNotifyee(zWaiterNotifyee::kAlways, 5, Item(1), 1)));
    EXPECT_FALSE(pattern.Matches(zStorableNotifyee(zWaiterNotifyee::kAlways, 5, Item(2), 0)));
    EXPECT_FALSE(pattern.Matches(zBureaucratNotifyee(&window)));
    EXPECT_TRUE(zBureaucratNotifyee(&window).Matches(zBureaucratNotifyee(zWaiterNotifyee::kWhenDone, 9, &window)));

    zBureaucratNotifyee live(zWaiterNotifyee::kAlways, 9, &window);
    // After a reset the notifyee keeps no pointer to the window, so it can stay in a list without
    // reaching a window that has gone.
    live.Reset(1);
    EXPECT_FALSE(live.IsLive());
    EXPECT_EQ(live.GetMode(), zWaiterNotifyee::kNever);
    EXPECT_EQ(live.GetBureaucrat(), nullptr);
}

TEST(ReplicateParametersTest, FlagWordsDecodeAndEncodeAgain)
{
    struct Case {
        uint16_t myFlags;
        uint16_t myExtent;
        uint16_t myDepth;
        bool myLive;
        // The flags as encoded again from the decoded levels. They differ from myFlags where a bit
        // has no level to stand for it: 0x3080 comes back as 0x3000.
        uint16_t myBack;
    };
    const Case cases[] = {
        {0x2FC0, 3, 2, true, 0x2FC0},
        {0x5040, 1, 1, false, 0x5040},
        {0x12C0, 2, 1, true, 0x12C0},
        {0x3080, 0, 3, true, 0x3000},   // no extent bit of its own: the secondary record alone is no level
        {0x0000, 0, 0, true, 0x0000},
    };
    // In these rows the depth is the two bits 0x3000 and the bit 0x4000 turns live off: 0x5040
    // gives depth 1, not live. Extent bits 0x0040, 0x02C0 and 0x0FC0 give levels 1, 2 and 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myFlags);
        zReplicateParameters p(c.myFlags, 6);
        EXPECT_EQ(p.GetExtent(), c.myExtent);
        EXPECT_EQ(p.GetDepth(), c.myDepth);
        EXPECT_EQ(p.IsLive(), c.myLive);
        EXPECT_EQ(p.GetFlags(), c.myBack);
    }
    zReplicateParameters a(0x2FC0, 6);
    zReplicateParameters b(0x2FC0, 6);
    EXPECT_TRUE(a == b);
    // Equality covers the surcharge and the second constructor argument as well as the flags, as
    // the 5 against 6 below shows.
    b.SetSurcharge(2);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(zReplicateParameters(0x2FC0, 5) == a);
}

}   // namespace
