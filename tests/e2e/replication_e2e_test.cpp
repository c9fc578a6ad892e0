// Fetching and sending through the channel, the real client against the real local service: a
// folder's list and its children come into the store and are read back after a restart without a
// request; a new item goes up with its file pod, and a fresh store then fetches it with its
// secondary record and pod; a change on the service is fetched as a delta of the folder's list;
// and the failures: the line dropped in the middle of a pod, a refused channel, a catalog the
// service does not know.

#include "documents/article.h"
#include "platform/frame/frame_log.h"
#include "protocol/circuit_keeper.h"
#include "protocol/circuit_manager.h"
#include "protocol/folder_request.h"
#include "protocol/item_request.h"
#include "protocol/list_request.h"
#include "protocol/status_response.h"
#include "store/object_store.h"
#include "store/oid_translator.h"
#include "store/pod.h"
#include "store/pod_info.h"
#include "store/pod_reader.h"
#include "store/pod_writer.h"
#include "platform/frame/frame_log.h"
#include "tests/e2e/e2e_fixture.h"

#include <algorithm>
#include <filesystem>

namespace {

const std::map<std::string, std::string> kTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-news/folder.txt", "Title: News\nAccess: contribute\n"},
    {"top/10-news/10-storms.article", "Title: Spring Storms\n\nRain all week.\n"},
    {"top/10-news/20-rail.article", "Title: Light Rail\n\nThe line opens.\n"},
    {"top/30-uploads/folder.txt", "Title: New Uploads\nAccess: contribute\n"},
    {"top/40-premium.article", "Title: Market Outlook\nSurcharge: 20\n\nThe figures.\n"},
};

class ReplicationEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(kTree);
    }

    static std::string TitleOf(const zOID& theID)
    {
        zItemLocker locker(theID);
        auto* item = locker.GetPtrAs<zItem>();
        return item ? std::string(item->GetTitle().View()) : "<absent>";
    }

    // Uploads theItem into theFolder and runs the loop until the service has answered the group.
    bool Upload(const zOID& theItem, const zOID& theFolder)
    {
        {
            zItemLocker locker(theItem);
            auto* item = locker.GetPtrAs<zItem>();
            if (!item || !item->SendAddToFolderNow(theFolder, kNullzOID))
                return false;
        }
        return Eventually([&] {
            zItemLocker locker(Permanent(theItem));
            auto* item = locker.GetPtrAs<zItem>();
            return item && item->HasState(zStorable::kFromService);
        });
    }

    // An editor of the service, who may put a document into any folder open to contributions.
    void StartEditor() { StartClient(true, "host", "host-pw"); }

    std::map<std::string, zOID> myIDs;
};

TEST_F(ReplicationEndToEndTest, AFolderAndItsChildrenComeIntoTheStoreAndAreReadBackAfterARestart)
{
    StartService();
    StartClient();
    const zOID news = myIDs.at("top/10-news");
    const zOID storms = myIDs.at("top/10-news/10-storms.article");
    const zOID rail = myIDs.at("top/10-news/20-rail.article");
    const uint64_t mark = myService.TraceMark();
    EXPECT_EQ(Fetch(news), 0);
    EXPECT_EQ(RequestsSince(mark, zListRequestSM::kClassID), 1u);
    EXPECT_EQ(ChildrenOf(news), (std::vector<zOID>{storms, rail}));
    for (const zOID& child : {storms, rail}) {
        EXPECT_TRUE(IsStored(child));
        EXPECT_TRUE(IsStored(child, kSecondaryIndex));
    }
    EXPECT_EQ(TitleOf(storms), "Spring Storms");
    {
        zItemLocker locker(news);
        auto* folder = locker.GetPtrAs<zFolder>();
        ASSERT_NE(folder, nullptr);
        EXPECT_TRUE(folder->IsListKnown());
        EXPECT_TRUE(folder->IsContentHeld());
    }

    // Off line after a restart: all of it is read from the store.
    StopClient();
    const uint64_t restart = myService.TraceMark();
    StartClient(false);
    EXPECT_FALSE(IsConnected());
    EXPECT_EQ(ChildrenOf(news), (std::vector<zOID>{storms, rail}));
    EXPECT_EQ(TitleOf(rail), "Light Rail");
    EXPECT_TRUE(IsStored(storms, kSecondaryIndex));
    EXPECT_TRUE(myService.TraceSince(restart).empty());
}

