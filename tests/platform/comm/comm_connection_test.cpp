/*
 * Drives a cCommConnection and its channels over TCP sockets, mostly against a scripted peer on
 * the loopback address, and checks what the caller, the user and the service get to see. The
 * script runs alongside the test; numbered stages put the steps of both sides in order. Results
 * reach the client through the UI loop, so a test waits by running that loop until a condition
 * holds. Operations on a channel report to a recording entry, logins to a recording target, and
 * messages for the user to a notice recorder.
 */
#include "platform/comm/comm_channel.h"
#include "platform/comm/comm_connection.h"
#include "platform/comm/comm_frame.h"
#include "platform/comm/comm_payload.h"
#include "platform/comm/comm_queue_entry.h"
#include "platform/frame/app_holders.h"
#include "tests/fixtures/comm/recording_entry.h"
#include "tests/fixtures/comm/scripted_peer.h"
#include "tests/fixtures/frame/notice_recorder.h"
#include "tests/fixtures/ui/ui_test.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Records its one completion.

class CommConnectionTest : public cUiTest {
protected:
    // Tears down from the users to the used: channels first, then the application's pointer to the
    // connection, then the connection itself. The peer is joined last, since its script may still
    // be waiting for the line to end, and joining first could wait in vain.
    void TearDown() override
    {
        myChannels.clear();
        SetAppConnection(nullptr);
        myConnection.reset();
        if (myPeer) {
            myPeer->JoinAndReport();
            myPeer.reset();
        }
        cUiTest::TearDown();
    }

    // The peer has to exist before the connection is configured, because its port is known only
    // then. Tests with several cases call this once per case and replace both objects.
    void StartPeer(cScriptedPeer::Script theScript)
    {
        myPeer = std::make_unique<cScriptedPeer>(std::move(theScript));
        myConnection = std::make_unique<cCommConnection>();
        myConnection->GetConfig().myServicePort = myPeer->GetPort();
        myConnection->GetConfig().myResponseTimeoutMs = 5000;
        myConnection->SetResultTarget(&myTarget);
        // Channel() hands over a number but no connection, so this one is made the application's
        // before a test creates channels.
        SetAppConnection(myConnection.get());
    }

    // Runs the loop until theCondition holds, with room for a loaded machine.
    bool Eventually(const std::function<bool()>& theCondition)
    {
        return Driver().RunUntil(theCondition, std::chrono::seconds(20));
    }

    // Logs in and waits for the posted result.
    void Connect()
    {
        myConnection->Open("member", "secret");
        // Waiting for a failure as well ends the wait as soon as a login is refused, and not after
        // the full 20 seconds. A failing ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(Eventually([&] { return !myTarget.myResults.empty() || !myTarget.myFailures.empty(); }));
        ASSERT_EQ(myTarget.myResults.size(), 1u);
    }

    cCommChannel& Channel(uint16_t theNumber)
    {
        // The vector holds pointers, so a returned reference stays valid when later channels make
        // the vector grow. The channels live until TearDown or until a test clears the list.
        myChannels.push_back(std::make_unique<cCommChannel>(theNumber));
        return *myChannels.back();
    }

    // A channel opened on the peer's OPENED answer.
    cCommChannel& OpenedChannel(uint16_t theNumber)
    {
        cCommChannel& channel = Channel(theNumber);
        // The entry may be local because its operation has completed before the function returns.
        // The script must call AnswerOpen for this channel, or the wait runs into its limit.
        cRecordingEntry open;
        channel.Open(&open);
        EXPECT_TRUE(RunUntilComplete(open));
        return channel;
    }

    bool RunUntilComplete(const cRecordingEntry& theEntry)
    {
        return Eventually([&] { return theEntry.myCompletions > 0; });
    }

    bool RunUntilStage(int theStage)
    {
        // Keeps the client's loop running while it waits; the script may need frames that the
        // client still has to send before it can reach the stage.
        return Eventually([&] { return myPeer->GetStage() >= theStage; });
    }

    cNoticeRecorder myNotices;
    cRecordingTarget myTarget;
    std::unique_ptr<cScriptedPeer> myPeer;
    std::unique_ptr<cCommConnection> myConnection;
    std::vector<std::unique_ptr<cCommChannel>> myChannels;
};

}   // namespace

