/*
 * Covers the basic item: its stored and transfer bytes, the flag word with its change marks, and
 * the state that creation, copying and product adoption leave behind. FixtureItem and ReadBack
 * carry the linear-form tests, one building a known item and the other rebuilding an item from
 * bytes through CreateStorable. Most flag tests first clear the state bits 0x0C, because a new
 * item already has marks that would hide what a setter does. Some tests change global state, the
 * connection counter or the store's translator, and put it back before they end.
 */
#include "items/item.h"

#include "items/attribute_ids.h"
#include "items/item_locker.h"
#include "items/item_secondary.h"
#include "items/simple_oid_list.h"
#include "store/decompressor.h"
#include "store/global_data.h"
#include "store/linearizer.h"
#include "store/oid_translator.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/items/item_model_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const zOID kItemID(7u, 4101);
const zOID kProductID(9u, 4101);
const zOID kParentID(12u, 4101);

// The item of the stored-form fixture, busy as a new item is.
std::unique_ptr<ParentedItem> FixtureItem()
{
    auto item = std::make_unique<ParentedItem>(kItemID, kPlainItemType);
    item->SetTitle("Memo");
    // The top bit is set on purpose, so that a signed reading of the design id would show up as a
    // negative number.
    item->SetDesignID(0x8001);
    item->SetProduct(kProductID);
    item->SetLastModified(cTimeStamp(0x01020304));
    item->SetSessionNumber(3);
    // Parents appear in the stored form but not in the transfer form, so one is needed to tell the
    // two apart.
    item->GetParentList().Append(kParentID);
    return item;
}

// Ownership passes from the zTransferable pointer to the returned zItem pointer. The cast is
// unchecked, so the bytes must hold an item. Leftover bytes fail the calling test.
std::unique_ptr<zItem> ReadBack(const zLinearizer& theBytes)
{
    zDecompressor in(theBytes);
    std::unique_ptr<zTransferable> made = CreateStorable(in);
    EXPECT_TRUE(in.IsAtEnd());
    return std::unique_ptr<zItem>(static_cast<zItem*>(made.release()));
}

class ItemTest : public ItemModelTest {};

TEST_F(ItemTest, StoredFormIsByteExactAndDropsTheBusyBit)
{
    auto item = FixtureItem();
    ASSERT_TRUE(item->IsBusy());
    zLinearizer out;
    item->Linearize(out);
    // The flags 08 00 A0 02 are 0x02A00008. Busy is bit 22, 0x00400000, and would have turned A0
    // into E0, so an item saved while busy does not come back busy.
    EXPECT_EQ(HexOf(out), "01 00 07 00 00 00 00 00 05 10 01 00 2E 00 "   // class id, zOID, version, state
                          "08 00 A0 02 03 00 02 00 "                      // flags less busy, session, last part
                          "04 00 4D 65 6D 6F 01 80 "                      // title, design
                          "09 00 00 00 00 00 05 10 04 03 02 01 "          // product, time
                          "01 00 0C 00 00 00 00 00 05 10");               // parents

    std::unique_ptr<zItem> read = ReadBack(out);
    EXPECT_FALSE(read->IsBusy());
    EXPECT_EQ(read->GetFlags(), zItem::kNewItemFlags);
    EXPECT_EQ(read->GetItemType(), kPlainItemType);
    EXPECT_EQ(read->GetTitle(), "Memo");
    EXPECT_EQ(read->GetDesignID(), 0x8001);   // unsigned 16 bits, not -32767
    EXPECT_EQ(read->GetProduct(), kProductID);
    EXPECT_EQ(read->GetLastModified().GetValue(), 0x01020304u);
    EXPECT_EQ(read->GetSessionNumber(), 3);
    EXPECT_EQ(read->GetFirstParent(), kParentID);
    // Worked out: 0x2E without 0x04 is 0x2A, and with 0x10 it is 0x3A.
    EXPECT_EQ(read->GetState(), 0x3A);   // the stored state less 0x04, plus 0x10 (has a record)
    zLinearizer again;
    read->Linearize(again);
    // The first 14 bytes are class id (2), zOID (8), version (2) and state (2). They are skipped
    // because the state differs after reading; the rest must match byte for byte.
    EXPECT_EQ(ToHex(again.GetBuffer() + 14, again.GetLength() - 14), ToHex(out.GetBuffer() + 14, out.GetLength() - 14));
}

