// New ids for objects made on the client: the request goes out and waits in the pending list, and
// the answer is matched by its number on the circuit it came on before the store re-keys anything.

#include "protocol/new_zoid_request.h"
#include "protocol/service_classes.h"
#include "protocol/status_response.h"
#include "store/oid_translator.h"
#include "tests/fixtures/client/recording_circuit.h"
#include "tests/protocol/protocol_fixture.h"
#include "tests/store/object_store_fixture.h"

#include <gtest/gtest.h>

namespace {

zOID Temporary(uint32_t theNumber) { return zOID(4101, zOID::kTemporaryOrigin, theNumber); }

// The answer as the service sends it: 2051, number, the new id.
std::unique_ptr<zServiceMessage> Arrive(uint16_t theNumber, const zOID& theID, uint32_t theCircuit)
{
    std::vector<uint8_t> bytes = {0x03, 0x08, uint8_t(theNumber), uint8_t(theNumber >> 8)};
    bytes.insert(bytes.end(), theID.GetBytes(), theID.GetBytes() + 8);
    zDecompressor source(bytes.data(), uint32_t(bytes.size()), zLinearizer::WireForm);
    std::unique_ptr<zTransferable> made = ReadArrival(source);
    auto* message = dynamic_cast<zServiceMessage*>(made.get());
    EXPECT_NE(message, nullptr);
    made.release();
    std::unique_ptr<zServiceMessage> arrived(message);
    arrived->SetCatalogID(uint16_t(theCircuit));
    arrived->HandleReceived();
    return arrived;
}

class NewzOIDTest : public ObjectStoreTest {
protected:
    void SetUp() override
    {
        ObjectStoreTest::SetUp();
        zNewzOIDRequestSR::ClearPending();
    }
    void TearDown() override
    {
        zNewzOIDRequestSR::ClearPending();
        ObjectStoreTest::TearDown();
    }
    // Sends a request numbered theNumber on a circuit of theCircuit.
    static void SendOn(uint32_t theCircuit, uint16_t theNumber, const zOID& theTemporary)
    {
        cRecordingCircuit circuit(theCircuit);
        zServiceMessage::SetLastNumber(uint16_t(theNumber - 1));
        zNewzOIDRequestSR(theTemporary, 2200).Send(nullptr, 1);
        ASSERT_EQ(circuit.mySent.size(), 1u);
        EXPECT_EQ(circuit.mySent[0].myMessageNumber, theNumber);
    }
};

TEST_F(NewzOIDTest, AStoredObjectTakesItsPermanentIDWhenTheAnswerArrives)
{
    Open();
    Put(Temporary(5), "made here");
    {
        cRecordingCircuit circuit(4101);
        zServiceMessage::SetLastNumber(40);
        zObjectStore::Get()->GetTranslator()->AddPending(Temporary(5));
        ASSERT_EQ(circuit.mySent.size(), 1u);
        EXPECT_EQ(ToHex(circuit.mySent[0].myBytes), "02 08 29 00 06 00 05 10 98 08");
        EXPECT_TRUE(zOIDTranslator::HasOutstandingRequests());
        Arrive(41, ServiceID(900), 4101);
        EXPECT_EQ(circuit.myBroadcasts, std::vector<uint16_t>{41}) << "no request is pending any more";
    }
    EXPECT_EQ(TitleOf(ServiceID(900)), "made here");
    EXPECT_EQ(zNewzOIDRequestSR::GetPendingCount(), 0u);
}

// The same number went out on two circuits: an answer on one circuit must not take the other's
// request, which would give that object someone else's id.
TEST_F(NewzOIDTest, AnAnswerMatchesOnlyTheRequestOfItsCircuit)
{
    Open();
    Put(Temporary(5), "first");
    Put(Temporary(6), "second");
    SendOn(4101, 7, Temporary(5));
    SendOn(4300, 7, Temporary(6));
    // The translator re-keys only ids it holds as pending; enter them without sending again.
    {
        cRecordingCircuit quiet(1);
        quiet.myClosing = true;   // not connected: AddPending sends nothing more
        zObjectStore::Get()->GetTranslator()->AddPending(Temporary(5));
        zObjectStore::Get()->GetTranslator()->AddPending(Temporary(6));
    }
    ASSERT_EQ(zNewzOIDRequestSR::GetPendingCount(), 2u);
    {
        cRecordingCircuit circuit(4300);
        Arrive(7, ServiceID(600), 4300);
        EXPECT_TRUE(circuit.myBroadcasts.empty()) << "a request is still pending";
    }
    EXPECT_EQ(TitleOf(ServiceID(600)), "second");
    EXPECT_EQ(TitleOf(Temporary(5)), "first");
    EXPECT_EQ(zNewzOIDRequestSR::GetPendingCount(), 1u);
}

TEST_F(NewzOIDTest, AnAnswerThatMatchesNothingChangesNothing)
{
    SendOn(4101, 3, Temporary(5));
    cRecordingCircuit circuit(4101);
    zNewzOIDResponseSM unmatched(4, ServiceID(5), 4101);
    EXPECT_EQ(zNewzOIDRequestSR::GetPendingCount(), 1u);
    zNewzOIDResponseSM matched(3, ServiceID(5), 4101);
    EXPECT_EQ(zNewzOIDRequestSR::GetPendingCount(), 0u);
}

TEST_F(NewzOIDTest, EndingTheSessionDropsThePendingRequests)
{
    Open();
    SendOn(4101, 3, Temporary(5));
    zObjectStore::Get()->EndSession();
    EXPECT_FALSE(zNewzOIDRequestSR::HasPending());
}

TEST(StatusArrival, AServiceAbortAbortsTheCircuitItCameOnAndALocalOneDoesNot)
{
    cRecordingCircuit circuit(4101);
    auto bytes = HexBytes("27 08 05 00 EB 03 00 00 00 00 00 00 00 00 00 00");
    RegisterServiceClasses();
    zDecompressor source(bytes.data(), uint32_t(bytes.size()), zLinearizer::WireForm);
    auto made = ReadArrival(source);
    auto* status = dynamic_cast<zStatusResponseSM*>(made.get());
    ASSERT_NE(status, nullptr);
    status->SetCatalogID(4101);
    status->HandleReceived();
    EXPECT_EQ(circuit.myAborts, 1);
    EXPECT_EQ(circuit.myIDsAsked.back(), 4101u);

    zStatusResponseSM local(zStatusResponseSM::kCircuitAborted);
    local.SetCatalogID(4101);
    local.HandleReceived();
    EXPECT_EQ(circuit.myAborts, 1);
}

} // namespace
