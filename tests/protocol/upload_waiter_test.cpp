// The upload waiter over the store and the recording circuit: the order in which an item's parts go
// out, one per written message; the add that goes first and the request that goes after the end
// of group; the service's answers to the group; and the cancel of a group left unanswered.

#include "protocol/end_of_group.h"
#include "protocol/cancel_requests.h"
#include "protocol/folder_request.h"
#include "protocol/status_response.h"
#include "protocol/upload_waiter.h"
#include "items/transferable.h"
#include "store/pod.h"
#include "store/pod_info.h"
#include "store/pod_wire.h"
#include "store/pod_writer.h"
#include "tests/fixtures/client/recording_circuit.h"
#include "tests/items/item_store_fixture.h"

#include <optional>

namespace {

const zOID kItem{0x600u, 4101};
const zOID kFolder{0x601u, 4101};

// A waiter that says when it has gone.
class cWatchedUpload : public zUploadWaiter {
public:
    cWatchedUpload(const zOID& theItem, std::unique_ptr<zServiceMessage> theRequest, bool& theGone)
        : zUploadWaiter(theItem, std::move(theRequest)), myGone(theGone) {}
    ~cWatchedUpload() override { myGone = true; }
    bool& myGone;
};

class UploadWaiterTest : public ItemStoreTest {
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

    // The item, changed here, with its secondary record and pods of theSizes (parts 3 and up).
    static void MakeItem(const std::vector<uint32_t>& theSizes)
    {
        NewItem(kItem);
        zItemLocker locker(kItem);
        auto* item = locker.GetPtrAs<zItem>();
        item->SetStateFlags(zStorable::kMarkChanged, true);
        item->ChangeFlags(zItem::kSecondaryHeld | zItem::kContent200Held, true);
        for (uint32_t size : theSizes) {
            zPodInfo info;
            zPod* pod = CreatePod(kItem, zPod::kPlainContent, info);
            zPodWriter writer(kItem, pod->GetPartNumber());
            ASSERT_TRUE(writer.Open());
            const std::string bytes(size, 'x');
            uint32_t count = size;
            ASSERT_TRUE(writer.WriteAt(bytes.data(), count, 0));
        }
    }

    // Continues until the end of group has gone out, as the write entries would; answers the
    // classes of what went out.
    std::vector<uint16_t> RunToEndOfGroup(zUploadWaiter& theWaiter)
    {
        for (int i = 0; i < 20 && theWaiter.GetGroupNumber() == 0; ++i)
            theWaiter.Continue();
        std::vector<uint16_t> classes;
        for (const auto& sent : myCircuit->mySent)
            classes.push_back(sent.GetClassID());
        return classes;
    }

    static zStatusResponseSM Answer(uint16_t theNumber, uint16_t theStatus)
    {
        return zStatusResponseSM::MakeAnswer(theNumber, theStatus, kItem);
    }