TEST_F(ItemTest, TransferFormHasTheLowFlagsAndNoSessionOrParents)
{
    auto item = FixtureItem();
    item->ChangeFlags(zItem::kSubscribed, true);   // a high-half bit: stays home
    zLinearizer out(0, zLinearizer::WireForm);
    item->Linearize(out);
    // Of the flag word only the low 16 bits travel, 08 00, so neither kSubscribed nor the held
    // bits reach the other side.
    EXPECT_EQ(HexOf(out), "01 00 07 00 00 00 00 00 05 10 01 00 "   // class id, zOID, version
                          "08 00 02 00 04 00 4D 65 6D 6F 01 80 "    // low flags, last part, title, design
                          "09 00 00 00 00 00 05 10 04 03 02 01");   // product, time

    // The transfer form has no session number, so the reader takes it from the connection counter.
    // It is set to 5, unlike the fixture's 3, to show where the value comes from.
    zGlobalData::SetConnectionCounter(5);
    std::unique_ptr<zItem> read = ReadBack(out);
    // The counter is global and would otherwise carry over into later tests.
    zGlobalData::SetConnectionCounter(0);
    EXPECT_EQ(read->GetFlags(), 0x00000008u);
    EXPECT_EQ(read->GetSessionNumber(), 5);
    EXPECT_EQ(read->GetParentCount(), 0);
    EXPECT_TRUE(read->HasState(zStorable::kFromService));
    EXPECT_TRUE(read->HasState(zStorable::kChanged));
    EXPECT_EQ(read->GetTitle(), "Memo");
}

TEST_F(ItemTest, DamagedRecordsAreRefused)
{
    auto item = FixtureItem();
    zLinearizer out;
    item->Linearize(out);
    // Every cut short of the whole record is refused.
    for (uint32_t length = 2; length < out.GetLength(); length += 3) {
        // The record has 52 bytes, so the cuts run 2, 5, 8 and so on up to 50. Starting at 2 keeps
        // the class id whole, so that it is the item's own reading that fails.
        SCOPED_TRACE(length);
        zDecompressor in(out.GetBuffer(), length, zLinearizer::StoreForm);
        EXPECT_EQ(KesErrorCodeOf([&] { CreateStorable(in); }), zDecompressor::kMalformed);
    }
    // A title length beyond the record.
    std::vector<uint8_t> bytes(out.GetBuffer(), out.GetBuffer() + out.GetLength());
    // Offset 22 follows the 14 leading bytes, flags (4), session (2) and last part (2). The title
    // length goes from 4 to 255, while only 28 bytes follow the length field.
    bytes[22] = 0xFF;
    zDecompressor in(bytes.data(), uint32_t(bytes.size()), zLinearizer::StoreForm);
    EXPECT_EQ(KesErrorCodeOf([&] { CreateStorable(in); }), zDecompressor::kMalformed);

    // The service never sends an item under a local id.
    zItem local(4101, true, kPlainItemType);
    zLinearizer wire(0, zLinearizer::WireForm);
    local.Linearize(wire);
    zDecompressor fromService(wire);
    // These bytes are complete and well formed; the kind of id is what gets them refused.
    EXPECT_EQ(KesErrorCodeOf([&] { CreateStorable(fromService); }), zDecompressor::kMalformed);
}

