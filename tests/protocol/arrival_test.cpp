// What the read path builds from the service's bytes: only classes allowed from the service, each
// in the range of class ids that the read entry dispatches it by; anything else is the decoding
// error and nothing is built.

#include "protocol/service_classes.h"
#include "protocol/status_response.h"
#include "items/extended_attribute_list.h"
#include "items/item_surrogate.h"
#include "store/global_data.h"
#include "store/oid_translator.h"
#include "store/to_be_deleted_list.h"
#include "store/pod_transfer.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/fixtures/client/test_storable.h"
#include "tests/protocol/protocol_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kLowTestClass = 300;
// A whole test storable after its class id: zOID, version, part, number, empty title, empty list.
const std::string kWholeTestStorable = " 04 03 02 01 00 00 05 10 00 00 00 00 00 00 00 00 00 00 00 00";

class ArrivalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterServiceClasses();
        zOIDTranslator::Register();
        zToBeDeletedList::Register();
        zGlobalData::Register();
        zItemSurrogate::RegisterClass();
        zExtendedAttributeList::RegisterClass();
        TestStorable::Register(true);
        RegisterStorableClass(zReadTransferable<TestStorable>, kLowTestClass, zDBConstructors::Origin::FromService);
        // A storable that someone registered in the pods' range.
        RegisterStorableClass(zReadTransferable<TestStorable>, 1100, zDBConstructors::Origin::FromService);
    }
    void TearDown() override
    {
        zDBConstructors::Register(nullptr, kLowTestClass, zDBConstructors::Origin::StoreOnly);
        zDBConstructors::Register(nullptr, 1100, zDBConstructors::Origin::StoreOnly);
        TestStorable::Register(false);
    }
    static uint16_t ErrorOf(const std::string& theHex)
    {
        return KesErrorCodeOf([&] {
            auto bytes = HexBytes(theHex);
            zDecompressor source(bytes.data(), uint32_t(bytes.size()), zLinearizer::WireForm);
            ReadArrival(source);
        });
    }
};

TEST_F(ArrivalTest, AStatusResponseArrives)
{
    auto bytes = HexBytes("27 08 05 00 00 00 00 00 04 03 02 01 00 00 05 10");
    zDecompressor source(bytes.data(), uint32_t(bytes.size()), zLinearizer::WireForm);
    auto made = ReadArrival(source);
    EXPECT_NE(dynamic_cast<zStatusResponseSM*>(made.get()), nullptr);
}

TEST_F(ArrivalTest, AStorableArrivesBelowThePods)
{
    auto bytes = HexBytes("2C 01" + kWholeTestStorable);
    zDecompressor source(bytes.data(), uint32_t(bytes.size()), zLinearizer::WireForm);
    auto made = ReadArrival(source);
    EXPECT_NE(dynamic_cast<TestStorable*>(made.get()), nullptr);
    EXPECT_TRUE(source.IsAtEnd());
}

TEST_F(ArrivalTest, RefusesWhatMayNotArrive)
{
    struct Case { const char* myName; std::string myHex; };
    const Case cases[] = {
        // The store's own objects never come from the service: translator, deletion list, global
        // data, item surrogate, extended attribute list.
        {"2089", "29 08 01 00 00 FE FF FF 00 00 00 00"},
        {"2090", "2A 08 02 00 00 FE FF FF 00 00 00 00"},
        {"2091", "2B 08 03 00 00 FE FF FF 00 00 00 00"},
        {"2092", "2C 08" + kWholeTestStorable},
        {"2173", "7D 08 05 00 00 FE FF FF 00 00 00 00"},
        // 2200 lies among the messages but is a storable: it would be handled as a message.
        {"storable among the messages", "98 08" + kWholeTestStorable},
        {"storable among the pods", "4C 04" + kWholeTestStorable},
        {"local id from the service", "2C 01 05 00 00 FE FF FF 05 10 00 00"},
        {"temporary id from the service", "2C 01 05 00 00 FF FF FF 05 10 00 00"},
        {"unregistered class id", "D2 04 00 00"},
        {"short status", "27 08 05 00 00 00"},
        {"class id cut", "27"},
        {"pod message over 2048 bytes", "02 04 04 03 02 01 00 00 05 10 00 00 03 00 00 10 00 00 00 02 01 08"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        EXPECT_EQ(ErrorOf(c.myHex), zDecompressor::kMalformed);
    }
}

TEST_F(ArrivalTest, ReadsOnlyTheWireForm)
{
    auto bytes = HexBytes("27 08 05 00 00 00 00 00 04 03 02 01 00 00 05 10");
    zDecompressor source(bytes.data(), uint32_t(bytes.size()), zLinearizer::StoreForm);
    EXPECT_EQ(KesErrorCodeOf([&] { ReadArrival(source); }), zDecompressor::kMalformed);
}

} // namespace
