/*
 * Checks the byte form of a property, which is its id, its value type and then the value in the
 * form that type calls for. The helpers write a property through a zLinearizer, compare the hex,
 * and read it back through a zDecompressor. Types 21 to 23 work only with value classes registered
 * in zProperty, a table the tests share, so tests that use them register first and the one that
 * takes a class out puts it back. A read that fails has to leave the target, whether property or
 * list, as it was.
 */
#include "items/property.h"

#include "platform/core/file_spec.h"
#include "platform/frame/time_stamp.h"
#include "items/attachment_file_spec.h"
#include "items/attribute_descriptor.h"
#include "items/simple_list.h"
#include "items/simple_oid_list.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/items/property_test_values.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Type = zAttributeDescriptor::ValueType;

// The store form is the default; the wire form can differ, as it does for zOID lists.
std::string WrittenHex(const zProperty& theProperty, uint16_t theOption = zLinearizer::StoreForm)
{
    zLinearizer out(0, theOption);
    theProperty.Write(out);
    return HexOf(out);
}

// Reads back what the property wrote and checks the copy writes the same bytes.
void ExpectRoundTrip(const zProperty& theProperty, uint16_t theOption = zLinearizer::StoreForm)
{
    zLinearizer out(0, theOption);
    theProperty.Write(out);
    zDecompressor in(out);
    zProperty read;
    read.Read(in);
    // Fails if the reader takes fewer bytes than the writer gave, which would put the next
    // property of a stream out of step.
    EXPECT_TRUE(in.IsAtEnd());
    EXPECT_EQ(read.GetID(), theProperty.GetID());
    EXPECT_EQ(read.GetValueType(), theProperty.GetValueType());
    EXPECT_EQ(WrittenHex(read, theOption), HexOf(out));
}

struct FormCase {
    const char* name;
    uint16_t type;
    std::function<void(zProperty&)> set;
    const char* hex;   // after the id 0x0078 and the type word
};