TEST_F(ItemTest, NewItemsCarryTheNewFlagWordUntilCreated)
{
    zItem item(4101, true, kPlainItemType);
    // A constructed item is busy at once, and it stays so until its creation is finished.
    EXPECT_EQ(item.GetFlags(), zItem::kNewItemFlags | zItem::kBusy);
    EXPECT_EQ(item.GetLastPart(), 2);
    EXPECT_EQ(item.GetzOID().GetKind(), zOID::kLocalKind);
    EXPECT_TRUE(item.IsForceFilePods());
    EXPECT_EQ(item.GetReplicateFlags(), 0x2C0);

    zItem* created = NewItem();
    EXPECT_FALSE(created->IsBusy());
    // Creation must not leave its own locks on the item or its secondary record, for a leftover
    // lock count would outlive the call that took it.
    EXPECT_EQ(myCache->GetLockCount(created->GetzOID(), kPrimaryIndex), 0u);
    EXPECT_TRUE(created->GetzOID().IsInStore(kSecondaryIndex));
    EXPECT_EQ(myCache->GetLockCount(created->GetzOID(), kSecondaryIndex), 0u);
    EXPECT_FALSE(NewItem(zItem::Secondary::Without)->GetzOID().IsInStore(kSecondaryIndex));
}

TEST_F(ItemTest, ANewTemporaryIdWaitsInTheTranslator)
{
    zOIDTranslator translator;
    // The store is given the address of a local object, so it must be detached before the
    // translator goes out of scope.
    SetStoreTranslator(&translator);
    const zOID temporary = zItem::Create(zItem::Secondary::Without, 4101, false, kPlainItemType);
    const zOID local = zItem::Create(zItem::Secondary::Without, 4101, true, kPlainItemType);
    SetStoreTranslator(nullptr);
    // The third argument chooses the kind of id: false gives a temporary one, which is entered as
    // pending, and true a local one, which is not.
    EXPECT_EQ(temporary.GetKind(), zOID::kTemporaryKind);
    EXPECT_TRUE(translator.IsPending(temporary));
    EXPECT_FALSE(translator.IsPending(local));
}

// One getter and setter over a single flag bit. The mark is the value expected in state bits 0x0C
// once the setter has really changed the bit.
struct PairCase {
    const char* name;
    std::function<bool(const zItem&)> get;
    std::function<void(zItem&, bool)> set;
    uint32_t bit;
    uint16_t mark;
};

TEST_F(ItemTest, FlagPairsSetTheirBitAndMarkOnlyOnAChange)
{
    // The first two rows name the same bit, kSubscribed. The last two expect both marks, 0x0C,
    // where the others expect 0x04 alone.
    const PairCase cases[] = {
        {"Subscribed", &zItem::IsSubscribed, &zItem::SetSubscribed, zItem::kSubscribed, 0x04},
        {"Explicit Protection", &zItem::IsExplicitProtection, &zItem::SetExplicitProtectionFlag, zItem::kSubscribed, 0x04},
        {"Explicit LevelB", &zItem::IsExplicitLevelB, &zItem::SetExplicitLevelB, zItem::kExplicitLevelB, 0x04},
        {"Inherited LevelB", &zItem::IsInheritedLevelB, &zItem::SetInheritedLevelB, zItem::kInheritedLevelB, 0x04},
        {"Inherited Protection", &zItem::IsInheritedProtection, &zItem::SetInheritedProtectionFlag,
         zItem::kInheritedProtection, 0x04},
        {"InProduction", &zItem::IsInProduction, &zItem::SetInProduction, zItem::kInProduction, 0x0C},
        {"Stationery", &zItem::IsStationery, &zItem::SetStationery, zItem::kStationery, 0x0C},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        zItem item(kItemID, kPlainItemType);
        // A fresh item already carries marks, so they are cleared before the setter is judged.
        item.SetStateFlags(0x0C, false);
        // The bit is already clear, so this call changes nothing and must leave the item unmarked.
        c.set(item, false);
        EXPECT_EQ(item.GetState() & 0x0C, 0);
        c.set(item, true);
        EXPECT_TRUE(c.get(item));
        EXPECT_TRUE(item.HasFlag(c.bit));
        EXPECT_EQ(item.GetState() & 0x0C, c.mark);
    }

    // kModifiable is set in a new item, so it cannot go through the table, whose first step relies
    // on the bit being clear.
    zItem item(kItemID, kPlainItemType);
    item.SetStateFlags(0x0C, false);
    item.SetModifiable(true);   // already set: no mark
    EXPECT_EQ(item.GetState() & 0x0C, 0);
    item.SetModifiable(false);
    EXPECT_FALSE(item.IsModifiable());
    EXPECT_EQ(item.GetState() & 0x0C, 0x04);
}

