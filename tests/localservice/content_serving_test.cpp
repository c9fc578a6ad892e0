// Items and folder lists served from a seeded store, seen on the wire: the parts of an item in
// order, how a request is concluded, update requests against the item's time, and lists.

#include "local_service_fixture.h"

#include "localservice/service_store.h"
#include "bookdesign/bd_item.h"
#include "bookdesign/book_design_id.h"
#include "documents/article.h"
#include "documents/article_secondary.h"
#include "documents/highlights_document.h"
#include "items/folder.h"
#include "protocol/folder_request.h"
#include "protocol/item_request.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "protocol/small_responses.h"
#include "store/linearizer.h"
#include "store/pod_wire.h"
#include "tests/fixtures/core/temp_home.h"

#include <fstream>
#include <map>
#include <sstream>

namespace {

// This must equal the Date line of 20-storms.article in SetUp, because the update cases count from
// it: the same second or 60 seconds later is current, one second earlier is changed.
constexpr uint32_t kStormsTime = 1776159000;   // 2026-04-14 09:30 UTC
constexpr uint16_t kChildren = 46;

class ContentServingTest : public LocalServiceTest {
protected:
    void SetUp() override
    {
        // The top folder gets six children, listed in the order of their numbered names; 10-today
        // lies inside 10-news and is not one of them. The prefixes matter, because the list test
        // expects 10-news first and 20-storms second.
        const std::map<std::string, std::string> tree{
            {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
            {"top/10-news/folder.txt", "Title: News\n"},
            {"top/10-news/10-today.highlights",
             "Title: Today\n\n[[top/20-storms.article|Storms]] and [[top/40-rain.article|rain]].\n"},
            {"top/20-storms.article", "Title: Spring Storms\nDate: 2026-04-14 09:30\n\nRain.\n"},
            {"top/30-old.article", "Title: Old News\nStatus: withdrawn\n"},
            {"top/40-rain.article", "Title: More Rain\n"},
            {"top/50-picks/folder.txt", "Title: Member Picks\nAccess: contribute\n"},
            {"top/60-staff/folder.txt", "Title: Production Area\nAccess: editors\n"},
        };
        // Seeding comes before the start, so that the service opens a filled store, and the login
        // comes last, since it needs the running service.
        myIDs = Seed(tree);
        StartService();
        LogIn(myClient);
    }

    // A request in the wire form the client writes, built here byte by byte.
    void SendUpdateRequest(uint16_t theNumber, const zOID& theItem, uint32_t theTime, uint16_t theContentWord)
    {
        // Building the message by hand lets a case choose its own message number, time and content
        // word. The order of the writes is the wire layout, so none of them may be moved.
        zLinearizer out(0, zLinearizer::WireForm);
        out.WriteUShort(zServiceMessage::kItemUpdateRequestID);
        out.WriteUShort(theNumber);
        out.WriteUShort(6);
        out.WritezOID(theItem);
        out.WriteTime(cTimeStamp(theTime));
        out.WriteUShort(theContentWord);
        myClient.SendFrame(cCommFrame::Data, kHome, std::span<const uint8_t>(out.GetBuffer(), out.GetLength()));
    }
    // A list request whose answer shows that nothing else was queued before it.
    void ExpectNothingMoreThanTheList()
    {
        // Messages are read in the order they arrive, so a surplus one from an earlier request
        // would be read here in place of the list and fail the check.
        zListRequestSM list(kSuperFolderzOID, kChildren);
        myClient.Send(kHome, list);
        std::unique_ptr<zListContentsSM> answer = Expect<zListContentsSM>(myClient);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->GetMessageNumber(), list.GetMessageNumber());
    }
    // Returns the next message with its raw bytes as well as its object, for checks on wire
    // offsets. On failure it records the error and still returns the empty optional, so a caller
    // must test it before reading.
    std::optional<lsWireClient::Arrival> Next()
    {
        std::optional<lsWireClient::Arrival> arrival = myClient.ReadMessage();
        EXPECT_TRUE(arrival);
        return arrival;
    }