TEST_F(CommConnectionTest, LogsInWithHelloAndPostsTheResultCode)
{
    StartPeer([](cScriptedPeer::cSide& s) {
        s.Login(6);
        // The decoded value is tested first, so a HELLO that cannot be decoded is reported through
        // Fail and its fields are not touched.
        std::optional<cCommPayload::Hello> hello = cCommPayload::DecodeHello(s.myHelloPayload);
        if (!hello || hello->myName != "member" || hello->myPassword != "secret" || hello->myProtocolVersion != 1
            || hello->myProgramVersion != GetProgramVersion() || hello->myFlags != cCommConnection::kFlagPriorityTag)
            s.Fail("HELLO does not carry the login");
        // Close sends BYE 0, then the line ends.
        std::optional<cCommFrame> bye = s.Expect(cCommFrame::Bye);
        if (bye && cCommPayload::DecodeReason(bye->myPayload)->myReason != cCommFrame::ByeNormal)
            s.Fail("BYE reason is not 0");
        if (!s.WaitForEnd())
            s.Fail("the client did not close the line");
    });
    // Set before Open, since the flags travel in the HELLO that the login sends.
    myConnection->SetHelloFlags(cCommConnection::kFlagPriorityTag);
    myConnection->Open("member", "secret");
    // The outcome is posted: nothing is told inside Open.
    EXPECT_TRUE(myTarget.myResults.empty());
    ASSERT_TRUE(Eventually([&] { return !myTarget.myResults.empty(); }));
    EXPECT_EQ(myTarget.myResults, std::vector<uint16_t>{6});
    EXPECT_TRUE(myConnection->IsEstablished());
    EXPECT_EQ(myConnection->GetServiceName(), "Test Service");
    EXPECT_EQ(myConnection->GetServerPortText(), "127.0.0.1:" + std::to_string(myPeer->GetPort()));
    EXPECT_EQ(myConnection->GetServerAddressText(), "127.0.0.1:" + std::to_string(myPeer->GetPort()));
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix. The client's port is picked by the system and cannot be known here.
    EXPECT_EQ(myConnection->GetClientAddressText().rfind("127.0.0.1:", 0), 0u);
    myConnection->Close();
    EXPECT_FALSE(myConnection->IsEstablished());
}

