/*
 * Exercises an item's secondary record as bytes and as an object in the cache. A record is
 * linearized, in store or wire form, its leading class id is taken off with ReadUShort, and the
 * rest goes to the reading constructor. The cache that the fixture provides is the shared state:
 * reading a wire-form record changes the item already cached under the same zOID, and a record
 * asks about that item before it defers its write-back. The remaining tests cover the order of
 * properties and the refusal of malformed bytes.
 */
#include "items/item_secondary.h"

#include "items/attribute_ids.h"
#include "items/item.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/items/item_model_fixture.h"

#include <gtest/gtest.h>

namespace {

const zOID kOwnerID(7u, 4101);

class ItemSecondaryTest : public ItemModelTest {
protected:
    // A record of kOwnerID with creator 0x01020304 and the keywords "ab".
    std::unique_ptr<zItemSecondary> FixtureRecord()
    {
        auto record = std::make_unique<zItemSecondary>(kOwnerID);
        record->SetCreatorValue(0x01020304);
        record->SetKeywords("ab");
        return record;
    }
};

TEST_F(ItemSecondaryTest, LinearFormIsCreatorThenPropertiesInBothForms)
{
    auto record = FixtureRecord();
    zLinearizer stored;
    record->Linearize(stored);
    // Numbers are little-endian: 4101 is 0x1005 and so appears as 05 10. The property reads as
    // count 1, id 11, type 2, length 2 and the two letters.
    EXPECT_EQ(HexOf(stored), "85 00 07 00 00 00 00 00 05 10 01 00 2E 00 "   // class id 133, zOID, version, state
                             "04 03 02 01 01 00 0B 00 02 00 02 00 61 62");   // creator, 1 property: 11, text "ab"
    zLinearizer wire(0, zLinearizer::WireForm);
    record->Linearize(wire);
    // The wire form leaves out the two state bytes 2E 00; from the creator on, both forms are the
    // same.
    EXPECT_EQ(HexOf(wire), "85 00 07 00 00 00 00 00 05 10 01 00 "
                           "04 03 02 01 01 00 0B 00 02 00 02 00 61 62");

    zDecompressor in(stored);
    // The reading constructor starts at the zOID, so the class id has to be consumed first.
    in.ReadUShort();
    zItemSecondary read(in);
    EXPECT_TRUE(in.IsAtEnd());
    EXPECT_EQ(read.GetCreatorValue(), 0x01020304u);
    EXPECT_EQ(*read.GetKeywords(), "ab");
    EXPECT_EQ(read.GetPartNumber(), kSecondaryIndex);
}

TEST_F(ItemSecondaryTest, ARecordFromTheServiceTellsItsItemItIsHeld)
{
    auto owner = std::make_unique<zItem>(kOwnerID, kPlainItemType);
    // The flag is cleared before the item enters the cache, so that finding it set later can come
    // only from reading a record.
    owner->ChangeFlags(zItem::kSecondaryHeld, false);
    zItem* item = zItem::AddNew(std::move(owner), zItem::Secondary::Without);
    item->PostCreate();
    // Starts from an unmarked state for the same reason: kChanged must stay off after the store
    // copy and come on after the service copy.
    item->SetStateFlags(0x0C, false);

    auto record = FixtureRecord();
    zLinearizer stored;
    record->Linearize(stored);
    zDecompressor fromStore(stored);
    fromStore.ReadUShort();
    zItemSecondary storeCopy(fromStore);
    EXPECT_FALSE(item->HasFlag(zItem::kSecondaryHeld));
    EXPECT_FALSE(item->HasState(zStorable::kChanged));

    zLinearizer wire(0, zLinearizer::WireForm);
    record->Linearize(wire);
    zDecompressor fromService(wire);
    fromService.ReadUShort();
    zItemSecondary serviceCopy(fromService);
    EXPECT_TRUE(item->HasFlag(zItem::kSecondaryHeld));
    EXPECT_TRUE(item->HasState(zStorable::kChanged));
    // Reading the service copy reaches into the cached item, and must leave no lock on it behind.
    EXPECT_EQ(myCache->GetLockCount(kOwnerID, kPrimaryIndex), 0u);
}

TEST_F(ItemSecondaryTest, KeywordsGoFirstOnceAndAreReplacedInPlace)
{
    zItemSecondary record(kOwnerID);
    // This property is added before the keywords, so index 0 below shows that SetKeywords inserts
    // at the front instead of appending.
    record.SetProperty(9, aidCreator);   // not a property attribute, still a property
    record.SetKeywords("one");
    ASSERT_EQ(record.GetProperties().GetCount(), 2);
    EXPECT_EQ(record.GetProperties().GetAt(0).GetID(), aidKeywords);
    const cDynString* first = record.GetKeywords();
    record.SetKeywords("two");
    EXPECT_EQ(record.GetProperties().GetCount(), 2);
    EXPECT_EQ(record.GetProperties().GetAt(0).GetID(), aidKeywords);
    EXPECT_EQ(*record.GetKeywords(), "two");
    // The earlier pointer is only compared with null. It is not read after the second SetKeywords,
    // which replaced the text.
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(record.FindProperty(aidTitle), nullptr);
    // For an absent property FindProperty gives null, while GetProperty gives a zero value that
    // can be used without a null check.
    EXPECT_TRUE(record.GetProperty(aidTitle).IsZero());
}

TEST_F(ItemSecondaryTest, StaysResidentWhileItsItemIsBusy)
{
    zItem* item = zItem::AddNew(std::make_unique<zItem>(kOwnerID, kPlainItemType), zItem::Secondary::With);
    auto* record = static_cast<zItemSecondary*>(myCache->FindCached(kOwnerID, kSecondaryIndex)->GetObject());
    // AddNew leaves the item busy until PostCreate, and the record follows its item's state, not
    // one of its own.
    EXPECT_TRUE(record->DefersWriteBack());
    item->PostCreate();
    EXPECT_FALSE(record->DefersWriteBack());
    // No item is cached under this zOID, so there is nothing to wait for.
    zItemSecondary orphan(zOID(99u, 4101));
    EXPECT_FALSE(orphan.DefersWriteBack());
}

TEST_F(ItemSecondaryTest, DamagedRecordsAreRefused)
{
    struct Case {
        const char* name;
        const char* hex;   // after the storable part
    };
    // Each case breaks one later field: two of the creator's four bytes, a count of 9 with a
    // single id following, id 2C 01 (0x012C, 300), and type 0x30.
    const Case cases[] = {
        {"creator cut short", "04 03"},
        {"property count beyond the bytes", "04 03 02 01 09 00 0B 00"},
        {"property id 300", "04 03 02 01 01 00 2C 01 01 00"},
        {"unknown type", "04 03 02 01 01 00 0B 00 30 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The valid front part holds zOID, version and state. It has no class id, because the
        // constructor is called directly.
        const auto bytes = HexBytes(std::string("07 00 00 00 00 00 05 10 01 00 22 00 ") + c.hex);
        zDecompressor in(bytes.data(), uint32_t(bytes.size()), zLinearizer::StoreForm);
        EXPECT_EQ(KesErrorCodeOf([&] { zItemSecondary record(in); }), zDecompressor::kMalformed);
    }
}

} // namespace