// A folder listed in this connection is not asked for again; the next connection asks for its
// update once.
TEST_F(ReplicationEndToEndTest, AFolderListedInThisConnectionIsNotAskedForAgain)
{
    StartService();
    StartClient();
    const zOID news = myIDs.at("top/10-news");
    ASSERT_EQ(Fetch(news), 0);
    for (uint16_t flags : {uint16_t(0x2FC0), uint16_t(0x1FC0), uint16_t(0x0FC0)}) {
        SCOPED_TRACE(flags);
        const uint64_t mark = myService.TraceMark();
        EXPECT_EQ(Fetch(news, flags), 0);
        EXPECT_EQ(RequestsSince(mark, zItemUpdateRequestSM::kClassID), 0u);
        EXPECT_EQ(RequestsSince(mark, zItemRequestSM::kClassID), 0u);
    }

    StopClient();
    StartClient();
    const uint64_t mark = myService.TraceMark();
    EXPECT_EQ(Fetch(news, 0x1FC0), 0);
    EXPECT_EQ(RequestsSince(mark, zItemUpdateRequestSM::kClassID), 1u) << "a new connection brings it up to date";
    const uint64_t again = myService.TraceMark();
    EXPECT_EQ(Fetch(news, 0x1FC0), 0);
    EXPECT_EQ(RequestsSince(again, zItemUpdateRequestSM::kClassID), 0u);
}

// Content that arrives for a kept-updated item makes it unread again.
TEST_F(ReplicationEndToEndTest, NewContentMakesAKeptUpdatedItemUnreadAfterARestartToo)
{
    StartService();
    StartClient();
    const zOID storms = myIDs.at("top/10-news/10-storms.article");
    ASSERT_EQ(Fetch(storms, 0x00C0), 0);   // the record and the secondary record only
    {
        zItemLocker locker(storms);
        auto* item = locker.GetPtrAs<zItem>();
        ASSERT_NE(item, nullptr);
        ASSERT_FALSE(item->IsContentHeld());
        item->SetExplicitProtection(true, false);
        item->SetRead(true);
        ASSERT_FALSE(item->IsUnread());
    }
    ASSERT_EQ(Fetch(storms), 0);
    for (bool isRestarted : {false, true}) {
        SCOPED_TRACE(isRestarted ? "after a restart" : "at once");
        if (isRestarted) {
            StopClient();
            StartClient(false);
        }
        zItemLocker locker(storms);
        auto* item = locker.GetPtrAs<zItem>();
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->IsContentHeld());
        EXPECT_TRUE(item->IsUnread());
    }
}

TEST_F(ReplicationEndToEndTest, ANewItemGoesUpWithItsFilePodAndAFreshStoreFetchesItBack)
{
    StartService();
    StartEditor();
    const zOID uploads = myIDs.at("top/30-uploads");
    const std::string content = Pattern(5000);
    const zOID made = NewArticleWithFile(content);
    const uint64_t mark = myService.TraceMark();
    ASSERT_TRUE(Upload(made, uploads)) << myService.ReadLog();
    const zOID item = Permanent(made);
    EXPECT_EQ(item.GetKind(), zOID::kServiceKind);
    EXPECT_TRUE(myService.WaitForTrace(mark, "end of group: 0", ClientTurn()));

    // Another store asks the service, which holds the item now.
    StopClient();
    ForgetStore();
    StartClient();
    EXPECT_FALSE(IsStored(item));
    EXPECT_EQ(Fetch(uploads), 0);
    const std::vector<zOID> children = ChildrenOf(uploads);
    EXPECT_NE(std::find(children.begin(), children.end(), item), children.end());
    EXPECT_EQ(TitleOf(item), "Field notes");
    EXPECT_TRUE(IsStored(item, kSecondaryIndex));
    ASSERT_TRUE(IsStored(item, kFirstPodIndex));
    {
        zItemLocker locker(item, kFirstPodIndex);
        auto* pod = locker.GetPtrAs<zPod>();
        ASSERT_NE(pod, nullptr);
        EXPECT_EQ(pod->GetFlags() & zPod::kIncomplete, 0);
    }
    EXPECT_TRUE(PodContent(item, kFirstPodIndex) == content) << "the pod's content as uploaded";
}

