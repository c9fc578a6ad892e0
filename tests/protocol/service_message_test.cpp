/*
 * Checks how service messages are numbered, written, read back and sent, and how they find their
 * circuit. A message draws its number from one shared counter when it is constructed, so tests
 * that look at numbers first set that counter with SetLastNumber. Reading goes through the shared
 * constructor table, where the class has to be registered beforehand. A cRecordingCircuit stands
 * in for the connection as long as it is in scope: Send hands it the bytes, and GetCircuit
 * searches it or opens through it.
 */
#include "protocol/service_message.h"

#include "protocol/logout_request.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/fixtures/client/recording_circuit.h"
#include "tests/protocol/protocol_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageCounter, NumbersFromOneAndSkipsZeroAndTheLocalStatusNumberOnWrap)
{
    zServiceMessage::SetLastNumber(0);
    // Each temporary draws a number as it is constructed, without being sent; the argument 5 plays
    // no part in the numbering.
    EXPECT_EQ(zLogoutRequestSR(5).GetMessageNumber(), 1);
    EXPECT_EQ(zLogoutRequestSR(5).GetMessageNumber(), 2);

    // The wrap: 65534, then neither 65535 (locally made status responses) nor 0 (no number).
    zServiceMessage::SetLastNumber(65533);
    EXPECT_EQ(zServiceMessage::NextMessageNumber(), 65534);
    EXPECT_EQ(zServiceMessage::NextMessageNumber(), 1);
    // Starting on the skipped number itself must also lead past 0 to 1.
    zServiceMessage::SetLastNumber(65535);
    EXPECT_EQ(zServiceMessage::NextMessageNumber(), 1);
}

TEST(MessageCounter, AGivenNumberIsKeptAndDrawsNothing)
{
    zServiceMessage::SetLastNumber(40);
    zServiceMessage kept(7);
    EXPECT_EQ(kept.GetMessageNumber(), 7);
    EXPECT_EQ(zServiceMessage::GetLastNumber(), 40);
}

// Written by hand: class id 2084 = 24 08, number 9, request code 0.
TEST(WireHeader, LogoutInBothPriorityTagForms)
{
    // The next number drawn is 9, written low byte first as 09 00. The 5 given to the constructor
    // appears nowhere in the bytes.
    zServiceMessage::SetLastNumber(8);
    zLogoutRequestSR logout(5);
    EXPECT_EQ(ToHex(WireBytes(logout, false)), "24 08 09 00 00 00");
    // The request code moves from the end to the front, so both forms are six bytes long.
    EXPECT_EQ(ToHex(WireBytes(logout, true)), "00 00 24 08 09 00");
}

TEST(WireHeader, StoreFormNeverLeadsWithTheRequestCode)
{
    zServiceMessage::SetLastNumber(8);
    zLogoutRequestSR logout(5);
    zLinearizer target(0, zLinearizer::StoreForm);
    // The tag is set on purpose: the store form ignores it and leaves the request code out
    // altogether, giving four bytes instead of six.
    target.SetPriorityTag(true);
    logout.Linearize(target);
    EXPECT_EQ(HexOf(target), "24 08 09 00");
}

class ReadRequestTest : public ::testing::Test {
protected:
    // ReadWire finds the reader by class id in the constructor table, so the class must be entered
    // before a test reads any bytes.
    void SetUp() override { RegisterStorableClass(zReadTransferable<zLogoutRequestSR>, zLogoutRequestSR::kClassID, zDBConstructors::Origin::FromService); }
    // Registering null under the same id keeps the entry from lasting into later tests.
    void TearDown() override { zDBConstructors::Register(nullptr, zLogoutRequestSR::kClassID, zDBConstructors::Origin::StoreOnly); }
};

TEST_F(ReadRequestTest, WithThePriorityTagNoTrailingCodeIsConsumed)
{
    // Leading code 3, class id, number 9, then two bytes that belong to whatever follows.
    auto bytes = HexBytes("03 00 24 08 09 00 AA BB");
    uint32_t consumed = 0;
    auto made = ReadWire(bytes, true, &consumed);
    ASSERT_TRUE(made);
    // Two bytes each for the code, the class id and the number make 6; AA BB must stay unread, or
    // the next object would start in the wrong place.
    EXPECT_EQ(consumed, 6u);
    EXPECT_EQ(made->GetMessageNumber(), 9);
    EXPECT_EQ(made->GetRequestCode(), 3) << "the code that led the object";
}