TEST(Property, WritesEachValueTypeInItsOwnForm)
{
    // Has to come before the address, address list and link cases, whose types have no class of
    // their own in zProperty.
    RegisterTestValueClasses();
    // Chosen so that each byte can be told apart: the number goes out as 0D 0C 0B 0A, then 00 00,
    // then 4101, which is 0x1005, as 05 10.
    const zOID id(0x0A0B0C0Du, 4101);
    const FormCase cases[] = {
        {"boolean: nothing", Type::kBoolean, [](zProperty& p) { p.SetValue(1, Type::kBoolean); }, ""},
        {"text", Type::kText, [](zProperty& p) { cDynString t("abc"); p.SetValue(&t, Type::kText); }, "03 00 61 62 63"},
        {"time", Type::kDateTime, [](zProperty& p) { cTimeStamp t(0x01020304); p.SetValue(&t, Type::kDateTime); },
         "04 03 02 01"},
        {"8-bit keeps the low byte", Type::kByte, [](zProperty& p) { p.SetValue(0x1234, Type::kByte); }, "34"},
        {"8-bit, code 5", Type::kByteOther, [](zProperty& p) { p.SetValue(0x7F, Type::kByteOther); }, "7F"},
        {"16-bit code", Type::kCode, [](zProperty& p) { p.SetValue(0x1234, Type::kCode); }, "34 12"},
        {"16-bit integer", Type::kInteger, [](zProperty& p) { p.SetValue(-2, Type::kInteger); }, "FE FF"},
        {"32-bit context", Type::kContext, [](zProperty& p) { p.SetValue(0x11223344u, Type::kContext); },
         "44 33 22 11"},
        {"32-bit number", Type::kNumber, [](zProperty& p) { p.SetValue(0x11223344u, Type::kNumber); }, "44 33 22 11"},
        {"32-bit, code 12", Type::kLong, [](zProperty& p) { p.SetValue(5, Type::kLong); }, "05 00 00 00"},
        {"zOID inline", Type::kzOID, [&](zProperty& p) { p.SetValue(&id, Type::kzOID); }, "0D 0C 0B 0A 00 00 05 10"},
        {"empty zOID list", Type::kzOIDList, [](zProperty& p) { p.SetValue(4, Type::kzOIDList); }, "00 00 00 00"},
        {"empty ULONG list", Type::kULongList, [](zProperty& p) { p.SetValue(1, Type::kULongList); }, "00 00"},
        {"address", Type::kAddress,
         [](zProperty& p) { TestAddress a("me"); p.SetValue(&a, Type::kAddress); }, "02 00 6D 65"},
        {"empty address list", Type::kAddressList, [](zProperty& p) { p.SetValue(3, Type::kAddressList); }, "00 00"},
        {"link", Type::kLink,
         [&](zProperty& p) {
             TestLink l;
             l.myTarget = id;
             // 11379 is 0x2C73, so it shows as 73 2C between the eight bytes of the target and the
             // title's length.
             l.myIcon = 11379;
             l.myTitle = "T";
             p.SetValue(&l, Type::kLink);
         },
         "0D 0C 0B 0A 00 00 05 10 73 2C 01 00 54"},
        {"sort criteria: nothing", Type::kSortCriteria, [](zProperty& p) { p.SetValue(9, Type::kSortCriteria); }, ""},
        {"empty file list", Type::kFileSpecList, [](zProperty& p) { p.SetValue(1, Type::kFileSpecList); }, "00 00"},
        {"legal values: nothing", Type::kLegalValues, [](zProperty& p) { p.SetValue(9, Type::kLegalValues); }, ""},
        {"attachment: name and flags", Type::kAttachment,
         [](zProperty& p) {
             // The store form ends after the 32-bit flags; the three zeros behind them add no
             // bytes.
             zAttachmentFileSpec spec("a.txt", 0x20, 0, 0, 0);
             p.SetValue(&spec, Type::kAttachment);
         },
         "05 00 61 2E 74 78 74 20 00 00 00"},
        {"empty attachment list", Type::kAttachmentList, [](zProperty& p) { p.SetValue(1, Type::kAttachmentList); },
         "00 00"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        zProperty property(0x78);
        c.set(property);
        // The high byte of the type word is written as 0 outright, which holds as long as the type
        // codes stay below 256. An empty hex string adds no blank, or the comparison would fail on
        // it.
        std::string expected = "78 00 " + ToHex({uint8_t(c.type), 0});
        if (*c.hex)
            expected += std::string(" ") + c.hex;
        EXPECT_EQ(WrittenHex(property), expected);
        ExpectRoundTrip(property);
    }
}

TEST(Property, ListValuesRoundTripWithTheirElements)
{
    zProperty ids(46);
    ids.SetValue(2, Type::kzOIDList);
    // Points at the list the property owns, so appending changes the property itself. The 2 given
    // to SetValue was just the capacity.
    auto* list = ids.GetValue().GetPointer<zSimplezOIDList>();
    list->Append(zOID(1u, 4101));
    list->Append(zOID(2u, 4101));
    EXPECT_EQ(WrittenHex(ids), "2E 00 0B 00 00 00 02 00 01 00 00 00 00 00 05 10 02 00 00 00 00 00 05 10");
    // The transfer form of a zOID list has no flag word.
    EXPECT_EQ(WrittenHex(ids, zLinearizer::WireForm), "2E 00 0B 00 02 00 01 00 00 00 00 00 05 10 02 00 00 00 00 00 05 10");
    ExpectRoundTrip(ids);
    ExpectRoundTrip(ids, zLinearizer::WireForm);

    zProperty numbers(146);
    numbers.SetValue(1, Type::kULongList);
    numbers.GetValue().GetPointer<ListOfULONG>()->Append(0xDEADBEEF);
    EXPECT_EQ(WrittenHex(numbers), "92 00 10 00 01 00 EF BE AD DE");
    ExpectRoundTrip(numbers);

    zProperty files(82);
    files.SetValue(1, Type::kFileSpecList);
    files.GetValue().GetPointer<ListOfcFileSpec>()->Append(std::make_unique<cFileSpec>("b", 1));
    EXPECT_EQ(WrittenHex(files), "52 00 21 00 01 00 01 00 62 01 00 00 00");
    ExpectRoundTrip(files);

    zProperty attachments(82);
    attachments.SetValue(1, Type::kAttachmentList);
    // No hex is given for attachments: the round trip compares the bytes before and after, in both
    // forms, with nonzero values in the last three arguments.
    attachments.GetValue().GetPointer<ListOfzAttachmentFileSpec>()->Append(
        std::make_unique<zAttachmentFileSpec>("c", 0, 9, 0x00010002u, 4));
    ExpectRoundTrip(attachments);
    ExpectRoundTrip(attachments, zLinearizer::WireForm);
}

TEST(Property, ListTypesTakeACapacityNotAList)
{
    RegisterTestValueClasses();
    zProperty addresses(100);
    addresses.SetValue(3, Type::kAddressList);
    // The maker registered for type 22 received the 3 and built an empty TestAddressList with room
    // for three.
    const auto* list = addresses.GetValue().GetPointer<TestAddressList>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetCapacity(), 3);
}

