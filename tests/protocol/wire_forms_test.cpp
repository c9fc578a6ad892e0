// Every message class written and read back through the constructor table in both priority-tag
// forms, and the forms that are fixed to the byte, pinned by bytes written by hand.

#include "protocol/application_id_mapping.h"
#include "protocol/cancel_requests.h"
#include "protocol/change_password.h"
#include "protocol/debug_message.h"
#include "protocol/delete_requests.h"
#include "protocol/end_of_group.h"
#include "protocol/folder_request.h"
#include "protocol/item_request.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "protocol/logout_request.h"
#include "protocol/new_zoid_request.h"
#include "protocol/service_classes.h"
#include "protocol/small_responses.h"
#include "protocol/status_response.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/protocol/protocol_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Messages are built, written to bytes with WireBytes, and either compared with bytes spelled out
// by hand or read back with ReadWire, which finds the class through the constructor table that
// SetUp fills. Words are little-endian. A request starts with its class id, message number and
// request code, two bytes each, and FieldsHex with 6 skips these to show the fields alone. Message
// numbers come from a shared counter, so tests that pin a whole message depend on the counter's
// starting value and on the order in which messages are made.
constexpr zOID kItem{0x01020304u, 4101};      // 04 03 02 01 00 00 05 10
// The catalog differs from that of kItem, so a test can tell which of two ids a message took its
// catalog from.
constexpr zOID kFolder{0x0A0B0C0Du, 4102};    // 0D 0C 0B 0A 00 00 06 10
constexpr zOID kPosition{0x00000042u, 4101};  // 42 00 00 00 00 00 05 10

class WireFormsTest : public ::testing::Test {
protected:
    // Reading needs the classes registered first. With the last number at 0, the first message a
    // test makes is number 1.
    void SetUp() override
    {
        RegisterServiceClasses();
        RegisterRequestClasses();
        zServiceMessage::SetLastNumber(0);
    }
};

struct MessageCase {
    const char* myName;
    uint16_t myClassID;
    // A function rather than a finished message: each pass of the test needs a fresh one, and
    // making it draws the next message number.
    std::function<std::unique_ptr<zTransferable>()> myMake;
};

ListOfUSHORT Shorts(std::initializer_list<uint16_t> theValues)
{
    ListOfUSHORT list;
    for (uint16_t v : theValues)
        list.Append(v);
    return list;
}

// Both lists are handed to the cancel request by address. They have equal length, one priority
// beside each request number.
const ListOfUSHORT kNumbers = Shorts({12, 13});
const ListOfUSHORT kPriorities = Shorts({6, 6});