TEST_F(ReadRequestTest, WithoutThePriorityTagTheTrailingCodeIsRead)
{
    // ReadWireAs also checks that all six bytes were used, so a trailing code left unread would
    // fail here.
    auto made = ReadWireAs<zLogoutRequestSR>(HexBytes("24 08 09 00 06 00"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetRequestCode(), 6);
}

TEST_F(ReadRequestTest, AShortHeaderIsTheDecodingError)
{
    // The input ends before the number, in the middle of the number, and in the middle of the
    // trailing code.
    for (const char* hex : {"24 08", "24 08 09", "24 08 09 00 06"}) {
        SCOPED_TRACE(hex);
        EXPECT_EQ(KesErrorCodeOf([&] { ReadWire(HexBytes(hex)); }), zDecompressor::kMalformed);
    }
}

TEST(Send, HandsTheWireBytesToTheCircuitWithCodeNumberWaiterAndContext)
{
    cRecordingCircuit circuit(4101);
    circuit.myContext = 77;
    zServiceMessage::SetLastNumber(0);
    zLogoutRequestSR logout(4101);
    // A made-up address that is only compared, never followed; Send has to pass the waiter on
    // without looking into it.
    auto* waiter = reinterpret_cast<zWaiter*>(uintptr_t(0x1000));
    logout.Send(waiter, 1);

    ASSERT_EQ(circuit.mySent.size(), 1u);
    const auto& sent = circuit.mySent[0];
    EXPECT_EQ(ToHex(sent.myBytes), "24 08 01 00 00 00");
    EXPECT_EQ(sent.myRequestCode, 0);
    EXPECT_EQ(sent.myMessageNumber, 1);
    EXPECT_EQ(sent.myAnswerExpected, 1);
    EXPECT_EQ(sent.myWaiter, waiter);
    EXPECT_EQ(sent.myContext, 77);
    EXPECT_TRUE(circuit.myLinearizing[0]) << "the queue is held while the message is handed over";
}

TEST(Send, WithoutARouterRaisesNotConnected)
{
    // No recording circuit is in scope here, which is what makes the process count as not
    // connected.
    zLogoutRequestSR logout(4101);
    EXPECT_FALSE(IsConnected());
    EXPECT_EQ(KesErrorCodeOf([&] { logout.Send(nullptr, 0); }), zTransferable::kNotConnected);
}

// A message with a fixed catalog and no circuit id, to watch the circuit search.
class CatalogMessage : public zServiceMessage {
public:
    CatalogMessage(uint16_t theCatalog, uint32_t theCircuit) : myCatalog(theCatalog), myCircuit(theCircuit) {}
    uint16_t GetClassID() const override { return kEndOfGroupID; }
    uint16_t GetCatalogID() const override { return myCatalog; }
    uint32_t GetCircuitID() const override { return myCircuit; }
    uint16_t myCatalog;
    uint32_t myCircuit;
};

TEST(GetCircuit, UsesTheCircuitIDThenTheMappedCatalogThenOpens)
{
    cRecordingCircuit circuit(4300);
    // With an empty list the search finds no circuit, so GetCircuit(true) has to go on to open one
    // and GetCircuit(false) returns null.
    circuit.ServeOnly({});
    // A fixed circuit id: no catalog lookup, opened by id.
    EXPECT_EQ(CatalogMessage(4102, 4096).GetCircuit(true), &circuit);
    EXPECT_TRUE(circuit.myCatalogsLookedUp.empty());
    // The message's own circuit id 4096 wins, although its catalog 4102 is set as well.
    EXPECT_EQ(circuit.myOpened, std::vector<uint32_t>{4096});

    // A catalog the map knows: found by the mapped id, opened by it when missing.
    circuit.myMappedID = 4300;
    EXPECT_EQ(CatalogMessage(4102, 0).GetCircuit(false), nullptr);
    EXPECT_EQ(circuit.myIDsAsked.back(), 4300u);
    EXPECT_EQ(CatalogMessage(4102, 0).GetCircuit(true), &circuit);
    EXPECT_EQ(circuit.myOpened.back(), 4300u);

    // A catalog the map does not know: found by catalog, or a circuit opened for it.
    circuit.myMappedID = 0;
    EXPECT_EQ(CatalogMessage(4102, 0).GetCircuit(true), &circuit);
    EXPECT_EQ(circuit.myCatalogsAsked.back(), 4102);
    EXPECT_EQ(circuit.myOpenedForCatalog, std::vector<uint16_t>{4102});
}

TEST(GetCircuit, ClosingManagerMeansNotConnected)
{
    cRecordingCircuit circuit;
    EXPECT_TRUE(IsConnected());
    // Closing ends the connected state while the manager itself still exists, so the two questions
    // get different answers.
    circuit.myClosing = true;
    EXPECT_FALSE(IsConnected());
    EXPECT_TRUE(HasCircuitManager());
}

} // namespace
