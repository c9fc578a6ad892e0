// Upload groups, pods and surcharges as the service sees them on the wire: the client's upload
// sequences (an add that waits for the commit, the item record, its secondary, pods in parts, the
// end of group), what is served back afterwards, withheld surcharged content with its ledger, and
// editors' deletes.

#include "local_service_fixture.h"

#include "localservice/service_store.h"
#include "documents/article.h"
#include "documents/article_secondary.h"
#include "platform/comm/comm_payload.h"
#include "protocol/cancel_requests.h"
#include "protocol/delete_requests.h"
#include "protocol/end_of_group.h"
#include "protocol/folder_request.h"
#include "protocol/item_request.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "protocol/new_zoid_request.h"
#include "protocol/small_responses.h"
#include "store/linearizer.h"
#include "store/pod_wire.h"
#include "tests/fixtures/core/temp_home.h"

#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace {

constexpr uint16_t kChildren = 46;
constexpr uint16_t kBodyPodFlags = 0x1200;   // the default kind, the last of its class

uint16_t WordAt(const std::vector<uint8_t>& theBytes, size_t theAt)
{
    return uint16_t(theBytes.at(theAt) | (theBytes.at(theAt + 1) << 8));
}

// Appends the next message of a pod's answer to theContent: the pod's first message, then its
// parts, each at the offset where the content so far ends.
void TakePodMessage(const lsWireClient::Arrival& theMessage, std::vector<uint8_t>& theContent)
{
    const uint16_t classID = WordAt(theMessage.myBytes, 0);
    ASSERT_EQ(classID, theContent.empty() ? zPodWire::kContentPod : zPodWire::kPodPart);
    if (classID == zPodWire::kPodPart) {
        ASSERT_EQ(uint32_t(WordAt(theMessage.myBytes, 14) | (WordAt(theMessage.myBytes, 16) << 16)), theContent.size());
    }
    theContent.insert(theContent.end(), theMessage.myBytes.begin() + (theContent.empty() ? 22 : 20),
                      theMessage.myBytes.end());
}

