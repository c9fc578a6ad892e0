// The program against a hostile service over a real socket: folder lists that name the folder
// itself or go round through another folder, and first messages of pods for parts that cannot
// hold a pod or for the null id. The program stays up, its replication ends, what it stores is
// read back after a restart, and the store closes.

#include "items/item.h"
#include "protocol/list_response.h"
#include "protocol/service_message.h"
#include "protocol/status_response.h"
#include "store/linearizer.h"
#include "store/pod.h"
#include "store/pod_reader.h"
#include "store/pod_transfer.h"
#include "tests/e2e/e2e_fixture.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

const zOID kLoop{0x7101u, 4101};    // lists itself and kBack
const zOID kBack{0x7102u, 4101};    // lists kLoop
const zOID kOwner{0x7103u, 4101};   // a stored folder
const zOID kAbsent{0x7104u, 4101};  // in no store

using Bytes = std::vector<uint8_t>;

uint16_t U16At(const Bytes& theBytes, size_t theAt)
{
    return theBytes.size() < theAt + 2 ? 0 : uint16_t(theBytes[theAt] | theBytes[theAt + 1] << 8);
}
void PutU16(Bytes& theBytes, uint16_t theValue) { theBytes.insert(theBytes.end(), {uint8_t(theValue), uint8_t(theValue >> 8)}); }
void PutU32(Bytes& theBytes, uint32_t theValue)
{
    PutU16(theBytes, uint16_t(theValue));
    PutU16(theBytes, uint16_t(theValue >> 16));
}
void PutID(Bytes& theBytes, const zOID& theID) { theBytes.insert(theBytes.end(), theID.GetBytes(), theID.GetBytes() + 8); }
zOID IDAt(const Bytes& theBytes, size_t theAt)
{
    zOID id;
    if (theBytes.size() >= theAt + 8)
        id = zOID::FromHalves(uint32_t(theBytes[theAt] | theBytes[theAt + 1] << 8 | theBytes[theAt + 2] << 16 | theBytes[theAt + 3] << 24),
                              uint32_t(theBytes[theAt + 4] | theBytes[theAt + 5] << 8 | theBytes[theAt + 6] << 16 | theBytes[theAt + 7] << 24));
    return id;
}

// Requests as the program writes them without the priority tag: class id, message number,
// request code, then the item's or the folder's id.
constexpr size_t kRequestIDAt = 6;

// A status answer written from the message's layout: class id, number, 32-bit status, id.
Bytes StatusAnswer(uint16_t theNumber, uint32_t theStatus, const zOID& theID)
{
    Bytes bytes;
    PutU16(bytes, zServiceMessage::kStatusResponseID);
    PutU16(bytes, theNumber);
    PutU32(bytes, theStatus);
    PutID(bytes, theID);
    return bytes;
}

// A first message of a pod: class id, owner, version, part, total size, flags, count, bytes.
Bytes FirstPodMessage(const zOID& theOwner, uint16_t thePart, std::string_view theContent)
{
    Bytes bytes;
    PutU16(bytes, zContentPod::kClassID);
    PutID(bytes, theOwner);
    PutU16(bytes, 0);
    PutU16(bytes, thePart);
    PutU32(bytes, uint32_t(theContent.size()));
    PutU16(bytes, zPod::kDefaultKind);
    PutU16(bytes, uint16_t(theContent.size()));
    bytes.insert(bytes.end(), theContent.begin(), theContent.end());
    return bytes;
}

// Answers made by the program's own classes before the service's thread starts; the service
// writes the request's number into them.
Bytes Linearized(zServiceMessage& theMessage)
{
    zLinearizer out(0, zLinearizer::WireForm);
    theMessage.Linearize(out);
    return Bytes(out.GetBuffer(), out.GetBuffer() + out.GetLength());
}
Bytes ListAnswer(const zOID& theFolder, const std::vector<zOID>& theChildren)
{
    zListContentsSM answer(theFolder, 46, 1);
    answer.SetTime(cTimeStamp::Now());
    for (const zOID& child : theChildren)
        answer.GetIDs().Append(child);
    return Linearized(answer);
}
Bytes Numbered(Bytes theAnswer, uint16_t theNumber)
{
    theAnswer[2] = uint8_t(theNumber);
    theAnswer[3] = uint8_t(theNumber >> 8);
    return theAnswer;
}

