// The replicate waiter over the store and the recording circuit: which requests go out, how a
// second request for the same item waits on the first, and how the service's statuses and the
// arrivals finish the requests and their contexts.

#include "platform/ui/bureaucrat.h"
#include "protocol/item_request.h"
#include "protocol/list_request.h"
#include "protocol/replicate_waiter.h"
#include "protocol/status_response.h"
#include "protocol/waiter_notifyee.h"
#include "tests/fixtures/client/recording_circuit.h"
#include "tests/items/item_store_fixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

const zOID kItem{0x500u, 4101};
const zOID kOther{0x501u, 4101};

// The circuit is optional so that its lifetime can be set by hand: it is made after the base
// fixture's SetUp and destroyed before the base TearDown, so it exists only while the item store
// is set up.
class ReplicateWaiterTest : public ItemStoreTest {
protected:
    void SetUp() override
    {
        ItemStoreTest::SetUp();
        myCircuit.emplace();
    }
    void TearDown() override
    {
        myCircuit.reset();
        ItemStoreTest::TearDown();
    }
    // A waiter that has sent its first request; the test hands it the answers.
    zReplicateWaiter* Started(const zOID& theID, uint16_t theFlags, bool* theDeleted = nullptr)
    {
        // A waiter deletes itself inside OnResponse once nothing is outstanding, so a test can't
        // ask the pointer whether it is still there. This subclass sets the caller's flag from its
        // destructor instead; the flag must outlive the waiter.
        class cWatched : public zReplicateWaiter {
        public:
            cWatched(const zOID& theID, uint16_t theFlags, bool* theDeleted)
                : zReplicateWaiter(theID, zReplicateParameters(theFlags, 6), 6, nullptr), myDeleted(theDeleted) {}
            ~cWatched() override
            {
                if (myDeleted)
                    *myDeleted = true;
            }
            bool* myDeleted;
        };
        // Returned as a raw pointer because the waiter owns itself. A test that leaves requests
        // outstanding, or whose waiter never sent one, must delete it; after the answer to the
        // last request the pointer must not be touched.
        auto* waiter = new cWatched(theID, theFlags, theDeleted);
        waiter->Start();
        return waiter;
    }
    static zStatusResponseSM Answer(const cRecordingCircuit::Sent& theSent, uint16_t theStatus, const zOID& theID = kItem)
    {
        // The number is copied from the recorded request because the waiter matches an answer by
        // it.
        return zStatusResponseSM::MakeAnswer(theSent.myMessageNumber, theStatus, theID);
    }
    std::optional<cRecordingCircuit> myCircuit;
};

TEST_F(ReplicateWaiterTest, AnItemNotStoredIsAskedForWithItsDepthExtentAndPriority)
{
    // The top hex digit of the flags is the depth, so 0x2FC0 asks for depth 2. The 6 that Started
    // passes along comes back below as the request code.
    zReplicateWaiter* waiter = Started(kItem, 0x2FC0);
    ASSERT_EQ(myCircuit->mySent.size(), 1u);
    EXPECT_EQ(myCircuit->mySent[0].GetClassID(), zItemRequestSM::kClassID);
    EXPECT_EQ(myCircuit->mySent[0].myRequestCode, 6);
    EXPECT_EQ(myCircuit->mySent[0].myAnswerExpected, 1);
    EXPECT_TRUE(waiter->IsWaitingFor(kItem));
    EXPECT_EQ(waiter->GetParameters().GetDepth(), 2);
    EXPECT_EQ(zReplicateWaiter::GetLiveCount(), 1);
    delete waiter;
    EXPECT_EQ(zReplicateWaiter::GetLiveCount(), 0);
}