    // Sends theRequest and answers the status code that comes back for it.
    uint16_t StatusOf(lsWireClient& theClient, zServiceMessage& theRequest)
    {
        theClient.Send(kHome, theRequest);
        std::unique_ptr<zStatusResponseSM> status = Expect<zStatusResponseSM>(theClient);
        // 0xFFFF stands for no status at all and matches none of the codes 0, 14, 15 and 40 of the
        // access cases. A wrong message number is only recorded, so the caller's check of the code
        // still runs.
        if (!status)
            return 0xFFFF;
        EXPECT_EQ(status->GetMessageNumber(), theRequest.GetMessageNumber());
        return status->GetStatus();
    }
    // Asks as myClient, so the list is what the member gets. The result may be null, and callers
    // assert it before use.
    std::unique_ptr<zListContentsSM> WholeList(const zOID& theFolder)
    {
        zListRequestSM list(theFolder, kChildren);
        myClient.Send(kHome, list);
        return Expect<zListContentsSM>(myClient);
    }

    // Keyed by path in the tree: an article by its file, as top/20-storms.article, a folder by its
    // directory without folder.txt, as top/50-picks.
    std::map<std::string, zOID> myIDs;
    lsWireClient myClient;
};

TEST_F(ContentServingTest, AnItemGoesOutRecordSecondaryAndBodyPodWhichConcludeTheRequestWhenNothingElseExists)
{
    const zOID storms = myIDs.at("top/20-storms.article");
    // 0x02C0 is 0x0200, 0x0080 and 0x0040 together. With the record in hand 0x0040 falls away,
    // which leaves the 0x0280 that GetMissingContent reports below.
    zItemRequestSM request(storms, 0x02C0, 6);
    myClient.Send(kHome, request);

    std::optional<lsWireClient::Arrival> record = Next();
    ASSERT_TRUE(record);
    // Class id 6, then the zOID as its eight bytes, the version, and the flag word.
    ASSERT_GE(record->myBytes.size(), 14u);
    EXPECT_EQ(record->myBytes[0], 6);
    EXPECT_EQ(record->myBytes[1], 0);
    EXPECT_EQ(std::vector<uint8_t>(record->myBytes.begin() + 2, record->myBytes.begin() + 10),
              std::vector<uint8_t>(storms.GetBytes(), storms.GetBytes() + 8));
    // The flag word follows 2 bytes of class id, 8 of zOID and 2 of version, so it starts at byte
    // 12. Its low bit is clear in the answer to a plain item request and set when an update
    // request finds the item changed.
    EXPECT_EQ(record->myBytes[12] & 0x01, 0);
    auto* article = dynamic_cast<zArticle*>(record->myObject.get());
    ASSERT_NE(article, nullptr);
    EXPECT_EQ(std::string(article->GetTitle().View()), "Spring Storms");
    EXPECT_EQ(article->GetLastModified().GetValue(), kStormsTime);
    // The record claims its body, so a client that lacks it asks for it.
    EXPECT_EQ(article->GetMissingContent(0x02C0), 0x0280);
    EXPECT_TRUE(Expect<zArticleSecondary>(myClient));
    // The body the seed wrote: part 3, the last (so held) pod of its kind, holding the text.
    std::optional<lsWireClient::Arrival> body = Next();
    // The size check covers the header words read below, up to byte 19, and the text, which starts
    // at byte 22.
    ASSERT_TRUE(body && body->myBytes.size() > 22);
    EXPECT_EQ(body->myBytes[0] | (body->myBytes[1] << 8), zPodWire::kContentPod);
    EXPECT_EQ(body->myBytes[12] | (body->myBytes[13] << 8), 3);
    EXPECT_NE((body->myBytes[18] | (body->myBytes[19] << 8)) & 0x1000, 0);
    const std::string content(body->myBytes.begin() + 22, body->myBytes.end());
    // The seeded line ends in a newline, but the body holds a carriage return in its place.
    EXPECT_NE(content.find("Rain.\r"), std::string::npos);
    // Record, secondary and body are all the article has: nothing else comes for it.
    ExpectNothingMoreThanTheList();

    // An article without a body is concluded by its two records.
    zItemRequestSM plain(myIDs.at("top/40-rain.article"), 0x02C0, 6);
    // The same parts are asked for as above, yet no pod may follow: a part the item does not have
    // is left out, with no status in its place.
    myClient.Send(kHome, plain);
    EXPECT_TRUE(Expect<zArticle>(myClient));
    EXPECT_TRUE(Expect<zArticleSecondary>(myClient));
    ExpectNothingMoreThanTheList();
}

// Follows a seeded text with two links through three messages: the record, the secondary with the
// link list, and the pod with the text. List and text belong together by order, since the text
// keeps only a mark where each link stood.
TEST_F(ContentServingTest, AHighlightsDocumentsLinksTravelInItsBodyRecordAndReadBackAsTheClientsLinks)
{
    const zOID today = myIDs.at("top/10-news/10-today.highlights");
    zItemRequestSM request(today, 0x02C0, 6);
    myClient.Send(kHome, request);
    std::unique_ptr<zHighlightsDocument> record = Expect<zHighlightsDocument>(myClient);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetDesignID(), zHighlightsDocument::kDesign);
    std::unique_ptr<zHighlightsDocumentSecondary> body = Expect<zHighlightsDocumentSecondary>(myClient);
    ASSERT_TRUE(body);
    ASSERT_EQ(body->GetLinks().GetCount(), 2u);
    EXPECT_EQ(*body->GetLinks().Get(0)->GetTargetzOID(), myIDs.at("top/20-storms.article"));
    EXPECT_EQ(std::string(body->GetLinks().Get(0)->GetLinkText()->View()), "Storms");
    EXPECT_EQ(*body->GetLinks().Get(1)->GetTargetzOID(), myIDs.at("top/40-rain.article"));
    std::optional<lsWireClient::Arrival> pod = Next();
    ASSERT_TRUE(pod && pod->myBytes.size() > 22);
    EXPECT_EQ(pod->myBytes[0] | (pod->myBytes[1] << 8), zPodWire::kContentPod);
    // Each link in double brackets shrinks to one byte of value 1, and its wording travels in the
    // link list alone.
    EXPECT_NE(std::string(pod->myBytes.begin() + 22, pod->myBytes.end()).find("\x01 and \x01.\r"), std::string::npos)
        << "the links stand in the text";
    ExpectNothingMoreThanTheList();
}

