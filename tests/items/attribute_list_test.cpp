/*
 * Checks the table that maps attribute ids to descriptors, and the descriptors themselves. The
 * list tests register ids with a type, an accessor flag and a getter and setter, then look at the
 * flag bits the list derived from them and at what a second registration may change. The
 * descriptor tests cover the linear form, its refusal of bad bytes and the limit on names. The
 * last test makes and destroys the one global list and needs it to be absent at the start.
 */
#include "items/attribute_list.h"

#include "items/attribute_ids.h"
#include "items/item.h"
#include "items/item_secondary.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/fixtures/client/linear_bytes.h"

#include <gtest/gtest.h>

namespace {

using Descriptor = zAttributeDescriptor;

// This getter and the setter below serve as recognisable addresses, which the tests compare with
// what the list hands back.
zAttributeValue AnswerSeven(zStorable&, uint16_t) { return 7; }
void IgnoreValue(zStorable&, uint16_t, zAttributeValue) {}

class AttributeListTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so each one starts with its own list
    // and ids can be used again between tests.
    zAttributeList myList;
};

// 260 is the last valid id. A refused id leaves no trace: its descriptor is null and its value
// type 0. Registering 260 does not make its neighbour 259 registered.
TEST_F(AttributeListTest, RegistersByIdUpTo260AndRefusesBeyond)
{
    EXPECT_TRUE(myList.RegisterAttribute(260, "aidLibMsgDownloadTime", Descriptor::kText, zAttributeList::OnItem,
                                         AnswerSeven, IgnoreValue));
    EXPECT_FALSE(myList.RegisterAttribute(261, "beyond", Descriptor::kText, zAttributeList::OnItem, AnswerSeven,
                                          IgnoreValue));
    EXPECT_EQ(myList.GetDescriptor(261), nullptr);
    EXPECT_EQ(myList.GetValueType(261), 0);

    const Descriptor* descriptor = myList.GetDescriptor(260);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->GetName(), "aidLibMsgDownloadTime");
    EXPECT_EQ(descriptor->GetFlags(), Descriptor::kRegistered | Descriptor::kPrimary);
    EXPECT_EQ(myList.GetGetter(260), &AnswerSeven);
    EXPECT_EQ(myList.GetSetter(260), &IgnoreValue);
    EXPECT_TRUE(myList.IsItemAccessor(260));
    EXPECT_FALSE(myList.IsSecondaryAccessor(260));
    EXPECT_FALSE(myList.IsRegistered(259));
}

// The flags add up from 0x01 for registered, 0x02 or 0x04 for accessor flag 0 or 1, 0x10 for the
// property getter and 0x20 for an indexed type. A zOID list with flag 0 gives 0x01 + 0x02 + 0x20 =
// 0x23. Accessor flag 2 answers false, yet the entry is still registered with 0x01 and its type.
TEST_F(AttributeListTest, SetsFlagBitsFromTypeAccessorFlagAndGetter)
{
    struct Case {
        const char* name;
        uint16_t type;
        uint16_t accessorFlag;
        zAttributeGetter getter;
        bool answer;
        uint16_t flags;
    };
    const Case cases[] = {
        {"list of zOID is indexed", Descriptor::kzOIDList, 0, AnswerSeven, true, 0x23},
        {"32-bit value is not", Descriptor::kLong, 0, AnswerSeven, true, 0x03},
        {"legal values are indexed", Descriptor::kLegalValues, 1, AnswerSeven, true, 0x25},
        {"property getter is extended", Descriptor::kText, 1, &zItemSecondary::PropertyGetter, true, 0x15},
        {"flag 2 registers without accessor bits", Descriptor::kText, 2, &zItemSecondary::PropertyGetter, false, 0x01},
    };
    uint16_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(myList.RegisterAttribute(id, "name", c.type, c.accessorFlag, c.getter, IgnoreValue), c.answer);
        EXPECT_EQ(myList.GetDescriptor(id)->GetFlags(), c.flags);
        EXPECT_EQ(myList.GetValueType(id), c.type);
        // Each case needs an id of its own, because an entry keeps the flags of earlier
        // registrations.
        ++id;
    }
}

// Name, type and accessors are replaced, even by null, but flags only accumulate. The secondary
// and indexed bits of the first call therefore survive a second one that is primary and boolean.
TEST_F(AttributeListTest, RegisteringAgainReplacesTheEntryButKeepsEarlierFlags)
{
    myList.RegisterAttribute(30, "first", Descriptor::kzOIDList, zAttributeList::OnSecondary, AnswerSeven, IgnoreValue);
    myList.RegisterAttribute(30, "second", Descriptor::kBoolean, zAttributeList::OnItem, nullptr, nullptr);
    const Descriptor* descriptor = myList.GetDescriptor(30);
    EXPECT_EQ(descriptor->GetName(), "second");
    EXPECT_EQ(descriptor->GetValueType(), Descriptor::kBoolean);
    EXPECT_EQ(descriptor->GetGetter(), nullptr);
    EXPECT_EQ(descriptor->GetFlags(), Descriptor::kRegistered | Descriptor::kPrimary | Descriptor::kSecondary |
                                          Descriptor::kIndexed);
}