TEST_F(CommConnectionTest, FailsTheAttemptWithANoticeWhenTheLoginDoesNotComplete)
{
    // Each answer follows a valid HELLO and prevents the login in another way. A text sent with
    // the refusal is shown as it is; without one, the notice is a fixed sentence chosen by what
    // happened.
    struct Case {
        const char* name;
        std::function<void(cScriptedPeer::cSide&)> answer;
        const char* notice;
    } cases[] = {
        {"refused", [](cScriptedPeer::cSide& s) { s.Send(cCommFrame::Refuse, 0, cCommPayload::Encode(cCommPayload::Reason{1, {}})); },
         "The member name or password is not correct."},
        {"refused with a text", [](cScriptedPeer::cSide& s) { s.Send(cCommFrame::Refuse, 0, cCommPayload::Encode(cCommPayload::Reason{3, "Come back later."})); },
         "Come back later."},
        {"bye", [](cScriptedPeer::cSide& s) { s.Send(cCommFrame::Bye, 0, cCommPayload::Encode(cCommPayload::Reason{3, {}})); },
         "The service ended the connection."},
        {"line closed", [](cScriptedPeer::cSide& s) { s.CloseLine(); }, "The connection to the service was lost."},
        {"data before welcome", [](cScriptedPeer::cSide& s) { s.Send(cCommFrame::Data, 1, Bytes{1}); },
         "The connection to the service failed: the service sent bad data."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target collects over time, so it is emptied before each case. The notice recorder is
        // not, which is why the count is taken before Open and compared with one more.
        myTarget = {};
        StartPeer([&c](cScriptedPeer::cSide& s) {
            if (s.Expect(cCommFrame::Hello))
                c.answer(s);
            s.WaitForEnd();
        });
        const size_t noticesBefore = myNotices.GetCount();
        myConnection->Open("member", "wrong");
        ASSERT_TRUE(Eventually([&] { return !myTarget.myFailures.empty(); }));
        // The code is 0 in all cases, also where the peer sent reason 1 or 3. The difference
        // reaches the user through the notice.
        EXPECT_EQ(myTarget.myFailures, std::vector<uint16_t>{0});
        EXPECT_TRUE(myTarget.myResults.empty());
        ASSERT_EQ(myNotices.GetCount(), noticesBefore + 1);
        EXPECT_EQ(myNotices.Last().myText, c.notice);
        // The script's outcome is read only after the join. The peer is then dropped, so TearDown
        // does not join it again.
        EXPECT_TRUE(myPeer->Join());
        EXPECT_TRUE(myPeer->GetFailures().empty());
        myPeer.reset();
    }
}

TEST_F(CommConnectionTest, ARefusedPortFailsWithANotice)
{
    // A port that nothing listens on: bind one, then give it back.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 in the zeroed address, which asks the system for any free one. After bind,
    // getsockname tells which it was, and closing the socket leaves a port that refuses
    // connections.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // Built by hand and not through StartPeer, which would put a listening peer behind the port.
    myConnection = std::make_unique<cCommConnection>();
    myConnection->GetConfig().myServicePort = ntohs(address.sin_port);
    myConnection->SetResultTarget(&myTarget);
    myConnection->Open("member", "secret");
    ASSERT_TRUE(Eventually([&] { return !myTarget.myFailures.empty(); }));
    ASSERT_EQ(myNotices.GetCount(), 1u);
    EXPECT_NE(myNotices.Last().myText.View().find("Unable to reach the service"), std::string_view::npos);
}

// An IPv4 address of this machine that is not a loopback one; empty when there is none.
std::string NonLoopbackAddress()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return {};
    std::string found;
    // Ends at the first address found. The text is copied into a string, so the list can be freed
    // before the return.
    for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
        // An interface may come without an address, so the pointer is tested before the family is
        // read. Interfaces that are down are passed over, as nothing could connect through them.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
        found = text;
    }
    ::freeifaddrs(list);
    return found;
}

