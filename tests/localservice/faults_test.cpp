// The fault controls, each through the real service and the wire client.

#include "tests/localservice/local_service_fixture.h"

#include "platform/comm/comm_payload.h"
#include "protocol/application_id_mapping.h"
#include "protocol/debug_message.h"
#include "protocol/item_request.h"

#include <ctime>

namespace {

// One short request whose answer is a single message.
uint16_t AskMapping(lsWireClient& theClient, uint16_t theChannel = 4101)
{
    // The number returned lets a caller match an answer to this request, since the answer carries
    // the same one.
    zOODBApplicationIDMappingSR request(4110);
    theClient.Send(theChannel, request);
    return request.GetMessageNumber();
}

TEST_F(LocalServiceTest, DropClosesTheConnectionWithoutBye)
{
    StartService();
    struct Case {
        const char* fault;
        int answersFirst;   // answers that still arrive
        bool isAfterRequest;
    };
    // The first fault acts at once, so nothing is asked. The second lets two of four answers out
    // before the close. The third closes on the arrival of class 2052, the mapping request, so no
    // answer comes.
    const Case kCases[] = {{"drop", 0, false}, {"drop after 2 msgs", 2, true}, {"drop on 2052", 0, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fault);
        lsWireClient client;
        LogIn(client, "second", "second-pw");
        ASSERT_EQ(myService.Control(c.fault).back(), "ok");
        if (c.isAfterRequest)
            for (int i = 0; i < 4; ++i)
                AskMapping(client);
        for (int i = 0; i < c.answersFirst; ++i)
            EXPECT_TRUE(Expect<zOODBApplicationIDMappingSM>(client));
        // An empty result means no BYE frame came before the end; the next check shows that the
        // connection did close.
        EXPECT_FALSE(client.ReadUntilEnd());
        EXPECT_TRUE(client.IsEnded());
        // The standing faults end with this service; the next case starts clean.
        ASSERT_EQ(myService.Stop(), 0);
        StartService();
    }
}

TEST_F(LocalServiceTest, ByeEndsTheSessionWithTheReasonGiven)
{
    StartService();
    lsWireClient client;
    LogIn(client);
    ASSERT_EQ(myService.Control("bye 3").back(), "ok");
    // Here the read up to the end must yield the BYE frame, whose payload holds the 3 given to the
    // control.
    std::optional<cCommFrame> bye = client.ReadUntilEnd();
    ASSERT_TRUE(bye);
    EXPECT_EQ(cCommPayload::DecodeReason(bye->myPayload)->myReason, 3);
}

TEST_F(LocalServiceTest, DelayHoldsAndStallDiscardsTheAnswersOfTheirChannel)
{
    // The delay is in milliseconds, so ten minutes: the answer on 4110 cannot fall due while the
    // test runs.
    StartService({"delay 4110 600000", "stall 4097"});
    lsWireClient client;
    LogIn(client);
    ASSERT_EQ(client.Open(4110), uint16_t(0));
    ASSERT_EQ(client.Open(4097), uint16_t(0));
    // Taken before the requests, so that the trace line waited for below cannot be missed.
    const uint64_t mark = myService.TraceMark();
    AskMapping(client, 4110);
    AskMapping(client, 4097);
    // Waiting for this line makes sure the stalled answer is dealt with before the state is read.
    ASSERT_TRUE(myService.WaitForTrace(mark, "never go"));
    // The held answer waits in its stream; the stalled one is gone. Home is not touched.
    const uint16_t home = AskMapping(client);
    auto answer = Expect<zOODBApplicationIDMappingSM>(client);
    ASSERT_TRUE(answer);
    // The home request was sent last, yet its answer arrives first, so neither fault holds up
    // another channel.
    EXPECT_EQ(answer->GetMessageNumber(), home);
    const std::vector<std::string> state = myService.Control("state");
    // Only the answer held on 4110 is counted. Had the stall kept its answer too, there would be
    // two messages.
    EXPECT_NE(state[0].find("streams 1 messages 1"), std::string::npos) << state[0];
}

TEST_F(LocalServiceTest, StatusFaultAnswersARequestClassWithTheCodeGiven)
{
    // Each fault names a request class, then the status to answer with. With "once" the fault is
    // used up by the first match.
    StartService({"status 2054 12 once", "status 2081 1002"});
    lsWireClient client;
    LogIn(client);
    zItemRequestSM first(zOID(7u, 4101), 0x00C0, 6);
    client.Send(kHome, first);
    ExpectStatus(client, first.GetMessageNumber(), 12);
    // The same item is asked for again: the fault is spent, so the service looks the item up and
    // finds none.
    zItemRequestSM second(zOID(7u, 4101), 0x00C0, 6);
    client.Send(kHome, second);
    ExpectStatus(client, second.GetMessageNumber(), zStatusResponseSM::kNonexistentItem);
    // 1002 is followed by the final answer with the same number.
    const std::vector<uint8_t> endOfGroup = {0x21, 0x08, 0x40, 0x00, 0x04, 0x00};
    // Sent as raw bytes, low byte first: 21 08 is 0x0821, class 2081, and 40 00 is message number
    // 0x40, which both answers must repeat.
    client.SendFrame(cCommFrame::Data, kHome, endOfGroup);
    ExpectStatus(client, 0x40, zStatusResponseSM::kGroupNotFinished);
    ExpectStatus(client, 0x40, zStatusResponseSM::kSuccess);
}

TEST_F(LocalServiceTest, AbortRawAndNotifySendTheirMessagesOnTheChannel)
{
    StartService();
    lsWireClient client;
    LogIn(client);
    ASSERT_EQ(myService.Control("abort 4101").back(), "ok");
    auto abort = Expect<zStatusResponseSM>(client);
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->GetStatus(), zStatusResponseSM::kCircuitAborted);
    EXPECT_NE(abort->GetMessageNumber(), 0);
    EXPECT_NE(abort->GetMessageNumber(), 65535);

