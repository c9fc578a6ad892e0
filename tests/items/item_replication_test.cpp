// Refreshing items from the service, opening them, and the item commands, through the store and
// the recording circuit: which request goes out with which flag word and priority, what is
// refused before anything is sent, and what the commands allow.

#include "items/cmd_id.h"
#include "items/item_creation_context.h"
#include "items/item_surrogate.h"
#include "platform/core/object_list.h"
#include "protocol/folder_request.h"
#include "protocol/item_request.h"
#include "protocol/operation_parameters.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/fixtures/client/model_services_scope.h"
#include "tests/fixtures/client/recording_circuit.h"
#include "tests/items/item_store_fixture.h"

#include <optional>

namespace {

const zOID kItem{0x400u, 4101};
const zOID kFolder{0x401u, 4101};

// The last theCount bytes of a message, as hex.
std::string TailOf(const cRecordingCircuit::Sent& theSent, size_t theCount)
{
    return ToHex(theSent.myBytes.data() + theSent.myBytes.size() - theCount, theCount);
}

class ItemReplicationTest : public ItemStoreTest {
protected:
    // A stored copy of a service item, as it came from the service.
    static zItem& Received(zItemLocker& theLocker, const zOID& theID)
    {
        if (!theID.IsInStore())
            NewItem(theID);
        zItem& item = Get(theLocker, theID);
        item.SetStateFlags(zStorable::kFromService, true);
        return item;
    }
    void Connect() { myCircuit.emplace(); }

    // Opening an item opens it on the desktop, as in the program.
    ModelServicesScope myServices;
    std::optional<cRecordingCircuit> myCircuit;
};

TEST_F(ItemReplicationTest, ReplicationIsRefusedBeforeAnythingIsSent)
{
    struct Case {
        const char* myName;
        bool myConnected;
        bool myFromService;
        bool myDiscontinued;
        uint16_t myFlags;
        uint16_t myStatus;
    };
    const Case kCases[] = {
        {"not connected", false, true, false, 0x2FC0, 1004},
        {"a service item never received", true, false, false, 0x2FC0, 0},
        {"... and discontinued", true, false, true, 0x2FC0, 34},
        {"... also without a connection", false, false, false, 0x2FC0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        myCircuit.reset();
        if (c.myConnected)
            Connect();
        zItemLocker locker;
        zItem& item = Get(locker, kItem.IsInStore() ? kItem : NewItem(kItem));
        item.SetStateFlags(zStorable::kFromService, c.myFromService);
        item.ChangeFlags(zItem::kDiscontinued, c.myDiscontinued);
        uint16_t status = 99;
        EXPECT_EQ(item.Replicate(c.myFlags, 0, 6, &status), nullptr);
        EXPECT_EQ(status, c.myStatus);
        if (myCircuit) {
            EXPECT_TRUE(myCircuit->mySent.empty());
        }
    }
}

TEST_F(ItemReplicationTest, AReceivedItemMissingContentIsRefreshedByAnUpdateRequestAtItsPriority)
{
    Connect();
    NewFolder(kFolder);
    zItemLocker locker;
    zItem& item = Received(locker, kItem);
    // Complete, a plain item needs nothing: no request, no waiter.
    uint16_t status = 99;
    EXPECT_EQ(item.Replicate(0x2FC0, 0, 5, &status), nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(myCircuit->mySent.empty());
    // Content of kind 0x200 exists on the service and is not held.
    item.SetContentKind(0x200);
    item.ChangeFlags(zItem::kContent200Held, false);
    item.AppendParentEntry(kFolder);
    item.SetSessionNumber(uint16_t(zItem::GetCurrentSession() + 1));
    {
        // A parent refreshed in this session vouches for the item.
        zItemLocker folder;
        Get<zFolder>(folder, kFolder).SetFolderSession(zItem::GetCurrentSession());
    }
    // The recording circuit is no circuit of the manager's: the waiter could hear no answer
    // there, so it does not stay once its request is out.
    EXPECT_EQ(item.Replicate(0x2FC0, 0, 5, &status), nullptr);
    EXPECT_EQ(zReplicateWaiter::GetLiveCount(), 0);
    EXPECT_EQ(item.GetSessionNumber(), zItem::GetCurrentSession());
    ASSERT_EQ(myCircuit->mySent.size(), 1u);
    EXPECT_EQ(myCircuit->mySent[0].GetClassID(), zItemUpdateRequestSM::kClassID);
    EXPECT_EQ(myCircuit->mySent[0].myRequestCode, 5);
}

TEST_F(ItemReplicationTest, TheReplicateFlagWordRoundTripsThroughItsParameters)
{
    struct Case {
        uint16_t myFlags;
        uint16_t myExtent;
        uint16_t myDepth;
        bool myLive;
        uint16_t myBack;
    };
    const Case kCases[] = {
        {0x2FC0, 3, 2, true, 0x2FC0},
        {0x12C0, 2, 1, true, 0x12C0},
        {0x7040, 1, 3, false, 0x7040},
        {0x0080, 0, 0, true, 0x0000},   // the secondary record alone is no extent level
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myFlags);
        const zReplicateParameters parameters(c.myFlags, 6);
        EXPECT_EQ(parameters.GetExtent(), c.myExtent);
        EXPECT_EQ(parameters.GetDepth(), c.myDepth);
        EXPECT_EQ(parameters.IsLive(), c.myLive);
        EXPECT_EQ(parameters.GetFlags(), c.myBack);
    }
}

TEST_F(ItemReplicationTest, RefreshRequestsFollowTheDepthAndWhereTheItemCameFrom)
{
    zItemLocker locker;
    zItem& item = Received(locker, kItem);
    item.SetLastModified(cTimeStamp(1000));
    std::unique_ptr<zItemRequestSM> whole = item.BuildRefreshRequest(0x3FC0, 4);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetClassID(), zItemRequestSM::kClassID);
    EXPECT_EQ(whole->GetFlagWord(), 0x3FC0 | item.GetReplicateFlags());
    EXPECT_EQ(whole->GetRequestCode(), 4);
    EXPECT_TRUE(item.GetLastModified().IsZero());
    std::unique_ptr<zItemRequestSM> update = item.BuildRefreshRequest(0x2FC0, 4);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->GetClassID(), zItemUpdateRequestSM::kClassID);
    item.SetStateFlags(zStorable::kFromService, false);
    EXPECT_EQ(item.BuildRefreshRequest(0x2FC0, 4), nullptr);
    zItemLocker local;
    EXPECT_EQ(Get(local, NewLocalItem()).BuildRefreshRequest(0x3FC0, 4), nullptr);
}