TEST_F(CommConnectionTest, TheLoginGoesToAnotherHostOnlyEncryptedUnlessPlainIsAllowed)
{
    const std::string host = NonLoopbackAddress();
    // Loopback would not do as a substitute: the cases are about a service on another host, which
    // this machine's outer address stands for.
    if (host.empty())
        GTEST_SKIP() << "this machine has no address but loopback";
    struct Case {
        const char* what;
        cCommConfig::Tls tls;
        bool isPlainAllowed;
        int firstByte;          // of what the peer receives; -1: nothing
        const char* notice;     // none when empty
    } cases[] = {
        {"plain is refused", cCommConfig::Tls::Off, false, -1, "is not encrypted, so your member name and password were not sent"},
        {"plain where it is allowed", cCommConfig::Tls::Off, true, cCommFrame::kMagic0, ""},
        // The peer speaks no TLS: the handshake runs out of time and nothing else is sent.
        {"another host gets TLS by default", cCommConfig::Tls::Auto, false, 0x16, "could not be made"},
    };
    // The deadlines pass only when the test moves the clock.
    auto now = std::chrono::steady_clock::now();
    // The connection reads the time through this function, which refers to the local variable.
    // Adding to now is thus enough to let a deadline pass, without any real waiting.
    cCommConnection::SetClock([&] { return now; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        // As the port stays 0, each case listens on a free port of the outer address, which is
        // read back below for the config.
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 1), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

        myTarget = {};
        const size_t noticesBefore = myNotices.GetCount();
        myConnection = std::make_unique<cCommConnection>();
        myConnection->GetConfig().myServiceHost = host;
        myConnection->GetConfig().myServicePort = ntohs(address.sin_port);
        myConnection->GetConfig().myResponseTimeoutMs = 300;
        myConnection->GetConfig().myTls = c.tls;
        myConnection->GetConfig().myIsPlainAllowed = c.isPlainAllowed;
        myConnection->SetResultTarget(&myTarget);
        // Open has to start the TCP connect by itself. The accept below blocks without running the
        // loop, and returns because the system completes the connection for a listening socket.
        myConnection->Open("member", "secret");

        // What the line carried, once the client's loop has sent it or the attempt ended.
        const int peer = ::accept(listener, nullptr, nullptr);
        ASSERT_GE(peer, 0);
        std::vector<uint8_t> received;
        pollfd watch{peer, POLLIN, 0};
        uint8_t buffer[4096];
        // Polls with a timeout of 0 so that the loop keeps turning and the client can send. A
        // failure ends the wait too, which is how the refused case gets on without any data.
        Eventually([&] { return ::poll(&watch, 1, 0) == 1 || !myTarget.myFailures.empty(); });
        // Asked again, because the wait may have ended through the failure. A closed line also
        // counts as readable; recv then returns 0 and received stays empty, just as for no data.
        if (::poll(&watch, 1, 0) == 1) {
            const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
            if (n > 0)
                received.assign(buffer, buffer + n);
        }
        if (c.firstByte < 0) {
            EXPECT_TRUE(received.empty());
        } else {
            ASSERT_FALSE(received.empty());
            EXPECT_EQ(received[0], c.firstByte);
        }
        const std::string secret = "secret";
        // The password may appear in readable form exactly where plain is allowed. In the TLS case
        // bytes do arrive, but they are the start of a handshake, and the search must find nothing
        // in them.
        EXPECT_EQ(std::search(received.begin(), received.end(), secret.begin(), secret.end()) != received.end(), c.isPlainAllowed);

        if (*c.notice) {
            // One millisecond beyond the timeout of 300 set above, so a handshake that got no
            // answer has run out of time.
            now += std::chrono::milliseconds(301);
            ASSERT_TRUE(Eventually([&] { return !myTarget.myFailures.empty(); }));
            ASSERT_EQ(myNotices.GetCount(), noticesBefore + 1);
            EXPECT_NE(myNotices.Last().myText.View().find(c.notice), std::string_view::npos) << myNotices.Last().myText.View();
        } else {
            // The peer never answers the HELLO and the clock has not moved, so the attempt is
            // still under way.
            EXPECT_EQ(myConnection->GetState(), cCommConnection::State::LoggingIn);
        }
        // The client goes before the sockets are closed, so it does not take their closing for a
        // lost line.
        myConnection.reset();
        ::close(peer);
        ::close(listener);
    }
    // The clock is set for the class and not for one connection, and it refers to a local of this
    // test. It must be put back before that local is gone.
    cCommConnection::SetClock({});
}

