/*
 * Checks the conversions of attribute values into the C types that book-design keys use. Each kind
 * has one From method per source type, and the second argument is a format number that can change
 * the result. Number kinds answer with the word itself, while string, id, rectangle and list kinds
 * answer with a new object that the caller must take over. A zero value means that there is no
 * result at all, which differs from an empty object.
 */
#include "bookdesign/bd_value_kind.h"

#include "platform/core/dyn_string.h"
#include "platform/core/dyn_string_list.h"
#include "platform/core/rect.h"
#include "platform/frame/time_stamp.h"
#include "items/oid.h"
#include "items/pointer_list.h"

#include <gtest/gtest.h>

namespace {

// Moves the object out of the value into a unique_ptr, so a result used inside an expectation is
// freed at the end of that statement.
template <class T>
std::unique_ptr<T> Take(zAttributeValue theValue) { return theValue.TakeObject<T>(); }

} // namespace

TEST(ValueKinds, BoolNegatesUnderFormat821)
{
    const zBDCTypeBool kind;
    // Format 821 turns the truth value round: 0 gives 1, and 5 gives 0 where format 0 would give
    // 1.
    EXPECT_EQ(kind.FromShort(0, 821).GetULong(), 1u);
    EXPECT_EQ(kind.FromShort(5, 821).GetULong(), 0u);
    EXPECT_EQ(kind.FromShort(5, 0).GetULong(), 1u);
    const cDynString empty;
    EXPECT_EQ(kind.FromString(&empty, 0).GetULong(), 0u);
    EXPECT_EQ(kind.FromString(&empty, 821).GetULong(), 1u);
}

TEST(ValueKinds, IntegerTakesNumbersAndTheFirstWordOfAnId)
{
    const zBDCTypeInteger kind;
    EXPECT_EQ(kind.FromChar(-3, 0).GetLong(), -3);
    // The byte 0xFD has the same bits as the char -3 but is widened without a sign, giving 253.
    // The two short conversions differ in the same way.
    EXPECT_EQ(kind.FromByte(0xFD, 0).GetLong(), 253);
    EXPECT_EQ(kind.FromShort(-3, 0).GetLong(), -3);
    EXPECT_EQ(kind.FromUShort(0xFFFD, 0).GetLong(), 0xFFFD);
    const zOID id = zOID::FromHalves(0x00001234, 0);
    EXPECT_EQ(kind.FromzOID(&id, 0).GetULong(), 0x1234u);
    EXPECT_EQ(kind.FromzOID(nullptr, 0).GetULong(), 0u);
    const cDynString number("  42x");
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // 42x" gives 42.
    EXPECT_EQ(kind.FromString(&number, 0).GetLong(), 42);
    const cTimeStamp never;
    EXPECT_EQ(kind.FromDate(&never, 0).GetULong(), 0u);
}

TEST(ValueKinds, DynStringWritesTexts)
{
    const zBDCTypeDynString kind;
    EXPECT_EQ(*Take<cDynString>(kind.FromShort(-12, 0)), "-12");
    EXPECT_EQ(*Take<cDynString>(kind.FromULong(4000000000u, 0)), "4000000000");
    const cTimeStamp date(12, 9, 1992, 0, 20);
    EXPECT_EQ(*Take<cDynString>(kind.FromDate(&date, 0)), "") << "format 0 shows no date";
    EXPECT_EQ(*Take<cDynString>(kind.FromDate(nullptr, 702)), "") << "the date 0 shows nothing";
    // Formats 702 and 703 differ only in the flag passed to GetDateText, true for 702 and false
    // for 703.
    EXPECT_EQ(*Take<cDynString>(kind.FromDate(&date, 702)), date.GetDateText(true));
    EXPECT_EQ(*Take<cDynString>(kind.FromDate(&date, 703)), date.GetDateText(false));
    const zOID id = zOID::FromHalves(0x04030201, 0x08070605);
    // The hex text starts with the highest byte, the reverse of the byte order in the two halves.
    EXPECT_EQ(*Take<cDynString>(kind.FromzOID(&id, 0)), "08 07 06 05 04 03 02 01");
    const cDynString title("News");
    // The link holds only the addresses of the id and the title, so both must outlive the
    // conversion.
    const zBDCType::Link link{&id, &title};
    EXPECT_EQ(*Take<cDynString>(kind.FromLink(&link, 0)), "08 07 06 05 04 03 02 01; News");
    EXPECT_TRUE(kind.FromOther(35, 0).IsZero()) << "no string at all, not an empty one";
}

TEST(ValueKinds, IdsAreReadBackFromTheirHexText)
{
    const zBDCTypezOID kind;
    const zOID id = zOID::FromHalves(0xA1B2C3D4, 0x10090000);
    const cDynString text = id.FormatHex();
    EXPECT_EQ(*Take<zOID>(kind.FromString(&text, 0)), id);
    EXPECT_EQ(*Take<zOID>(kind.FromString(nullptr, 0)), zOID());
    EXPECT_EQ(*Take<zOID>(kind.FromzOID(nullptr, 0)), zOID());
    // A short cannot become an id, so no object is made, whereas a null string or id above still
    // gives a null id object.
    EXPECT_TRUE(kind.FromShort(7, 0).IsZero());
}

TEST(ValueKinds, RectReadsUpToFourNumbers)
{
    const zBDCTypeRect kind;
    const cDynString four("10 20 30 40"), two("10 20"), none("x");
    EXPECT_EQ(*Take<cRect>(kind.FromString(&four, 0)), cRect(10, 20, 30, 40));
    // Numbers missing from the text leave their sides at 0.
    EXPECT_EQ(*Take<cRect>(kind.FromString(&two, 0)), cRect(10, 20, 0, 0));
    EXPECT_EQ(*Take<cRect>(kind.FromString(&none, 0)), cRect());
}

TEST(ValueKinds, CollectionDynStringCopiesTheElementsOfAListAttribute)
{
    const zBDCTypeCollectionDynString kind;
    // Type 35 without an iterator still gives a list, an empty one, while type 11 below gives
    // none.
    auto empty = Take<cDynStringList>(kind.FromOther(35, 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCount(), 0);
    EXPECT_TRUE(kind.FromOther(11, 0).IsZero());

    ListOfcDynString strings;
    strings.Append(std::make_unique<cDynString>("one"));
    strings.Append(std::make_unique<cDynString>("two"));
    // release() gives the iterator away, so the test no longer deletes it.
    auto list = Take<cDynStringList>(kind.FromOther(35, strings.CreateIterator().release()));
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(*list->GetAt(1), "two");
    EXPECT_EQ(strings.GetCount(), 2) << "the attribute keeps its own elements";
}