class UploadTest : public LocalServiceTest {
protected:
    void SetUp() override
    {
        const std::map<std::string, std::string> tree{
            {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
            {"top/10-storms.article", "Title: Spring Storms\nDate: 2026-04-14 09:30\n\nRain.\n"},
            {"top/20-premium.article", "Title: Market Outlook\nSurcharge: 20\n"},
            {"top/30-uploads/folder.txt", "Title: New Uploads\nAccess: contribute\n"},
            {"top/40-staff/folder.txt", "Title: Production Area\nAccess: editors\n"},
        };
        myIDs = Seed(tree);
    }

    void Start(const std::vector<std::string>& theFaults = {})
    {
        StartService(theFaults);
        LogIn(myClient);
        LogIn(myEditor, "host", "host-pw");
        // The transfer forms of a real article, whose ids the uploads replace.
        zItemRequestSM request(myIDs.at("top/10-storms.article"), 0x00C0, 6);
        myEditor.Send(kHome, request);
        for (std::vector<uint8_t>* into : {&myRecordForm, &mySecondaryForm}) {
            std::optional<lsWireClient::Arrival> part = myEditor.ReadMessage();
            ASSERT_TRUE(part);
            *into = part->myBytes;
        }
    }

    zOID NewID(lsWireClient& theClient)
    {
        zNewzOIDRequestSR request(zOID(4101, zOID::kTemporaryOrigin, 1), zArticle::kClassID);
        theClient.Send(kHome, request);
        std::unique_ptr<zNewzOIDResponseSM> answer = Expect<zNewzOIDResponseSM>(theClient);
        return answer ? answer->GetzOID() : zOID();
    }
    // A new id for theClient and its add of a new item into theFolder, which is confirmed at once.
    zOID BeginUpload(lsWireClient& theClient, const zOID& theFolder)
    {
        const zOID item = NewID(theClient);
        zAddItemToFolderSR add(item, theFolder, zAddItemToFolderSR::kMadeLocally);
        EXPECT_EQ(StatusOf(theClient, add), zStatusResponseSM::kSuccess);
        return item;
    }
    // A stored part's transfer form under another id; with theKinds, the record's content kinds.
    static std::vector<uint8_t> Under(std::vector<uint8_t> theForm, const zOID& theID, uint16_t theKinds = 0)
    {
        std::copy(theID.GetBytes(), theID.GetBytes() + 8, theForm.begin() + 2);
        if (theKinds) {
            theForm[12] = uint8_t(theForm[12] | theKinds);
            theForm[13] = uint8_t(theForm[13] | (theKinds >> 8));
        }
        return theForm;
    }
    // The messages of a pod of theSize bytes (byte i is i mod 251), laid out by hand.
    static std::vector<std::vector<uint8_t>> PodMessages(const zOID& theID, uint16_t thePart, uint32_t theSize)
    {
        std::vector<std::vector<uint8_t>> messages;
        uint32_t position = 0;
        do {
            const uint16_t count = uint16_t(std::min<uint32_t>(theSize - position, zPodWire::kMaxChunk));
            zLinearizer out(0, zLinearizer::WireForm);
            out.WriteUShort(position == 0 ? zPodWire::kContentPod : zPodWire::kPodPart);
            out.WritezOID(theID);
            out.WriteUShort(1);
            out.WriteUShort(thePart);
            if (position == 0) {
                out.WriteULong(theSize);
                out.WriteUShort(kBodyPodFlags);
            } else {
                out.WriteULong(position);
            }
            out.WriteUShort(count);
            for (uint32_t i = 0; i < count; ++i)
                out.WriteByte(uint8_t((position + i) % 251));
            messages.emplace_back(out.GetBuffer(), out.GetBuffer() + out.GetLength());
            position += count;
        } while (position < theSize);
        return messages;
    }
    // A part as the client writes it; a session with the priority tag puts the code 4 in front.
    void SendBytes(lsWireClient& theClient, const std::vector<uint8_t>& theBytes, uint16_t theChannel = kHome)
    {
        std::vector<uint8_t> bytes = theBytes;
        if (&theClient == &myTagged)
            bytes.insert(bytes.begin(), {0x04, 0x00});
        theClient.SendFrame(cCommFrame::Data, theChannel, bytes);
    }
    // The parts of an article under theID: its record, and with a pod of thePodSize bytes (part 3)
    // also its secondary and that pod, leaving out the pod message theSkipped.
    void SendParts(lsWireClient& theClient, const zOID& theID, uint32_t thePodSize, bool theHasRecord = true,
                   int theSkipped = -1, uint16_t theChannel = kHome)
    {
        if (theHasRecord)
            SendBytes(theClient, Under(myRecordForm, theID, thePodSize ? 0x0080 : 0), theChannel);
        if (thePodSize == 0)
            return;
        SendBytes(theClient, Under(mySecondaryForm, theID), theChannel);
        const std::vector<std::vector<uint8_t>> pod = PodMessages(theID, 3, thePodSize);
        for (size_t i = 0; i < pod.size(); ++i)
            if (int(i) != theSkipped)
                SendBytes(theClient, pod[i], theChannel);
    }
    // Sends an end of group and answers the status that comes back for it.
    uint16_t EndGroup(lsWireClient& theClient, uint16_t theChannel = kHome)
    {
        zEndOfGroupSM end(theChannel);
        theClient.Send(theChannel, end);
        std::unique_ptr<zStatusResponseSM> status = Expect<zStatusResponseSM>(theClient, theChannel);
        if (!status)
            return 0xFFFF;
        EXPECT_EQ(status->GetMessageNumber(), end.GetMessageNumber());
        return status->GetStatus();
    }
    uint16_t StatusOf(lsWireClient& theClient, zServiceMessage& theRequest)
    {
        theClient.Send(kHome, theRequest);
        std::unique_ptr<zStatusResponseSM> status = Expect<zStatusResponseSM>(theClient);
        return status ? status->GetStatus() : 0xFFFF;
    }
    std::vector<zOID> ChildrenOf(lsWireClient& theClient, const zOID& theFolder)
    {
        zListRequestSM list(theFolder, kChildren);
        theClient.Send(kHome, list);
        std::vector<zOID> children;
        if (std::unique_ptr<zListContentsSM> answer = Expect<zListContentsSM>(theClient))
            for (uint16_t i = 0; i < answer->GetIDs().GetCount(); ++i)
                children.push_back(answer->GetIDs()[i]);
        return children;
    }
    // The class ids (and pod content counts) of every message up to the answer of a list request
    // sent behind theRequest: what the service queued for it.
    std::vector<std::pair<uint16_t, uint16_t>> ArrivalsFor(lsWireClient& theClient, zServiceMessage& theRequest)
    {
        theClient.Send(kHome, theRequest);
        return ArrivalsUntilAList(theClient);
    }
    // The same for what was sent already: a list request goes behind it.
    std::vector<std::pair<uint16_t, uint16_t>> ArrivalsUntilAList(lsWireClient& theClient)
    {
        zListRequestSM marker(kSuperFolderzOID, kChildren);
        theClient.Send(kHome, marker);
        std::vector<std::pair<uint16_t, uint16_t>> arrivals;
        for (;;) {
            std::optional<lsWireClient::Arrival> arrival = theClient.ReadMessage();
            if (!arrival) {
                ADD_FAILURE() << "the list answer never came";
                return arrivals;
            }
            const uint16_t classID = WordAt(arrival->myBytes, 0);
            if (classID == zListContentsSM::kClassID && WordAt(arrival->myBytes, 2) == marker.GetMessageNumber())
                return arrivals;
            const size_t countAt = classID == zPodWire::kContentPod ? 2 + 8 + 2 + 8 : 2 + 8 + 2 + 6;
            const bool isPod = classID == zPodWire::kContentPod || classID == zPodWire::kPodPart;
            arrivals.emplace_back(classID, isPod ? WordAt(arrival->myBytes, countAt) : 0);
        }
    }

    std::map<std::string, zOID> myIDs;
    lsWireClient myClient;
    lsWireClient myEditor;
    lsWireClient myTagged;   // logged in with the priority tag, when a test does
    std::vector<uint8_t> myRecordForm;
    std::vector<uint8_t> mySecondaryForm;
};

TEST_F(UploadTest, AnUploadedItemWithAFiveThousandBytePodIsServedBackIn2048_2048_904)
{
    Start();
    const zOID staff = myIDs.at("top/40-staff");
    // The add comes first and is confirmed at once; the folder changes only at the commit.
    const zOID item = BeginUpload(myEditor, staff);
    EXPECT_EQ(ChildrenOf(myEditor, staff), std::vector<zOID>{});
    SendParts(myEditor, item, 5000);
    EXPECT_EQ(EndGroup(myEditor), zStatusResponseSM::kSuccess);
    EXPECT_EQ(ChildrenOf(myEditor, staff), std::vector<zOID>{item});

    zItemRequestSM request(item, 0x02C0, 6);
    const std::vector<std::pair<uint16_t, uint16_t>> expected{
        {zArticle::kClassID, 0}, {zArticleSecondary::kClassID, 0},       {zPodWire::kContentPod, 2048},
        {zPodWire::kPodPart, 2048}, {zPodWire::kPodPart, 904}};
    EXPECT_EQ(ArrivalsFor(myEditor, request), expected);

    // The pod's bytes come back as they went, at their offsets.
    const uint64_t mark = myService.TraceMark();
    myEditor.Send(kHome, request);
    std::vector<uint8_t> content;
    for (int i = 0; i < 5; ++i) {
        std::optional<lsWireClient::Arrival> arrival = myEditor.ReadMessage();
        ASSERT_TRUE(arrival);
        const uint16_t classID = WordAt(arrival->myBytes, 0);
        if (classID == zPodWire::kContentPod) {
            EXPECT_EQ(WordAt(arrival->myBytes, 12), 3);                      // part
            EXPECT_EQ(WordAt(arrival->myBytes, 14) | (WordAt(arrival->myBytes, 16) << 16), 5000);
            EXPECT_EQ(WordAt(arrival->myBytes, 18), kBodyPodFlags);
            content.insert(content.end(), arrival->myBytes.begin() + 22, arrival->myBytes.end());
        } else if (classID == zPodWire::kPodPart) {
            EXPECT_EQ(uint32_t(WordAt(arrival->myBytes, 14) | (WordAt(arrival->myBytes, 16) << 16)), content.size());
            content.insert(content.end(), arrival->myBytes.begin() + 20, arrival->myBytes.end());
        }
    }
    ASSERT_EQ(content.size(), 5000u);
    for (size_t i = 0; i < content.size(); ++i)
        ASSERT_EQ(content[i], uint8_t(i % 251)) << i;

    // The further parts sent in a row share a trace line that counts them and their bytes.
    const std::string parts = " class " + std::to_string(zPodWire::kPodPart) + " #" + std::to_string(request.GetMessageNumber()) + " ";
    uint64_t bytes = 0, messages = 0;
    for (const std::string& line : myService.TraceSince(mark)) {
        const size_t at = line.find(parts);
        if (at == std::string::npos)
            continue;
        std::istringstream rest(line.substr(at + parts.size()));
        uint64_t lineBytes = 0, lineMessages = 1;
        std::string word;
        rest >> lineBytes >> word;
        EXPECT_EQ(word, "bytes") << line;
        if (rest >> word) {
            EXPECT_EQ(word, "in") << line;
            rest >> lineMessages;
        }
        bytes += lineBytes;
        messages += lineMessages;
    }
    EXPECT_EQ(messages, 2u);
    EXPECT_EQ(bytes, 2u * 20 + 2048 + 904);
}

TEST_F(UploadTest, APodGoesOutAsItWasWhenAskedForThoughItIsDeletedWhileItsAnswerWaits)
{
    Start();
    struct Case {
        const char* myWhat;
        const char* myHold;
        const char* myRelease;
        bool myIsFirstSent;   // the pod's first message has arrived when the delete comes
    };
    const Case kCases[] = {
        {"throttled", "throttle 20000", "throttle 0", true},
        {"delayed", "delay 4101 1500", "delay 4101 0", false},
    };
    // Longer than what the service reads before the first part goes.
    constexpr uint32_t kSize = 200'000;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myWhat);
        // Into a folder the member reads.
        const zOID item = BeginUpload(myEditor, myIDs.at("top/30-uploads"));
        SendParts(myEditor, item, kSize);
        ASSERT_EQ(EndGroup(myEditor), zStatusResponseSM::kSuccess);

        ASSERT_EQ(myService.Control(c.myHold).back(), "ok");
        const uint64_t mark = myService.TraceMark();
        zItemRequestSM request(item, 0x0200, 6);
        myClient.Send(kHome, request);
        std::optional<lsWireClient::Arrival> first;
        if (c.myIsFirstSent)
            ASSERT_TRUE(first = myClient.ReadMessage());
        else
            ASSERT_TRUE(myService.WaitForTrace(mark, "#" + std::to_string(request.GetMessageNumber()) + " request code"));
        zDeletePodRequestSR remove(item, 3);
        myEditor.Send(kHome, remove);
        ASSERT_TRUE(myService.WaitForTrace(mark, "delete of pod 3"));
        ASSERT_EQ(myService.Control(c.myRelease).back(), "ok");

        std::vector<uint8_t> content;
        while (content.size() < kSize) {
            const std::optional<lsWireClient::Arrival> part =
                first ? std::exchange(first, std::nullopt) : myClient.ReadMessage();
            ASSERT_TRUE(part) << "the line ended after " << content.size() << " bytes";
            ASSERT_NO_FATAL_FAILURE(TakePodMessage(*part, content));
        }
        ASSERT_EQ(content.size(), kSize);
        for (size_t i = 0; i < content.size(); ++i)
            ASSERT_EQ(content[i], uint8_t(i % 251)) << i;
        for (const std::string& line : myService.TraceSince(mark))
            EXPECT_EQ(line.find("error"), std::string::npos) << line;
    }
}

