/*
 * Checks how each key's property type turns a stored value into text and how it copies and frees
 * that value. A value is one word that holds either a number or a pointer to an object, and the
 * property type reached through the key decides which reading applies. Text tests go through
 * TextOf, while the copy test calls CopyValue and FreeValue directly because ownership matters
 * there.
 */
#include "bookdesign/bd_prop_type.h"

#include "bookdesign/bd_key_table.h"
#include "platform/core/dyn_string.h"
#include "platform/core/dyn_string_list.h"
#include "platform/core/rect.h"
#include "items/oid.h"

#include <gtest/gtest.h>

namespace {

// Looks up the property type by key number and lets it append to an empty string. Objects are
// passed by address and stay the caller's, so they must live until the call returns.
std::string TextOf(uint16_t theKey, zAttributeValue theValue)
{
    cDynString text;
    zBDKey(theKey).GetPropType()->AppendValueText(text, theValue);
    return text.Std();
}

} // namespace

TEST(PropertyTypes, WriteTheirValuesAsTheLanguageNamesThem)
{
    struct Case { const char* what; uint16_t key; uint32_t value; const char* text; };
    // Many types read only part of the word: the flag 0x10000 has a low half of 0 and gives FALSE,
    // colour 256 has a low byte of 0 and gives kOVWhite, and 0x12345 is cut to 0x2345, which is
    // 9029. Signed types extend the low half, so 0xFFFC is looked up as -4. Key 340 packs two
    // numbers, the attribute 21 in the low half and the format 702 in the high half.
    const Case cases[] = {
        {"flag", 264, 0x10000, "FALSE"},
        {"flag on", 264, 2, "TRUE"},
        {"command id", 261, 0xFFFF, "-1"},
        {"bed size", 269, 16, "BEDSZ_FITENCLOSURE"},
        {"bed size unknown", 269, 3, "Unknown BedSize Value"},
        {"unit spec is signed", 271, 0xFFFC, "BEDXF_POINTS"},
        {"unit spec unknown", 271, 9, "Unknown Unit Specification Value"},
        {"date spec", 328, 702, "DT_SHORT"},
        {"font family 3 has no name", 267, 3, "3"},
        {"font family", 267, 1043, "IDF_USER_FONT_MS_S_1"},
        {"font style", 273, 699, "SHADOW"},
        {"justification", 281, 707, "JUSTJUST"},
        {"justification unknown", 281, 708, "Unknown Justification"},
        {"layout rule", 282, 736, "LR_VERTBOTTOM"},
        {"name position", 285, 744, "NTOR_DONTCARE"},
        {"window style", 296, 700, "Unknown Window Style"},
        {"list box", 338, 514, "LBTYPE_COMBOLIST"},
        {"line type unknown", 346, 518, "518"},
        {"one criteria bit", 329, 32, "BDL_ALLMACHINES_BIT"},
        {"criteria bits together", 329, 3, "3"},
        {"item type", 334, 120, "itBookDesign"},
        {"item type unknown", 334, 3, "Unknown ItemType"},
        {"cell indent", 335, 673, "BDL_CIA_TRACKINDENT"},
        {"colour", 311, 69, "kOVWinMagenta"},
        {"colour 70", 311, 70, "Unknown Color"},
        {"colour low byte", 311, 256, "kOVWhite"},
        {"unsigned short", 305, 0x1FFFF, "65535"},
        {"distance", 299, 0xFFFE, "-2"},
        {"unsigned low word", 272, 0x12345, "9029U"},
        {"signed low word", 263, 0x1FFFF, "-1"},
        {"attribute long", 340, 21, "21:DT_LONG"},
        {"attribute short", 340, 21 | 702u << 16, "21:DT_SHORT"},
        {"style", 297, 300, "#300"},
    };
    for (const Case& c : cases) {
        // Puts the row's description into a failure message, as all rows share one expectation.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextOf(c.key, c.value), c.text);
    }
}

TEST(PropertyTypes, WriteTheirObjectsAsText)
{
    cRect rect(1, -2, 30, 40);
    EXPECT_EQ(TextOf(291, &rect), "( L:1( T:-2( R:30( B:40");
    // The text runs from the lowest byte of the first half to the highest byte of the second.
    zOID id = zOID::FromHalves(0x04030201, 0x08070605);
    EXPECT_EQ(TextOf(352, &id), "1 2 3 4 5 6 7 8");
    cDynStringList list;
    list.Add("ab");
    list.Add("c");
    EXPECT_EQ(TextOf(283, &list), "ab, c");
    cDynString text("hello");
    EXPECT_EQ(TextOf(284, &text), "hello");
}

TEST(PropertyTypes, NameThemselves)
{
    cDynString name;
    zBDKey(311).GetPropType()->AppendTypeName(name);
    EXPECT_EQ(name, "zzCOLORTypeType");
    EXPECT_STREQ(zBDKey(311).GetPropType()->GetClassName(), "zCOLORType");
}

TEST(PropertyTypes, CopiesOwnTheirObjectsAndKeepOnlyTheUsedBits)
{
    const zBDPropType& strings = *zBDKey(284).GetPropType();
    zAttributeValue source = new cDynString("title");
    zAttributeValue copy = strings.CopyValue(source);
    // FreeValue also clears the word it is given. Freeing the source before the copy is read
    // proves that the two share no string.
    strings.FreeValue(source);
    EXPECT_TRUE(source.IsZero());
    EXPECT_EQ(*copy.GetPointer<cDynString>(), "title");
    strings.FreeValue(copy);

    const zBDPropType& lists = *zBDKey(283).GetPropType();
    cDynStringList list;
    list.Add("a");
    zAttributeValue listCopy = lists.CopyValue(&list);
    // GetAt gives pointers, so this compares addresses and not the texts, which are equal.
    EXPECT_NE(listCopy.GetPointer<cDynStringList>()->GetAt(0), list.GetAt(0)) << "a copy holds strings of its own";
    lists.FreeValue(listCopy);

    // The other bits of a short or colour never reach the stored word.
    EXPECT_EQ(zBDKey(264).GetPropType()->CopyValue(0xABCD1234u).GetULong(), 0x1234u);
    EXPECT_EQ(zBDKey(311).GetPropType()->CopyValue(0xABCD1234u).GetULong(), 0x34u);
    // The full word is kept here, although the text of the same key shows only its low half.
    EXPECT_EQ(zBDKey(272).GetPropType()->CopyValue(0xABCD1234u).GetULong(), 0xABCD1234u);
}