TEST_F(ItemTest, SubscribedAndExplicitProtectionAreOneBit)
{
    zItem item(kItemID, kPlainItemType);
    item.SetSubscribed(true);
    EXPECT_TRUE(item.IsExplicitProtection());
    // Clearing through one name also takes effect under the other, so code that ends explicit
    // protection ends the subscription too.
    item.SetExplicitProtectionFlag(false);
    EXPECT_FALSE(item.IsSubscribed());
}

TEST_F(ItemTest, ClearingInheritedProtectionClearsItsLevelB)
{
    zItem item(kItemID, kPlainItemType);
    item.SetInheritedLevelB(true);
    item.SetInheritedProtectionFlag(true);
    EXPECT_TRUE(item.IsInheritedLevelB());
    // With protection and level B both inherited, the level for argument 1 is 2.
    EXPECT_EQ(item.GetProtectionLevel(1), 2);
    // One call drops both bits. If level B stayed behind, it would count again as soon as
    // protection was next inherited.
    item.SetInheritedProtectionFlag(false);
    EXPECT_FALSE(item.IsInheritedLevelB());
    EXPECT_EQ(item.GetProtectionLevel(1), 0);
}

TEST_F(ItemTest, ForceFilePodsIsTheInverseBitAndAlwaysMarks)
{
    zItem item(kItemID, kPlainItemType);
    EXPECT_TRUE(item.IsForceFilePods());
    item.SetStateFlags(0x0C, false);
    // The value is already true, yet both marks appear; the setters in the pair table stay silent
    // in this case.
    item.SetForceFilePods(true);
    EXPECT_EQ(item.GetState() & 0x0C, 0x0C);
    item.SetForceFilePods(false);
    // The stored bit has the opposite sense: setting the property to false sets
    // kFilePodsNotForced.
    EXPECT_TRUE(item.HasFlag(zItem::kFilePodsNotForced));
    EXPECT_FALSE(item.IsForceFilePods());
    EXPECT_EQ(item.AdjustForFilePods(0x80), 0x80);
    item.SetForceFilePods(true);
    // While forcing is on, 0x800 is added to the request: 0x80 becomes 0x880. With it off, 0x80
    // came back unchanged.
    EXPECT_EQ(item.AdjustForFilePods(0x80), 0x880);
}

TEST_F(ItemTest, BusyIsNoExtent)
{
    zItem item(kItemID, kPlainItemType);
    ASSERT_TRUE(item.IsBusy());
    // Bit 22 lies in the held-extent field; a busy item holds 0x80 and 0x200, nothing more.
    EXPECT_EQ(item.GetReplicateFlags(), 0x40 | 0x80 | 0x200);
    item.ClearBusy();
    // The sum is 0x40 + 0x80 + 0x200 = 0x2C0, the same as while busy, so clearing the bit takes no
    // extent away.
    EXPECT_EQ(item.GetReplicateFlags(), 0x2C0);
    // The result tells whether the call set the bit. The second call returns false because the
    // item was busy already, so a caller can tell whether it was the one to set it.
    EXPECT_TRUE(item.SetBusy());
    EXPECT_FALSE(item.SetBusy());
    EXPECT_TRUE(item.DefersWriteBack());
}

