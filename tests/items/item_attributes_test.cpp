// Reading and writing attributes by id: zItem's own rows, the secondary record's properties for
// every value type, and the ids that have no accessor or no entry.

#include "items/item.h"

#include "platform/core/file_spec.h"
#include "items/attachment_file_spec.h"
#include "items/attribute_ids.h"
#include "items/item_locker.h"
#include "items/item_secondary.h"
#include "items/simple_oid_list.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/items/item_model_fixture.h"
#include "tests/items/property_test_values.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Type = zAttributeDescriptor::ValueType;

class ItemAttributesTest : public ItemModelTest {
protected:
    // Finds the record in the cache under the item's own id and kSecondaryIndex. Neither the
    // lookup nor the cast is checked, so the item must have been made with a secondary record that
    // is still cached. No lock is taken here.
    zItemSecondary* SecondaryOf(zItem& theItem)
    {
        return static_cast<zItemSecondary*>(myCache->FindCached(theItem.GetzOID(), kSecondaryIndex)->GetObject());
    }
};

// Goes through the rows an item answers from itself, writing by id and reading back by id or by
// the matching getter. Texts and ids travel as pointers, numbers and flags as plain values, which
// is why the reads differ between GetPointer, GetULong and IsTrue.
TEST_F(ItemAttributesTest, OwnRowsReadAndWriteThroughTheVirtuals)
{
    zItem* item = NewItem();
    cDynString title("Notes");
    item->SetAttribute(&title, aidTitle);
    EXPECT_EQ(item->GetTitle(), "Notes");
    // Written under aidTitle and read under aidRealTitle, so both ids have to reach the same text.
    EXPECT_EQ(*item->GetAttribute(aidRealTitle).GetPointer<const cDynString>(), "Notes");
    EXPECT_EQ(*item->GetAttribute(aidTheZOID).GetPointer<const zOID>(), item->GetzOID());

    const zOID product(5u, 4101);
    item->SetAttribute(&product, aidProduct);
    EXPECT_EQ(*item->GetAttribute(aidProduct).GetPointer<const zOID>(), product);

    item->SetAttribute(int32_t(0x12345), aidDesignID);
    EXPECT_EQ(item->GetDesignID(), 0x12345);
    // The member keeps the whole number, but the row answers its low 16 bits: 0x12345 & 0xFFFF is
    // 0x2345.
    EXPECT_EQ(item->GetAttribute(aidDesignID).GetULong(), 0x2345u);

    EXPECT_EQ(item->GetAttribute(aidType).GetULong(), kPlainItemType);
    EXPECT_EQ(*item->GetAttribute(aidTypeName).GetPointer<const cDynString>(), "Item");
    EXPECT_EQ(*item->GetAttribute(aidChildNamePlural).GetPointer<const cDynString>(), "items");
    EXPECT_EQ(item->GetAttribute(aidBaseIconID).GetULong(), 11379u);
    EXPECT_EQ(item->GetAttribute(aidIconID).GetULong(), 11379u);
    EXPECT_EQ(item->GetAttribute(aidNumChildren).GetULong(), 0u);
    EXPECT_TRUE(item->GetAttribute(aidForceFilePods).IsTrue());

    item->SetAttribute(true, aidSubscribed);
    // Two ids share one state: setting aidSubscribed makes aidExplicitProtection read true, and
    // clearing aidExplicitProtection ends the subscription again.
    EXPECT_TRUE(item->GetAttribute(aidExplicitProtection).IsTrue());
    item->SetAttribute(false, aidExplicitProtection);
    EXPECT_FALSE(item->IsSubscribed());
    item->SetAttribute(true, aidStationery);
    EXPECT_TRUE(item->IsStationery());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ItemAttributesTest, ReadOnlyRowsShowTheMissingSetterAndChangeNothing)
{
    zItem* item = NewItem();
    // The write is refused with a message box instead of an exception, and the old value stays.
    // The box names the id in decimal, so this check depends on aidModifiable being 33.
    item->SetAttribute(false, aidModifiable);
    EXPECT_TRUE(item->IsModifiable());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes().back().myTitle, "zItem::ErrorSetAccessor");
    EXPECT_EQ(Boxes().back().myText, "No SetAccessor for attribute: 33");
}