// The time in the request decides first: an item newer than the copy is sent again with the
// requested parts. Otherwise only the parts named as missing go out, and if there are none, the
// answer is an up-to-date message followed by a status.
TEST_F(ContentServingTest, UpdateRequestsSendWhatTheCopyLacksOrTheChangedItemFlagged)
{
    const zOID storms = myIDs.at("top/20-storms.article");
    // Without the 0x0200 of the item requests above no body is asked for, so even the changed case
    // ends after record and secondary.
    const uint16_t requested = 0x00C0;
    // One request and its expected answer. myIsFlagged is compared only when an article record
    // arrives, so it has no effect in the other cases.
    struct Case {
        const char* myName;
        uint32_t myTime;
        uint16_t myMissing;
        std::vector<uint16_t> myClasses;   // what arrives before the list answer
        bool myIsFlagged;
    };
    // Times are compared by order, not for equality, as the newer copy shows. When only the
    // secondary is missing it comes alone, with neither an up-to-date message nor a status after
    // it.
    const Case theCases[] = {
        {"unchanged, nothing missing", kStormsTime, 0, {zItemUpToDateSM::kClassID, zStatusResponseSM::kClassID}, false},
        {"newer copy, nothing missing", kStormsTime + 60, 0, {zItemUpToDateSM::kClassID, zStatusResponseSM::kClassID}, false},
        {"unchanged, secondary missing", kStormsTime, 0x0080, {zArticleSecondary::kClassID}, false},
        {"changed", kStormsTime - 1, 0, {zArticle::kClassID, zArticleSecondary::kClassID}, true},
    };
    // Raised before each use, so the four cases ask with 60001 to 60004 and a status can be
    // matched to its own request.
    uint16_t number = 60000;   // above what the counter of this process draws
    for (const Case& theCase : theCases) {
        SCOPED_TRACE(theCase.myName);
        const uint16_t asked = ++number;
        SendUpdateRequest(asked, storms, theCase.myTime, zItemUpdateRequestSM::MakeContentWord(requested, theCase.myMissing));
        for (const uint16_t classID : theCase.myClasses) {
            std::optional<lsWireClient::Arrival> arrival = Next();
            ASSERT_TRUE(arrival && arrival->myBytes.size() >= 2);
            EXPECT_EQ(arrival->myBytes[0] | (arrival->myBytes[1] << 8), classID);
            if (classID == zArticle::kClassID && arrival->myBytes.size() >= 14) {
                EXPECT_EQ((arrival->myBytes[12] & 0x01) != 0, theCase.myIsFlagged);
            }
            if (auto* status = dynamic_cast<zStatusResponseSM*>(arrival->myObject.get())) {
                EXPECT_EQ(status->GetMessageNumber(), asked);
                EXPECT_EQ(status->GetStatus(), zStatusResponseSM::kUpToDate);
            }
        }
        // Closes each case before the next begins; otherwise a surplus message would be taken for
        // the first answer of the following case.
        ExpectNothingMoreThanTheList();
    }
}