TEST_F(ItemTest, IconIdFollowsAvailabilityAndSubscription)
{
    zItem item(kItemID, kPlainItemType);
    // Disconnected: content held counts as available.
    EXPECT_EQ(item.GetIconWithAvailability(), 11379);
    item.ChangeFlags(zItem::kFilePodKind, true);   // file content exists on the service, not held here
    EXPECT_FALSE(item.IsContentHeld());
    // Taking 11379 as the base, content that is not held adds 48.
    EXPECT_EQ(item.GetIconWithAvailability(), 11427);
    item.SetSubscribed(true);
    // Subscription adds 97, and the two add up: 11379 + 97 + 48 = 11524.
    EXPECT_EQ(item.GetIconWithAvailability(), 11524);
    item.ChangeFlags(zItem::kContent800Held, true);
    // Holding the content again removes the 48 and leaves 11379 + 97 = 11476.
    EXPECT_EQ(item.GetIconWithAvailability(), 11476);
}

TEST_F(ItemTest, GrowthReserveAndEditing)
{
    zItem item(kItemID, kPlainItemType);
    EXPECT_EQ(item.GetGrowthReserve(1000), 46u);
    EXPECT_FALSE(item.CanEdit());   // a service id not from the service
    item.SetStateFlags(zStorable::kFromService, true);
    EXPECT_TRUE(item.CanEdit());
    item.SetModifiable(false);
    // For the same size the reserve falls from 46 to 16 once the item cannot be modified.
    EXPECT_EQ(item.GetGrowthReserve(1000), 16u);
    EXPECT_FALSE(item.CanEdit());
    zItem local(4101, true, kPlainItemType);
    // A local id needs no kFromService state, unlike the service id above.
    EXPECT_TRUE(local.CanEdit());
}

TEST_F(ItemTest, PrepareCopyMakesAFreshLocalEditableCopy)
{
    auto item = FixtureItem();
    // The item is put as far from a new one as the copy has to undo: these bits are on and
    // kModifiable is off, though a new item has it on.
    for (uint32_t bit : {zItem::kStationery, zItem::kInheritedProtection, zItem::kSubscribed, zItem::kExplicitLevelB,
                         zItem::kInheritedLevelB})
        item->ChangeFlags(bit, true);
    item->ChangeFlags(zItem::kModifiable, false);
    item->SetStateFlags(zStorable::kHasRecord | zStorable::kFromService, true);
    item->ReleaseAsNew();
    EXPECT_EQ(item->GetParentCount(), 0);
    // Comparing the whole word also shows that the busy bit, which the fixture item had, is gone.
    EXPECT_EQ(item->GetFlags(), zItem::kNewItemFlags);
    EXPECT_FALSE(item->HasState(zStorable::kHasRecord | zStorable::kFromService));
    EXPECT_TRUE(item->HasState(zStorable::kChanged));
}

TEST_F(ItemTest, SurchargeStateAndReadState)
{
    zItem item(kItemID, kPlainItemType);
    EXPECT_EQ(item.GetSurchargeState(), 0);
    EXPECT_EQ(item.GetReadState(), 0);
    item.SetExplicitProtectionFlag(true);
    // Protection alone does not change the read state; it turns to 1 only after kRead is cleared
    // below.
    EXPECT_EQ(item.GetReadState(), 0);   // read
    item.ChangeFlags(zItem::kRead, false);
    EXPECT_EQ(item.GetReadState(), 1);
}

TEST_F(ItemTest, AdoptsAProductOnlyWhenItHasNone)
{
    zItem* folder = NewItem();
    // The source is an ordinary item despite the variable's name; what matters here is that it has
    // a product.
    folder->SetProduct(kProductID);
    zItem* item = NewItem();
    EXPECT_EQ(item->AdoptProduct(folder->GetzOID()), 2);
    EXPECT_EQ(item->GetProduct(), kProductID);
    // kParentID serves merely as a second, different id. Without this change a repeated adoption
    // would give the same product and prove nothing.
    folder->SetProduct(kParentID);
    item->AdoptProduct(folder->GetzOID());
    EXPECT_EQ(item->GetProduct(), kProductID);
}

} // namespace