// The class ids are written as plain numbers, not taken from the classes, so a changed constant
// shows up as a failure here. A new message class needs a row of its own to be covered.
std::vector<MessageCase> AllMessages()
{
    return {
        {"new-id request", 2050, [] { return std::make_unique<zNewzOIDRequestSR>(zOID(7u, uint16_t(4101)), 67); }},
        {"mapping request", 2052, [] { return std::make_unique<zOODBApplicationIDMappingSR>(4102); }},
        {"mapping answer", 2053, [] { return std::make_unique<zOODBApplicationIDMappingSM>(uint16_t(3), uint16_t(4102), 4300u); }},
        {"item request", 2054, [] { return std::make_unique<zItemRequestSM>(kItem, 0x2FC0, 6); }},
        {"item update request", 2055, [] { return std::make_unique<zItemUpdateRequestSM>(kItem, 0x2FC0, 5); }},
        {"delete item", 2060, [] { return std::make_unique<zDeleteItemRequestSR>(kItem); }},
        {"delete pod", 2061, [] { return std::make_unique<zDeletePodRequestSR>(kItem, 3); }},
        {"list request", 2062, [] { return std::make_unique<zListRequestSM>(kFolder, 46); }},
        {"list delta request", 2063, [] { return std::make_unique<zListDeltaRequestSR>(kFolder, 46, 0x11223344u); }},
        {"new mail list request", 2064, [] { return std::make_unique<zNewMailMessageListRequestSR>(kFolder, 5u); }},
        {"list contents", 2065, [] {
             // Time and ids are given values other than their defaults, since a field the reader
             // lost would otherwise be written back unnoticed.
             auto m = std::make_unique<zListContentsSM>(kFolder, 46, 8);
             m->SetTime(cTimeStamp(1000));
             m->GetIDs().Append(kItem);
             m->GetIDs().Append(kPosition);
             return m;
         }},
        {"list delta contents", 2066, [] {
             auto m = std::make_unique<zListDeltaContentsSM>(kFolder, 46, 8);
             // Each of the three lists gets an entry, and the added and removed ids differ. If the
             // reader mixed up the lists, the second write would not match the first.
             m->GetPositionList().Append(2);
             m->GetAddedList().Append(kItem);
             m->GetRemovedList().Append(kPosition);
             return m;
         }},
        {"add to folder", 2077, [] { return std::make_unique<zAddItemToFolderSR>(kItem, kFolder, 2); }},
        {"add at position", 2078, [] { return std::make_unique<zAddItemToFolderAtPositionSR>(kItem, kFolder, kPosition, 0); }},
        {"remove from folder", 2079, [] { return std::make_unique<zRemoveItemFromFolderSR>(kItem, kFolder); }},
        {"end of group", 2081, [] { return std::make_unique<zEndOfGroupSM>(4101); }},
        {"change password", 2082, [] { return std::make_unique<zChangePasswordSM>(0u, 0, "old", "new one"); }},
        {"logout", 2084, [] { return std::make_unique<zLogoutRequestSR>(5u); }},
        {"cancel", 2086, [] { return std::make_unique<zCancelRequestsSR>(7u, &kNumbers, &kPriorities); }},
        {"status", 2087, [] { return std::make_unique<zStatusResponseSM>(zStatusResponseSM::MakeAnswer(6, 37, kItem)); }},
        {"new mail list response", 2088, [] {
             auto m = std::make_unique<zNewMailMessageListResponseSM>(kFolder, 46, 8);
             m->GetAddedList().Append(kItem);
             return m;
         }},
        {"debug message", 2175, [] { return std::make_unique<zDebugMessage>(uint16_t(2), "maintenance at noon"); }},
        {"surcharged item request", 2178, [] { return std::make_unique<zSurchargedItemRequestSM>(kItem, 0x40, 250, 6); }},
        {"surcharged update request", 2179, [] { return std::make_unique<zSurchargedItemUpdateRequestSM>(kItem, 0x40, 250, 6); }},
    };
}

TEST_F(WireFormsTest, EveryClassReadsBackToTheBytesItWrote)
{
    // The tag changes the written form, so the same setting has to be used for writing, reading
    // and writing again.
    for (bool tag : {false, true}) {
        for (const MessageCase& c : AllMessages()) {
            SCOPED_TRACE(std::string(c.myName) + (tag ? ", priority tag" : ""));
            std::unique_ptr<zTransferable> message = c.myMake();
            EXPECT_EQ(message->GetClassID(), c.myClassID);
            const std::vector<uint8_t> bytes = WireBytes(*message, tag);
            uint32_t consumed = 0;
            std::unique_ptr<zTransferable> read = ReadWire(bytes, tag, &consumed);
            ASSERT_TRUE(read);
            // All bytes must be used up: a reader that stops early would leave the next message on
            // the line to start in the wrong place.
            EXPECT_EQ(consumed, bytes.size());
            EXPECT_EQ(read->GetClass(), message->GetClass());
            // The number must come from the bytes; one newly drawn by the object being read would
            // differ.
            EXPECT_EQ(read->GetMessageNumber(), message->GetMessageNumber());
            EXPECT_EQ(read->GetRequestCode(), message->GetRequestCode());
            // Comparing a second write covers the fields of every class without asking for them
            // one by one.
            EXPECT_EQ(ToHex(WireBytes(*read, tag)), ToHex(bytes));
        }
    }
}

// 2087 = 27 08. Status 37, then one of 70000 (11 70 01 00 reads as 0x00011170): a value above 16 bits
// is refused rather than cut to its low bits.
TEST_F(WireFormsTest, StatusResponseReadsA32BitStatusAndTheID)
{
    struct StatusCase { const char* myHex; uint16_t myStatus; };
    // The third value, 25 00 01 00, is 0x00010025; cut to 16 bits it would pass for 37. The
    // fourth, 65535, is the largest that fits and is kept as it is.
    const StatusCase cases[] = {
        {"27 08 05 00 25 00 00 00 04 03 02 01 00 00 05 10", 37},
        {"27 08 05 00 70 11 01 00 04 03 02 01 00 00 05 10", zStatusResponseSM::kRefused},
        {"27 08 05 00 25 00 01 00 04 03 02 01 00 00 05 10", zStatusResponseSM::kRefused},
        {"27 08 05 00 FF FF 00 00 04 03 02 01 00 00 05 10", 65535},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.myHex);
        auto status = ReadWireAs<zStatusResponseSM>(HexBytes(c.myHex));
        ASSERT_TRUE(status);
        EXPECT_EQ(status->GetMessageNumber(), 5);
        EXPECT_EQ(status->GetStatus(), c.myStatus);
        EXPECT_EQ(status->GetzOID(), kItem);
    }
}