TEST_F(CommConnectionTest, ChannelOpensWritesWaitsReadsAndCloses)
{
    StartPeer([](cScriptedPeer::cSide& s) {
        s.Login();
        if (s.AnswerOpen(0) != 0x1005)
            s.Fail("OPEN not on channel 0x1005");
        std::optional<cCommFrame> data = s.Expect(cCommFrame::Data);
        // Round brackets make 4096 bytes of 0x5A; braces would make a vector of just two bytes.
        if (data && data->myPayload != Bytes(4096, 0x5A))
            s.Fail("DATA payload differs");
        // Tells the test that the write has arrived. The answers follow at once, so the PendData
        // below may be armed before or after they come in.
        s.SetStage(1);
        // Two DATA frames stay two messages: the client must see lengths 3 and 1, not 4 bytes in
        // one piece.
        s.Send(cCommFrame::Data, 0x1005, Bytes{1, 2, 3});
        s.Send(cCommFrame::Data, 0x1005, Bytes{4});
        std::optional<cCommFrame> close = s.Expect(cCommFrame::Close);
        if (close)
            s.Send(cCommFrame::Closed, close->myChannel);
        s.WaitForEnd();
    });
    Connect();
    cCommChannel& channel = Channel(0x1005);
    cRecordingEntry open;
    channel.Open(&open);
    ASSERT_TRUE(RunUntilComplete(open));
    EXPECT_EQ(open.myError, 0);
    EXPECT_TRUE(channel.IsOpen());

    const Bytes message(4096, 0x5A);
    cRecordingEntry write;
    // 4096 is the largest length a write accepts. Completion means that the message is queued, not
    // that the peer has it, hence the wait for stage 1 afterwards.
    channel.Write(&write, message.data(), uint16_t(message.size()));
    EXPECT_EQ(write.myCompletions, 1);   // done once queued
    EXPECT_EQ(write.myError, 0);
    EXPECT_EQ(write.myCount, 4096);
    ASSERT_TRUE(RunUntilStage(1));

    cRecordingEntry pend;
    channel.PendData(&pend);
    ASSERT_TRUE(RunUntilComplete(pend));
    EXPECT_EQ(pend.myError, 0);
    // PendData reports the length of the next message and leaves it in the queue. The Read that
    // follows has to ask for exactly this length.
    EXPECT_EQ(pend.myCount, 3);
    uint8_t buffer[4096];
    cRecordingEntry read;
    channel.Read(&read, buffer, 3);
    EXPECT_EQ(read.myError, 0);
    EXPECT_EQ(read.myData, (Bytes{1, 2, 3}));

    // The second message is there already: PendData completes at once.
    ASSERT_TRUE(Eventually([&] { return channel.GetQueuedCount() == 1; }));
    cRecordingEntry pendAgain;
    channel.PendData(&pendAgain);
    EXPECT_EQ(pendAgain.myCompletions, 1);
    EXPECT_EQ(pendAgain.myCount, 1);
    cRecordingEntry readWrong;
    // The waiting message has 1 byte, so asking for 2 is an error and not a short read.
    channel.Read(&readWrong, buffer, 2);
    EXPECT_EQ(readWrong.myError, cCommChannel::LengthMismatch);

    cRecordingEntry close;
    channel.Close(&close);
    EXPECT_EQ(close.myCompletions, 0);   // waits for CLOSED
    ASSERT_TRUE(RunUntilComplete(close));
    EXPECT_EQ(close.myError, 0);
    EXPECT_FALSE(channel.IsOpen());
    myConnection->Close();
}

// A take hands the message's own buffer over; what the taker held goes back to the connection.
TEST_F(CommConnectionTest, ATakeHandsOverTheMessagesBufferAndRefusesAnotherLength)
{
    StartPeer([](cScriptedPeer::cSide& s) {
        s.Login();
        s.AnswerOpen(0);
        s.Send(cCommFrame::Data, 0x1006, Bytes{1, 2, 3});
        s.Send(cCommFrame::Data, 0x1006, Bytes{4, 5});
        s.Send(cCommFrame::Data, 0x1006, Bytes{6});
        s.WaitForEnd();
    });
    Connect();
    cCommChannel& channel = Channel(0x1006);
    cRecordingEntry open;
    channel.Open(&open);
    ASSERT_TRUE(RunUntilComplete(open));
    ASSERT_TRUE(Eventually([&] { return channel.GetQueuedCount() == 3; }));

    // Larger than the message and filled with another value, so the checks below show that both
    // size and contents of the vector were replaced.
    std::vector<uint8_t> held(100, 0xEE);
    cRecordingEntry take;
    channel.Take(&take, held, 3);
    EXPECT_EQ(take.myError, 0);
    EXPECT_EQ(take.myData, (Bytes{1, 2, 3}));
    EXPECT_EQ(held, (Bytes{1, 2, 3}));
    // Moves the vector away; held must not be used for its contents after this.
    channel.GiveBack(std::move(held));

    // Another length: the message is dropped, the taker's buffer stays as it was.
    std::vector<uint8_t> other{9};
    cRecordingEntry wrong;
    // The next message is {4, 5}, so a take of 3 does not fit. Of the two messages left, one is
    // dropped and {6} remains.
    channel.Take(&wrong, other, 3);
    EXPECT_EQ(wrong.myError, cCommChannel::LengthMismatch);
    EXPECT_EQ(other, (Bytes{9}));
    EXPECT_EQ(channel.GetQueuedCount(), 1u);

    cRecordingEntry last;
    channel.Take(&last, other, 1);
    EXPECT_EQ(last.myData, (Bytes{6}));
    cRecordingEntry none;
    // An empty queue is answered at once with NoData. Unlike PendData, a take does not wait for a
    // message.
    channel.Take(&none, other, 1);
    EXPECT_EQ(none.myError, cCommChannel::NoData);
    myConnection->Close();
}

