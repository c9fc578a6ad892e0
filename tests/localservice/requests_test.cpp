// Requests answered by the real service, read back with the client's classes and pinned by bytes
// written by hand from the message layouts.

#include "tests/localservice/local_service_fixture.h"

#include "items/simple_list.h"
#include "platform/comm/comm_payload.h"
#include "protocol/application_id_mapping.h"
#include "protocol/cancel_requests.h"
#include "protocol/change_password.h"
#include "protocol/item_request.h"
#include "protocol/logout_request.h"
#include "protocol/new_zoid_request.h"

namespace {

// Builds the kind of id a client proposes when it asks for a new one, marked by the temporary
// origin. The catalog is the part that matters to the service's answer: asked with number 77 in
// catalog 4112, the service answers with a number of its own in 4112.
zOID Temporary(uint16_t theCatalog, uint32_t theNumber)
{
    return zOID(theCatalog, zOID::kTemporaryOrigin, theNumber);
}

// Compares raw answers with bytes written out by hand, low byte first. A round trip through the
// client's own classes would not notice a layout error that writer and reader share; these arrays
// do.
TEST_F(LocalServiceTest, AnswersCarryTheRequestsNumberInTheBytesTheClientReads)
{
    StartService();
    lsWireClient client;
    LogIn(client);

    // 2052 for 4110, number 0x1234: answer 2053, number, catalog, application id.
    // The numbers come from this program's own counter; set it so they are known.
    zServiceMessage::SetLastNumber(0x1233);
    zOODBApplicationIDMappingSR mapping(4110);
    client.Send(kHome, mapping);
    std::optional<lsWireClient::Arrival> answer = client.ReadMessage();
    ASSERT_TRUE(answer);
    // Read in pairs, low byte first: 05 08 is 0x0805 or 2053, 34 12 is the request's number, and
    // 0E 10 is 0x100E or 4110, once as the catalog asked for and once as the application id. With
    // no fault or setting in force, 4110 maps to itself.
    EXPECT_EQ(answer->myBytes, (std::vector<uint8_t>{0x05, 0x08, 0x34, 0x12, 0x0E, 0x10, 0x0E, 0x10}));

    // An item request for an unknown item, number 5: status 14 with the item's zOID.
    const zOID item(0x0A0B0C0D, 4101);
    // The counter is set one below the wanted number because the next message takes the value
    // after it: 4 here gives the 05 00 in the answer. Setting it later than this would leave the
    // expected bytes to chance.
    zServiceMessage::SetLastNumber(4);
    zItemRequestSM request(item, 0x00C0, 6);
    client.Send(kHome, request);
    answer = client.ReadMessage();
    ASSERT_TRUE(answer);
    // 27 08 is class 2087 and 05 00 the request's number. The status follows from 0E on, then the
    // item's id in eight bytes: its number 0x0A0B0C0D reversed as 0D 0C 0B 0A, two zero bytes, and
    // 05 10 for catalog 4101.
    EXPECT_EQ(answer->myBytes, (std::vector<uint8_t>{0x27, 0x08, 0x05, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x0D, 0x0C,
                                                     0x0B, 0x0A, 0x00, 0x00, 0x05, 0x10}));

    // A new id for catalog 4112, number 9: 2051 with the first run-time number, 10,000,000.
    zServiceMessage::SetLastNumber(8);
    zNewzOIDRequestSR newID(Temporary(4112, 77), 65);
    client.Send(kHome, newID);
    answer = client.ReadMessage();
    ASSERT_TRUE(answer);
    // 80 96 98 00 is 0x00989680, which is 10,000,000, and 10 10 is catalog 4112. The temporary
    // number 77 appears nowhere in the answer.
    EXPECT_EQ(answer->myBytes, (std::vector<uint8_t>{0x03, 0x08, 0x09, 0x00, 0x80, 0x96, 0x98, 0x00, 0x00, 0x00,
                                                     0x10, 0x10}));

    // A whole OPENED frame, CRC included (computed apart from our code): magic, type 0x11, channel 4110, length 2, status 0, CRC-32.
    client.SendFrame(cCommFrame::Open, 4110, {});
    // Fourteen bytes are the whole frame: eight of header, two of status and four of CRC. The
    // length field 02 00 counts the status alone, so a reader that took it for the frame's full
    // size would stop short.
    EXPECT_EQ(client.ReadRaw(14), (std::vector<uint8_t>{0x4F, 0x56, 0x11, 0x00, 0x0E, 0x10, 0x02, 0x00, 0x00, 0x00,
                                                        0x6B, 0x03, 0x81, 0xCD}));
}

// Checks three sources of a catalog's application id against each other: the service's built-in
// table, the [Catalogs] section of its settings, and the map fault given at start.
TEST_F(LocalServiceTest, CatalogMappingFollowsTheTableTheSettingsAndTheMapFault)
{
    // Written before StartService, so that the settings are there when the service comes up.
    myService.WriteServiceIni("[Catalogs]\n4200=4300\n4112=0\n");
    StartService({"map 4110 4101"});
    lsWireClient client;
    LogIn(client);
    struct Case {
        uint16_t catalog;
        uint32_t application;
    };
    // 4200 and 4112 follow the settings file and 4110 the fault, where it would otherwise map to
    // itself. 4102 appears in neither and is answered with 0, the same answer that the settings
    // force on 4112. The remaining rows come from the table.
    const Case kCases[] = {{4097, 4097}, {4105, 4101}, {4107, 4101}, {4110, 4101}, {4112, 0},
                           {4113, 4101}, {4200, 4300}, {4102, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.catalog);
        zOODBApplicationIDMappingSR request(c.catalog);
        client.Send(kHome, request);
        auto answer = Expect<zOODBApplicationIDMappingSM>(client);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->GetMessageNumber(), request.GetMessageNumber());
        EXPECT_EQ(answer->GetRequestedCatalog(), c.catalog);
        EXPECT_EQ(answer->GetApplicationID(), c.application);
    }
}

