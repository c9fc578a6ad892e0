/*
 * Tests the placeholder that is put in the store for a link's target when the target itself is
 * missing, and the null item that answers zero to attribute queries. EnsureForLink and
 * EnsureForItem return the target's id and leave their result in the cache, where Stored looks it
 * up. A later link may complete a surrogate but not overwrite it, and a real item is never
 * replaced. The last tests take both classes through their linear form, which works because the
 * fixture registers them first.
 */
#include "items/item_surrogate.h"

#include "items/attribute_ids.h"
#include "items/item_locker.h"
#include "items/null_item.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/items/item_model_fixture.h"

#include <gtest/gtest.h>

namespace {

const zOID kTarget(21u, 4101);

class ItemSurrogateTest : public ItemModelTest {
protected:
    ItemSurrogateTest()
    {
        // CreateStorable finds a class by the id at the front of the bytes, so both classes must
        // be registered before a test reads one back.
        zItemSurrogate::RegisterClass();
        zNullItem::RegisterClass();
    }

    static zItemSurrogate::Link LinkWith(const char* theText, uint16_t theIcon, int16_t theSurcharge)
    {
        zItemSurrogate::Link link;
        link.myTarget = kTarget;
        link.myText = theText;
        link.myIconID = theIcon;
        link.mySurcharge = theSurcharge;
        return link;
    }

    // Null means either that nothing is cached under kTarget or that the cached object is of
    // another class; the tests use it to tell a surrogate from a real item.
    zItemSurrogate* Stored()
    {
        zCacheEntry* entry = myCache->FindCached(kTarget, kPrimaryIndex);
        return entry ? dynamic_cast<zItemSurrogate*>(entry->GetObject()) : nullptr;
    }
};

TEST_F(ItemSurrogateTest, StandsInForAMissingTargetWithTheLinksValues)
{
    EXPECT_EQ(zItemSurrogate::EnsureForLink(LinkWith("Weather", 11500, 3)), kTarget);
    zItemSurrogate* surrogate = Stored();
    ASSERT_NE(surrogate, nullptr);
    EXPECT_EQ(surrogate->GetTitle(), "Weather");
    EXPECT_EQ(surrogate->GetIconID(), 11500);
    // The link's surcharge is reported for argument 2, while argument 1 gives 0.
    EXPECT_EQ(surrogate->GetSurcharge(2), 3);
    EXPECT_EQ(surrogate->GetSurcharge(1), 0);
    EXPECT_EQ(surrogate->GetSurchargeFlags(), -1);
    EXPECT_EQ(surrogate->GetClassID(), zItemSurrogate::kClassID);
    EXPECT_TRUE(surrogate->IsSurrogate());
    EXPECT_FALSE(surrogate->IsContentHeld());
    EXPECT_TRUE(surrogate->HasState(zStorable::kFromService));
    EXPECT_FALSE(surrogate->HasFlag(zItem::kSecondaryHeld | zItem::kContent200Held));
    EXPECT_FALSE(surrogate->IsBusy());
    EXPECT_TRUE(surrogate->GetLastModified().IsZero());
}

TEST_F(ItemSurrogateTest, FollowingALinkAgainFillsOnlyWhatTheSurrogateLacks)
{
    // This first link carries nothing worth keeping: the placeholder title, the plain icon and no
    // surcharge. All three therefore count as lacking, and the second link fills them.
    zItemSurrogate::EnsureForLink(LinkWith(zItemSurrogate::kTitleNotAvailable, zItem::kItemIcon, 0));
    zItemSurrogate::EnsureForLink(LinkWith("Weather", 11500, 3));
    EXPECT_EQ(Stored()->GetTitle(), "Weather");
    EXPECT_EQ(Stored()->GetIconID(), 11500);
    EXPECT_EQ(Stored()->GetSurcharge(2), 3);
    // A real title, a non-plain icon and a surcharge stay.
    zItemSurrogate::EnsureForLink(LinkWith("Other", 11600, 9));
    // The third link differs in all three values, so any overwriting would show here.
    EXPECT_EQ(Stored()->GetTitle(), "Weather");
    EXPECT_EQ(Stored()->GetIconID(), 11500);
    EXPECT_EQ(Stored()->GetSurcharge(2), 3);
}

TEST_F(ItemSurrogateTest, ARealItemAndANullTargetAreLeftAlone)
{
    zItem::Create(kTarget, kPlainItemType);
    EXPECT_EQ(zItemSurrogate::EnsureForLink(LinkWith("Weather", 11500, 3)), kTarget);
    // The target is occupied by a plain zItem, so the cast in Stored fails although the id was
    // returned as usual.
    EXPECT_EQ(Stored(), nullptr);
    // A default Link has a null target. The null id comes straight back, so callers must be ready
    // to receive one.
    zItemSurrogate::Link none;
    EXPECT_TRUE(zItemSurrogate::EnsureForLink(none).IsNull());
}

TEST_F(ItemSurrogateTest, ForAnItemNotInTheStoreTheTitleIsNotAvailable)
{
    EXPECT_EQ(zItemSurrogate::EnsureForItem(kTarget), kTarget);
    // With only an id to go on, the surrogate gets the same placeholder title and plain icon that
    // a later link is allowed to replace.
    EXPECT_EQ(Stored()->GetTitle(), zItemSurrogate::kTitleNotAvailable);
    EXPECT_EQ(Stored()->GetIconID(), zItem::kItemIcon);
}

TEST_F(ItemSurrogateTest, LinearFormIsTheItemThenSurchargeAndIcon)
{
    zItemSurrogate surrogate(LinkWith("W", 0x1234, -2));
    zLinearizer out;
    surrogate.Linearize(out);
    const std::string hex = HexOf(out);
    // Five characters are two bytes in hex with a space between: 2C 08 is 0x082C, which is 2092.
    EXPECT_EQ(hex.substr(0, 5), "2C 08");   // class id 2092
    // Eleven characters are the last four bytes. The surcharge -2 is 0xFFFE in 16 bits, written FE
    // FF, and the icon 0x1234 is written 34 12.
    EXPECT_EQ(hex.substr(hex.size() - 11), "FE FF 34 12");

    zDecompressor in(out);
    // CreateStorable reads the class id itself, so it is not skipped here.
    auto read = CreateStorable(in);
    EXPECT_TRUE(in.IsAtEnd());
    auto* copy = dynamic_cast<zItemSurrogate*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSurcharge(2), -2);
    EXPECT_EQ(copy->GetIconID(), 0x1234);
    EXPECT_EQ(copy->GetTitle(), "W");