class HostileServiceTest : public EndToEndTest {
protected:
    // What the service answers to one request's bytes: the payloads it sends back on the channel.
    using Answers = std::function<std::vector<Bytes>(const Bytes&)>;

    // The service's side: logs in, opens and closes every channel asked for, and answers each
    // message with theAnswers, until the client's BYE or the end of the line. What theAnswers
    // leave unanswered of the Task List's Check Mail is answered as by a service without mail.
    cScriptedPeer& HostilePeer(Answers theAnswers)
    {
        return Peer([theAnswers = std::move(theAnswers)](cScriptedPeer::cSide& s) {
            if (!s.Login())
                return;
            while (std::optional<cCommFrame> frame = s.Receive(60000)) {
                if (frame->myType == cCommFrame::Open)
                    s.Send(cCommFrame::Opened, frame->myChannel, Bytes{0, 0});
                else if (frame->myType == cCommFrame::Close)
                    s.Send(cCommFrame::Closed, frame->myChannel);
                else if (frame->myType == cCommFrame::Bye)
                    return;
                else if (frame->myType == cCommFrame::Data) {
                    const std::vector<Bytes> answers = theAnswers(frame->myPayload);
                    if (answers.empty())
                        AnswerAsAnEmptyService(s, *frame);
                    for (const Bytes& answer : answers)
                        s.Send(cCommFrame::Data, frame->myChannel, answer);
                }
            }
        });
    }

    // Starts the program against thePeer, in the same home each time, and connects.
    void StartAgainst(cScriptedPeer& thePeer)
    {
        myClosesLogin = true;
        StartWith(ServiceProfile(thePeer.GetPort()));
        myCodes.clear();
        Connect();
        ASSERT_TRUE(EventuallyTold());
        ASSERT_EQ(myCodes.front(), zzKesApp::ID_CMD_CONNECTED) << Notices();
        ASSERT_TRUE(Eventually(IsHomeCircuitArmed));
    }

    // A folder of the service in the store, never listed.
    static void StoreServiceFolder(const zOID& theID)
    {
        zFolder::CreateWithzOID(zItem::Secondary::With, theID);
        zItemLocker locker(theID);
        auto* folder = locker.GetPtrAs<zFolder>();
        ASSERT_NE(folder, nullptr);
        folder->SetStateFlags(zStorable::kFromService, true);
        folder->SetStateFlags(zStorable::kChanged, true);
    }
};

// The lists the service gives, and the list requests it was sent, per folder; the stored copy of
// every folder it lists is up to date.
struct cLists {
    std::map<zOID, Bytes> myAnswers;
    std::mutex myMutex;
    std::map<zOID, int> myAsked;

    std::vector<Bytes> Answer(const Bytes& theRequest)
    {
        const uint16_t number = U16At(theRequest, 2);
        const zOID id = IDAt(theRequest, kRequestIDAt);
        switch (U16At(theRequest, 0)) {
        case zServiceMessage::kListRequestID:
        case zServiceMessage::kListDeltaRequestID: {
            auto found = myAnswers.find(id);
            if (found == myAnswers.end())
                return {StatusAnswer(number, zStatusResponseSM::kNonexistentFolder, id)};
            {
                std::lock_guard lock(myMutex);
                ++myAsked[id];
            }
            return {Numbered(found->second, number)};
        }
        case zServiceMessage::kItemRequestID:
        case zServiceMessage::kItemUpdateRequestID:
            return {StatusAnswer(number, myAnswers.count(id) ? zStatusResponseSM::kUpToDate : zStatusResponseSM::kNonexistentItem, id)};
        default:
            return {};
        }
    }
    int Asked(const zOID& theFolder)
    {
        std::lock_guard lock(myMutex);
        return myAsked[theFolder];
    }
};