TEST_F(UploadTest, APodLongerThanOneRoundsShareOfTheLineComesWholeWhileAnotherSessionIsAnswered)
{
    Start();
    // More than a session writes in one round of the service's loop, so the answer goes out over
    // several rounds; another session's request in the middle is answered meanwhile.
    constexpr uint32_t kSize = 5 * 1024 * 1024;
    const zOID uploads = myIDs.at("top/30-uploads");
    const zOID item = BeginUpload(myEditor, uploads);
    SendParts(myEditor, item, kSize);
    ASSERT_EQ(EndGroup(myEditor), zStatusResponseSM::kSuccess);

    zItemRequestSM request(item, 0x0200, 6);
    myClient.Send(kHome, request);
    std::vector<uint8_t> content;
    bool isOtherAnswered = false;
    while (content.size() < kSize) {
        const std::optional<lsWireClient::Arrival> part = myClient.ReadMessage();
        ASSERT_TRUE(part) << "the line ended after " << content.size() << " bytes";
        ASSERT_NO_FATAL_FAILURE(TakePodMessage(*part, content));
        if (!isOtherAnswered && content.size() >= kSize / 2) {
            EXPECT_EQ(ChildrenOf(myEditor, uploads), std::vector<zOID>{item});
            isOtherAnswered = true;
        }
    }
    ASSERT_EQ(content.size(), kSize);
    for (size_t i = 0; i < content.size(); ++i)
        ASSERT_EQ(content[i], uint8_t(i % 251)) << i;
}