TEST_F(ContentServingTest, ListsAndTheErrorsOfItemAndListRequests)
{
    zListRequestSM list(kSuperFolderzOID, kChildren);
    myClient.Send(kHome, list);
    std::unique_ptr<zListContentsSM> whole = Expect<zListContentsSM>(myClient);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->GetMessageNumber(), list.GetMessageNumber());
    EXPECT_EQ(whole->GetFolder(), kSuperFolderzOID);
    EXPECT_EQ(whole->GetAttribute(), kChildren);
    EXPECT_GT(whole->GetTime().GetValue(), kStormsTime);
    // The withdrawn article and the editors' folder are listed too, although an update request for
    // the first is answered as unavailable and a member may not list the second.
    ASSERT_EQ(whole->GetIDs().GetCount(), 6u);
    EXPECT_EQ(whole->GetIDs()[0], myIDs.at("top/10-news"));
    EXPECT_EQ(whole->GetIDs()[1], myIDs.at("top/20-storms.article"));

    // A time before the folder's log begins gets the whole list.
    zListDeltaRequestSR delta(kSuperFolderzOID, kChildren, kStormsTime);
    myClient.Send(kHome, delta);
    // A delta request is answered with a whole list here, so a client has to accept either class.
    std::unique_ptr<zListContentsSM> fallBack = Expect<zListContentsSM>(myClient);
    ASSERT_TRUE(fallBack);
    EXPECT_EQ(fallBack->GetIDs().GetCount(), 6u);

    const zOID unknown(9'999'999u, uint16_t(4101));
    // Holds a move-only request, so the cases stand in a plain array, which is initialised in
    // place; a std::vector built from a braced list would have to copy them.
    struct Case {
        const char* myName;
        std::unique_ptr<zServiceMessage> myRequest;
        uint16_t myCode;
    };
    // The same unknown zOID gives one code for an item request and another for a list request. An
    // existing article asked for as a folder counts as a nonexistent folder.
    Case theCases[] = {
        {"unknown item", std::make_unique<zItemRequestSM>(unknown, 0x00C0, 6), zStatusResponseSM::kNonexistentItem},
        {"unknown folder", std::make_unique<zListRequestSM>(unknown, kChildren), zStatusResponseSM::kNonexistentFolder},
        {"an item is no folder", std::make_unique<zListRequestSM>(myIDs.at("top/20-storms.article"), kChildren),
         zStatusResponseSM::kNonexistentFolder},
        {"another attribute", std::make_unique<zListRequestSM>(kSuperFolderzOID, 203), zStatusResponseSM::kInvalidRequest},
    };
    for (Case& theCase : theCases) {
        SCOPED_TRACE(theCase.myName);
        myClient.Send(kHome, *theCase.myRequest);
        ExpectStatus(myClient, theCase.myRequest->GetMessageNumber(), theCase.myCode);
    }

    // A withdrawn item: unavailable, then status 34, with the request's number.
    const zOID old = myIDs.at("top/30-old.article");
    zItemUpdateRequestSM withdrawn(old, 0x00C0, 6);
    myClient.Send(kHome, withdrawn);
    std::unique_ptr<zItemUnavailableSM> unavailable = Expect<zItemUnavailableSM>(myClient);
    ASSERT_TRUE(unavailable);
    EXPECT_EQ(unavailable->GetMessageNumber(), withdrawn.GetMessageNumber());
    EXPECT_EQ(unavailable->GetzOID(), old);
    ExpectStatus(myClient, withdrawn.GetMessageNumber(), zStatusResponseSM::kItemUnavailable);
}