TEST(Property, ReadsByTheStoredTypeSoTheStreamStaysInStep)
{
    // Written as a 16-bit integer (7); the table may since say 32-bit (9): the stored type rules,
    // and the next property is read from where it starts.
    const auto bytes = HexBytes("02 00 07 00 34 12  03 00 04 00 56");
    zDecompressor in(bytes.data(), uint32_t(bytes.size()), 0);
    zProperty first, second;
    // Reading the first value as 32 bits would have swallowed 34 12 03 00, and the second property
    // would have started at 04 00 as its id.
    first.Read(in);
    second.Read(in);
    EXPECT_EQ(first.GetValueType(), Type::kInteger);
    EXPECT_EQ(first.GetValue().GetULong(), 0x1234u);
    EXPECT_EQ(second.GetValue().GetULong(), 0x56u);
    EXPECT_TRUE(in.IsAtEnd());
    // Answered as another number type it is still the number; as an object type it is 0.
    EXPECT_EQ(first.Answer(Type::kNumber, zOID()).GetULong(), 0x1234u);
    EXPECT_TRUE(first.Answer(Type::kText, zOID()).IsZero());
}

TEST(Property, RefusesDamagedInputAndKeepsWhatItHeld)
{
    struct Case {
        const char* name;
        const char* hex;
    };
    const Case cases[] = {
        {"id 0", "00 00 01 00"},
        {"id 261", "05 01 01 00"},
        {"type 38", "04 00 26 00"},
        {"text longer than the data", "04 00 02 00 05 00 61"},
        {"zOID cut short", "03 00 0A 00 01 02 03"},
        {"no type word", "04 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = HexBytes(c.hex);
        zDecompressor in(bytes.data(), uint32_t(bytes.size()), 0);
        // Starts with a value so that the failed read has something to spoil: id and number must
        // both still be there, so nothing is taken over before the whole entry has been read.
        zProperty property(9);
        property.SetValue(77, Type::kNumber);
        EXPECT_EQ(KesErrorCodeOf([&] { property.Read(in); }), zDecompressor::kMalformed);
        EXPECT_EQ(property.GetID(), 9);
        EXPECT_EQ(property.GetValue().GetULong(), 77u);
    }
}

TEST(Property, AnAddressTypeWithoutItsValueClassIsRefused)
{
    RegisterTestValueClasses();
    // An empty set of functions takes the class for type 21 out. The bytes below are well formed,
    // id 88 and the text "me", so the missing class is the one reason for the refusal.
    ASSERT_TRUE(zProperty::RegisterValueClass(21, {}));
    const auto bytes = HexBytes("58 00 15 00 02 00 6D 65");
    zDecompressor in(bytes.data(), uint32_t(bytes.size()), 0);
    zProperty property;
    EXPECT_EQ(KesErrorCodeOf([&] { property.Read(in); }), zDecompressor::kMalformed);
    TestAddress address("x");
    EXPECT_EQ(KesErrorCodeOf([&] { property.SetValue(&address, Type::kAddress); }), zDecompressor::kMalformed);
    RegisterTestValueClasses();
    // Type 2 is text, which zProperty handles itself, so no class can be registered for it.
    EXPECT_FALSE(zProperty::RegisterValueClass(2, {}));
}

// GetValue answers a pointer to the very string the property owns. If the old value were freed
// before the copy, the copy would read memory that is already gone.
TEST(Property, SettingAValueFromItsOwnObjectCopiesBeforeItFrees)
{
    zProperty property(11);
    cDynString text("keywords");
    property.SetValue(&text, Type::kText);
    // The getter hands out the owned object; setting from it replaces it safely.
    property.SetValue(property.GetValue(), Type::kText);
    EXPECT_EQ(*property.GetValue().GetPointer<cDynString>(), "keywords");
    property.FreeValue();
    EXPECT_TRUE(property.GetValue().IsZero());
}

TEST(PropertyList, ReadsWholeOrNotAtAll)
{
    ListOfzProperty list;
    list.InsertFirst(9).SetValue(1, Type::kNumber);
    list.InsertFirst(4).SetValue(2, Type::kInteger);
    EXPECT_EQ(list.GetAt(0).GetID(), 4);
    zLinearizer out;
    list.Write(out);
    EXPECT_EQ(HexOf(out), "02 00 04 00 07 00 02 00 09 00 09 00 01 00 00 00");

    // A count larger than the bytes could hold, and a damaged second entry.
    for (const char* hex : {"FF FF 04 00 01 00", "02 00 04 00 01 00 09 00 26 00"}) {
        SCOPED_TRACE(hex);
        const auto bytes = HexBytes(hex);
        zDecompressor in(bytes.data(), uint32_t(bytes.size()), 0);
        EXPECT_EQ(KesErrorCodeOf([&] { list.Read(in); }), zDecompressor::kMalformed);
        // In the second input the first entry is complete, a boolean without value bytes, and only
        // type 38 (0x26) in the next is refused. Even so, that first entry must not replace what
        // the list held.
        EXPECT_EQ(list.GetCount(), 2);
        EXPECT_NE(list.Find(9), nullptr);
    }
}

} // namespace