// Asks for ids in two catalogs, restarts the service and asks again. The order of the calls to ask
// fixes what each index means: 0 and 1 are catalog 4101, 2 is 4112, then after the restart 3 is
// 4101 and 4 is 4112.
TEST_F(LocalServiceTest, NewIdsRisePerCatalogAndAreNeverIssuedTwiceAcrossARestart)
{
    StartService();
    std::vector<zOID> issued;
    // An ASSERT in here leaves the lambda and not the test, and then nothing is added to issued.
    // The size check further down must therefore stay ahead of the indexing.
    auto ask = [&](lsWireClient& theClient, uint16_t theCatalog) {
        zNewzOIDRequestSR request(Temporary(theCatalog, 1), 6);
        theClient.Send(kHome, request);
        auto answer = Expect<zNewzOIDResponseSM>(theClient);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->GetMessageNumber(), request.GetMessageNumber());
        EXPECT_EQ(answer->GetzOID().GetKind(), zOID::kServiceKind);
        EXPECT_EQ(answer->GetzOID().GetType(), theCatalog);
        issued.push_back(answer->GetzOID());
    };
    {
        lsWireClient client;
        LogIn(client);
        ask(client, 4101);
        ask(client, 4101);
        ask(client, 4112);
    }
    // The second StartService has to find counters that the first run kept. If they were lost,
    // issued[3] would repeat issued[0].
    ASSERT_EQ(myService.Stop(), 0);
    StartService();
    lsWireClient client;
    LogIn(client);
    ask(client, 4101);
    ask(client, 4112);
    ASSERT_EQ(issued.size(), 5u);
    // With a first number of 10,000,000, catalog 4101 gets 10,000,000 and 10,000,001, then
    // 10,000,002 after the restart; 4112 gets 10,000,000 and then 10,000,001.
    EXPECT_EQ(issued[1].GetObjectNumber(), issued[0].GetObjectNumber() + 1);
    EXPECT_EQ(issued[3].GetObjectNumber(), issued[1].GetObjectNumber() + 1);
    EXPECT_EQ(issued[2].GetObjectNumber(), issued[0].GetObjectNumber());   // catalogs count apart
    EXPECT_EQ(issued[4].GetObjectNumber(), issued[2].GetObjectNumber() + 1);
}

