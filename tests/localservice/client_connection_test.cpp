// The client's own connection and channel against the real service: both ends of the frame
// protocol agree on the login, the channel and one request with its answer.

#include "tests/support/local_service_process.h"
#include "tests/support/test_pki.h"
#include "tests/support/wire_client.h"

#include "platform/comm/comm_channel.h"
#include "platform/comm/comm_connection.h"
#include "platform/frame/app_holders.h"
#include "protocol/application_id_mapping.h"
#include "protocol/service_classes.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/fixtures/comm/recording_entry.h"
#include "tests/fixtures/core/temp_home.h"
#include "tests/fixtures/frame/notice_recorder.h"
#include "tests/fixtures/ui/ui_test.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class ClientConnectionTest : public cUiTest {
protected:
    void TearDown() override
    {
        // The program's pointer is cleared before the connection is destroyed, so nothing reaches
        // a dead object through it while the base tears down.
        SetAppConnection(nullptr);
        myConnection.reset();
        cUiTest::TearDown();
    }
    bool Eventually(const std::function<bool()>& theCondition)
    {
        // Keeps the program running while it waits, since the connection's work is done there;
        // false when 20 seconds pass without the condition holding.
        return Driver().RunUntil(theCondition, std::chrono::seconds(20));
    }

    // A connection to the service on this machine, as 127.0.0.1 or by theHost.
    void MakeConnection(const std::string& theHost = "127.0.0.1")
    {
        // Configures the connection without opening it, so a test can still change the settings,
        // such as TLS, before LogIn. The service must have been started, because its port is read
        // here.
        myConnection = std::make_unique<cCommConnection>();
        myConnection->GetConfig().myServiceHost = theHost;
        myConnection->GetConfig().myServicePort = myService.GetPort();
        myConnection->GetConfig().myResponseTimeoutMs = 20000;
        myConnection->SetResultTarget(&myTarget);
        myConnection->SetHelloFlags(cCommConnection::kFlagPriorityTag);
        SetAppConnection(myConnection.get());
    }

    // Logs in as demo; false when the attempt failed.
    bool LogIn()
    {
        myConnection->Open("Demo", "orvane");
        // Waits for either outcome, so a refused login ends the wait at once instead of running
        // into the time limit.
        EXPECT_TRUE(Eventually([&] { return !myTarget.myResults.empty() || !myTarget.myFailures.empty(); }));
        // Exactly one result with code 0 counts as success; a second result or any other code does
        // not. myTarget must therefore be empty before each attempt.
        return myTarget.myResults == std::vector<uint16_t>{0};
    }

    // Opens channel 4101 and asks for an application id: both ends agree on the channel, the
    // request and its answer.
    void ExchangeOnAChannel()
    {
        lsWireClient registration;   // the client's answer classes, registered for the read below
        cCommChannel channel(4101);
        cRecordingEntry open;
        channel.Open(&open);
        // Later steps rely on the channel being open, so its completion is awaited and its error
        // checked before anything is written.
        ASSERT_TRUE(Eventually([&] { return open.myCompletions > 0; }));
        ASSERT_EQ(open.myError, 0);

        zOODBApplicationIDMappingSR request(4112);
        const std::vector<uint8_t> bytes = lsWireClient::Linearize(request, true);
        cRecordingEntry write;
        channel.Write(&write, bytes.data(), uint16_t(bytes.size()));
        cRecordingEntry pend;
        // Waits for the answer to arrive and learns its size; the read below then asks for that
        // many bytes.
        channel.PendData(&pend);
        ASSERT_TRUE(Eventually([&] { return pend.myCompletions > 0; }));
        ASSERT_EQ(pend.myError, 0);
        // Handed to Read as its target, so it has to live until that read has completed.
        std::vector<uint8_t> buffer(4096);
        cRecordingEntry read;
        channel.Read(&read, buffer.data(), pend.myCount);
        ASSERT_TRUE(Eventually([&] { return read.myCompletions > 0; }));
        ASSERT_EQ(read.myError, 0);

        zDecompressor source(read.myData.data(), uint32_t(read.myData.size()), zLinearizer::WireForm);
        // The answer is decoded as carrying no priority tag. This has to be set before ReadArrival
        // takes the first bytes from the source.
        source.SetPriorityTag(false);
        std::unique_ptr<zTransferable> arrived = ReadArrival(source);
        // ReadArrival builds an object of whatever class the data names; the cast fails, and with
        // it the test, if that is not the expected answer.
        auto* answer = dynamic_cast<zOODBApplicationIDMappingSM*>(arrived.get());
        ASSERT_TRUE(answer);
        // The message number ties the answer to this request, and the id must be the 4112 that was
        // asked for.
        EXPECT_EQ(answer->GetMessageNumber(), request.GetMessageNumber());
        EXPECT_EQ(answer->GetApplicationID(), 4112u);
    }

    lsLocalServiceProcess myService;
    cRecordingTarget myTarget;
    std::unique_ptr<cCommConnection> myConnection;
};