    std::optional<cRecordingCircuit> myCircuit;
};

TEST_F(UploadWaiterTest, AnAddGoesFirstThenTheRecordTheSecondaryEachPodInPartsAndTheEndOfGroup)
{
    MakeItem({5000, 10});
    bool gone = false;
    auto* waiter = new cWatchedUpload(kItem, std::make_unique<zAddItemToFolderSR>(kItem, kFolder, zAddItemToFolderSR::kAppend), gone);
    waiter->Start();
    ASSERT_EQ(myCircuit->mySent.size(), 1u);
    EXPECT_EQ(myCircuit->mySent[0].GetClassID(), zAddItemToFolderSR::kClassID);
    waiter->Continue();   // the add's write: the parts wait for its confirmation
    EXPECT_EQ(myCircuit->mySent.size(), 1u);

    zStatusResponseSM confirmed = Answer(myCircuit->mySent[0].myMessageNumber, 0);
    waiter->OnResponse(confirmed);
    ASSERT_FALSE(gone);
    const std::vector<uint16_t> sent = RunToEndOfGroup(*waiter);
    const std::vector<uint16_t> expected{zAddItemToFolderSR::kClassID, kStoredItemType, zTransferable::kDefaultClassID,
                                         zPodWire::kContentPod, zPodWire::kPodPart, zPodWire::kPodPart,
                                         zPodWire::kContentPod, zEndOfGroupSM::kClassID};
    EXPECT_EQ(sent, expected);
    for (size_t i = 1; i + 1 < myCircuit->mySent.size(); ++i)
        EXPECT_EQ(myCircuit->mySent[i].myWaiter, waiter) << "each part tells the waiter when written";
    EXPECT_EQ(myCircuit->mySent.back().myWaiter, nullptr);

    // The service still commits: the waiter stays; then every part counts as the service's.
    zStatusResponseSM pending = Answer(waiter->GetGroupNumber(), zUploadWaiter::kGroupPending);
    waiter->OnResponse(pending);
    ASSERT_FALSE(gone);
    zStatusResponseSM done = Answer(waiter->GetGroupNumber(), 0);
    waiter->OnResponse(done);
    EXPECT_TRUE(gone);
    for (uint16_t part : {kPrimaryIndex, kSecondaryIndex, kFirstPodIndex, uint16_t(kFirstPodIndex + 1)}) {
        zItemLocker locker(kItem, part);
        ASSERT_NE(locker.GetPtr(), nullptr) << part;
        EXPECT_TRUE(locker.GetPtr()->HasState(zStorable::kFromService)) << part;
        EXPECT_FALSE(locker.GetPtr()->HasState(zStorable::kChangedLocally)) << part;
    }
    zItemLocker last(kItem, uint16_t(kFirstPodIndex + 1));
    EXPECT_NE(last.GetPtrAs<zPod>()->GetFlags() & zPod::kSetsOwnerContent, 0) << "the last pod of its class";
}

TEST_F(UploadWaiterTest, AnotherRequestGoesAfterTheEndOfGroupAndAnItemHoldingOnlyItsRecordSendsOnlyThat)
{
    NewItem(kItem);
    {
        zItemLocker locker(kItem);
        auto* item = locker.GetPtrAs<zItem>();
        item->ChangeFlags(zItem::kHeldExtents, false);   // only its own record
        item->SetStateFlags(zStorable::kMarkChanged, true);
    }
    bool gone = false;
    // Any request that is not an add: the parts start at once and it follows the end of group.
    auto* waiter = new cWatchedUpload(kItem, std::make_unique<zRemoveItemFromFolderSR>(kItem, kFolder), gone);
    waiter->Start();
    const std::vector<uint16_t> sent = RunToEndOfGroup(*waiter);
    EXPECT_EQ(sent, (std::vector<uint16_t>{kStoredItemType, zEndOfGroupSM::kClassID, zRemoveItemFromFolderSR::kClassID}));
    zStatusResponseSM group = Answer(waiter->GetGroupNumber(), 0);
    waiter->OnResponse(group);
    EXPECT_FALSE(gone) << "the request is still to be answered";
    zStatusResponseSM answer = Answer(myCircuit->mySent.back().myMessageNumber, 0);
    waiter->OnResponse(answer);
    EXPECT_TRUE(gone);
}

TEST_F(UploadWaiterTest, ARefusedAddEndsTheUploadAndAGroupLeftUnansweredIsCancelled)
{
    MakeItem({});
    bool gone = false;
    auto* refused = new cWatchedUpload(kItem, std::make_unique<zAddItemToFolderSR>(kItem, kFolder, zAddItemToFolderSR::kAppend), gone);
    refused->AddItemNotifyee(kItem, 0, 1);
    refused->Start();
    zStatusResponseSM no = Answer(myCircuit->mySent[0].myMessageNumber, zStatusResponseSM::kRefused);
    refused->OnResponse(no);
    EXPECT_TRUE(gone);
    EXPECT_EQ(myCircuit->mySent.size(), 1u) << "no part goes out";

    // Deleted after it began and before the service answered its group: the service drops it.
    myCircuit->mySent.clear();
    gone = false;
    auto* left = new cWatchedUpload(kItem, std::make_unique<zAddItemToFolderSR>(kItem, kFolder, zAddItemToFolderSR::kAppend), gone);
    left->Start();
    delete left;
    ASSERT_EQ(myCircuit->mySent.size(), 2u);
    EXPECT_EQ(myCircuit->mySent[1].GetClassID(), zCancelRequestsSR::kClassID);
}

}   // namespace