TEST_F(UploadTest, EndOfGroupAnswersFollowTheGroupsShape)
{
    Start();
    const zOID uploads = myIDs.at("top/30-uploads");
    const zOID staff = myIDs.at("top/40-staff");
    struct Case {
        const char* myName;
        bool myIsEditor;
        bool myHasAdd;
        bool myIsIssued;
        bool mySendsRecord;
        uint32_t myPodSize;
        int mySkippedPart;   // a pod message left out: the rest arrive out of order
        uint16_t myCode;
    };
    const Case kCases[] = {
        {"record only", true, true, true, true, 0, -1, zStatusResponseSM::kSuccess},
        {"record, secondary and pod", true, true, true, true, 5000, -1, zStatusResponseSM::kSuccess},
        {"no record", true, true, true, false, 100, -1, zStatusResponseSM::kInvalidRequest},
        {"a pod part out of order", true, true, true, true, 5000, 1, zStatusResponseSM::kInvalidRequest},
        {"id not issued to the member", false, true, false, true, 0, -1, zStatusResponseSM::kRefused},
        {"class not taken by an upload folder", false, true, true, true, 0, -1, zStatusResponseSM::kRefused},
        {"into no folder", false, false, true, true, 0, -1, zStatusResponseSM::kRefused},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        lsWireClient& client = c.myIsEditor ? myEditor : myClient;
        const zOID item = NewID(c.myIsIssued ? client : (c.myIsEditor ? myClient : myEditor));
        const zOID folder = c.myIsEditor ? staff : uploads;
        if (c.myHasAdd) {
            zAddItemToFolderSR add(item, folder, zAddItemToFolderSR::kMadeLocally);
            // An id issued to someone else is refused at the add already; the group then carries on without it.
            EXPECT_EQ(StatusOf(client, add), c.myIsIssued || c.myIsEditor ? zStatusResponseSM::kSuccess
                                                                          : zStatusResponseSM::kRefused);
        }
        SendParts(client, item, c.myPodSize, c.mySendsRecord, c.mySkippedPart);
        EXPECT_EQ(EndGroup(client), c.myCode);
        const bool isCommitted = c.myCode == zStatusResponseSM::kSuccess;
        const std::vector<zOID> children = ChildrenOf(myEditor, folder);
        EXPECT_EQ(std::find(children.begin(), children.end(), item) != children.end(), isCommitted);
        zItemRequestSM request(item, 0x0040, 6);
        myEditor.Send(kHome, request);
        if (isCommitted)
            EXPECT_TRUE(Expect<zArticle>(myEditor));
        else
            ExpectStatus(myEditor, request.GetMessageNumber(), zStatusResponseSM::kNonexistentItem);
    }
}