// Takes the time of an empty list, changes the folder as an editor and asks as the member for what
// changed since. A delta names an item by how it ended, not by the steps in between.
TEST_F(ContentServingTest, DeltasListWhatWasAddedMovedOrRemovedSinceATime)
{
    const zOID picks = myIDs.at("top/50-picks");
    const zOID storms = myIDs.at("top/20-storms.article");
    const zOID rain = myIDs.at("top/40-rain.article");
    std::unique_ptr<zListContentsSM> before = WholeList(picks);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->GetIDs().GetCount(), 0u);
    const uint32_t listed = before->GetTime().GetValue();

    // An editor files the seeded items: a member files only what it made.
    lsWireClient host;
    LogIn(host, "host", "host-pw");
    zAddItemToFolderSR addStorms(storms, picks, 0);
    ASSERT_EQ(StatusOf(host, addStorms), zStatusResponseSM::kSuccess);
    zAddItemToFolderAtPositionSR addRain(rain, picks, storms, 0);
    ASSERT_EQ(StatusOf(host, addRain), zStatusResponseSM::kSuccess);
    zAddItemToFolderSR again(storms, picks, 0);   // idempotent: no second entry
    ASSERT_EQ(StatusOf(host, again), zStatusResponseSM::kSuccess);
    std::unique_ptr<zListContentsSM> now = WholeList(picks);
    ASSERT_TRUE(now);
    ASSERT_EQ(now->GetIDs().GetCount(), 2u);

    // Since the time of the list before: a change in that same second counts too.
    zListDeltaRequestSR since(picks, kChildren, listed);
    myClient.Send(kHome, since);
    std::unique_ptr<zListDeltaContentsSM> delta = Expect<zListDeltaContentsSM>(myClient);
    ASSERT_TRUE(delta);
    EXPECT_EQ(delta->GetMessageNumber(), since.GetMessageNumber());
    EXPECT_GE(delta->GetTime().GetValue(), listed);
    ASSERT_EQ(delta->GetAddedIds().GetCount(), 2u);
    ASSERT_EQ(delta->GetPositions().GetCount(), 2u);
    // Positions count from 1, so index 0 expects 1 and index 1 expects 2. The expected order comes
    // from the whole list read just before, so the loop holds on whichever side of storms rain was
    // placed.
    for (uint16_t i = 0; i < 2; ++i) {
        EXPECT_EQ(delta->GetPositions().Get(i), i + 1);
        EXPECT_EQ(delta->GetAddedIds()[i], now->GetIDs()[i]);
    }
    EXPECT_EQ(delta->GetRemovedIds().GetCount(), 0u);

    zRemoveItemFromFolderSR remove(storms, picks);
    ASSERT_EQ(StatusOf(host, remove), zStatusResponseSM::kSuccess);
    // Asks again from the first time, when the folder was empty. Storms was added and removed
    // since then and comes back as removed only, so a client must accept the removal of an item it
    // never had.
    zListDeltaRequestSR afterRemove(picks, kChildren, listed);
    myClient.Send(kHome, afterRemove);
    delta = Expect<zListDeltaContentsSM>(myClient);
    ASSERT_TRUE(delta);
    ASSERT_EQ(delta->GetRemovedIds().GetCount(), 1u);
    EXPECT_EQ(delta->GetRemovedIds()[0], storms);
    ASSERT_EQ(delta->GetAddedIds().GetCount(), 1u);
    EXPECT_EQ(delta->GetAddedIds()[0], rain);
    EXPECT_EQ(delta->GetPositions().Get(0), 1);

    // A time after every change: nothing changed.
    zListDeltaRequestSR later(picks, kChildren, delta->GetTime().GetValue() + 3600);
    myClient.Send(kHome, later);
    // A time an hour past the last delta still gets a delta, with both lists empty, and not the
    // whole list that a too early time gets.
    std::unique_ptr<zListDeltaContentsSM> empty = Expect<zListDeltaContentsSM>(myClient);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetAddedIds().GetCount() + empty->GetRemovedIds().GetCount(), 0u);
}

