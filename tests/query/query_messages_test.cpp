// The search messages byte for byte: the query request's fields in their order with the sort
// keys packed to the front and the scope left out; a result of more ids than are kept, whose
// trailing fields are still read from where they are; the value request and its answer, whose
// counts are checked against what it holds.

#include "query/query_messages.h"
#include "protocol/service_classes.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/store/object_store_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Compares the search messages with byte strings assembled by hand. The small writers below append
// words, longs and ids, Wire turns a message object into its bytes, and the fixture's Read goes
// the other way through ReadArrival, which builds the registered class that the leading word
// names. The request tests check one byte string from both sides; others damage or shorten a
// message and expect cError. Message numbers come from a shared counter, so a test that compares a
// request's bytes sets it first.
std::vector<uint8_t> Wire(zTransferable& theMessage)
{
    zLinearizer theLinearizer(0, zLinearizer::WireForm);
    theMessage.Linearize(theLinearizer);
    return {theLinearizer.GetBuffer(), theLinearizer.GetBuffer() + theLinearizer.GetLength()};
}

// Low byte first: 2067, which is 0x0813, becomes 13 08.
void Word(std::vector<uint8_t>& theBytes, uint16_t theValue)
{
    theBytes.push_back(uint8_t(theValue));
    theBytes.push_back(uint8_t(theValue >> 8));
}

// Low word first, so together with Word the whole value is little-endian: 0x01020304 becomes 04 03
// 02 01.
void Long(std::vector<uint8_t>& theBytes, uint32_t theValue)
{
    Word(theBytes, uint16_t(theValue));
    Word(theBytes, uint16_t(theValue >> 16));
}

void ID(std::vector<uint8_t>& theBytes, const zOID& theID) { theBytes.insert(theBytes.end(), theID.GetBytes(), theID.GetBytes() + 8); }

class QueryMessagesTest : public ObjectStoreTest {
protected:
    void SetUp() override
    {
        ObjectStoreTest::SetUp();
        Open();
        zQueryResultSM::RegisterClass();
        zAttributeResultSM::RegisterClass();
        RegisterQueryRequestClasses();
    }
    // For well-formed messages: it also requires that the last byte was used, so a field the
    // reader skips fails the test. Damaged messages go to ReadArrival directly.
    static std::unique_ptr<zTransferable> Read(const std::vector<uint8_t>& theBytes)
    {
        zDecompressor theSource(theBytes.data(), uint32_t(theBytes.size()), zLinearizer::WireForm);
        auto theMade = ReadArrival(theSource);
        EXPECT_TRUE(theSource.IsAtEnd());
        return theMade;
    }
    const zOID myFolder{4118, 0, 0, 0, 7, 1};
    const zOID myNews{4101, 0, 0, 0, 0, 44};
};