TEST_F(ReplicationEndToEndTest, AChangeOnTheServiceIsFetchedAsADeltaOfTheFoldersList)
{
    StartService();
    StartEditor();
    const zOID news = myIDs.at("top/10-news");
    ASSERT_EQ(Fetch(news), 0);
    // The change: a new child on the service's side, which this store's list does not have.
    const zOID made = NewArticleWithFile("x");
    ASSERT_TRUE(Upload(made, news));
    const zOID added = Permanent(made);
    EXPECT_EQ(ChildrenOf(news).size(), 2u);

    // The next session asks for the changes since the list's date.
    StopClient();
    StartClient();
    const uint64_t mark = myService.TraceMark();
    EXPECT_EQ(Fetch(news), 0);
    EXPECT_EQ(RequestsSince(mark, zListDeltaRequestSR::kClassID), 1u);
    EXPECT_EQ(RequestsSince(mark, zListRequestSM::kClassID), 0u);
    const std::vector<zOID> children = ChildrenOf(news);
    EXPECT_EQ(children.size(), 3u);
    EXPECT_NE(std::find(children.begin(), children.end(), added), children.end());
}

TEST_F(ReplicationEndToEndTest, AnItemPlacedFirstHereIsAddedFirstOnTheService)
{
    StartService();
    StartEditor();
    const zOID news = myIDs.at("top/10-news");
    const zOID storms = myIDs.at("top/10-news/10-storms.article");
    const zOID rail = myIDs.at("top/10-news/20-rail.article");
    const zOID premium = myIDs.at("top/40-premium.article");
    ASSERT_EQ(Fetch(news), 0);
    Fetch(premium);   // its record is enough here
    ASSERT_TRUE(IsStored(premium));
    {
        zItemLocker folder(news);
        ASSERT_TRUE(folder.GetPtrAs<zFolder>()->AddChild(premium, kNullzOID));
    }
    ASSERT_EQ(ChildrenOf(news), (std::vector<zOID>{premium, storms, rail}));
    const uint64_t mark = myService.TraceMark();
    {
        zItemLocker locker(premium);
        ASSERT_NE(locker.GetPtrAs<zItem>()->SendAddToFolderNow(news, kNullzOID), nullptr);
    }
    ASSERT_TRUE(Eventually([&] { return RequestsSince(mark, zAddItemToFolderAtPositionSR::kClassID) == 1; }));

    // A store that knows nothing of it gets the service's order.
    StopClient();
    ForgetStore();
    StartClient();
    EXPECT_EQ(Fetch(news), 0);
    EXPECT_EQ(ChildrenOf(news), (std::vector<zOID>{premium, storms, rail}));
}