TEST_F(UploadTest, AnEditorsReuploadFromATaggedSessionReplacesTheItemAndItsPod)
{
    Start();
    const zOID storms = myIDs.at("top/10-storms.article");
    lsWireClient& client = myTagged;
    LogIn(client, "host", "host-pw", cCommPayload::Hello::kPriorityTag);
    client.SetPriorityTag(true);
    // No add: an editor's group for an existing item opens with its first part.
    SendParts(client, storms, 3000);
    EXPECT_EQ(EndGroup(client), zStatusResponseSM::kSuccess);

    // The copy of the seeding time is out of date now: the record comes flagged, then the pod.
    zLinearizer update(0, zLinearizer::WireForm);
    update.WriteUShort(zServiceMessage::kItemUpdateRequestID);
    update.WriteUShort(0x0777);
    update.WriteUShort(6);
    update.WritezOID(storms);
    update.WriteTime(cTimeStamp(1776159000));
    update.WriteUShort(zItemUpdateRequestSM::MakeContentWord(0x02C0, 0));   // asks for the body, lacks nothing
    myClient.SendFrame(cCommFrame::Data, kHome, std::span<const uint8_t>(update.GetBuffer(), update.GetLength()));
    const std::vector<std::pair<uint16_t, uint16_t>> expected{
        {zArticle::kClassID, 0}, {zArticleSecondary::kClassID, 0}, {zPodWire::kContentPod, 2048}, {zPodWire::kPodPart, 952}};
    EXPECT_EQ(ArrivalsUntilAList(myClient), expected);
    zItemRequestSM request(storms, 0x0040, 6);
    myClient.Send(kHome, request);
    std::optional<lsWireClient::Arrival> record = myClient.ReadMessage();
    ASSERT_TRUE(record);
    auto* article = dynamic_cast<zArticle*>(record->myObject.get());
    ASSERT_NE(article, nullptr);
    EXPECT_GT(article->GetLastModified().GetValue(), 1776159000u);
    EXPECT_EQ(ChildrenOf(myClient, kSuperFolderzOID).size(), 4u);   // still where it was
}