TEST_F(QueryMessagesTest, AQueryRequestSendsItsFieldsWithTheUsedKeysFirst)
{
    zSimplezOIDList theFolders;
    theFolders.Append(myNews);
    const struct {
        const char* myName;
        zSortCriterion::Keys myKeys;
        std::vector<uint16_t> myWords;   // count, then the keys sent
    } kCases[] = {
        {"one key in the middle", {{{0, 0}, {236, 1}, {0, 0}}}, {1, 236, 1}},
        {"no keys", {}, {0}},
        {"three keys", {{{4, 0}, {135, 1}, {7, 2}}}, {3, 4, 0, 135, 1, 7, 2}},
    };
    for (const auto& theCase : kCases) {
        SCOPED_TRACE(theCase.myName);
        // The next message takes the number after this one, hence the 41 below. Each round resets
        // it because building a request uses a number up.
        zServiceMessage::SetLastNumber(40);
        // The scope, 0xDEADBEEF, is not zero, so the zero read back at the end shows that it was
        // absent from the wire.
        zSendQueryRequestSM theRequest(myFolder, 46, 0x01020304, theFolders, "", "( 4 = \"a\" )", theCase.myKeys,
                                       0xDEADBEEF, 100);
        EXPECT_EQ(theRequest.GetCircuitID(), 4115u);
        EXPECT_EQ(theRequest.GetCatalogID(), 4118);
        std::vector<uint8_t> theExpected;
        Word(theExpected, 2067);
        Word(theExpected, 41);
        Word(theExpected, 5);
        ID(theExpected, myFolder);
        Word(theExpected, 46);
        Long(theExpected, 0x01020304);
        Word(theExpected, 1);
        ID(theExpected, myNews);
        Word(theExpected, 0);   // the empty base text: its length alone
        const std::string theQuery = "( 4 = \"a\" )";
        Word(theExpected, uint16_t(theQuery.size()));
        theExpected.insert(theExpected.end(), theQuery.begin(), theQuery.end());
        Word(theExpected, 100);
        // In the first case the keys (0,0), (236,1), (0,0) shrink to the words 1, 236, 1: a count,
        // then an attribute and direction for each used key.
        for (uint16_t theWord : theCase.myWords)
            Word(theExpected, theWord);
        EXPECT_EQ(Wire(theRequest), theExpected);
        // The service reads the same fields back; the scope was never sent.
        auto theRead = Read(theExpected);
        auto* theQueryRead = dynamic_cast<zSendQueryRequestSM*>(theRead.get());
        ASSERT_NE(theQueryRead, nullptr);
        EXPECT_EQ(theQueryRead->GetSortCount(), theCase.myWords[0]);
        EXPECT_EQ(theQueryRead->GetQueryString().Std(), theQuery);
        EXPECT_EQ(theQueryRead->GetQueryScope(), 0u);
        EXPECT_EQ(theQueryRead->GetFolders().GetCount(), 1);
    }
}

TEST_F(QueryMessagesTest, ARequestClaimingMoreThanThreeKeysIsRefused)
{
    // With no keys the message ends in a key count of 0, so the byte patched below is that count's
    // low byte. The four longs supply 16 bytes, enough for four keys, so the refusal comes from
    // the count and not from running out of data.
    zSendQueryRequestSM theRequest(myFolder, 46, 0, zSimplezOIDList(), " ", "x", {}, 0, 10);
    std::vector<uint8_t> theBytes = Wire(theRequest);
    theBytes[theBytes.size() - 2] = 4;
    Long(theBytes, 0);
    Long(theBytes, 0);
    Long(theBytes, 0);
    Long(theBytes, 0);
    zDecompressor theSource(theBytes.data(), uint32_t(theBytes.size()), zLinearizer::WireForm);
    EXPECT_THROW(ReadArrival(theSource), cError);
}