TEST_F(CommConnectionTest, RefusesWritesOutsideOneToFourKilobytes)
{
    StartPeer([](cScriptedPeer::cSide& s) {
        s.Login();
        std::vector<cCommFrame> seen;
        // Collects the frames that arrive until the client ends the line, so a write that slipped
        // through would be among them.
        s.WaitForEnd(5000, &seen);
        for (const cCommFrame& f : seen)
            if (f.myType == cCommFrame::Data)
                s.Fail("a refused write went out");
    });
    Connect();
    // This channel is never opened, and still the error is BadLength: a bad length is reported
    // whatever the state of the channel.
    cCommChannel& channel = Channel(1);
    // Has the full 4097 bytes, so the refused length is one that the buffer really covers.
    const Bytes big(4097, 1);
    for (uint16_t length : {uint16_t(0), uint16_t(4097)}) {
        SCOPED_TRACE(length);
        cRecordingEntry write;
        channel.Write(&write, big.data(), length);
        EXPECT_EQ(write.myCompletions, 1);
        EXPECT_EQ(write.myError, cCommChannel::BadLength);
    }
    myConnection->Close();
}

TEST_F(CommConnectionTest, OpenFailsWithTheOpenedStatus)
{
    StartPeer([](cScriptedPeer::cSide& s) {
        s.Login();
        s.AnswerOpen(cCommFrame::TooManyChannels);
        s.WaitForEnd();
    });
    Connect();
    cCommChannel& channel = Channel(9);
    cRecordingEntry open;
    channel.Open(&open);
    ASSERT_TRUE(RunUntilComplete(open));
    // The status of the peer's OPENED reaches the caller unchanged as the error of the entry.
    EXPECT_EQ(open.myError, cCommFrame::TooManyChannels);
    EXPECT_FALSE(channel.IsOpen());
    myConnection->Close();
}

TEST_F(CommConnectionTest, ACloseFromTheServiceFailsTheArmedPendData)
{
    StartPeer([](cScriptedPeer::cSide& s) {
        s.Login();
        s.AnswerOpen();
        s.SetStage(1);
        // Holds CLOSE back until the test has armed its PendData. Sent earlier, it would only test
        // the call on a channel that is closed already.
        s.WaitForStage(2);
        // DATA for a channel the client does not have is dropped; the session goes on.
        s.Send(cCommFrame::Data, 77, Bytes{9});
        s.Send(cCommFrame::Close, 4);
        if (!s.Expect(cCommFrame::Closed))
            s.Fail("the client did not answer CLOSE");
        s.WaitForEnd();
    });
    Connect();
    cCommChannel& channel = OpenedChannel(4);
    cRecordingEntry pend;
    channel.PendData(&pend);
    myPeer->SetStage(2);
    ASSERT_TRUE(RunUntilComplete(pend));
    EXPECT_EQ(pend.myError, cCommChannel::ClosedByPeer);
    // A CLOSE ends one channel, not the session. A later PendData on that channel fails within the
    // call, so the loop is not run for it.
    EXPECT_TRUE(myConnection->IsEstablished());
    cRecordingEntry later;
    channel.PendData(&later);
    EXPECT_EQ(later.myError, cCommChannel::ClosedByPeer);
    myConnection->Close();
}