    // Surrogates are the store's own: a stream from the service cannot make one.
    zLinearizer wire(0, zLinearizer::WireForm);
    surrogate.Linearize(wire);
    zDecompressor fromService(wire);
    // The refusal depends on the form alone: the same surrogate in store form was read back above.
    EXPECT_EQ(KesErrorCodeOf([&] { CreateStorable(fromService); }), zDecompressor::kMalformed);
}

TEST_F(ItemSurrogateTest, TheNullItemAnswersNothing)
{
    const zOID id = zNullItem::Create();
    zItemLocker locker(id);
    auto* item = locker.GetPtrAs<zNullItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(id.GetKind(), zOID::kLocalKind);
    EXPECT_EQ(item->GetClassID(), zNullItem::kClassID);
    EXPECT_FALSE(id.IsInStore(kSecondaryIndex));
    // Even aidTheZOID answers zero, although the object does have an id in the store.
    for (uint16_t attribute : {aidTheZOID, aidTitle, aidIconID, aidType, aidModifiable, aidCreator})
        EXPECT_TRUE(item->GetAttribute(attribute).IsZero()) << attribute;
    EXPECT_EQ(item->GetIconID(), 0);
    EXPECT_FALSE(item->HasSecondary());
    EXPECT_FALSE(item->IsSurrogate());

    zLinearizer out;
    item->Linearize(out);
    zDecompressor in(out);
    auto read = CreateStorable(in);
    EXPECT_TRUE(in.IsAtEnd());
    // The class must survive the round trip, since reading it back as another item type would
    // bring back attributes that answer.
    EXPECT_NE(dynamic_cast<zNullItem*>(read.get()), nullptr);
}

} // namespace