TEST_F(WireFormsTest, LocalStatusResponsesAreNumbered65535AndStillDrawANumber)
{
    zServiceMessage::SetLastNumber(10);
    zStatusResponseSM local(zStatusResponseSM::kCircuitClosed);
    EXPECT_EQ(local.GetMessageNumber(), 65535);
    EXPECT_TRUE(local.IsLocal());
    // The counter moves from 10 to 11 although the message shows 65535, so the next request will
    // be number 12.
    EXPECT_EQ(zServiceMessage::GetLastNumber(), 11);
    // After the class and the number 65535 come the status as 32 bits, EC 03 00 00 for 1004, and
    // eight zero bytes for an empty id.
    EXPECT_EQ(ToHex(WireBytes(local)), "27 08 FF FF EC 03 00 00 00 00 00 00 00 00 00 00");
}

// The answers about one id are read with the id the service puts after the message part; the
// client's own form of them is the message part alone.
TEST_F(WireFormsTest, TheAnswersAboutOneIDAreReadWithTheirIDAndWrittenWithout)
{
    struct AnswerCase {
        const char* myName;
        const char* myHex;
        std::function<std::unique_ptr<zServiceMessage>()> myMake;
    };
    const AnswerCase cases[] = {
        {"new id", "03 08 21 00", [] { return std::make_unique<zNewzOIDResponseSM>(uint16_t(0x21), kItem, 0u); }},
        {"up to date", "08 08 21 00", [] { return std::make_unique<zItemUpToDateSM>(uint16_t(0x21), kItem); }},
        {"unavailable", "0B 08 21 00", [] { return std::make_unique<zItemUnavailableSM>(uint16_t(0x21), kItem); }},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.myName);
        std::unique_ptr<zServiceMessage> made = c.myMake();
        EXPECT_EQ(ToHex(WireBytes(*made)), c.myHex);
        // The four bytes the client writes are extended by the eight of the id, so a full read
        // consumes 12.
        const std::vector<uint8_t> sent = HexBytes(std::string(c.myHex) + " 04 03 02 01 00 00 05 10");
        uint32_t consumed = 0;
        std::unique_ptr<zTransferable> read = ReadWire(sent, false, &consumed);
        ASSERT_TRUE(read);
        EXPECT_EQ(consumed, sent.size());
        EXPECT_EQ(read->GetClass(), made->GetClass());
        EXPECT_EQ(read->GetMessageNumber(), 0x21);
        // The new-id answer and the other two do not share one type that offers the id, so both
        // casts are tried. If neither fits, the empty id makes the comparison fail.
        auto* answer = dynamic_cast<zNewzOIDResponseSM*>(read.get());
        auto* about = dynamic_cast<zItemAnswerSM*>(read.get());
        EXPECT_EQ(answer ? answer->GetzOID() : about ? about->GetzOID() : zOID(), kItem);
    }
}

TEST_F(WireFormsTest, MappingAnswerAsTheServiceSendsIt)
{

    // Catalog 4102 (06 10) is served by application id 4300 (CC 10); the id is 16 bits on the wire.
    auto mapping = ReadWireAs<zOODBApplicationIDMappingSM>(HexBytes("05 08 02 00 06 10 CC 10"));
    ASSERT_TRUE(mapping);
    EXPECT_EQ(mapping->GetRequestedCatalog(), 4102);
    EXPECT_EQ(mapping->GetApplicationID(), 4300u);
    // The application id doubles as the circuit number, so 4300 is expected from both.
    EXPECT_EQ(mapping->GetCircuitID(), 4300u);
}

TEST_F(WireFormsTest, MappingRequestGoesOnTheHomeCircuit)
{
    // Starting from 1 makes this request number 2, the 02 00 in the expected bytes.
    zServiceMessage::SetLastNumber(1);
    zOODBApplicationIDMappingSR request(4102);
    EXPECT_EQ(ToHex(WireBytes(request)), "04 08 02 00 07 00 06 10");
    EXPECT_EQ(request.GetCircuitID(), 4101u);
    // The catalog asked about travels as a field, 06 10 for 4102, and is not the message's own
    // catalog, which stays 0.
    EXPECT_EQ(request.GetCatalogID(), 0);
}