TEST_F(CommConnectionTest, FrameErrorsEndTheSessionWithByeTwoAndFailEveryHeldOperation)
{
    const Bytes good = cCommFrame::Encode(cCommFrame::Data, 2, Bytes{1, 2});
    // Works on a copy of the good frame, so each case has one wrong byte and the damages do not
    // add up.
    auto damaged = [&](size_t at, uint8_t value) { Bytes b = good; b[at] = value; return b; };
    // The last two cases are well formed as frames but break the protocol one level higher: a
    // HELLO from the wrong side, and an OPENED whose payload is too short. They must end the
    // session in the same way.
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"magic", damaged(0, 0x4E)},
        {"type", damaged(2, 0x7F)},
        {"length", Bytes{0x4F, 0x56, 0x20, 0, 2, 0, 0x01, 0x10}},
        {"crc", damaged(good.size() - 2, uint8_t(good[good.size() - 2] ^ 1))},
        {"hello from the service", cCommFrame::Encode(cCommFrame::Hello, 0, Bytes{0, 0})},
        {"malformed OPENED", cCommFrame::Encode(cCommFrame::Opened, 2, Bytes{0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        myTarget = {};
        StartPeer([&c](cScriptedPeer::cSide& s) {
            s.Login();
            s.AnswerOpen();
            // The bad bytes wait until PendData is armed, so that there is a held operation for
            // the error to fail.
            s.WaitForStage(1);
            s.SendRaw(c.bytes);
            std::optional<cCommFrame> bye = s.Expect(cCommFrame::Bye);
            if (bye && cCommPayload::DecodeReason(bye->myPayload)->myReason != cCommFrame::ByeProtocolError)
                s.Fail("BYE reason is not 2");
            if (!s.WaitForEnd())
                s.Fail("the client kept the line");
        });
        Connect();
        cCommChannel& channel = OpenedChannel(2);
        cRecordingEntry pend;
        channel.PendData(&pend);
        myPeer->SetStage(1);
        ASSERT_TRUE(RunUntilComplete(pend));
        // SessionGone and not ClosedByPeer: the whole session has ended, not this channel alone.
        EXPECT_EQ(pend.myError, cCommChannel::SessionGone);
        EXPECT_EQ(myConnection->GetByeReason(), cCommFrame::ByeProtocolError);
        // The session is gone: a close completes at once, a write fails.
        cRecordingEntry close, write;
        channel.Close(&close);
        EXPECT_EQ(close.myCompletions, 1);
        EXPECT_EQ(close.myError, 0);
        const uint8_t byte = 1;
        channel.Write(&write, &byte, 1);
        EXPECT_EQ(write.myError, cCommChannel::SessionGone);
        EXPECT_TRUE(myPeer->Join());
        for (const std::string& failure : myPeer->GetFailures())
            ADD_FAILURE() << failure;
        myPeer.reset();
        // The next case uses channel number 2 again with a new connection, so the old channel
        // object must not live on beside it.
        myChannels.clear();
    }
}

TEST_F(CommConnectionTest, AFullChannelStopsReadingTheLineAndLosesNothing)
{
    constexpr size_t kSent = 200;   // 800 KB: far more than a channel holds
    StartPeer([](cScriptedPeer::cSide& s) {
        s.Login();
        s.AnswerOpen();
        // Each message carries its index, high byte first and low byte in the rest. Message 199
        // starts with 0 and goes on with 199, so a lost, doubled or swapped message shows up in
        // the reading loop.
        for (size_t i = 0; i < kSent; ++i) {
            Bytes message(4096, uint8_t(i));
            message[0] = uint8_t(i >> 8);
            s.Send(cCommFrame::Data, 3, message);
        }
        // Allows more time than a plain wait, because the client reads all 200 messages one by one
        // before it closes.
        s.WaitForEnd(10000);
    });
    Connect();
    cCommChannel& channel = OpenedChannel(3);
    ASSERT_TRUE(Eventually([&] { return channel.GetQueuedCount() == cCommChannel::kMaxQueuedMessages; }));
    // Gives the loop 200 ms in which further messages could come in. The peer still has many to
    // send, so a count that stays at the limit shows that the client stopped reading the line.
    Driver().RunUntilIdle(std::chrono::milliseconds(200));
    EXPECT_EQ(channel.GetQueuedCount(), cCommChannel::kMaxQueuedMessages);
    uint8_t buffer[4096];
    for (size_t i = 0; i < kSent; ++i) {
        SCOPED_TRACE(i);
        cRecordingEntry pend;
        channel.PendData(&pend);
        ASSERT_TRUE(RunUntilComplete(pend));
        ASSERT_EQ(pend.myError, 0);
        cRecordingEntry read;
        // Asks for the length that PendData has just reported, as Read accepts no other.
        channel.Read(&read, buffer, pend.myCount);
        ASSERT_EQ(read.myError, 0);
        ASSERT_EQ(read.myData[0], uint8_t(i >> 8));
        ASSERT_EQ(read.myData[1], uint8_t(i));
        ASSERT_LE(channel.GetQueuedCount(), cCommChannel::kMaxQueuedMessages);
    }
    EXPECT_TRUE(myConnection->IsEstablished());
    myConnection->Close();
}

// Taking one message from a full channel does not start the line again: a long answer would stop
// and start it for every message. Once half is taken, the line is read again.
TEST_F(CommConnectionTest, AFullChannelIsReadAgainOnceHalfOfItHasBeenTaken)
{
    constexpr size_t kSent = 200;
    StartPeer([](cScriptedPeer::cSide& s) {
        s.Login();
        s.AnswerOpen();
        for (size_t i = 0; i < kSent; ++i)
            s.Send(cCommFrame::Data, 3, Bytes(4096, uint8_t(i)));
        s.WaitForEnd(10000);
    });
    Connect();
    cCommChannel& channel = OpenedChannel(3);
    constexpr size_t kFull = cCommChannel::kMaxQueuedMessages;
    ASSERT_TRUE(Eventually([&] { return channel.GetQueuedCount() == kFull; }));
    uint8_t buffer[4096];
    // Reads without waiting, so the caller must know that the messages are queued already. The
    // ASSERT inside needs a function without a result, which this lambda is.
    auto take = [&](size_t theCount) {
        for (size_t i = 0; i < theCount; ++i) {
            cRecordingEntry read;
            channel.Read(&read, buffer, 4096);
            ASSERT_EQ(read.myError, 0);
        }
    };
    // Stops one short of half. With a limit of 64, for example, 31 would be taken and 33 left, and
    // the count must still be 33 after the loop has run.
    take(kFull / 2 - 1);
    Driver().RunUntilIdle(std::chrono::milliseconds(200));
    EXPECT_EQ(channel.GetQueuedCount(), kFull / 2 + 1);
    // This read reaches the half, and the line is read again. The count can rise above the half
    // only through new messages.
    take(1);
    EXPECT_TRUE(Eventually([&] { return channel.GetQueuedCount() > kFull / 2; }));
    EXPECT_LE(channel.GetQueuedCount(), kFull);
    // The rest, so that the peer ends its script.
    for (size_t i = kFull / 2; i < kSent; ++i) {
        cRecordingEntry pend;
        channel.PendData(&pend);
        ASSERT_TRUE(RunUntilComplete(pend));
        take(1);
    }
    myConnection->Close();
}

TEST_F(CommConnectionTest, LosingTheLineFailsHeldOperationsAndForgetsDeletedEntries)
{
    StartPeer([](cScriptedPeer::cSide& s) {
        s.Login();
        // One answer for each of the two channels; a missing one would leave an Open waiting.
        s.AnswerOpen();
        s.AnswerOpen();
        s.WaitForStage(1);
        s.CloseLine();
    });
    Connect();
    cCommChannel& a = Channel(10);
    cCommChannel& b = Channel(11);
    cRecordingEntry openA, openB;
    a.Open(&openA);
    b.Open(&openB);
    ASSERT_TRUE(Eventually([&] { return openA.myCompletions && openB.myCompletions; }));
    cRecordingEntry pendA;
    a.PendData(&pendA);
    // On the heap, so that it can be deleted while the channel still holds it. The entry has to
    // detach itself then, or the loss of the line would complete a destroyed object.
    auto pendB = std::make_unique<cRecordingEntry>();
    b.PendData(pendB.get());
    EXPECT_TRUE(pendB->IsHeldByChannel());
    pendB.reset();   // taken back: the channel must not complete it
    cRecordingEntry second;
    // A channel holds one PendData at a time. The second is refused at once, and the first must
    // stay armed, as the wait for pendA below shows.
    a.PendData(&second);
    EXPECT_EQ(second.myError, cCommChannel::Busy);
    // The line may drop only now, after both entries are armed and one of them is deleted again.
    myPeer->SetStage(1);
    ASSERT_TRUE(RunUntilComplete(pendA));
    EXPECT_EQ(pendA.myError, cCommChannel::SessionGone);
    EXPECT_FALSE(myConnection->IsEstablished());
}