// 600 ids on the wire: 500 are kept, the rest read past, and more flag, context and count are
// those the service wrote after them.
TEST_F(QueryMessagesTest, AResultOfMoreIdsThanAreKeptKeepsItsTrailingFields)
{
    // The ids start at byte 20 and take 4800 bytes. The three trailing fields take 8, the size of
    // one id, so a reader that stopped after 500 ids would take the 501st for them without
    // noticing.
    std::vector<uint8_t> theBytes;
    Word(theBytes, 2068);
    Word(theBytes, 77);
    ID(theBytes, myFolder);
    Word(theBytes, 46);
    Long(theBytes, 1'700'000'000);
    Word(theBytes, 600);
    for (uint32_t i = 0; i < 600; ++i)
        ID(theBytes, zOID(10'000 + i, 4101));
    Word(theBytes, 1);
    Long(theBytes, 0xCAFE0001);
    Word(theBytes, 612);
    auto theRead = Read(theBytes);
    auto* theResult = dynamic_cast<zQueryResultSM*>(theRead.get());
    ASSERT_NE(theResult, nullptr);
    EXPECT_EQ(theResult->GetIDs().GetCount(), 500);
    EXPECT_EQ(theResult->GetMoreFlag(), 1);
    EXPECT_EQ(theResult->GetContext(), 0xCAFE0001u);
    EXPECT_EQ(theResult->GetFoundCount(), 612);
    EXPECT_EQ(theResult->GetFolder(), myFolder);
    // Cut anywhere, it is refused rather than read from beyond its end.
    for (size_t theLength : {theBytes.size() - 1, theBytes.size() - 7, size_t(30)}) {
        // Of 4828 bytes, the three lengths end inside the found count (4827), inside the more flag
        // (4821) and inside the second id (30).
        zDecompressor theShort(theBytes.data(), uint32_t(theLength), zLinearizer::WireForm);
        EXPECT_THROW(ReadArrival(theShort), cError) << theLength;
    }
}

TEST_F(QueryMessagesTest, AValueRequestSendsItsFieldsInTheWireOrder)
{
    zSimplezOIDList theFolders;
    theFolders.Append(myNews);
    zServiceMessage::SetLastNumber(8);
    // The attribute is the first argument but goes out after the folders and the base text. The
    // last argument, 0x11111111, has no place in the bytes below.
    zAttributeQueryRequestSM theRequest(119, 5, theFolders, "( 4 = \"x\" )", "Te", 0x11111111);
    std::vector<uint8_t> theExpected;
    Word(theExpected, 2069);
    Word(theExpected, 9);
    Word(theExpected, 2);
    Long(theExpected, 5);
    Word(theExpected, 1);
    ID(theExpected, myNews);
    const std::string theBase = "( 4 = \"x\" )";
    Word(theExpected, uint16_t(theBase.size()));
    theExpected.insert(theExpected.end(), theBase.begin(), theBase.end());
    Word(theExpected, 119);
    // Not an argument: the request puts in 200 itself.
    Word(theExpected, 200);
    Word(theExpected, 2);
    theExpected.insert(theExpected.end(), {'T', 'e'});
    EXPECT_EQ(Wire(theRequest), theExpected);
    EXPECT_EQ(theRequest.GetCircuitID(), 4115u);
    auto theRead = Read(theExpected);
    auto* theValues = dynamic_cast<zAttributeQueryRequestSM*>(theRead.get());
    ASSERT_NE(theValues, nullptr);
    EXPECT_EQ(theValues->GetAttributeID(), 119);
    EXPECT_EQ(theValues->GetValueText().Std(), "Te");
}

TEST_F(QueryMessagesTest, AValueAnswerIsBelievedOnlyWhenItsCountsAgree)
{
    const struct {
        const char* myName;
        uint16_t myStatus;
        uint16_t myCount;
        bool myHasValues;
    } kCases[] = {
        {"as sent", 0, 2, true},
        {"a count beyond the list", 0, 3, false},
        {"an error status", 38, 2, false},
    };
    for (const auto& theCase : kCases) {
        SCOPED_TRACE(theCase.myName);
        std::vector<uint8_t> theBytes;
        Word(theBytes, 2070);
        Word(theBytes, 3);
        Word(theBytes, theCase.myStatus);
        // The answer states its count here, and the value list begins with its own count next.
        // HasValues wants status 0 and agreement between them, so 3 against 2 values fails.
        Word(theBytes, theCase.myCount);
        Word(theBytes, 2);
        for (const char* theValue : {"Text", "Program"}) {
            Word(theBytes, uint16_t(strlen(theValue)));
            theBytes.insert(theBytes.end(), theValue, theValue + strlen(theValue));
        }
        auto theRead = Read(theBytes);
        auto* theAnswer = dynamic_cast<zAttributeResultSM*>(theRead.get());
        ASSERT_NE(theAnswer, nullptr);
        EXPECT_EQ(theAnswer->HasValues(), theCase.myHasValues);
        // The values are kept even when HasValues says no, so a caller has to ask it rather than
        // look at the list.
        EXPECT_EQ(theAnswer->GetValues().GetCount(), 2);
    }
    // A list that claims more values than its bytes hold is refused.
    std::vector<uint8_t> theBytes;
    Word(theBytes, 2070);
    Word(theBytes, 3);
    Word(theBytes, 0);
    Word(theBytes, 9);
    // Both counts say 9, so the refusal comes from the list itself: the final word is the length
    // of one empty value, and nothing is left for the other eight.
    Word(theBytes, 9);
    Word(theBytes, 0);
    zDecompressor theSource(theBytes.data(), uint32_t(theBytes.size()), zLinearizer::WireForm);
    EXPECT_THROW(ReadArrival(theSource), cError);
}

} // namespace