TEST_F(ReplicationEndToEndTest, ALineDroppedInTheMiddleOfAPodLeavesNoPodThatCountsAsCompleteAndTheNextFetchCompletesIt)
{
    // The item record, its secondary record and the pod's first message come before the parts.
    struct Case {
        const char* what;
        size_t mySize;
        int myMessagesBeforeTheDrop;
    };
    const Case kCases[] = {
        {"after the pod's first message", 5000, 3},
        // 50 parts: one 64 KB run of the receive is in the file, the rest was still gathered.
        {"in the middle of a 200 KB pod", 200 * 1024, 3 + 50},
    };
    StartService();
    StartEditor();
    std::vector<std::pair<zOID, std::string>> items;
    for (const Case& c : kCases) {
        const std::string content = Pattern(c.mySize);
        const zOID made = NewArticleWithFile(content);
        ASSERT_TRUE(Upload(made, myIDs.at("top/30-uploads")));
        items.emplace_back(Permanent(made), content);
    }
    StopClient();
    for (size_t i = 0; i < std::size(kCases); ++i) {
        SCOPED_TRACE(kCases[i].what);
        const zOID item = items[i].first;
        ForgetStore();
        StartClient();
        ASSERT_EQ(myService.Control("drop after " + std::to_string(kCases[i].myMessagesBeforeTheDrop) + " msgs").back(), "ok");
        EXPECT_EQ(Fetch(item), zStatusResponseSM::kCircuitAborted);
        // Neither now nor after a restart does the pod count as complete, nor the item's content as
        // held.
        for (bool isRestarted : {false, true}) {
            SCOPED_TRACE(isRestarted ? "after a restart" : "at once");
            if (isRestarted) {
                StopClient();
                ASSERT_EQ(myService.Stop(), 0);
                StartService();
                StartClient(false);
            }
            {
                zItemLocker locker(item, kFirstPodIndex);
                if (auto* pod = locker.GetPtrAs<zPod>()) {
                    EXPECT_NE(pod->GetFlags() & zPod::kIncomplete, 0);
                }
            }
            zItemLocker owner(item);
            if (auto* stored = owner.GetPtrAs<zItem>()) {
                EXPECT_NE(stored->GetMissingContent(0x0FC0), 0) << "the item must not count its content as held";
            }
        }

        // The next session (the service started again, without the fault) fetches the pod anew over
        // the half-written one.
        StopClient();
        StartClient();
        EXPECT_EQ(Fetch(item), 0);
        {
            zItemLocker pod(item, kFirstPodIndex);
            ASSERT_NE(pod.GetPtrAs<zPod>(), nullptr);
            EXPECT_EQ(pod.GetPtrAs<zPod>()->GetFlags() & zPod::kIncomplete, 0);
        }
        EXPECT_TRUE(PodContent(item, kFirstPodIndex) == items[i].second) << "the pod's content as uploaded";
        StopClient();
    }
}