TEST_F(AttributeListTest, ExtendedDescriptorsNeverRebindAClassRegistration)
{
    // Accessor flag 2 makes this call answer false, but it still counts as a class registration,
    // so the extended description below is refused and the type stays text.
    myList.RegisterAttribute(aidKeywords, "Keywords", Descriptor::kText, 2, &zItemSecondary::PropertyGetter,
                             &zItemSecondary::PropertySetter);
    Descriptor incoming;
    incoming.SetName("Keywords as number");
    incoming.SetValueType(Descriptor::kNumber);
    EXPECT_FALSE(myList.RegisterExtended(aidKeywords, incoming));
    EXPECT_EQ(myList.GetValueType(aidKeywords), Descriptor::kText);

    incoming.SetFlags(Descriptor::kEditorial);
    EXPECT_TRUE(myList.RegisterExtended(aidText1, incoming));
    const Descriptor* made = myList.GetDescriptor(aidText1);
    // The incoming editorial flag is kept and the list adds the other three. It also supplies the
    // property getter and setter, which the incoming descriptor never set.
    EXPECT_EQ(made->GetFlags(), Descriptor::kEditorial | Descriptor::kRegistered | Descriptor::kSecondary |
                                    Descriptor::kExtended);
    EXPECT_EQ(made->GetGetter(), &zItemSecondary::PropertyGetter);
    EXPECT_EQ(made->GetSetter(), &zItemSecondary::PropertySetter);
    // A second description from outside may replace the first.
    incoming.SetValueType(Descriptor::kText);
    EXPECT_TRUE(myList.RegisterExtended(aidText1, incoming));
    // The pointer taken before the second call shows the new type, so the entry is updated in
    // place.
    EXPECT_EQ(made->GetValueType(), Descriptor::kText);
}

TEST_F(AttributeListTest, IdsFromDataOutside1To260AreTheProgramsError)
{
    for (uint32_t id : {0u, 261u, 65535u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(KesErrorCodeOf([&] { zAttributeList::CheckID(id, "a test record"); }), zDecompressor::kMalformed);
    }
    // KesErrorCodeOf gives 0 when nothing is thrown, so both ends of the range, 1 and 260, pass.
    EXPECT_EQ(KesErrorCodeOf([] { zAttributeList::CheckID(1, "a test record"); }), 0);
    EXPECT_EQ(KesErrorCodeOf([] { zAttributeList::CheckID(260, "a test record"); }), 0);
}

TEST(AttributeDescriptor, LinearFormIsNameTypeAndFlagsAndRoundTrips)
{
    Descriptor descriptor;
    descriptor.SetName("Key Item");
    descriptor.SetValueType(Descriptor::kzOIDList);
    descriptor.AddFlags(Descriptor::kRegistered | Descriptor::kExtended);
    zLinearizer out;
    descriptor.Write(out);
    // 08 00 is the name's length, 0B 00 the type and 31 00 the flags: 0x01 registered, 0x10
    // extended and 0x20 indexed. The last was not added by hand; it comes with the zOID list type.
    EXPECT_EQ(HexOf(out), "08 00 4B 65 79 20 49 74 65 6D 0B 00 31 00");

    zDecompressor in(out);
    Descriptor read;
    read.Read(in);
    EXPECT_TRUE(read == descriptor);
    EXPECT_TRUE(in.IsAtEnd());
}

TEST(AttributeDescriptor, RefusesAValueTypeBeyond37AndAShortForm)
{
    // The first form has the one-letter name A and type 0x26, which is 38, one past the limit. The
    // second announces five characters and holds two.
    const auto badType = HexBytes("01 00 41 26 00 00 00");
    const auto truncated = HexBytes("05 00 41 42");
    for (const auto* bytes : {&badType, &truncated}) {
        zDecompressor in(bytes->data(), uint32_t(bytes->size()), 0);
        Descriptor read;
        read.SetName("kept");
        EXPECT_EQ(KesErrorCodeOf([&] { read.Read(in); }), zDecompressor::kMalformed);
        // The name in the first form is readable, yet the old one must stay: a failed read may not
        // leave a half-changed descriptor.
        EXPECT_EQ(read.GetName(), "kept");
    }
}

TEST(AttributeDescriptor, KeepsLongNamesTo47Bytes)
{
    Descriptor descriptor;
    descriptor.SetName(std::string(60, 'x'));
    EXPECT_EQ(descriptor.GetName().View().size(), 47u);
}

TEST(AttributeIDNames, KnowTheNamesWithTheirIds)
{
    EXPECT_EQ(FindAttributeID("aidTitle"), 4);
    EXPECT_EQ(FindAttributeID("aidTheVeryFirst"), 0);
    EXPECT_EQ(FindAttributeID("aidPIECity"), 240);
    EXPECT_EQ(FindAttributeID("aidLibMsgDownloadTime"), 260);
    // An unknown name gives -1 because 0 is the id of a known one. Ids 0 to 260 make the 261
    // names.
    EXPECT_EQ(FindAttributeID("aidNoSuchName"), -1);
    EXPECT_EQ(GetAttributeIDNames().size(), 261u);
}

} // namespace

TEST(AttributeListGlobal, OnlyItsMakerMadeIt)
{
    // A list already present stops the test here, before DestroyGlobal could remove one it did not
    // make. The second CreateGlobal must answer false and leave the first list in place.
    ASSERT_EQ(theAttributeList, nullptr);
    EXPECT_TRUE(zAttributeList::CreateGlobal());
    zAttributeList* made = theAttributeList;
    EXPECT_FALSE(zAttributeList::CreateGlobal());
    EXPECT_EQ(theAttributeList, made);
    zAttributeList::DestroyGlobal();
    EXPECT_EQ(theAttributeList, nullptr);
}