TEST_F(ReplicateWaiterTest, EveryFailureStatusEndsTheRequestAtOnce)
{
    for (uint16_t code : {uint16_t(14), uint16_t(15), uint16_t(31), uint16_t(34), uint16_t(38), uint16_t(39), uint16_t(40),
                          uint16_t(99)}) {
        SCOPED_TRACE(code);
        // The recorder is shared by all rounds; clearing it makes mySent[0] the request of this
        // round.
        myCircuit->mySent.clear();
        bool deleted = false;
        zReplicateWaiter* waiter = Started(kItem, 0x1040, &deleted);
        uint16_t told = 0;
        // Copies the status out during the callback, because the waiter is already destroyed when
        // OnResponse returns.
        class cStatusWatcher : public cBureaucrat {
        public:
            explicit cStatusWatcher(uint16_t& theTold) : myTold(theTold) {}
            int HandleCommand(uint16_t, cObject* theArgument, uint16_t) override
            {
                // The cast is unchecked and relies on the notification passing the waiter itself
                // as its argument.
                myTold = static_cast<zWaiter*>(theArgument)->GetStatus();
                return 1;
            }
            uint16_t& myTold;
        } watcher(told);
        waiter->AddBureaucratNotifyee(&watcher, 1, zWaiterNotifyee::kWhenDone);
        ASSERT_EQ(myCircuit->mySent.size(), 1u);
        zStatusResponseSM answer = Answer(myCircuit->mySent[0], code);
        waiter->OnResponse(answer);
        EXPECT_TRUE(deleted) << "nothing is left to wait for";
        EXPECT_EQ(told, code);
    }
}

TEST_F(ReplicateWaiterTest, AnAnswerForAnotherNumberChangesNothing)
{
    bool deleted = false;
    zReplicateWaiter* waiter = Started(kItem, 0x1040, &deleted);
    // One request is in flight, so its number plus 7 belongs to none. The status must stay 0 and
    // the count 1, which also means the waiter lives on and the test has to delete it.
    zStatusResponseSM late = zStatusResponseSM::MakeAnswer(uint16_t(myCircuit->mySent[0].myMessageNumber + 7), 14, kItem);
    waiter->OnResponse(late);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(waiter->GetStatus(), 0);
    EXPECT_EQ(waiter->GetOutstandingCount(), 1u);
    delete waiter;
}

TEST_F(ReplicateWaiterTest, ASecondRequestForTheSameItemWaitsOnTheFirstUnlessItAsksForMore)
{
    bool deleted = false;
    zReplicateWaiter* waiter = Started(kItem, 0x1040, &deleted);
    zRequestContext* context = new zRequestContext(kOther);
    // The first request carries 0x1040, which includes 0x0040 and goes deeper, so this one is
    // counted as outstanding but sends no message.
    EXPECT_TRUE(waiter->RequestItem(context, 0, kItem, 0x0040, 0, 1));
    EXPECT_EQ(myCircuit->mySent.size(), 1u) << "covered by the first: not sent";
    // 0x02C0 has the bits 0x0200 and 0x0080 that 0x1040 lacks, so a second message goes out. Two
    // sent requests and one that only waits make the count of 3.
    EXPECT_TRUE(waiter->RequestItem(context, 0, kItem, 0x02C0, 0, 1));
    EXPECT_EQ(myCircuit->mySent.size(), 2u) << "asks for more: sent as well";
    EXPECT_EQ(waiter->GetOutstandingCount(), 3u);

    // The first's failure finishes the duplicates with it.
    zStatusResponseSM answer = Answer(myCircuit->mySent[0], 14);
    // One answer ends all three entries, including the second message, which never gets an answer
    // of its own. That is why the waiter is gone afterwards.
    waiter->OnResponse(answer);
    EXPECT_TRUE(deleted);
}