TEST_F(ItemReplicationTest, OpeningRefreshesStationeryAndRefusesMailWaitingToBeSent)
{
    Connect();
    zItemLocker locker;
    zItem& item = Received(locker, kItem);
    item.OpenDefault(0);
    EXPECT_TRUE(myCircuit->mySent.empty());
    ASSERT_EQ(myNotices.GetCount(), 1u);
    EXPECT_EQ(myNotices.Last().myNumber, 13258);   // the viewers cannot open it yet

    item.SetStationery(true);
    item.SetContentKind(0x200);                    // something to refresh
    item.ChangeFlags(zItem::kContent200Held, false);
    item.OpenDefault(0x4);                         // the open flag 0x4 opens at once
    EXPECT_TRUE(myCircuit->mySent.empty());
    item.OpenDefault(0);
    ASSERT_EQ(myCircuit->mySent.size(), 1u);
    EXPECT_EQ(myCircuit->mySent[0].myRequestCode, 6);
    // No waiter stays on the recording circuit to bring the answer: the open comes at once. (Over a
    // real line it comes after the refresh: the end-to-end open says so.)
    EXPECT_EQ(myNotices.GetCount(), 3u);

    item.AppendParentEntry(kMailOutgoingFolderzOID);
    EXPECT_TRUE(item.IsInOutgoingMail());
    item.OpenDefault(0x2);
    EXPECT_EQ(myNotices.Last().myNumber, 13171);
    EXPECT_EQ(myCircuit->mySent.size(), 1u);
}