TEST_F(ClientConnectionTest, TheClientsConnectionLogsInOpensAChannelAndGetsItsAnswer)
{
    ASSERT_TRUE(myService.Start());
    MakeConnection();
    ASSERT_TRUE(LogIn());
    ExchangeOnAChannel();

    // Marked before Close, so the wait looks at what the service writes from here on. The service
    // is a process of its own, so its trace has to be waited for.
    const uint64_t mark = myService.TraceMark();
    myConnection->Close();
    EXPECT_TRUE(myService.WaitForTrace(mark, "client said BYE"));
}

// Adds a test CA with its files in a temporary directory, and a recorder for the notices shown to
// the user. myFiles comes before myPki because the CA's path is built from it.
class ClientTlsTest : public ClientConnectionTest {
protected:
    cTempHome myFiles;
    cTestPki myPki{myFiles / "pki", "Test CA"};
    cNoticeRecorder myNotices;
};

TEST_F(ClientTlsTest, TheLoginAndTheChannelsRunOverTlsWithAVerifiedService)
{
    const cTestPki::Issued service = myPki.Issue("service", {"localhost", "127.0.0.1"});
    myService.SetTls(service.myCertificate, service.myKey);
    ASSERT_TRUE(myService.Start()) << myService.ReadLog();
    // By address and by name: each is checked against the certificate's names.
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        // Without this the second login would find the first one's result, stop waiting at once
        // and compare against a stale list.
        myTarget = {};
        MakeConnection(host);
        // Set between MakeConnection and LogIn: the settings have to be in place when the
        // connection opens.
        myConnection->GetConfig().myTls = cCommConfig::Tls::On;
        myConnection->GetConfig().myTlsCaFile = myPki.GetCaFile();
        ASSERT_TRUE(LogIn());
        EXPECT_TRUE(myConnection->GetLine().IsEncrypted());

        ExchangeOnAChannel();

        const uint64_t mark = myService.TraceMark();
        myConnection->Close();
        EXPECT_TRUE(myService.WaitForTrace(mark, "client said BYE"));
        // Same order as in TearDown, done here so that the next host starts with a new connection.
        SetAppConnection(nullptr);
        myConnection.reset();
    }
    // Two verified logins must pass without a word to the user.
    EXPECT_EQ(myNotices.GetCount(), 0u);
}

TEST_F(ClientTlsTest, WritesAfterTheServiceWentAwayEndTheSessionNotTheProgram)
{
    const cTestPki::Issued service = myPki.Issue("service", {"127.0.0.1"});
    myService.SetTls(service.myCertificate, service.myKey);
    ASSERT_TRUE(myService.Start()) << myService.ReadLog();
    MakeConnection();
    myConnection->GetConfig().myTls = cCommConfig::Tls::On;
    myConnection->GetConfig().myTlsCaFile = myPki.GetCaFile();
    ASSERT_TRUE(LogIn());
    cCommChannel channel(4101);
    // The channel object was made while the service still ran; stopping the service with exit code
    // 0 leaves the client with a connection whose other end is gone.
    ASSERT_EQ(myService.Stop(), 0);
    // The first write meets the closed connection, the next ones a reset one: TLS writes on a
    // socket like that raise SIGPIPE unless they say not to.
    const std::vector<uint8_t> bytes(100, 0x41);
    for (int i = 0; i < 4; ++i) {
        cRecordingEntry write;
        channel.Write(&write, bytes.data(), uint16_t(bytes.size()));
    }
    // Reaching this line is part of the check: an unhandled SIGPIPE would have ended the test
    // program during the writes.
    EXPECT_TRUE(Eventually([&] { return myConnection->GetState() == cCommConnection::State::Ended; }));
}