// Two members, myClient and second, and the editor host try adds and removals on folders of
// differing access. The cases check status codes; the lists at the end show what the store kept.
TEST_F(ContentServingTest, FolderChangesFollowTheFoldersAccessAndWhoAdded)
{
    const zOID picks = myIDs.at("top/50-picks");
    const zOID staff = myIDs.at("top/60-staff");
    const zOID storms = myIDs.at("top/20-storms.article");
    const zOID unknown(9'999'999u, uint16_t(4101));
    lsWireClient second;
    LogIn(second, "second", "second-pw");
    lsWireClient host;
    LogIn(host, "host", "host-pw");

    // The client is held by reference, so the clients are declared before the cases and outlive
    // them. Inside the struct myClient is this field; in the rows below it is the fixture's
    // client.
    struct Case {
        const char* myName;
        lsWireClient& myClient;
        std::unique_ptr<zServiceMessage> myRequest;
        uint16_t myCode;
    };
    // The rows run in this order on one store and cannot be shuffled. The removal by second needs
    // storms to be in picks already: without it the answer would be 0, as for the row that removes
    // what is not a child. The kMadeLocally row differs from the next one by its flag alone, 40
    // against 0. In the last row the top folder is the only one that holds rain, so even an editor
    // gets 40.
    Case theCases[] = {
        {"a member adds to a read folder", myClient, std::make_unique<zAddItemToFolderSR>(storms, kSuperFolderzOID, 0), 40},
        {"a member adds to an editors' folder", myClient, std::make_unique<zAddItemToFolderSR>(storms, staff, 0), 40},
        {"an unknown folder", myClient, std::make_unique<zAddItemToFolderSR>(storms, unknown, 0), 15},
        {"an unknown item", myClient, std::make_unique<zAddItemToFolderSR>(unknown, picks, 0), 14},
        {"a new item to upload", myClient,
         std::make_unique<zAddItemToFolderSR>(storms, picks, zAddItemToFolderSR::kMadeLocally), 40},
        {"a member picks an item it did not make", myClient, std::make_unique<zAddItemToFolderSR>(storms, picks, 0), 0},
        {"an editor adds to a contribute folder", host, std::make_unique<zAddItemToFolderSR>(storms, picks, 0), 0},
        {"a member removes an add it did not make", second, std::make_unique<zRemoveItemFromFolderSR>(storms, picks), 40},
        {"a member removes what is not a child", second, std::make_unique<zRemoveItemFromFolderSR>(unknown, picks), 0},
        {"a member removes from a read folder", myClient,
         std::make_unique<zRemoveItemFromFolderSR>(storms, kSuperFolderzOID), 40},
        {"an editor adds to an editors' folder", host, std::make_unique<zAddItemToFolderSR>(storms, staff, 0), 0},
        {"the editor removes its add", host, std::make_unique<zRemoveItemFromFolderSR>(storms, picks), 0},
        {"an editor removes an item's last folder", host,
         std::make_unique<zRemoveItemFromFolderSR>(myIDs.at("top/40-rain.article"), kSuperFolderzOID), 40},
    };
    for (Case& theCase : theCases) {
        SCOPED_TRACE(theCase.myName);
        EXPECT_EQ(StatusOf(theCase.myClient, *theCase.myRequest), theCase.myCode);
    }

    // Only editors read the editors' folder.
    zListRequestSM memberList(staff, kChildren);
    EXPECT_EQ(StatusOf(myClient, memberList), zStatusResponseSM::kReadPermissions);
    zListRequestSM editorList(staff, kChildren);
    host.Send(kHome, editorList);
    std::unique_ptr<zListContentsSM> staffList = Expect<zListContentsSM>(host);
    ASSERT_TRUE(staffList);
    // The one entry is from the editor's add; the member's refused add left nothing behind.
    ASSERT_EQ(staffList->GetIDs().GetCount(), 1u);
    EXPECT_EQ(staffList->GetIDs()[0], storms);
    std::unique_ptr<zListContentsSM> pickList = WholeList(picks);
    ASSERT_TRUE(pickList);
    EXPECT_EQ(pickList->GetIDs().GetCount(), 0u);
}