TEST_F(ReplicateWaiterTest, TwoRequestsOfOneContextCompleteItOnlyAfterTheSecondAndAFailureFailsIt)
{
    // Start is not called here, so the two messages recorded are exactly the two RequestItem calls
    // below, in that order.
    auto* waiter = new zReplicateWaiter(kItem, zReplicateParameters(0x1040, 6), 6, nullptr);
    // Once registered the context is the waiter's: it goes with its last request.
    zRequestContext* context = new zRequestContext(kOther);
    ASSERT_TRUE(waiter->RequestItem(context, 0, kItem, 0x0040, 0, 1));
    ASSERT_TRUE(waiter->RequestItem(context, 0, kOther, 0x0040, 0, 1));
    ASSERT_EQ(myCircuit->mySent.size(), 2u);
    EXPECT_TRUE(waiter->HasRequestContext(context));

    zStatusResponseSM refused = Answer(myCircuit->mySent[0], 40);
    // The waiter takes over the status 40 at once, but the context stays registered and not done
    // while its request for kOther is open.
    waiter->OnResponse(refused);
    EXPECT_TRUE(waiter->HasRequestContext(context));
    EXPECT_FALSE(context->IsDone());
    EXPECT_EQ(waiter->GetStatus(), 40);

    zStatusResponseSM other = Answer(myCircuit->mySent[1], 31, kOther);
    // Both waiter and context are gone after this call, so nothing may be read through either
    // pointer.
    waiter->OnResponse(other);   // the last request: the context completes and the waiter goes
}

TEST_F(ReplicateWaiterTest, AStoredServiceItemThatLacksNothingIsNotAskedForAgain)
{
    NewItem(kItem);
    {
        // The inner scope ends the locker before the waiter starts to look at the item.
        zItemLocker locker;
        // Without this flag the item would count as made here, like the one in the next test, and
        // the empty send list would prove a different rule.
        Get(locker, kItem).SetStateFlags(zStorable::kFromService, true);
    }
    zReplicateWaiter* waiter = Started(kItem, 0x0040);
    EXPECT_TRUE(myCircuit->mySent.empty());
    EXPECT_EQ(waiter->GetOutstandingCount(), 0u);
    // Starting with nothing to ask for does not make the waiter delete itself, so the test does.
    delete waiter;
}

TEST_F(ReplicateWaiterTest, AnItemMadeHereIsAskedForOnlyWithDepthThree)
{
    NewItem(kItem);
    zReplicateWaiter* shallow = Started(kItem, 0x1040);
    EXPECT_TRUE(myCircuit->mySent.empty());
    delete shallow;
    zReplicateWaiter* forced = Started(kItem, 0x3040);
    ASSERT_EQ(myCircuit->mySent.size(), 1u);
    EXPECT_EQ(myCircuit->mySent[0].GetClassID(), zItemRequestSM::kClassID) << "a full request, not an update";
    zItemLocker locker;
    EXPECT_EQ(Get(locker, kItem).GetLastModified().GetValue(), 0);
    delete forced;
}

TEST_F(ReplicateWaiterTest, AListRequestEndsWithItsAnswerOrAnyFailure)
{
    for (uint16_t code : {uint16_t(0), uint16_t(15), uint16_t(40)}) {
        SCOPED_TRACE(code);
        myCircuit->mySent.clear();
        bool deleted = false;
        zReplicateWaiter* waiter = Started(kItem, 0x0040, &deleted);   // not stored: one item request
        zStatusResponseSM item = Answer(myCircuit->mySent[0], 31);
        // The list must be requested before the item's answer is handed over; otherwise that
        // answer would finish the last request and delete the waiter.
        waiter->RequestList(std::make_unique<zListRequestSM>(kOther, 46), 0);
        ASSERT_EQ(myCircuit->mySent.size(), 2u);
        waiter->OnResponse(item);
        ASSERT_FALSE(deleted) << "the list is still outstanding";
        if (code == 0) {
            zStatusResponseSM success = Answer(myCircuit->mySent[1], 0);
            waiter->OnResponse(success);
            EXPECT_FALSE(deleted) << "a status 0 is no answer to a list request";
            // The list request is still open after the status 0, so the waiter is alive and must
            // be deleted here before the next round.
            delete waiter;
            continue;
        }
        zStatusResponseSM failure = Answer(myCircuit->mySent[1], code);
        waiter->OnResponse(failure);
        EXPECT_TRUE(deleted);
    }
}

}   // namespace