// Tries two changes that must be refused and one that must succeed, then proves the result by
// logging in anew with the old and the new password.
TEST_F(LocalServiceTest, PasswordChangeIsAnsweredAndTakesEffectForTheNextLogin)
{
    StartService();
    lsWireClient client;
    LogIn(client);
    ASSERT_EQ(client.Open(4096), uint16_t(0));
    struct Case {
        const char* what;
        const char* current;
        const char* next;
        uint16_t status;
    };
    // The order matters. Both refused changes come first, and the good one still gives the
    // original password as current, so a refusal that had changed the password anyway would make
    // the last case fail.
    const Case kCases[] = {
        {"wrong current", "wrong", "newpass", 40},
        {"empty new", "orvane", "", 40},
        {"good", "orvane", "newpass", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        zChangePasswordSM change(0, 0, c.current, c.next);
        client.Send(4096, change);
        ExpectStatus(client, change.GetMessageNumber(), c.status, 4096);
    }
    lsWireClient old;
    ASSERT_TRUE(old.Connect(myService.GetPort()));
    // The login itself is expected to end in a Refuse frame, so this client connects and logs in
    // by hand and looks at the frame type.
    EXPECT_EQ(old.Login("demo", "orvane")->myType, cCommFrame::Refuse);
    lsWireClient fresh;
    LogIn(fresh, "demo", "newpass");
    // Read after all the logins and changes, so it covers refused attempts as well as the good
    // one.
    const std::string log = myService.ReadLog();
    for (const char* secret : {"newpass", "orvane", "wrong"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

// Item requests for unknown items at theCode, framed into theFrames; each answer is one status 14.
std::vector<uint16_t> AppendItemRequests(const lsWireClient& theClient, std::vector<uint8_t>& theFrames, int theCount,
                                         uint16_t theCode)
{
    // Gives back the message numbers in the order sent, so callers can match answers to requests.
    // The ids run from 1000 upward in catalog 4101, which keeps the requests of one call distinct.
    std::vector<uint16_t> numbers;
    for (int i = 0; i < theCount; ++i) {
        zItemRequestSM request(zOID(uint32_t(1000 + i), 4101), 0x00C0, theCode);
        theClient.AppendFrame(theFrames, 4101, request);
        numbers.push_back(request.GetMessageNumber());
    }
    return numbers;
}

// Frames all the requests first and hands them over in one SendBytes call, so they reach the
// connection together rather than one write at a time.
std::vector<uint16_t> SendItemRequests(lsWireClient& theClient, int theCount, uint16_t theCode)
{
    std::vector<uint8_t> frames;
    std::vector<uint16_t> numbers = AppendItemRequests(theClient, frames, theCount, theCode);
    theClient.SendBytes(frames);
    return numbers;
}

// Queues twelve requests at code 0 and then one mapping request behind them, and counts how many
// answers arrive before the mapping's.
TEST_F(LocalServiceTest, APriority7RequestOvertakesPriority0AnswersOnAThrottledLine)
{
    StartService({"throttle 300"});
    lsWireClient client;
    LogIn(client);
    // One write, so the service has every request before the throttle lets the second answer go.
    std::vector<uint8_t> frames;
    const std::vector<uint16_t> slow = AppendItemRequests(client, frames, 12, 0);
    zOODBApplicationIDMappingSR urgent(4110);
    client.AppendFrame(frames, kHome, urgent);
    client.SendBytes(frames);
    size_t before = 0;
    // Reads until the mapping's answer turns up, whatever comes before it. A missing answer ends
    // the test through the ASSERT, so the loop can't run on without messages.
    for (;;) {
        std::optional<lsWireClient::Arrival> arrival = client.ReadMessage();
        ASSERT_TRUE(arrival);
        if (dynamic_cast<zOODBApplicationIDMappingSM*>(arrival->myObject.get()))
            break;
        ++before;
    }
    // Served strictly in order, the mapping would come after all 12 answers. Fewer than 6 are
    // allowed ahead of it, which leaves room for the few that were already on their way.
    EXPECT_LT(before, slow.size() / 2);
}

TEST_F(LocalServiceTest, CancelStopsAThrottledStreamAndLogoutStopsItsChannel)
{
    StartService({"throttle 300"});
    lsWireClient client;
    LogIn(client);
    std::vector<uint8_t> frames;
    // Twelve requests share code 3. The loop below cancels numbers[6] to numbers[11], giving for
    // each number the priority it was sent with, so both lists have six entries in step.
    const std::vector<uint16_t> numbers = AppendItemRequests(client, frames, 12, 3);
    ListOfUSHORT cancelled;
    ListOfUSHORT priorities;
    for (size_t i = 6; i < numbers.size(); ++i) {
        cancelled.Append(numbers[i]);
        priorities.Append(3);
    }
    zCancelRequestsSR cancel(kHome, &cancelled, &priorities);
    client.AppendFrame(frames, kHome, cancel);
    // A last request at the same code queues behind what is left.
    const uint16_t last = AppendItemRequests(client, frames, 1, 3)[0];
    client.SendBytes(frames);
    std::vector<uint16_t> answered;
    // The last request marks the end of the stream: it waits behind whatever the cancel left at
    // the same code, so once it is answered, a cancelled request that was still served would
    // already be in the list.
    while (answered.empty() || answered.back() != last) {
        auto status = Expect<zStatusResponseSM>(client);
        ASSERT_TRUE(status);
        answered.push_back(status->GetMessageNumber());
    }
    for (size_t i = 0; i < cancelled.GetCount(); ++i)
        EXPECT_EQ(std::count(answered.begin(), answered.end(), cancelled.Get(i)), 0) << cancelled.Get(i);
    EXPECT_GE(answered.size(), 2u);

    // Taken before the requests and the logout, so that the waits below see trace lines from this
    // part of the test and none from the cancel part.
    const uint64_t mark = myService.TraceMark();
    SendItemRequests(client, 3, 3);
    zLogoutRequestSR logout(kHome);
    client.Send(kHome, logout);
    ASSERT_TRUE(myService.WaitForTrace(mark, "logged out"));
    // Requests on a logged-out channel are not served.
    SendItemRequests(client, 1, 3);
    EXPECT_TRUE(myService.WaitForTrace(mark, "that is not open: dropped"));
}

// Runs one session that announces the priority tag and one that does not, and expects answers of
// the same form in both, although their requests are laid out differently.
TEST_F(LocalServiceTest, SessionsWithThePriorityTagAreReadInTheirFormAndAnsweredInTheClientsForm)
{
    StartService();
    lsWireClient tagged;
    LogIn(tagged, "demo", "orvane", cCommPayload::Hello::kPriorityTag);
    lsWireClient plain;
    LogIn(plain, "second", "second-pw");
    for (lsWireClient* client : {&tagged, &plain}) {
        zOODBApplicationIDMappingSR request(4097);
        client->Send(kHome, request);
        std::optional<lsWireClient::Arrival> answer = client->ReadMessage();
        ASSERT_TRUE(answer);
        // The class id leads, never a request code.
        ASSERT_GE(answer->myBytes.size(), 2u);
        // Puts the first two bytes together low byte first: 05 08 gives 0x0805, which is 2053.
        EXPECT_EQ(answer->myBytes[0] | (answer->myBytes[1] << 8), 2053);
        auto* mapping = dynamic_cast<zOODBApplicationIDMappingSM*>(answer->myObject.get());
        ASSERT_TRUE(mapping);
        EXPECT_EQ(mapping->GetMessageNumber(), request.GetMessageNumber());
        EXPECT_EQ(mapping->GetApplicationID(), 4097u);
    }
    // The cancel bytes of a tagged session: code 7, class 2086, number, then the fields.
    const uint64_t mark = myService.TraceMark();
    // After the code 07 00 come 26 08 for 2086 and 21 00 for the number. Each list then leads with
    // its count 02 00: the numbers 12 and 13, and a priority of 6 for both. No stream of this
    // session has those numbers, hence 0 of 2 stopped.
    const std::vector<uint8_t> cancel = {0x07, 0x00, 0x26, 0x08, 0x21, 0x00, 0x00, 0x80, 0x02, 0x00,
                                         0x0C, 0x00, 0x0D, 0x00, 0x02, 0x00, 0x06, 0x00, 0x06, 0x00};
    tagged.SendFrame(cCommFrame::Data, kHome, cancel);
    EXPECT_TRUE(myService.WaitForTrace(mark, "cancel on 4101 stopped 0 of 2 streams"));
}

TEST_F(LocalServiceTest, EveryBadMessageIsConcludedOrTracedAndTheSessionGoesOn)
{
    StartService();
    lsWireClient client;
    LogIn(client);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint16_t number;
        uint16_t status;   // 0: no answer
    };
    // The bytes are class then number, low byte first, so a body that can't be read still yields a
    // number to answer. With three bytes the number itself is incomplete, and no answer is
    // expected.
    const Case kCases[] = {
        {"2052 cut short", {0x04, 0x08, 0x21, 0x00, 0x07, 0x00}, 0x21, 38},
        {"2052 with bytes left over", {0x04, 0x08, 0x22, 0x00, 0x07, 0x00, 0x0E, 0x10, 0xFF}, 0x22, 38},
        {"unknown class", {0x10, 0x27, 0x23, 0x00, 0x00, 0x00}, 0x23, 38},
        {"a status from the client", {0x27, 0x08, 0x24, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x24, 39},
        {"a query cut short", {0x13, 0x08, 0x25, 0x00, 0x05, 0x00}, 0x25, 38},
        {"the translator from the wire", {0x29, 0x08, 0x26, 0x00}, 0x26, 38},
        {"three bytes", {0x04, 0x08, 0x27}, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        client.SendFrame(cCommFrame::Data, kHome, c.bytes);
        if (c.status)
            ExpectStatus(client, c.number, c.status);
    }
    // Shows that the session survived. It also guards the three-byte case: had that been answered,
    // the stray message would be read here in place of the mapping.
    zOODBApplicationIDMappingSR request(4097);
    client.Send(kHome, request);
    auto answer = Expect<zOODBApplicationIDMappingSM>(client);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->GetMessageNumber(), request.GetMessageNumber());
}

} // namespace