// Covers both ways a registered row can lack a getter: the error accessor named outright, and a
// null pointer. Either way the reader gets zero and one box is shown, so a caller can't tell the
// missing getter from a real zero by the value alone.
TEST_F(ItemAttributesTest, AMissingGetterShowsItsMessageAndAnswersZero)
{
    theAttributeList->RegisterAttribute(aidText5, "Text 5", Type::kText, zAttributeList::OnItem,
                                        &zItem::ErrorGetAccessor, &zItem::ErrorSetAccessor);
    theAttributeList->RegisterAttribute(aidText6, "Text 6", Type::kText, zAttributeList::OnItem, nullptr, nullptr);
    zItem* item = NewItem();
    EXPECT_TRUE(item->GetAttribute(aidText5).IsZero());
    EXPECT_TRUE(item->GetAttribute(aidText6).IsZero());
    ASSERT_EQ(Boxes().size(), 2u);
    // Boxes are kept in the order of the reads: aidText5 (243) first, then aidText6 (244).
    EXPECT_EQ(Boxes()[0].myTitle, "zItem::ErrorGetAccessor");
    EXPECT_EQ(Boxes()[0].myText, "No GetAccessor for attribute: 243");
    EXPECT_EQ(Boxes()[1].myText, "No GetAccessor for attribute: 244");
}