TEST_F(HostileServiceTest, AFolderListingItselfOrGoingRoundThroughAnotherEndsItsReplicationAndIsReadBack)
{
    auto lists = std::make_shared<cLists>();
    lists->myAnswers[kLoop] = ListAnswer(kLoop, {kLoop, kBack});
    lists->myAnswers[kBack] = ListAnswer(kBack, {kLoop});
    cScriptedPeer& first = HostilePeer([lists](const Bytes& theRequest) { return lists->Answer(theRequest); });
    StartAgainst(first);
    StoreServiceFolder(kLoop);
    StoreServiceFolder(kBack);

    ASSERT_NE(Fetch(kLoop), 0xFFFF) << "the replication never ended";
    EXPECT_EQ(ChildrenOf(kLoop), (std::vector<zOID>{kLoop, kBack}));
    EXPECT_EQ(ChildrenOf(kBack), std::vector<zOID>{kLoop});
    EXPECT_TRUE(IsHomeCircuitArmed());
    // Each list once: the walk does not go round the circle, neither here nor through the line.
    EXPECT_EQ(lists->Asked(kLoop), 1);
    EXPECT_EQ(lists->Asked(kBack), 1);

    // The circle is in the store now; a later connection walks it again from there.
    StopClient();
    cScriptedPeer& second = HostilePeer([lists](const Bytes& theRequest) { return lists->Answer(theRequest); });
    StartAgainst(second);
    EXPECT_EQ(ChildrenOf(kLoop), (std::vector<zOID>{kLoop, kBack}));
    ASSERT_NE(Fetch(kBack), 0xFFFF) << "the replication never ended";
    EXPECT_EQ(ChildrenOf(kBack), std::vector<zOID>{kLoop});
    EXPECT_TRUE(IsHomeCircuitArmed());
    EXPECT_EQ(lists->Asked(kLoop), 2);
    EXPECT_EQ(lists->Asked(kBack), 2);
}

TEST_F(HostileServiceTest, FirstMessagesForPartsThatCannotHoldAPodAreRefusedAndTheStoreStillCloses)
{
    // Asked for an item it does not have, the service sends first messages of pods at the
    // record's and the secondary's parts and under the null id, then a sound one for an item
    // nobody asked for, then its answer.
    cScriptedPeer& peer = HostilePeer([](const Bytes& theRequest) -> std::vector<Bytes> {
        const uint16_t number = U16At(theRequest, 2);
        if (U16At(theRequest, 0) != zServiceMessage::kItemRequestID)
            return {StatusAnswer(number, zStatusResponseSM::kSuccess, IDAt(theRequest, kRequestIDAt))};
        return {FirstPodMessage(kAbsent, kPrimaryIndex, "record"),   FirstPodMessage(kAbsent, kSecondaryIndex, "second"),
                FirstPodMessage(kOwner, kPrimaryIndex, "record"),    FirstPodMessage(kOwner, kSecondaryIndex, "second"),
                FirstPodMessage(zOID(), kFirstPodIndex, "nobody's"), FirstPodMessage(kOwner, kFirstPodIndex, "sound"),
                StatusAnswer(number, zStatusResponseSM::kNonexistentItem, kAbsent)};
    });
    StartAgainst(peer);
    StoreServiceFolder(kOwner);
    {
        zItemLocker locker(kOwner);
        auto* owner = locker.GetPtrAs<zItem>();
        ASSERT_NE(owner, nullptr);
        owner->SetTitle("Kept as it was");
        owner->SetStateFlags(zStorable::kChanged, true);
    }
    ASSERT_NE(Fetch(kAbsent), 0xFFFF) << "the answer never came";
    EXPECT_FALSE(IsStored(kOwner, kFirstPodIndex)) << "a pod nobody asked for is dropped";

    // Closing the store writes everything back: a pod that is its own owner would hang it here.
    StopClient();
    StartWith(ServiceProfile(peer.GetPort()));
    for (uint16_t part : {kPrimaryIndex, kSecondaryIndex})
        EXPECT_FALSE(IsStored(kAbsent, part)) << part;
    EXPECT_FALSE(IsStored(zOID(), kFirstPodIndex));
    {
        zItemLocker locker(kOwner);
        auto* owner = locker.GetPtrAs<zItem>();
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->GetTitle().View(), "Kept as it was");
    }
    {
        zItemLocker locker(kOwner, kSecondaryIndex);
        ASSERT_NE(locker.GetPtr(), nullptr);
        EXPECT_EQ(zPod::From(locker.GetPtr()), nullptr) << "the secondary is no pod";
    }
    EXPECT_FALSE(IsStored(kOwner, kFirstPodIndex));
}

} // namespace