// A further part of a pod, as the service sends it: class 1124, the owner, version, part, offset,
// count and the bytes, as contiguous hex for the service's raw command.
std::string PodPartHex(const zOID& theOwner, uint16_t thePart, uint32_t theOffset, std::string_view theBytes)
{
    std::vector<uint8_t> bytes{0x64, 0x04};
    bytes.insert(bytes.end(), theOwner.GetBytes(), theOwner.GetBytes() + 8);
    for (uint32_t value : {0u, uint32_t(thePart)})
        bytes.insert(bytes.end(), {uint8_t(value), uint8_t(value >> 8)});
    bytes.insert(bytes.end(), {uint8_t(theOffset), uint8_t(theOffset >> 8), uint8_t(theOffset >> 16), uint8_t(theOffset >> 24)});
    bytes.insert(bytes.end(), {uint8_t(theBytes.size()), uint8_t(theBytes.size() >> 8)});
    bytes.insert(bytes.end(), theBytes.begin(), theBytes.end());
    std::string hex;
    for (uint8_t b : bytes) {
        static const char kDigits[] = "0123456789abcdef";
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

zCircuitKeeper* HomeCircuit()
{
    zCircuitManager* manager = zCircuitManager::Get();
    return manager ? manager->FindCircuitByIDAny(4101, true) : nullptr;
}

// Parts go straight to a pod only while its receive, begun by its first message on the circuit,
// goes on: a part for a pod that never began arriving, or whose receive has ended, is traced and
// dropped and changes nothing.
TEST_F(ReplicationEndToEndTest, APodPartThatNoReceiveAwaitsIsTracedAndDropped)
{
    StartService();
    StartEditor();
    const std::string content = Pattern(5000);
    const zOID made = NewArticleWithFile(content);
    ASSERT_TRUE(Upload(made, myIDs.at("top/30-uploads")));
    const zOID fetched = Permanent(made);
    StopClient();
    ForgetStore();
    StartClient();
    ASSERT_EQ(Fetch(fetched), 0);

    const zOID unknown{0x00ABCDEFu, 4101};
    const std::string kind = "comm queue: pod part not arriving";
    for (const zOID& owner : {unknown, fetched}) {
        SCOPED_TRACE(owner == unknown ? "a pod that never began arriving" : "a pod that arrived whole");
        const uint32_t countBefore = GetFrameLog()->GetFoldedCount(kind);
        ASSERT_EQ(myService.Control("raw 4101 " + PodPartHex(owner, kFirstPodIndex, 0, "overwritten")).back(), "ok");
        const std::string trace = "part at 0 of pod " + std::to_string(kFirstPodIndex) + " of " +
                                  std::string(owner.FormatHex().View()) + ", which is not arriving on this circuit: dropped";
        // The first line of the kind is written, the next one within the minute counted.
        EXPECT_TRUE(Eventually([&] {
            return myHome.ReadFile("ov1.log").find(trace) != std::string::npos || GetFrameLog()->GetFoldedCount(kind) > countBefore;
        }));
    }
    EXPECT_NE(myHome.ReadFile("ov1.log").find(std::string(unknown.FormatHex().View()) + ", which is not arriving"), std::string::npos);
    EXPECT_FALSE(IsStored(unknown, kFirstPodIndex));
    EXPECT_TRUE(PodContent(fetched, kFirstPodIndex) == content) << "the pod's content as uploaded";
    // The session goes on.
    EXPECT_EQ(Fetch(myIDs.at("top/10-news/10-storms.article")), 0);
}

// The waiter of a fetch goes while its pod arrives: the pod's parts go on into the store without
// it, nobody is told, nothing is left behind (the sanitizer build checks for leaks), and the next
// fetch brings the pod whole.
TEST_F(ReplicationEndToEndTest, AWaiterThatGoesInTheMiddleOfAPodLeavesNothingBehind)
{
    StartService();
    StartEditor();
    const std::string content = Pattern(200 * 1024);
    const zOID made = NewArticleWithFile(content);
    ASSERT_TRUE(Upload(made, myIDs.at("top/30-uploads")));
    const zOID item = Permanent(made);
    StopClient();
    for (const bool isDeleted : {false, true}) {
        SCOPED_TRACE(isDeleted ? "the waiter is deleted" : "the window that asked goes");
        ForgetStore();
        StartClient();
        // Slow enough that the pod is still arriving when the waiter goes.
        ASSERT_EQ(myService.Control("throttle 400000").back(), "ok");
        uint16_t status = 0;
        zReplicateWaiter* waiter = zReplicateWaiter::StartFor(item, zReplicateParameters(0x2FC0, 6), 6, status);
        ASSERT_NE(waiter, nullptr);
        myFetchStatus = 0xFFFF;
        waiter->AddBureaucratNotifyee(&myWatcher, kFetchDone, 1);
        ASSERT_TRUE(Eventually([&] { return HomeCircuit() && HomeCircuit()->GetArrivingPodCount() == 1; }));
        if (isDeleted)
            delete waiter;
        else
            zCircuitManager::Get()->ForgetBureaucrat(&myWatcher);
        ASSERT_EQ(myService.Control("throttle 0").back(), "ok");
        EXPECT_TRUE(Eventually([&] { return zReplicateWaiter::GetLiveCount() == 0; }));
        EXPECT_EQ(myFetchStatus, 0xFFFF) << "nobody is told";
        EXPECT_TRUE(IsConnected());

        EXPECT_EQ(Fetch(item), 0);
        EXPECT_TRUE(PodContent(item, kFirstPodIndex) == content) << "the pod's content as uploaded";
        EXPECT_EQ(HomeCircuit()->GetArrivingPodCount(), 0u);
        StopClient();
    }
}

TEST_F(ReplicationEndToEndTest, ACatalogTheServiceDoesNotKnowIsReportedAndEndsTheFetch)
{
    StartService();
    StartClient();
    ASSERT_EQ(myService.Control("map 4200 0").back(), "ok");
    EXPECT_EQ(Fetch(zOID(0x777u, uint16_t(4200))), zStatusResponseSM::kCircuitAborted);
    EXPECT_TRUE(std::any_of(myRecorder->GetRecords().begin(), myRecorder->GetRecords().end(),
                            [](const cLogPresenter::Record& r) { return r.myNumber == 13298; }));
    EXPECT_TRUE(IsConnected());
}

// The failures below come through the client's own road: the service's answer (or its silence)
// reaches the waiter, which records the status its notifyees read.
class FetchFailureEndToEndTest : public ReplicationEndToEndTest {
protected:
    // An item of a catalog that the service is made to serve on the query circuit, 4115, a
    // circuit of its own beside the home circuit.
    static constexpr uint16_t kOtherCatalog = 4200;
    const zOID myElsewhere{0x777u, kOtherCatalog};

    void TearDown() override
    {
        ReplicationEndToEndTest::TearDown();
        zCircuitManager::SetClock({});
    }
    void MapOtherCatalog() { ASSERT_EQ(myService.Control("map 4200 4115").back(), "ok"); }
    // The circuits' time-outs run on this clock from here on.
    void TakeClock()
    {
        myNow = cTimeStamp::Now();
        zCircuitManager::SetClock([this] { return myNow; });
    }

    cTimeStamp myNow;
};

TEST_F(FetchFailureEndToEndTest, AFailureStatusEndsTheFetchAtOnceWithThatStatus)
{
    StartService();
    StartClient();
    const zOID storms = myIDs.at("top/10-news/10-storms.article");
    const zOID news = myIDs.at("top/10-news");
    struct Case {
        const char* myName;
        zOID myItem;
        uint16_t myClassID;
        uint16_t myStatus;
    };
    const Case kCases[] = {
        {"the item request: no such item", storms, zItemRequestSM::kClassID, 14},
        {"the item request: invalid", storms, zItemRequestSM::kClassID, 38},
        {"the item request: not supported", storms, zItemRequestSM::kClassID, 39},
        {"the folder's list: no such folder", news, zListRequestSM::kClassID, 15},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.myName);
        const std::string fault = "status " + std::to_string(k.myClassID) + " " + std::to_string(k.myStatus) + " once";
        ASSERT_EQ(myService.Control(fault).back(), "ok");
        // Answered at once: the loop is never run up to a time-out for it.
        EXPECT_EQ(Fetch(k.myItem), k.myStatus);
        EXPECT_EQ(zReplicateWaiter::GetLiveCount(), 0);
    }
    EXPECT_TRUE(IsConnected());
}

TEST_F(FetchFailureEndToEndTest, ARefusedChannelFailsTheFetchAndLeavesTheSessionUp)
{
    StartService();
    StartClient();
    MapOtherCatalog();
    ASSERT_EQ(myService.Control("open refuse 4115").back(), "ok");
    EXPECT_EQ(Fetch(myElsewhere), zStatusResponseSM::kCircuitAborted);
    EXPECT_FALSE(IsStored(myElsewhere));
    EXPECT_TRUE(IsConnected());
    // The home circuit still serves.
    EXPECT_EQ(Fetch(myIDs.at("top/10-news/20-rail.article")), 0);
}

TEST_F(FetchFailureEndToEndTest, AStalledAnswerEndsTheFetchWhenItsCircuitTimesOut)
{
    StartService();
    StartClient();
    TakeClock();
    MapOtherCatalog();
    ASSERT_EQ(myService.Control("stall 4115").back(), "ok");
    const uint64_t mark = myService.TraceMark();
    uint16_t status = 0;
    zReplicateWaiter* waiter = zReplicateWaiter::StartFor(myElsewhere, zReplicateParameters(0x2FC0, 6), 6, status);
    ASSERT_NE(waiter, nullptr);
    myFetchStatus = 0xFFFF;
    waiter->AddBureaucratNotifyee(&myWatcher, kFetchDone, 1);
    ASSERT_TRUE(Eventually([&] {
        for (const std::string& line : myService.TraceSince(mark))
            if (line.find("stalled:") != std::string::npos)
                return true;
        return false;
    }));
    // The request's write has finished: from here on nothing happens on the circuit.
    ASSERT_TRUE(Eventually([&] { return !waiter->GetCircuit()->HasFlag(zCircuitKeeper::kWriting); }));
    // Just short of the circuit's time-out the fetch still waits.
    myNow.AddSeconds(600);
    zCircuitManager::Get()->Tick();
    myDriver->RunUntilIdle();
    EXPECT_EQ(zReplicateWaiter::GetLiveCount(), 1);
    myNow.AddSeconds(1);
    zCircuitManager::Get()->Tick();
    EXPECT_TRUE(Eventually([&] { return zReplicateWaiter::GetLiveCount() == 0; }));
    EXPECT_EQ(myFetchStatus, zStatusResponseSM::kCircuitAborted);
}

TEST_F(FetchFailureEndToEndTest, ContentWithheldForItsSurchargeEndsTheFetchAsIncomplete)
{
    StartService();
    StartClient();
    const zOID premium = myIDs.at("top/40-premium.article");
    // Without the surcharge accepted the service sends the record and says that nothing more
    // comes: the fetch ends there, as incomplete.
    EXPECT_EQ(Fetch(premium), zStatusResponseSM::kIncompleteArrival);
    EXPECT_TRUE(IsStored(premium));
    EXPECT_FALSE(IsStored(premium, kSecondaryIndex));
    EXPECT_EQ(zReplicateWaiter::GetLiveCount(), 0);
}

TEST_F(FetchFailureEndToEndTest, AnAnswerAfterItsWindowWentTellsNobodyAndLeavesNoWaiter)
{
    StartService();
    StartClient();
    const zOID rail = myIDs.at("top/10-news/20-rail.article");
    uint16_t status = 0;
    zReplicateWaiter* waiter = zReplicateWaiter::StartFor(rail, zReplicateParameters(0x2FC0, 6), 6, status);
    ASSERT_NE(waiter, nullptr);
    myFetchStatus = 0xFFFF;
    waiter->AddBureaucratNotifyee(&myWatcher, kFetchDone, 1);
    // The window that asked goes before any answer is read.
    zCircuitManager::Get()->ForgetBureaucrat(&myWatcher);
    EXPECT_TRUE(Eventually([&] { return zReplicateWaiter::GetLiveCount() == 0; }));
    EXPECT_EQ(myFetchStatus, 0xFFFF) << "nobody is told";
    EXPECT_TRUE(IsConnected());
}

// A class of the service's that this program does not have yet is refused by name, not read as
// something else; nothing is stored, and the session goes on.
TEST_F(FetchFailureEndToEndTest, AnItemOfAClassNobodyRegistersIsRefusedByItsId)
{
    StartService();
    StartClient();
    const struct {
        const char* myHex;
        const char* myTrace;
    } kCases[] = {
        {"e7030000000000000000", "no class is registered under class id 999"},
        {"76000000000000000000", "class id 118 (a query manager) cannot be read: this program does not have that class yet"},
        {"14080500000000000000", "class id 2068 (a query result) cannot be read: this program does not have that class yet"},
    };
    // The first line of the kind is written, the next ones within the minute counted.
    const std::string kind = "comm queue: message dropped";
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.myHex);
        const uint32_t countBefore = GetFrameLog()->GetFoldedCount(kind);
        ASSERT_EQ(myService.Control(std::string("raw 4101 ") + c.myHex).back(), "ok");
        EXPECT_TRUE(Eventually([&] {
            return myHome.ReadFile("ov1.log").find(c.myTrace) != std::string::npos || GetFrameLog()->GetFoldedCount(kind) > countBefore;
        })) << myHome.ReadFile("ov1.log");
    }
    EXPECT_NE(myHome.ReadFile("ov1.log").find(kCases[0].myTrace), std::string::npos);
    EXPECT_EQ(Fetch(myIDs.at("top/10-news/10-storms.article")), 0);
}

TEST_F(FetchFailureEndToEndTest, AStatusForARequestNobodyMadeIsTracedAndDropped)
{
    StartService();
    StartClient();
    // Status 14 for #30583, which the client never sent.
    ASSERT_EQ(myService.Control("raw 4101 270877770e0000000000000000000000").back(), "ok");
    const std::string trace = "status 14 for #30583, which nothing awaits: dropped";
    EXPECT_TRUE(Eventually([&] { return myHome.ReadFile("ov1.log").find(trace) != std::string::npos; }));
    // The session goes on.
    EXPECT_EQ(Fetch(myIDs.at("top/10-news/10-storms.article")), 0);
}

}   // namespace