    // The hex digits go out as the message's bytes in the order written, with nothing added.
    ASSERT_EQ(myService.Control("raw 4101 2708FFFF").back(), "ok");
    std::optional<lsWireClient::Arrival> raw = client.ReadMessage();
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->myBytes, (std::vector<uint8_t>{0x27, 0x08, 0xFF, 0xFF}));

    // All the text after the command word is the notice, spaces included.
    ASSERT_EQ(myService.Control("notify Maintenance at noon.").back(), "ok");
    auto notice = Expect<zDebugMessage>(client);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->GetText().View(), "Maintenance at noon.");
}

TEST_F(LocalServiceTest, FrameFaultsBreakTheClientsDecoder)
{
    StartService();
    struct Case {
        const char* fault;
        cCommFrameDecoder::Status error;
    };
    const Case kCases[] = {
        {"oversize 4101", cCommFrameDecoder::Status::BadLength},
        {"badframe crc", cCommFrameDecoder::Status::BadCrc},
        {"badframe magic", cCommFrameDecoder::Status::BadMagic},
        {"badframe length", cCommFrameDecoder::Status::BadLength},
        {"garbage 64", cCommFrameDecoder::Status::BadMagic},
    };
    // The service runs on between cases, unlike in the drop test, so each fault must spoil one
    // connection only, or the next login would fail.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fault);
        lsWireClient client;
        LogIn(client);
        ASSERT_EQ(myService.Control(c.fault).back(), "ok");
        // A broken frame is never handed out; the reason is kept in the decoder's error.
        EXPECT_FALSE(client.ReadFrame());
        EXPECT_EQ(client.GetDecodeError(), c.error);
    }
}

TEST_F(LocalServiceTest, ClockFaultShiftsTheServiceTime)
{
    StartService({"clock +86400"});
    lsWireClient client;
    ASSERT_TRUE(client.Connect(myService.GetPort()));
    // The clock is read on both sides of the login because a second may turn meanwhile. With
    // readings of 1000 and 1001, the service time must lie from 87400 to 87401.
    const uint32_t before = uint32_t(std::time(nullptr));
    std::optional<cCommFrame> answer = client.Login("demo", "orvane");
    const uint32_t after = uint32_t(std::time(nullptr));
    ASSERT_TRUE(answer);
    const auto welcome = cCommPayload::DecodeWelcome(answer->myPayload);
    ASSERT_TRUE(welcome);
    EXPECT_GE(welcome->myServiceTime, before + 86400);
    EXPECT_LE(welcome->myServiceTime, after + 86400);
}

TEST_F(LocalServiceTest, TraceAndStateTellWhatTheServiceDid)
{
    StartService();
    lsWireClient client;
    LogIn(client);
    // Marked after the login, so the first line traced from here is the arrival of the mapping
    // request.
    const uint64_t mark = myService.TraceMark();
    const uint16_t number = AskMapping(client);
    ASSERT_TRUE(Expect<zOODBApplicationIDMappingSM>(client));
    ASSERT_TRUE(myService.WaitForTrace(mark, "out 4101 class 2053 #" + std::to_string(number)));
    const std::vector<std::string> lines = myService.TraceSince(mark);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("class 2052 #" + std::to_string(number)), std::string::npos) << lines.front();
    // A long reply comes whole, however much the socket takes at a time.
    std::vector<uint8_t> frames;
    for (int i = 0; i < 1500; ++i) {
        zOODBApplicationIDMappingSR request(4110);
        client.AppendFrame(frames, kHome, request);
    }
    // All 1500 requests are sent before any answer is read, so the service has to cope with a
    // backlog.
    client.SendBytes(frames);
    for (int i = 0; i < 1500; ++i)
        ASSERT_TRUE(client.ReadMessage()) << i;
    // Each request leaves at least one line for its arrival and one for its answer, so 1500 of
    // them make 3000.
    EXPECT_GE(myService.TraceSince(0).size(), 3000u);
    const std::vector<std::string> state = myService.Control("state");
    ASSERT_EQ(state.size(), 3u);
    EXPECT_NE(state[0].find("established member demo"), std::string::npos) << state[0];
    EXPECT_EQ(state.back(), "ok");
}

} // namespace