// Stands on the base fixture because it seeds its own small tree, with the built-in designs beside
// it.
TEST_F(LocalServiceTest, AClientThatAsksForABuiltInDesignGetsItsStoredItem)
{
    Seed({{"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"}}, BuiltInDesignsDirectory());
    StartService();
    lsWireClient client;
    LogIn(client);
    // Catalog 4105 maps to the home circuit, where the design is asked for by its zOID.
    const zOID design = zBookDesignID(int32_t(33)).GetzOID();
    zItemRequestSM request(design, 0x0040, 6);
    client.Send(kHome, request);
    std::unique_ptr<zBDItem> item = Expect<zBDItem>(client);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetzOID(), design);
    EXPECT_EQ(std::string(item->GetTitle().View()), "channels.bditem");
}

TEST_F(LocalServiceTest, ADeltaThatWouldNotFitOneMessageIsAnsweredWithTheWholeList)
{
    // 400 added (10 bytes each with its position) and 10 removed take 4,104 bytes as a delta, over
    // the 4,096 of a message; the whole list of 400 fits.
    constexpr int kKept = 400;
    // A removed entry is an 8-byte zOID without a position, so the entries take 4,000 and 80
    // bytes, which leaves 24 for the rest of the 4,104. With 9 removed the delta would take 4,096
    // and no longer be over the limit, so 10 is the smallest count that works. The whole list
    // needs 3,200 bytes for its ids.
    constexpr int kGone = 10;
    std::map<std::string, std::string> tree{
        {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
        {"top/a/folder.txt", "Title: A\n"},
        {"top/b/folder.txt", "Title: B\n"},
        {"top/picks/folder.txt", "Title: Member Picks\nAccess: contribute\n"},
    };
    // Builds both the seed key and the later lookup in ids, so the two agree.
    auto path = [](const char* theFolder, int theIndex) {
        return "top/" + std::string(theFolder) + "/" + std::to_string(1000 + theIndex) + ".article";
    };
    for (int i = 0; i < kKept; ++i)
        tree[path("a", i)] = "Title: T\n";
    // These items live in top/b as well, so taking them out of picks does not remove them from
    // their last folder, which the service refuses.
    for (int i = 0; i < kGone; ++i)
        tree[path("b", i)] = "Title: T\n";
    const std::map<std::string, zOID> ids = Seed(tree);
    StartService();
    lsWireClient client;
    LogIn(client, "host", "host-pw");
    const zOID picks = ids.at("top/picks");
    // Gives a plain bool, so that ASSERT_TRUE in the loops ends the test at the first failed
    // change; a missing status counts as a failure.
    auto succeeds = [&](zServiceMessage& theRequest) {
        client.Send(kHome, theRequest);
        std::unique_ptr<zStatusResponseSM> status = Expect<zStatusResponseSM>(client);
        return status && status->GetStatus() == zStatusResponseSM::kSuccess;
    };
    zListRequestSM first(picks, 46);
    client.Send(kHome, first);
    std::unique_ptr<zListContentsSM> before = Expect<zListContentsSM>(client);
    ASSERT_TRUE(before);
    // Added and removed at once, these items leave picks as it was but still have to be named as
    // removed in a delta.
    for (int i = 0; i < kGone; ++i) {
        zAddItemToFolderSR add(ids.at(path("b", i)), picks, 0);
        ASSERT_TRUE(succeeds(add));
        zRemoveItemFromFolderSR remove(ids.at(path("b", i)), picks);
        ASSERT_TRUE(succeeds(remove));
    }
    for (int i = 0; i < kKept; ++i) {
        zAddItemToFolderSR add(ids.at(path("a", i)), picks, 0);
        ASSERT_TRUE(succeeds(add));
    }
    zListDeltaRequestSR delta(picks, 46, before->GetTime().GetValue());
    client.Send(kHome, delta);
    std::unique_ptr<zListContentsSM> whole = Expect<zListContentsSM>(client);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->GetMessageNumber(), delta.GetMessageNumber());
    ASSERT_EQ(whole->GetIDs().GetCount(), uint16_t(kKept));
    // An add without a position goes to the end, so the list keeps the order in which the loop
    // above added the items.
    for (int i = 0; i < kKept; ++i)
        EXPECT_EQ(whole->GetIDs()[uint16_t(i)], ids.at(path("a", i)));
}

} // namespace