TEST_F(WireFormsTest, CancelRequestFields)
{
    zCancelRequestsSR cancel(7, &kNumbers, &kPriorities);
    // The mode word 0x8000 comes first, then each list behind its own count: 2 numbers, 12 and 13,
    // and 2 priorities, 6 and 6. The circuit is not among the fields.
    EXPECT_EQ(FieldsHex(WireBytes(cancel), 6), "00 80 02 00 0C 00 0D 00 02 00 06 00 06 00");
    EXPECT_EQ(cancel.GetCircuitID(), 7u);
    cancel.SetMode(zCancelRequestsSR::kCancelUploadGroup);
    // Five characters are the first two bytes with the blank between them, here the mode word
    // 0x2000.
    EXPECT_EQ(FieldsHex(WireBytes(cancel), 6).substr(0, 5), "00 20");
    // Null lists are allowed and are written as two counts of zero.
    zCancelRequestsSR none(7, nullptr, nullptr);
    EXPECT_EQ(FieldsHex(WireBytes(none), 6), "00 80 00 00 00 00");
}

TEST_F(WireFormsTest, ItemRequestsAndTheirCatalog)
{
    zServiceMessage::SetLastNumber(0);
    zItemRequestSM request(kItem, 0x3040, 6);
    // The flag word goes out whole, 40 30 for 0x3040, while GetExtentBits leaves out the 0x3000
    // and answers 0x0040.
    EXPECT_EQ(ToHex(WireBytes(request)), "06 08 01 00 06 00 04 03 02 01 00 00 05 10 40 30");
    EXPECT_EQ(request.GetCatalogID(), 4101);
    EXPECT_EQ(request.GetExtentBits(), 0x0040);
    zSurchargedItemRequestSM surcharged(kItem, 0x40, 250, 3);
    // The surcharge follows the flag word as 16 bits: FA 00 is 250.
    EXPECT_EQ(FieldsHex(WireBytes(surcharged), 6), "04 03 02 01 00 00 05 10 40 00 FA 00");
    EXPECT_TRUE(surcharged.IsSurcharged());
    EXPECT_EQ(surcharged.GetSurcharge(), 250);
}

TEST_F(WireFormsTest, DeltaRequestAndDeletePodFields)
{
    zListDeltaRequestSR delta(kFolder, 46, 0x11223344u);
    // Folder, then the attribute 46 as 2E 00, then the time 0x11223344 with its lowest byte first.
    EXPECT_EQ(FieldsHex(WireBytes(delta), 6), "0D 0C 0B 0A 00 00 06 10 2E 00 44 33 22 11");
    EXPECT_EQ(delta.GetCatalogID(), 4102);
    // This request has a fixed catalog; the folder's 4102 is not used, unlike in the delta request
    // above.
    EXPECT_EQ(zNewMailMessageListRequestSR(kFolder, 1).GetCatalogID(), 4097);
    EXPECT_EQ(FieldsHex(WireBytes(*std::make_unique<zDeletePodRequestSR>(kItem, 3)), 6), "04 03 02 01 00 00 05 10 03 00");
}

TEST_F(WireFormsTest, ListDeltaWithPositionsAsTheServiceSendsIt)
{
    // 2066 = 12 08, number 4, folder, attribute 46, time 1000, positions [1, 3], added [item,
    // position], removed [folder].
    auto bytes = HexBytes("12 08 04 00  0D 0C 0B 0A 00 00 06 10  2E 00  E8 03 00 00"
                          "02 00 01 00 03 00"
                          "02 00 04 03 02 01 00 00 05 10 42 00 00 00 00 00 05 10"
                          "01 00 0D 0C 0B 0A 00 00 06 10");
    auto delta = ReadWireAs<zListDeltaContentsSM>(bytes);
    ASSERT_TRUE(delta);
    EXPECT_EQ(delta->GetFolder(), kFolder);
    EXPECT_EQ(delta->GetAttribute(), 46);
    EXPECT_EQ(delta->GetTime().GetValue(), 1000u);
    // Each list is read by its own count, in the order positions, added, removed. The last entries
    // are checked too, since a wrong count or entry size would shift everything behind it.
    ASSERT_EQ(delta->GetPositions().GetCount(), 2);
    EXPECT_EQ(delta->GetPositions().Get(1), 3);
    ASSERT_EQ(delta->GetAddedIds().GetCount(), 2);
    EXPECT_EQ(delta->GetAddedIds()[1], kPosition);
    ASSERT_EQ(delta->GetRemovedIds().GetCount(), 1);
    EXPECT_EQ(delta->GetRemovedIds()[0], kFolder);
}