TEST_F(ItemAttributesTest, UnregisteredAndOutOfRangeIdsReadZeroQuietly)
{
    zItem* item = NewItem();
    // None of these ids has a usable entry, and that is treated differently from a registered row
    // without an accessor: the read gives zero and the write is dropped, both without a box. The
    // values include both ends of the 16-bit range, 0 and 65535.
    for (uint16_t id : {uint16_t(0), uint16_t(104), uint16_t(261), uint16_t(65535)}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(item->GetAttribute(id).IsZero());
        item->SetAttribute(1, id);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ItemAttributesTest, CreatorAndKeywordsLiveInTheSecondaryRecord)
{
    zItem* item = NewItem();
    zItemSecondary* secondary = SecondaryOf(*item);
    // Set on the record directly, then read through the item, which shows that the item looks the
    // value up there and keeps no copy that could go stale.
    secondary->SetCreatorValue(0xC0FFEE);
    EXPECT_EQ(item->GetAttribute(aidCreator).GetULong(), 0xC0FFEEu);
    EXPECT_EQ(item->GetCreator(), 0xC0FFEEu);

    item->SetKeywords("red blue");
    EXPECT_EQ(*item->GetKeywords(), "red blue");
    // Both bits of the mask, 0x04 and 0x08, must be set once the keywords are written; comparing
    // with 0x0C rather than testing for non-zero catches one of them missing.
    EXPECT_EQ(secondary->GetState() & 0x0C, 0x0C);
    const cDynString other("green");
    item->SetAttribute(&other, aidKeywords);
    EXPECT_EQ(*item->GetAttribute(aidKeywords).GetPointer<const cDynString>(), "green");
    // The second text replaced the first under the same id, so one property remains. The creator
    // set above is not counted among the properties.
    EXPECT_EQ(secondary->GetProperties().GetCount(), 1);
}

TEST_F(ItemAttributesTest, SecondaryAttributesReadZeroWhileTheRecordIsNotHeld)
{
    zItem* item = NewItem();
    SecondaryOf(*item)->SetCreatorValue(42);
    // The record still exists and still holds 42; clearing the flag alone is enough to make the
    // item answer zero.
    item->ChangeFlags(zItem::kSecondaryHeld, false);
    EXPECT_TRUE(item->GetAttribute(aidCreator).IsZero());
    // The read must not leave a lock behind on a record the item does not hold.
    EXPECT_EQ(myCache->GetLockCount(item->GetzOID(), kSecondaryIndex), 0u);

    zItem* without = NewItem(zItem::Secondary::Without);
    EXPECT_TRUE(without->GetAttribute(aidCreator).IsZero());
    without->SetAttribute(1, aidCreator);   // nothing to lock: nothing happens
    EXPECT_TRUE(Boxes().empty());
}

// One extended attribute per value type, set and read back through the item.
struct TypeCase {
    const char* name;
    // Passed as a raw number to SetValueType, so the table can also hold types that have no
    // property form.
    uint16_t type;
    std::function<void(zItem&, uint16_t)> set;
    // Runs straight after set, with the same item and id.
    std::function<void(zItem&, uint16_t)> check;
};

// Drives one item through the table, giving each value type an attribute id of its own, then
// writes the secondary record out and reads it into a second one. The values pile up on the same
// record, so the closing part covers them together and would also show one type's data disturbing
// the next.
TEST_F(ItemAttributesTest, EveryValueTypeRoundTripsThroughTheSecondaryRecord)
{
    RegisterTestValueClasses();
    const zOID target(77u, 4101);
    // The number is captured by value because the returned function is stored in the table and
    // runs after setNumber has returned.
    auto setNumber = [](zAttributeValue v) { return [v](zItem& item, uint16_t id) { item.SetAttribute(v, id); }; };
    auto expectNumber = [](uint32_t n) {
        return [n](zItem& item, uint16_t id) { EXPECT_EQ(item.GetAttribute(id).GetULong(), n); };
    };
    auto expectZero = [](zItem& item, uint16_t id) { EXPECT_TRUE(item.GetAttribute(id).IsZero()); };
    const TypeCase cases[] = {
        {"1 boolean", 1, setNumber(1), expectNumber(1)},
        {"2 text", 2,
         [](zItem& item, uint16_t id) { cDynString t("abc"); item.SetAttribute(&t, id); },
         [](zItem& item, uint16_t id) { EXPECT_EQ(*item.GetAttribute(id).GetPointer<cDynString>(), "abc"); }},
        {"3 time", 3,
         [](zItem& item, uint16_t id) { cTimeStamp t(1000); item.SetAttribute(&t, id); },
         [](zItem& item, uint16_t id) { EXPECT_EQ(item.GetAttribute(id).GetPointer<cTimeStamp>()->GetValue(), 1000u); }},
        {"4 byte", 4, setNumber(0x80), expectNumber(0x80)},
        {"5 byte", 5, setNumber(0x7F), expectNumber(0x7F)},
        {"6 code", 6, setNumber(0x1016), expectNumber(0x1016)},
        {"7 integer", 7, setNumber(11379), expectNumber(11379)},
        {"8 context", 8, setNumber(0x80000001u), expectNumber(0x80000001u)},
        {"9 number", 9, setNumber(123456789u), expectNumber(123456789u)},
        {"10 zOID", 10,
         [&](zItem& item, uint16_t id) { item.SetAttribute(&target, id); },
         [&](zItem& item, uint16_t id) { EXPECT_EQ(*item.GetAttribute(id).GetPointer<zOID>(), target); }},
        {"11 zOID list", 11,
         [&](zItem& item, uint16_t id) {
             // A list attribute is set with a number first, and filled afterwards through the
             // iterator that GetAttribute hands out. TakeObject gives the caller ownership of that
             // iterator, while the insert goes into the stored list, as the check's new iterators
             // show.
             item.SetAttribute(1, id);
             auto it = item.GetAttribute(id).TakeObject<zSimplezOIDListIterator>();
             it->Insert(target);
         },
         [&](zItem& item, uint16_t id) {
             auto first = item.GetAttribute(id).TakeObject<zSimplezOIDListIterator>();
             auto second = item.GetAttribute(id).TakeObject<zSimplezOIDListIterator>();
             EXPECT_NE(first.get(), second.get());   // a fresh iterator each time
             ASSERT_EQ(first->GetCount(), 1);
             EXPECT_EQ(*first->GetCurrent(), target);
         }},
        {"12 value", 12, setNumber(0xFFFFFFFFu), expectNumber(0xFFFFFFFFu)},
        {"16 ULONG list", 16,
         [](zItem& item, uint16_t id) {
             // The number does not become the count: 2 is passed, one entry is inserted, and the
             // list then reports 1.
             item.SetAttribute(2, id);
             auto it = item.GetAttribute(id).TakeObject<IterOfULONG>();
             it->Insert(uint32_t(5));
         },
         [](zItem& item, uint16_t id) {
             auto it = item.GetAttribute(id).TakeObject<IterOfULONG>();
             ASSERT_EQ(it->GetCount(), 1);
             EXPECT_EQ(it->GetCurrent(), 5u);
         }},
        {"21 address", 21,
         [](zItem& item, uint16_t id) { TestAddress a("a@b"); item.SetAttribute(&a, id); },
         [](zItem& item, uint16_t id) { EXPECT_EQ(item.GetAttribute(id).GetPointer<TestAddress>()->myText, "a@b"); }},
        {"22 address list", 22,
         [](zItem& item, uint16_t id) {
             item.SetAttribute(1, id);
             auto it = item.GetAttribute(id).TakeObject<zPointerListIterator>();
             // The list takes over the address through the unique_ptr, so the setter keeps nothing
             // to free.
             it->Insert(std::make_unique<TestAddress>("x"));
         },
         [](zItem& item, uint16_t id) {
             auto it = item.GetAttribute(id).TakeObject<zPointerListIterator>();
             ASSERT_EQ(it->GetCount(), 1);
             // The iterator answers a general pointer, and the cast is right because this case
             // inserted a TestAddress itself.
             EXPECT_EQ(static_cast<TestAddress*>(it->GetCurrent())->myText, "x");
         }},
        {"23 link", 23,
         [&](zItem& item, uint16_t id) { TestLink l; l.myTarget = target; item.SetAttribute(&l, id); },
         [&](zItem& item, uint16_t id) { EXPECT_EQ(item.GetAttribute(id).GetPointer<TestLink>()->myTarget, target); }},
        {"31 sort criteria: no property form", 31, setNumber(5), expectZero},
        {"33 file list", 33,
         [](zItem& item, uint16_t id) {
             item.SetAttribute(1, id);
             auto it = item.GetAttribute(id).TakeObject<IterOfcFileSpec>();
             it->Insert(std::make_unique<cFileSpec>("f"));
         },
         [](zItem& item, uint16_t id) {
             auto it = item.GetAttribute(id).TakeObject<IterOfcFileSpec>();
             EXPECT_EQ(it->GetCount(), 1);
         }},
        {"35 legal values: no property form", 35, setNumber(5), expectZero},
        {"36 attachment: stored, answered as 0", 36,
         [](zItem& item, uint16_t id) { cFileSpec f("g"); item.SetAttribute(&f, id); },
         [](zItem& item, uint16_t id) {
             // A zero answer does not mean nothing was stored here. The property has to be looked
             // up on the item to see that it exists and carries an object.
             EXPECT_TRUE(item.GetAttribute(id).IsZero());
             ASSERT_NE(item.FindSecondaryProperty(id), nullptr);
             EXPECT_NE(item.FindSecondaryProperty(id)->GetObject(), nullptr);
         }},
        {"37 attachment list", 37,
         [](zItem& item, uint16_t id) {
             item.SetAttribute(1, id);
             auto it = item.GetAttribute(id).TakeObject<IterOfzAttachmentFileSpec>();
             it->Insert(std::make_unique<zAttachmentFileSpec>("h", 0, 0, 0u, 3));
         },
         [](zItem& item, uint16_t id) {
             auto it = item.GetAttribute(id).TakeObject<IterOfzAttachmentFileSpec>();
             ASSERT_EQ(it->GetCount(), 1);
             // The last constructor argument, 3, is the part number that has to survive the trip
             // through the list.
             EXPECT_EQ(static_cast<zAttachmentFileSpec*>(it->GetCurrent())->GetPodPart(), 3);
         }},
    };
    zItem* item = NewItem();
    // Ids are handed out in table order, so the first case gets aidText1 and the next one aidText1
    // + 1. Adding a case uses up one more id after the present last one.
    uint16_t id = aidText1;
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        zAttributeDescriptor descriptor;
        descriptor.SetName(c.name);
        descriptor.SetValueType(c.type);
        // The id must be registered with its type before set runs, since an unregistered id would
        // drop the write silently.
        ASSERT_TRUE(theAttributeList->RegisterExtended(id, descriptor));
        c.set(*item, id);
        c.check(*item, id);
        ++id;
    }
    // Every value written above comes back from the record's linear form.
    zItemSecondary* secondary = SecondaryOf(*item);
    zLinearizer out;
    secondary->Linearize(out);
    zDecompressor in(out);
    // Linearize puts a 16-bit value in front that the reading constructor does not consume.
    // Without this read the constructor would start two bytes too early.
    in.ReadUShort();
    zItemSecondary read(in);
    // Reading must use up exactly what was written; bytes left over would mean that the writer and
    // the reader disagree about some value.
    EXPECT_TRUE(in.IsAtEnd());
    EXPECT_EQ(read.GetProperties().GetCount(), secondary->GetProperties().GetCount());
    zLinearizer again;
    // Equal counts alone would not show that the values survived, so the record just read is
    // written again and the two outputs are compared.
    read.Linearize(again);
    EXPECT_EQ(HexOf(again).substr(42), HexOf(out).substr(42));   // past the storable part
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
