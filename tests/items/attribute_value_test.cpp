/*
 * Checks how one value type carries integers of several widths, pointers and owned objects. Narrow
 * signed input is sign-extended, narrower reads drop the high bits, and an object put in as a raw
 * pointer leaves through a unique_ptr.
 */
#include "items/attribute_value.h"

#include "items/oid.h"

#include <gtest/gtest.h>

TEST(AttributeValue, CarriesNumbersInEveryStatedWidth)
{
    const zAttributeValue negative = int16_t(-1);
    EXPECT_EQ(negative.GetShort(), -1);
    // The 16-bit -1 is sign-extended before the unsigned read; zero extension would give
    // 0x0000FFFF.
    EXPECT_EQ(negative.GetULong(), 0xFFFFFFFFu);
    EXPECT_EQ(negative.GetUShort(), 0xFFFF);

    const zAttributeValue wide = uint32_t(0x89ABCDEF);
    EXPECT_EQ(wide.GetULong(), 0x89ABCDEFu);
    EXPECT_EQ(wide.GetLong(), int32_t(0x89ABCDEF));
    EXPECT_EQ(wide.GetUShort(), 0xCDEF);
    EXPECT_EQ(wide.GetByte(), 0xEF);

    EXPECT_TRUE(zAttributeValue(true).IsTrue());
    EXPECT_EQ(zAttributeValue(true).GetULong(), 1u);
    EXPECT_TRUE(zAttributeValue().IsZero());
    EXPECT_TRUE(zAttributeValue(nullptr).IsZero());
}

TEST(AttributeValue, CarriesAPointerWholeOnA64BitMachine)
{
    zOID id(42u, 4101);
    const zAttributeValue value = &id;
    EXPECT_EQ(value.GetPointer<zOID>(), &id);
    EXPECT_EQ(*value.GetPointer<const zOID>(), id);
    // The high half of the address survives, as a 32-bit value could not keep it.
    EXPECT_EQ(uintptr_t(value.GetRaw()), reinterpret_cast<uintptr_t>(&id));
}

TEST(AttributeValue, HandsOnAnObjectToTheCallerThatTakesIt)
{
    const zAttributeValue value = new zOID(7u, 4101);
    // The unique_ptr becomes the object's owner, so nothing else in the test deletes it.
    std::unique_ptr<zOID> owned = value.TakeObject<zOID>();
    EXPECT_EQ(owned->GetObjectNumber(), 7u);
}
