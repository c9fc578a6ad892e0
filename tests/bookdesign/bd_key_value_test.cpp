/*
 * Checks a single key-value: a key with a word that is a number, a pointer to an object it owns,
 * or a binding to an item's attribute. Read without an item it gives the word or a copy of the
 * object; with a locked item, a binding fetches the attribute and converts it to the kind the key
 * wants. The item tests capture warning boxes, since a bad attribute id warns and gives a zero,
 * while a type that cannot be converted throws.
 */
#include "bookdesign/bd_key_value.h"

#include "bookdesign/bd_exceptions.h"
#include "tests/bookdesign/design_builder.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/items/item_model_fixture.h"
#include "items/attribute_ids.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kTITLE = 294, kFONTSIZE = 272, kISVISIBLE = 357, kRECTANGLE = 291, kZOIDPROP = 352;

std::string TextOf(const zBDKeyValue& theKV)
{
    cDynString text;
    theKV.AppendText(text);
    return text.Std();
}

class KeyValueTest : public ItemModelTest {
protected:
    // The record of warnings already shown outlives a single key-value, so it is emptied before
    // each test of this fixture; a box shown in one test could otherwise be missing in the next.
    KeyValueTest() { zBDKeyValue::ForgetWarnings(); }
    cCapturedBoxes myBoxes;
};

} // namespace

TEST(KeyValues, GiveTheCallerACopyOfTheirObjects)
{
    const zBDKeyValue kv(zBDKey(kTITLE), new cDynString("Front page"));
    zBDValue first = kv.GetValue();
    zBDValue second = kv.GetValue();
    ASSERT_NE(first.GetPointer<cDynString>(), nullptr);
    EXPECT_NE(first.GetPointer<cDynString>(), second.GetPointer<cDynString>());
    // Drops the first copy; the key-value's own text and the second copy must not go with it.
    first = zBDValue();
    EXPECT_EQ(*kv.GetWord().GetPointer<cDynString>(), "Front page");
    EXPECT_EQ(*second.GetPointer<cDynString>(), "Front page");
}

TEST(KeyValues, ABindingWithoutAnItemIsItsWord)
{
    const zBDKeyValue kv(zBDKey(kTITLE, true), uint32_t(aidTitle | 702u << 16));
    EXPECT_EQ(kv.GetValue().Get().GetULong(), aidTitle | 702u << 16);
    // The word is 702 * 65536 + 4 = 46006276, printed whole and not split into its attribute and
    // upper half.
    EXPECT_EQ(TextOf(kv), "TITLE=AttributeID#46006276");
}

TEST(KeyValues, CopiesOwnTheirObjectsAndBindingsCopyTheirWord)
{
    auto original = std::make_unique<zBDKeyValue>(zBDKey(kRECTANGLE), new cRect(1, 2, 3, 4));
    const zBDKeyValue copy(*original);
    EXPECT_NE(copy.GetWord().GetPointer<cRect>(), original->GetWord().GetPointer<cRect>());
    original.reset();
    EXPECT_EQ(*copy.GetWord().GetPointer<cRect>(), cRect(1, 2, 3, 4));
    const zBDKeyValue bound(zBDKey(kRECTANGLE, true), uint32_t(7));
    EXPECT_EQ(zBDKeyValue(bound).GetWord().GetULong(), 7u);
}

TEST(KeyValues, AKeyTheTableDoesNotKnowIsKeptAsItsWord)
{
    const zBDKeyValue kv(zBDKey(322), uint32_t(0xFFFFFFFF));
    // The word of an unknown key is printed as a signed number, so 0xFFFFFFFF reads -1, though it
    // is copied unchanged.
    EXPECT_EQ(TextOf(kv), "ID #322=(Can't locate type)-1");
    EXPECT_EQ(zBDKeyValue(kv).GetWord().GetULong(), 0xFFFFFFFFu);
}