// 505 ids in the added list: 500 are kept, the other five are consumed, and the removed list
// behind them is read from where it is.
TEST_F(WireFormsTest, AnOverlongIDListKeeps500AndStaysAligned)
{
    // After the attribute come a zero time, a position count of 0, and F9 01, which is 0x01F9 or
    // 505 added ids.
    std::string hex = "12 08 04 00 0D 0C 0B 0A 00 00 06 10 2E 00 00 00 00 00 00 00 F9 01";
    for (int i = 0; i < 505; ++i) {
        char id[40];
        // The low byte goes first, so 499 is written as F3 01. Each id takes 24 characters and the
        // closing zero, which fits the 40.
        std::snprintf(id, sizeof id, " %02X %02X 00 00 00 00 05 10", i & 0xFF, i >> 8);
        hex += id;
    }
    hex += " 01 00 0D 0C 0B 0A 00 00 06 10";
    auto delta = ReadWireAs<zListDeltaContentsSM>(HexBytes(hex));
    ASSERT_TRUE(delta);
    EXPECT_EQ(delta->GetAddedIds().GetCount(), 500);
    // The ids count up from 0, so 499 in the last place shows that the first 500 were kept, in
    // order.
    EXPECT_EQ(delta->GetAddedIds()[499], zOID(499u, uint16_t(4101)));
    // Had the five surplus ids been left unread, this count would have been taken from the bytes
    // of id 500, F4 01.
    ASSERT_EQ(delta->GetRemovedIds().GetCount(), 1);
    EXPECT_EQ(delta->GetRemovedIds()[0], kFolder);
}

TEST_F(WireFormsTest, ChangePasswordCarriesCountedStrings)
{
    zChangePasswordSM change(0, 0, "abc", "");
    // A 32-bit and a 16-bit zero come first, then each string as a 16-bit count and its characters
    // without a closing zero. An empty string is its count alone.
    EXPECT_EQ(FieldsHex(WireBytes(change), 6), "00 00 00 00 00 00 03 00 61 62 63 00 00");
    EXPECT_EQ(change.GetCircuitID(), 4096u);
    EXPECT_EQ(change.GetCatalogID(), 4096);
}

TEST_F(WireFormsTest, APasswordSurvivesTheGrowthOfItsSensitiveBuffer)
{
    // The sensitive linearizer moves its bytes by hand when it grows; they must all arrive.
    zLinearizer target(16, zLinearizer::WireForm);
    // 300 characters are far more than the starting size of 16, so the buffer has to grow while
    // the message is being written. The first password shows that bytes written earlier survive
    // the move.
    const std::string longer(300, 'x');
    zChangePasswordSM change(0, 0, "secret", longer);
    change.Linearize(target);
    // The message marks the buffer as sensitive while writing itself; the test never sets this.
    EXPECT_TRUE(target.IsSensitive());
    zDecompressor source(target);
    auto read = std::unique_ptr<zTransferable>(CreateStorable(source));
    auto* typed = dynamic_cast<zChangePasswordSM*>(read.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetCurrentPassword(), "secret");
    EXPECT_EQ(typed->GetNewPassword(), longer);
}

TEST_F(WireFormsTest, NewIDRequestSendsTheTypeWordNotTheID)
{
    zNewzOIDRequestSR request(zOID(4101, zOID::kTemporaryOrigin, 77), 67);
    // 05 10 is 4101 and 43 00 is the type 67. The temporary number 77 stays here.
    EXPECT_EQ(FieldsHex(WireBytes(request), 6), "05 10 43 00");
    EXPECT_EQ(request.GetCatalogID(), 4101);
}

TEST_F(WireFormsTest, EndOfGroupAndLogoutAreHeaderOnly)
{
    zServiceMessage::SetLastNumber(0);
    zEndOfGroupSM end(4102);
    // Six bytes are the whole message. The catalog 4102 is kept in the object to direct it and
    // does not appear on the wire.
    EXPECT_EQ(ToHex(WireBytes(end)), "21 08 01 00 04 00");
    EXPECT_EQ(end.GetCatalogID(), 4102);
    zLogoutRequestSR logout(4300);
    EXPECT_EQ(logout.GetCircuitID(), 4300u);
}

} // namespace