TEST_F(ItemReplicationTest, AddingToAFolderNowSendsTheAddWithItsPosition)
{
    Connect();
    zItemLocker locker;
    zItem& item = Received(locker, kItem);
    for (uint16_t part : {kSecondaryIndex}) {
        zItemLocker record(kItem, part);
        record.GetPtr()->SetStateFlags(zStorable::kFromService, true);
    }
    ASSERT_EQ(item.GetContentToUpload(), 0);
    // A folder that is not here: the position goes as the caller gave it.
    delete item.SendAddToFolderNow(kFolder, kNullzOID);
    delete item.SendAddToFolderNow(kFolder, kEndPositionzOID);
    ASSERT_EQ(myCircuit->mySent.size(), 2u);
    EXPECT_EQ(myCircuit->mySent[0].GetClassID(), zAddItemToFolderSR::kClassID);
    EXPECT_EQ(TailOf(myCircuit->mySent[0], 10), "01 04 00 00 00 00 05 10 02 00");   // the folder, option 2
    EXPECT_EQ(myCircuit->mySent[1].GetClassID(), zAddItemToFolderAtPositionSR::kClassID);
    EXPECT_EQ(TailOf(myCircuit->mySent[1], 8), "01 00 00 00 00 00 00 00");          // "GLOBALNULLZOID"

    // A local folder is not the service's: nothing goes out.
    EXPECT_EQ(item.SendAddToFolderNow(kArchiveFolderzOID, kNullzOID), nullptr);
    EXPECT_EQ(myCircuit->mySent.size(), 2u);

    // Changed here: the change travels with the add, through an upload that sends the add first.
    item.SetTitle("renamed");
    zWaiter* upload = item.SendAddToFolderNow(kFolder, kNullzOID);
    ASSERT_NE(upload, nullptr);
    ASSERT_EQ(myCircuit->mySent.size(), 3u);
    EXPECT_EQ(myCircuit->mySent[2].GetClassID(), zAddItemToFolderSR::kClassID);
    delete upload;
}

TEST_F(ItemReplicationTest, TheServiceIsToldTheChildAfterWhichTheAddGoesAsTheLocalListHasIt)
{
    const zOID a{0x410u, 4101}, b{0x411u, 4101}, c{0x412u, 4101};
    NewFolder(kFolder);
    struct Case {
        const char* myName;
        std::vector<zOID> myLocalList;   // the stored folder's children when the add is made
        zOID myPosition;
        uint16_t myClass;
        zOID mySentPosition;
    };
    const Case kCases[] = {
        {"no position: the plain add appends", {a, b}, kNullzOID, zAddItemToFolderSR::kClassID, {}},
        {"after a child", {a, b}, a, zAddItemToFolderAtPositionSR::kClassID, a},
        {"the end", {a, b}, kEndPositionzOID, zAddItemToFolderAtPositionSR::kClassID, kGlobalNullzOID},
        {"a position not in the list goes as given", {a, b}, c, zAddItemToFolderAtPositionSR::kClassID, c},
        // Placed locally first: the service learns the place the local list gave it.
        {"placed here first", {kItem, a, b}, kNullzOID, zAddItemToFolderAtPositionSR::kClassID, kNullzOID},
        {"placed here second for a position not in the list", {a, kItem, b}, c,
         zAddItemToFolderAtPositionSR::kClassID, a},
        {"placed here last", {a, b, kItem}, kEndPositionzOID, zAddItemToFolderAtPositionSR::kClassID, b},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.myName);
        {
            zItemLocker folder;
            zFolder& f = Get<zFolder>(folder, kFolder);
            f.ChangeChildList([&](zSimplezOIDList& theList) {
                theList.Clear();
                for (const zOID& id : k.myLocalList)
                    theList.Append(id);
            });
        }
        std::unique_ptr<zAddItemToFolderSR> add = zAddItemToFolderAtPositionSR::MakeAdd(kItem, kFolder, k.myPosition);
        ASSERT_EQ(add->GetClassID(), k.myClass);
        if (auto* at = dynamic_cast<zAddItemToFolderAtPositionSR*>(add.get())) {
            EXPECT_EQ(at->GetPosition(), k.mySentPosition);
        }
    }
}

TEST_F(ItemReplicationTest, DefinitionsGoToTheBookDesignsFolderAndAreAskedFor)
{
    Connect();
    zItemLocker locker;
    zItem& item = Received(locker, kItem);
    {
        zReplicateWaiter waiter(kItem, zReplicateParameters(0x40, 6), 6, nullptr);
        item.FetchDefinitions(waiter);
        EXPECT_TRUE(myCircuit->mySent.empty());   // no design, nothing to fetch
    }
    item.SetDesignID(7);
    zReplicateWaiter waiter(kItem, zReplicateParameters(0x40, 6), 6, nullptr);
    item.FetchDefinitions(waiter);
    item.FetchDefinitions(waiter);   // once per waiter
    const zOID design(7u, uint16_t(4105));
    zItemLocker folder;
    EXPECT_TRUE(Get<zFolder>(folder, kBookDesignsFolderzOID).HasChild(design));
    ASSERT_EQ(myCircuit->mySent.size(), 1u);
    EXPECT_EQ(TailOf(myCircuit->mySent[0], 10), "07 00 00 00 00 00 09 10 C0 02");
    EXPECT_TRUE(waiter.IsWaitingFor(design));
}