// The service answered 0 while the new item's secondary and pods were still only in its cache
// (only what was marked changed was written), and a re-upload deleted the stored parts before it
// stored the new ones: killed right after the answer, the service lost them.
TEST_F(UploadTest, WhatAGroupWasAnsweredZeroForIsWholeAfterTheServiceIsKilled)
{
    Start();
    const zOID item = BeginUpload(myEditor, myIDs.at("top/40-staff"));
    SendParts(myEditor, item, 5000);
    ASSERT_EQ(EndGroup(myEditor), zStatusResponseSM::kSuccess);
    const zOID storms = myIDs.at("top/10-storms.article");
    SendParts(myEditor, storms, 3000);
    ASSERT_EQ(EndGroup(myEditor), zStatusResponseSM::kSuccess);
    ASSERT_EQ(::kill(myService.GetPid(), SIGKILL), 0);
    myService.Stop();

    StartService();
    lsWireClient reader;
    LogIn(reader, "host", "host-pw");
    struct Case { const char* name; zOID id; std::vector<std::pair<uint16_t, uint16_t>> parts; };
    const Case cases[] = {
        {"new item", item, {{zArticle::kClassID, 0}, {zArticleSecondary::kClassID, 0}, {zPodWire::kContentPod, 2048},
                            {zPodWire::kPodPart, 2048}, {zPodWire::kPodPart, 904}}},
        {"re-upload", storms, {{zArticle::kClassID, 0}, {zArticleSecondary::kClassID, 0}, {zPodWire::kContentPod, 2048},
                               {zPodWire::kPodPart, 952}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zItemRequestSM request(c.id, 0x02C0, 6);
        EXPECT_EQ(ArrivalsFor(reader, request), c.parts);
    }
    EXPECT_EQ(ChildrenOf(reader, myIDs.at("top/40-staff")), std::vector<zOID>{item});
}

TEST_F(UploadTest, AGroupOverTheLimitIsRefusedAsTooLargeAndLeavesNothing)
{
    myService.WriteServiceIni("[Limits]\nMaxGroupBytes=4096\n");
    Start();
    const zOID staff = myIDs.at("top/40-staff");
    const zOID item = BeginUpload(myEditor, staff);
    SendParts(myEditor, item, 5000);
    EXPECT_EQ(EndGroup(myEditor), 41);
    EXPECT_EQ(ChildrenOf(myEditor, staff), std::vector<zOID>{});
    // The next group starts from nothing.
    const zOID small = BeginUpload(myEditor, staff);
    SendParts(myEditor, small, 0);
    EXPECT_EQ(EndGroup(myEditor), zStatusResponseSM::kSuccess);
}

TEST_F(UploadTest, WhatOneSessionStagesIsBoundedOverAllItsGroups)
{
    myService.WriteServiceIni("[Limits]\nMaxGroupBytes=8192\n");
    Start();
    const zOID uploads = myIDs.at("top/30-uploads");
    constexpr uint16_t kOther = 4115;
    ASSERT_EQ(myEditor.Open(kOther), uint16_t(0));
    // Two groups at once on two circuits, each within the limit and together over it.
    const zOID first = BeginUpload(myEditor, uploads);
    SendParts(myEditor, first, 5000);
    const zOID second = NewID(myEditor);
    zAddItemToFolderSR add(second, uploads, zAddItemToFolderSR::kMadeLocally);
    myEditor.Send(kOther, add);
    ExpectStatus(myEditor, add.GetMessageNumber(), zStatusResponseSM::kSuccess, kOther);
    SendParts(myEditor, second, 5000, true, -1, kOther);
    EXPECT_EQ(EndGroup(myEditor, kOther), 41);
    EXPECT_EQ(EndGroup(myEditor), zStatusResponseSM::kSuccess);
    EXPECT_EQ(ChildrenOf(myEditor, uploads), std::vector<zOID>{first});
}

TEST_F(UploadTest, ACommitDelayAnswers1002ThenTheOutcomeUnderTheSameNumber)
{
    Start({"commit-delay 200"});
    const zOID item = BeginUpload(myEditor, myIDs.at("top/40-staff"));
    SendParts(myEditor, item, 0);
    zEndOfGroupSM end(4101);
    myEditor.Send(kHome, end);
    ExpectStatus(myEditor, end.GetMessageNumber(), zStatusResponseSM::kGroupNotFinished);
    ExpectStatus(myEditor, end.GetMessageNumber(), zStatusResponseSM::kSuccess);
}

TEST_F(UploadTest, ACancelOfTheGroupOrTheSessionsEndDiscardsTheStagedParts)
{
    Start();
    const zOID staff = myIDs.at("top/40-staff");
    const zOID cancelled = BeginUpload(myEditor, staff);
    SendParts(myEditor, cancelled, 0);
    zCancelRequestsSR cancel(kHome, nullptr, nullptr);
    cancel.SetMode(zCancelRequestsSR::kCancelUploadGroup);
    myEditor.Send(kHome, cancel);
    EXPECT_EQ(EndGroup(myEditor), zStatusResponseSM::kInvalidRequest);   // nothing is open any more

    // A session that ends mid-upload leaves nothing: its group goes with it.
    lsWireClient leaving;
    LogIn(leaving, "host", "host-pw");   // replaces myEditor's session, which is not used again
    const zOID dropped = BeginUpload(leaving, staff);
    SendParts(leaving, dropped, 0);
    const uint64_t mark = myService.TraceMark();
    leaving.Close();
    ASSERT_TRUE(myService.WaitForTrace(mark, "upload groups discarded"));
    lsWireClient after;
    LogIn(after, "host", "host-pw");
    EXPECT_EQ(ChildrenOf(after, staff), std::vector<zOID>{});
}

TEST_F(UploadTest, SurchargedContentIsWithheldBelowThePriceAndChargedOnceWhenCovered)
{
    Start();
    const zOID premium = myIDs.at("top/20-premium.article");
    struct Case {
        const char* myName;
        uint16_t mySurcharge;   // 0: the plain request
        uint16_t myExtents;
        std::vector<uint16_t> myClasses;
    };
    const uint16_t up = zItemUpToDateSM::kClassID;
    const uint16_t status = zStatusResponseSM::kClassID;
    const uint16_t record = zArticle::kClassID;
    const uint16_t body = zArticleSecondary::kClassID;
    const Case kCases[] = {
        {"the record level costs nothing", 0, 0x0040, {record}},
        {"plain request for the body", 0, 0x02C0, {record, up, status}},
        {"below the price", 19, 0x02C0, {record, up, status}},
        {"at the price", 20, 0x02C0, {record, body}},
        {"above the price, again", 40, 0x02C0, {record, body}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        std::unique_ptr<zItemRequestSM> request;
        if (c.mySurcharge)
            request = std::make_unique<zSurchargedItemRequestSM>(premium, c.myExtents, c.mySurcharge, 6);
        else
            request = std::make_unique<zItemRequestSM>(premium, c.myExtents, 6);
        std::vector<uint16_t> classes;
        for (const auto& [classID, count] : ArrivalsFor(myClient, *request))
            classes.push_back(classID);
        EXPECT_EQ(classes, c.myClasses);
    }
    // One entry for the member, item and level (2, the body), with the raw amount.
    std::ifstream ledger(myService.GetRoot() / "ledger.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(ledger, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    std::istringstream fields(lines[0]);
    std::string item, member;
    unsigned level = 0, amount = 0, time = 0;
    fields >> item >> level >> amount >> time >> member;
    char expected[24];
    std::snprintf(expected, sizeof expected, "%llx",
                  static_cast<unsigned long long>((uint64_t(premium.GetSecondHalf()) << 32) | premium.GetFirstHalf()));
    EXPECT_EQ(item, expected);
    EXPECT_EQ(level, 2u);
    EXPECT_EQ(amount, 20u);
    EXPECT_EQ(member, "demo");
}

TEST_F(UploadTest, OnlyEditorsDeleteItemsAndPods)
{
    Start();
    const zOID staff = myIDs.at("top/40-staff");
    const zOID item = BeginUpload(myEditor, staff);
    SendParts(myEditor, item, 100);
    ASSERT_EQ(EndGroup(myEditor), zStatusResponseSM::kSuccess);

    const zOID storms = myIDs.at("top/10-storms.article");
    zDeleteItemRequestSR byMember(storms);
    myClient.Send(kHome, byMember);
    zItemRequestSM stillThere(storms, 0x0040, 6);
    myClient.Send(kHome, stillThere);
    EXPECT_TRUE(Expect<zArticle>(myClient));

    // The pod goes; the record still names its kind, so the request ends with 37.
    zDeletePodRequestSR pod(item, 3);
    myEditor.Send(kHome, pod);
    zItemRequestSM withBody(item, 0x02C0, 6);
    const std::vector<std::pair<uint16_t, uint16_t>> withoutPod{
        {zArticle::kClassID, 0}, {zArticleSecondary::kClassID, 0}, {zItemUpToDateSM::kClassID, 0},
        {zStatusResponseSM::kClassID, 0}};
    EXPECT_EQ(ArrivalsFor(myEditor, withBody), withoutPod);

    // The item goes with all its parts, and out of its folder's list.
    zDeleteItemRequestSR byEditor(item);
    myEditor.Send(kHome, byEditor);
    zItemRequestSM gone(item, 0x0040, 6);
    myEditor.Send(kHome, gone);
    ExpectStatus(myEditor, gone.GetMessageNumber(), zStatusResponseSM::kNonexistentItem);
    EXPECT_EQ(ChildrenOf(myEditor, staff), std::vector<zOID>{});
}

} // namespace