TEST_F(ClientTlsTest, AServiceThatCannotBeVerifiedNeverHearsTheLogin)
{
    // A second CA, whose file the client is not given. Its certificate carries the right address,
    // so the issuer is the one thing wrong with it; otherName is the reverse, with a known issuer
    // and the wrong names.
    cTestPki stranger(myFiles / "stranger", "Stranger CA");
    const cTestPki::Issued unknownIssuer = stranger.Issue("unknown-issuer", {"127.0.0.1"});
    const cTestPki::Issued otherName = myPki.Issue("other-name", {"service.example", "192.0.2.7"});
    struct Case {
        const char* what;
        cTestPki::Issued certificate;
        std::string caFile;
        const char* reason;
    } cases[] = {
        {"issued by a CA the client does not trust", unknownIssuer, myPki.GetCaFile(), "unable to get local issuer certificate"},
        {"issued for another host", otherName, myPki.GetCaFile(), "IP address mismatch"},
        {"no CA file: the system's store knows no test CA", myPki.Issue("system", {"127.0.0.1"}), "",
         "unable to get local issuer certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lsLocalServiceProcess service;
        service.SetTls(c.certificate.myCertificate, c.certificate.myKey);
        ASSERT_TRUE(service.Start()) << service.ReadLog();
        myTarget = {};
        // Built by hand because MakeConnection would take the port of myService, while each case
        // runs a service of its own.
        myConnection = std::make_unique<cCommConnection>();
        myConnection->GetConfig().myServicePort = service.GetPort();
        myConnection->GetConfig().myTls = cCommConfig::Tls::On;
        myConnection->GetConfig().myTlsCaFile = c.caFile;
        myConnection->SetResultTarget(&myTarget);
        SetAppConnection(myConnection.get());
        const uint64_t mark = service.TraceMark();
        const size_t noticesBefore = myNotices.GetCount();
        myConnection->Open("Demo", "orvane");
        ASSERT_TRUE(Eventually([&] { return !myTarget.myFailures.empty(); }));
        EXPECT_TRUE(myTarget.myResults.empty());
        // One failed attempt gives exactly one notice, counted against the number before because
        // the recorder is shared by the cases.
        ASSERT_EQ(myNotices.GetCount(), noticesBefore + 1);
        const std::string text(myNotices.Last().myText.View());
        EXPECT_NE(text.find("A secure connection to the service at 127.0.0.1:" + std::to_string(service.GetPort())
                            + " could not be made"), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_NE(text.find("were not sent"), std::string::npos) << text;
        // Waited for before the trace is searched: by then the service has dealt with the attempt,
        // so finding no HELLO means something.
        EXPECT_TRUE(service.WaitForTrace(mark, "TLS handshake failed")) << service.ReadLog();
        for (const std::string& line : service.TraceSince(mark))
            EXPECT_EQ(line.find("HELLO"), std::string::npos) << line;
        SetAppConnection(nullptr);
        myConnection.reset();
    }
}

TEST_F(ClientTlsTest, TheServiceDoesNotStartWithACertificateItCannotUse)
{
    const cTestPki::Issued first = myPki.Issue("first", {"127.0.0.1"});
    const cTestPki::Issued second = myPki.Issue("second", {"127.0.0.1"});
    struct Case {
        const char* what;
        std::filesystem::path certificate;
        std::filesystem::path key;
    } cases[] = {
        {"the key of another certificate", first.myCertificate, second.myKey},
        {"a certificate file that is not there", myFiles / "missing.pem", first.myKey},
        {"a certificate given as the key", first.myCertificate, first.myCertificate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lsLocalServiceProcess service;
        service.SetTls(c.certificate, c.key);
        // Start has to report the failure itself; no client connects here.
        EXPECT_FALSE(service.Start());
    }
}

TEST_F(ClientTlsTest, APlainClientIsNotServedByAServiceThatSpeaksTls)
{
    const cTestPki::Issued certificate = myPki.Issue("service", {"127.0.0.1"});
    myService.SetTls(certificate.myCertificate, certificate.myKey);
    ASSERT_TRUE(myService.Start()) << myService.ReadLog();
    MakeConnection();   // loopback, so plain by default
    const uint64_t mark = myService.TraceMark();
    // LogIn also expects an outcome within the time limit, so the client must be told of the
    // failure and not be left hanging.
    EXPECT_FALSE(LogIn());
    EXPECT_TRUE(myService.WaitForTrace(mark, "TLS handshake failed")) << myService.ReadLog();
    // Searched after the handshake failure has been traced, so the plain client's attempt is
    // already in these lines.
    for (const std::string& line : myService.TraceSince(mark))
        EXPECT_EQ(line.find("HELLO"), std::string::npos) << line;
}

} // namespace