TEST_F(ItemReplicationTest, ItemCommandsAnswerWhetherTheyMayBeDoneAndFileIntoSystemFolders)
{
    NewFolder(kArchiveFolderzOID);
    NewFolder(kCustomFolderzOID);
    zItemLocker locker;
    zItem& item = Received(locker, kItem);
    EXPECT_EQ(item.DoItemCommand(109, 1, nullptr), 0);
    EXPECT_EQ(item.DoItemCommand(104, 1, nullptr), 0);   // not connected
    EXPECT_EQ(item.DoItemCommand(106, 1, nullptr), 1);
    EXPECT_EQ(item.DoItemCommand(106, 0, nullptr), 1);
    EXPECT_EQ(item.DoItemCommand(106, 1, nullptr), 0);   // in the archives already
    EXPECT_EQ(item.DoItemCommand(108, 1, nullptr), 1);
    item.DoItemCommand(108, 0, nullptr);
    EXPECT_EQ(item.DoItemCommand(108, 1, nullptr), 0);
    EXPECT_TRUE(item.IsDescendantOf(kCustomFolderzOID, false));
    EXPECT_EQ(item.DoItemCommand(113, 1, nullptr), 0);   // not subscribed
    EXPECT_EQ(item.DoItemCommand(118, 1, nullptr), 1);

    zDomainRulesParameters viewed(1), other(2), opened(4);
    for (zDomainRulesParameters* rules : {&viewed, &other, &opened})
        item.DoItemCommand(119, 0, rules);
    EXPECT_EQ(viewed.myWord, 46);
    EXPECT_EQ(other.myWord, 1);
    EXPECT_EQ(opened.myWord, 0);

    zItemLocker made;
    zItem& fresh = Get(made, NewLocalItem());
    zItemCreationContext::Guard context(zItemCreationContext::Begin(fresh.GetzOID(), kCustomFolderzOID, kNullzOID));
    EXPECT_EQ(fresh.DoItemCommand(106, 1, nullptr), 0);   // still being made
    EXPECT_EQ(fresh.DoItemCommand(108, 1, nullptr), 0);   // local
    EXPECT_EQ(fresh.DoItemCommand(118, 1, nullptr), 0);
}

TEST_F(ItemReplicationTest, ASurrogateLeavesNoSearchRulesAndOtherwiseAnswersAsAnItem)
{
    const zOID id = zItemSurrogate::Create(zItemSurrogate::LinkTo(ServiceID(0x402)));
    zItemLocker locker;
    zItem& surrogate = Get(locker, id);
    zDomainRulesParameters rules(1);
    rules.myWord = 0x40;
    EXPECT_EQ(surrogate.DoItemCommand(119, 0, &rules), 1);
    EXPECT_EQ(rules.myWord, 0);
    EXPECT_EQ(surrogate.DoItemCommand(109, 1, nullptr), 0);
    EXPECT_EQ(surrogate.DoItemCommand(106, 1, nullptr), 0);   // it holds no content
    EXPECT_EQ(surrogate.DoItemCommand(108, 1, nullptr), 1);   // a service item may go to Custom
}

TEST_F(ItemReplicationTest, FilteringKeepsWhatAppliesAndAMarkSparesAnEntryOnce)
{
    zItemLocker locker;
    zItem& item = Received(locker, kItem);
    item.SetModifiable(false);
    cObjectList commands(0, cObjectList::Ownership::Owns);
    auto add = [&](uint16_t theBase, uint16_t theActual, uint16_t theMark) {
        auto* command = new zCmdId(theBase, theActual);
        command->SetThirdWord(theMark);
        commands.Add(command);
    };
    add(516, 0, 0);      // Delete: stays
    add(513, 0, 0);      // Cut: the item is not modifiable
    add(8500, 8500, 0);  // Keep Updated: stays for a service item
    add(8500, 8502, 0);  // ... its variant 2 needs a subscribed item
    add(8503, 0, 0);     // Also Keep Branches Updated: not subscribed
    add(9000, 0, 1);     // marked: spared once
    add(9001, 0, 0);     // unmarked: goes
    add(9002, 0, 2);     // any other mark: stays
    item.FilterCommands(commands);
    std::vector<uint16_t> kept;
    for (cObject* entry : commands)
        kept.push_back(static_cast<zCmdId*>(entry)->GetActual());
    EXPECT_EQ(kept, (std::vector<uint16_t>{516, 8500, 9000, 9002}));
    item.FilterCommands(commands);
    EXPECT_EQ(commands.GetCount(), 3);   // the spared entry goes on the second pass
}

} // namespace