TEST_F(KeyValueTest, ABindingTakesTheItemsAttributeInTheKeysKind)
{
    zItem* item = NewItem();
    item->SetTitle("Weekly");
    const zItemLocker locker(item->GetzOID());
    const zBDKeyValue title(zBDKey(kTITLE, true), uint32_t(aidTitle));
    EXPECT_EQ(*title.GetValue(&locker).GetPointer<cDynString>(), "Weekly");
    const zBDKeyValue visible(zBDKey(kISVISIBLE, true), uint32_t(aidTitle));
    EXPECT_EQ(visible.GetValue(&locker).Get().GetULong(), 1u) << "a text that is not empty is true";
    // An upper half of 821 turns the answer round: the title that gives 1 with an upper half of 0
    // gives 0 here.
    const zBDKeyValue hidden(zBDKey(kISVISIBLE, true), uint32_t(aidTitle | 821u << 16));
    EXPECT_EQ(hidden.GetValue(&locker).Get().GetULong(), 0u);
    const zBDKeyValue id(zBDKey(kZOIDPROP, true), uint32_t(aidTheZOID));
    EXPECT_EQ(*id.GetValue(&locker).GetPointer<zOID>(), item->GetzOID());
    const zBDKeyValue size(zBDKey(kFONTSIZE, true), uint32_t(aidDesignID));
    item->SetDesignID(0x12345);
    // Only the low 16 bits of 0x12345 come through for this key, which leaves 0x2345.
    EXPECT_EQ(size.GetValue(&locker).Get().GetULong(), 0x2345u);
    EXPECT_TRUE(myBoxes.myBoxes.empty());
}

TEST_F(KeyValueTest, ABadAttributeIdWarnsOnceAndGivesTheKindsZero)
{
    zItem* item = NewItem();
    const zItemLocker locker(item->GetzOID());
    struct Case { uint16_t attribute; const char* warning; };
    const Case cases[] = {
        {240, "Attribute is obsolete!"},
        {300, "Attribute #300 is unknown to this system..."},
        {0, "Attribute is a bad (zero) value!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        myBoxes.myBoxes.clear();
        const zBDKeyValue number(zBDKey(kFONTSIZE, true), uint32_t(c.attribute));
        EXPECT_EQ(number.GetValue(&locker).Get().GetULong(), 0u);
        ASSERT_EQ(myBoxes.myBoxes.size(), 1u);
        EXPECT_EQ(myBoxes.myBoxes[0].myText, c.warning);
        EXPECT_EQ(myBoxes.myBoxes[0].myCaption, "Warning!");
        // Layout and paint ask again and again: the box is not shown again.
        number.GetValue(&locker);
        EXPECT_EQ(myBoxes.myBoxes.size(), 1u);
        // What stands in for the missing value depends on the key: the number was 0, a text is
        // "0", and a rectangle is a null pointer, which whoever reads a bound rectangle has to
        // expect.
        const zBDKeyValue text(zBDKey(kTITLE, true), uint32_t(c.attribute));
        EXPECT_EQ(*text.GetValue(&locker).GetPointer<cDynString>(), "0");
        const zBDKeyValue rect(zBDKey(kRECTANGLE, true), uint32_t(c.attribute));
        EXPECT_EQ(rect.GetValue(&locker).GetPointer<cRect>(), nullptr);
    }
}

TEST_F(KeyValueTest, AnAttributeTypeNoKindConvertsIsRefused)
{
    zItem* item = NewItem();
    const zItemLocker locker(item->GetzOID());
    // The getter would give 5 without trouble. It is the attribute's type, 12, that has no
    // conversion, and the error names the key, that type and the kind the key wanted.
    theAttributeList->RegisterAttribute(200, "a user id", 12, zAttributeList::OnItem,
                                        [](zStorable&, uint16_t) { return zAttributeValue(5); }, nullptr);
    const zBDKeyValue kv(zBDKey(kFONTSIZE, true), uint32_t(200));
    try {
        kv.GetValue(&locker);
        FAIL() << "converted";
    } catch (const xBDCanNotConvertFromPropToAttr& error) {
        EXPECT_EQ(error.GetCode(), 13123);
        cDynString text;
        EXPECT_EQ(error.AsText(text), "xBDCanNotConvertFromPropToAttr(FONTSIZE, atUSERID, integer)");
    }
}
