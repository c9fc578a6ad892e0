/*
 * Tests the stored form of the extended attributes. Writing takes the entries from the global
 * attribute table, not from the list object, and reading puts them back into that table. A stored
 * entry must not displace what a class registered, and a damaged list must leave the table as it
 * was. The checks therefore compare bytes on one side and the global table on the other.
 */
#include "items/extended_attribute_list.h"

#include "items/attribute_ids.h"
#include "items/item_secondary.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/items/item_model_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Descriptor = zAttributeDescriptor;

// The storable part of the list: class id 2173, "EXTENDEDATTRIBUTELIST", version 1, state.
const std::string kHead = "7D 08 05 00 00 FE FF FF 00 00 01 00 22 00";

class ExtendedAttributeListTest : public ItemModelTest {
protected:
    // The class must be registered before Read, which builds the list through the factory for its
    // class id.
    ExtendedAttributeListTest() { zExtendedAttributeList::RegisterClass(); }

    // Sets nothing but name, type and the editorial flag; the property accessors and the remaining
    // flags come from RegisterExtended.
    void DefineExtended(uint16_t theID, const char* theName, uint16_t theType)
    {
        Descriptor descriptor;
        descriptor.SetName(theName);
        descriptor.SetFlags(Descriptor::kEditorial);
        descriptor.SetValueType(theType);
        ASSERT_TRUE(theAttributeList->RegisterExtended(theID, descriptor));
    }

    // A newly made list is enough, because what it writes is the current state of the attribute
    // table.
    std::string Written()
    {
        zExtendedAttributeList list;
        zLinearizer out;
        list.Linearize(out);
        return HexOf(out);
    }

    // The returned object matters less than the side effect: reading fills the global attribute
    // table.
    std::unique_ptr<zTransferable> Read(const std::string& theHex)
    {
        const auto bytes = HexBytes(theHex);
        zDecompressor in(bytes.data(), uint32_t(bytes.size()), zLinearizer::StoreForm);
        return CreateStorable(in);
    }
};

TEST_F(ExtendedAttributeListTest, ATableWithoutExtendedEntriesWritesOnlyTheTerminator)
{
    // zItem's rows are all the class's own: none is written.
    EXPECT_EQ(Written(), kHead + " 00 00");
}

TEST_F(ExtendedAttributeListTest, WritesExtendedEntriesInAscendingIdOrder)
{
    // Registered as 200 before 150, so ascending output cannot come from the order of
    // registration.
    DefineExtended(200, "B", Descriptor::kNumber);
    DefineExtended(150, "A", Descriptor::kzOIDList);
    // A class attribute held as a property is written too: the getter makes it extended.
    theAttributeList->RegisterAttribute(aidAuthor, "Author", Descriptor::kText, zAttributeList::OnSecondary,
                                        &zItemSecondary::PropertyGetter, &zItemSecondary::PropertySetter);
    EXPECT_EQ(Written(), kHead +
                             " 89 00 06 00 41 75 74 68 6F 72 02 00 15 00"   // 137 "Author", text, 0x15
                             " 96 00 01 00 41 0B 00 3D 00"                  // 150 "A", zOID list, 0x3D
                             " C8 00 01 00 42 09 00 1D 00"                  // 200 "B", number, 0x1D
                             " 00 00");
}

TEST_F(ExtendedAttributeListTest, ReadingRegistersTheEntriesWithThePropertyAccessors)
{
    // Stored flags without 0x04 still come back registered, secondary and extended.
    auto list = Read(kHead + " 96 00 01 00 41 0B 00 08 00 00 00");
    ASSERT_NE(list, nullptr);
    const Descriptor* descriptor = theAttributeList->GetDescriptor(150);
    EXPECT_EQ(descriptor->GetName(), "A");
    EXPECT_EQ(descriptor->GetValueType(), Descriptor::kzOIDList);
    EXPECT_EQ(descriptor->GetFlags(), Descriptor::kEditorial | Descriptor::kRegistered | Descriptor::kSecondary |
                                          Descriptor::kExtended);
    EXPECT_EQ(descriptor->GetGetter(), &zItemSecondary::PropertyGetter);
    EXPECT_EQ(descriptor->GetSetter(), &zItemSecondary::PropertySetter);
}

TEST_F(ExtendedAttributeListTest, RoundTripsThroughTheStore)
{
    DefineExtended(150, "A", Descriptor::kzOIDList);
    DefineExtended(258, "Design source", Descriptor::kText);
    const std::string written = Written();
    // Replacing the global table drops the two extended entries, and zItem's own rows are put back
    // by hand. Equal bytes afterwards can then come from Read alone.
    zAttributeList::DestroyGlobal();
    zAttributeList::CreateGlobal();
    zItem::RegisterAttributes();
    ASSERT_NE(Read(written), nullptr);
    EXPECT_EQ(Written(), written);
}

TEST_F(ExtendedAttributeListTest, AStoredEntryNeverReplacesAClassRegistration)
{
    // The entry claims id 4, the title every item has, with the name "X" and type 9. It is passed
    // over without an error, and the list still loads.
    ASSERT_NE(Read(kHead + " 04 00 01 00 58 09 00 10 00 00 00"), nullptr);
    const Descriptor* title = theAttributeList->GetDescriptor(aidTitle);
    EXPECT_EQ(title->GetName(), "Title");
    EXPECT_EQ(title->GetValueType(), Descriptor::kText);
    EXPECT_NE(title->GetGetter(), &zItemSecondary::PropertyGetter);
}

TEST_F(ExtendedAttributeListTest, DamagedListsRegisterNothing)
{
    struct Case {
        const char* name;
        const char* hex;
    };
    // In the first case a valid entry 150 precedes the bad id 261, written 05 01. As 150 must not
    // be registered either, the whole list has to be checked before its first entry takes effect.
    // The last case stores type 40 as 28 00.
    const Case cases[] = {
        {"id 261 after a good entry", " 96 00 01 00 41 0B 00 08 00 05 01 01 00 42 02 00 00 00 00 00"},
        {"no terminator", " 96 00 01 00 41 0B 00 08 00"},
        {"value type 40", " 96 00 01 00 41 28 00 08 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KesErrorCodeOf([&] { Read(kHead + c.hex); }), zDecompressor::kMalformed);
        EXPECT_FALSE(theAttributeList->IsRegistered(150));
    }
}

TEST_F(ExtendedAttributeListTest, CreateEntersTheListUnderItsWellKnownId)
{
    EXPECT_EQ(zExtendedAttributeList::Create(), kExtendedAttributeListzOID);
    EXPECT_TRUE(kExtendedAttributeListzOID.IsInStore());
    // Creating the list must leave no lock behind on its primary part.
    EXPECT_EQ(myCache->GetLockCount(kExtendedAttributeListzOID, kPrimaryIndex), 0u);
}

} // namespace
