// The client's own connection and channel against the real service: both ends of the frame
// protocol agree on the login, the channel and one request with its answer.

#include "tests/support/local_service_process.h"
#include "tests/support/wire_client.h"

#include "platform/comm/comm_channel.h"
#include "platform/comm/comm_connection.h"
#include "platform/frame/app_holders.h"
#include "protocol/application_id_mapping.h"
#include "protocol/service_classes.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/fixtures/comm/recording_entry.h"
#include "tests/fixtures/ui/ui_test.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class ClientConnectionTest : public cUiTest {
protected:
    void TearDown() override
    {
        SetAppConnection(nullptr);
        myConnection.reset();
        cUiTest::TearDown();
    }
    bool Eventually(const std::function<bool()>& theCondition)
    {
        return Driver().RunUntil(theCondition, std::chrono::seconds(20));
    }

    lsLocalServiceProcess myService;
    cRecordingTarget myTarget;
    std::unique_ptr<cCommConnection> myConnection;
};

TEST_F(ClientConnectionTest, TheClientsConnectionLogsInOpensAChannelAndGetsItsAnswer)
{
    ASSERT_TRUE(myService.Start());
    lsWireClient registration;   // the client's answer classes, registered for the read below
    myConnection = std::make_unique<cCommConnection>();
    myConnection->GetConfig().myServicePort = myService.GetPort();
    myConnection->SetResultTarget(&myTarget);
    myConnection->SetHelloFlags(cCommConnection::kFlagPriorityTag);
    SetAppConnection(myConnection.get());
    myConnection->Open("Demo", "orvane");
    ASSERT_TRUE(Eventually([&] { return !myTarget.myResults.empty() || !myTarget.myFailures.empty(); }));
    ASSERT_EQ(myTarget.myResults, std::vector<uint16_t>{0});

    cCommChannel channel(4101);
    cRecordingEntry open;
    channel.Open(&open);
    ASSERT_TRUE(Eventually([&] { return open.myCompletions > 0; }));
    ASSERT_EQ(open.myError, 0);

    zOODBApplicationIDMappingSR request(4112);
    const std::vector<uint8_t> bytes = lsWireClient::Linearize(request, true);
    cRecordingEntry write;
    channel.Write(&write, bytes.data(), uint16_t(bytes.size()));
    cRecordingEntry pend;
    channel.PendData(&pend);
    ASSERT_TRUE(Eventually([&] { return pend.myCompletions > 0; }));
    ASSERT_EQ(pend.myError, 0);
    std::vector<uint8_t> buffer(4096);
    cRecordingEntry read;
    channel.Read(&read, buffer.data(), pend.myCount);
    ASSERT_TRUE(Eventually([&] { return read.myCompletions > 0; }));
    ASSERT_EQ(read.myError, 0);

    zDecompressor source(read.myData.data(), uint32_t(read.myData.size()), zLinearizer::WireForm);
    source.SetPriorityTag(false);
    std::unique_ptr<zTransferable> arrived = ReadArrival(source);
    auto* answer = dynamic_cast<zOODBApplicationIDMappingSM*>(arrived.get());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->GetMessageNumber(), request.GetMessageNumber());
    EXPECT_EQ(answer->GetApplicationID(), 4112u);

    const uint64_t mark = myService.TraceMark();
    myConnection->Close();
    EXPECT_TRUE(myService.WaitForTrace(mark, "client said BYE"));
}

} // namespace
