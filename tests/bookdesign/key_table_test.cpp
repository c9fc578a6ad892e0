/*
 * Checks the table that maps key numbers to names and property types, and the key class that
 * answers through it. A key is a 16-bit word whose top bit is a flag, and lookups ignore that
 * flag. Viewer types are numbered apart from the keys and have their own test and name functions.
 */
#include "bookdesign/bd_key_table.h"

#include "bookdesign/bd_prop_type.h"
#include "platform/core/dyn_string.h"

#include <gtest/gtest.h>

#include <set>

TEST(KeyTable, AFlaggedKeyFindsTheSameEntry)
{
    const zBDKeyInfo* plain = theBDKeyTable().Lookup(zBDKey(291));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(theBDKeyTable().Lookup(zBDKey(291, true)), plain);
    EXPECT_STREQ(plain->GetName(), "RECTANGLE");
    EXPECT_EQ(plain->GetPropType()->GetCType(), CTYPEID_RECT);
}

TEST(KeyTable, HoldsTheKeysAndOnlyThem)
{
    std::set<const zBDPropType*> types;
    uint32_t found = 0;
    // The range runs past 815, the highest key, so stray entries between and above the keys are
    // noticed as well.
    for (uint16_t id = 0; id < 1000; ++id) {
        const zBDKeyInfo* info = theBDKeyTable().Lookup(zBDKey(id));
        const bool isKey = (id >= 261 && id <= 374 && id != 322 && id != 351) || id == 492 || id == 815;
        EXPECT_EQ(info != nullptr, isKey) << id;
        if (info) {
            ++found;
            types.insert(info->GetPropType());
            EXPECT_FALSE(IsViewerKey(id)) << id;
        }
    }
    // 261 to 374 are 114 numbers; less the gaps 322 and 351 that is 112, and 492 and 815 bring it
    // back to 114.
    EXPECT_EQ(found, 114u);
    EXPECT_EQ(types.size(), 114u) << "every key has a property-type object of its own";
}

TEST(KeyTable, ViewerTypesAreNamedAndTheGapsAreNot)
{
    // The first four numbers are gaps inside the range, while 378 and 440 lie just outside its
    // ends.
    for (uint16_t id : {383, 385, 386, 387, 431, 378, 440})
        EXPECT_FALSE(IsViewerKey(id)) << id;
    for (uint16_t id : {379, 382, 384, 388, 430, 432, 439})
        EXPECT_TRUE(IsViewerKey(id)) << id;
    EXPECT_STREQ(GetViewerTypeName(379), "GALLEY");
    EXPECT_STREQ(GetViewerTypeName(407), "VWITEM");
    EXPECT_STREQ(GetViewerTypeName(383), "UnknowType");
}

TEST(Keys, AnswerTheirTypesAndNamesThroughTheTable)
{
    struct Case { uint16_t id; uint16_t ctype; const char* name; };
    const Case cases[] = {
        {264, CTYPEID_SHORT, "DEFAULT"},      {272, CTYPEID_ULONG, "FONTSIZE"},  {815, CTYPEID_LONG, "REFSTYLE"},
        {305, CTYPEID_USHORT, "ELEMENTID"},   {299, CTYPEID_DISTANCE, "XPOS"},   {311, CTYPEID_COLOR, "FORGROUNDCOLOR"},
        {492, CTYPEID_STRING, "VALUE"},       {283, CTYPEID_STRINGLIST, "LIST"}, {352, CTYPEID_ZOID, "ZOIDPROP"},
        {297, CTYPEID_ULONG, "STYLE"},        {322, CTYPEID_NULLTYPE, "ID #322"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The flag is set for every row, so the answers are also shown not to depend on it.
        const zBDKey key(c.id, true);
        EXPECT_EQ(key.GetCType(), c.ctype);
        EXPECT_EQ(key.confirmKey(), c.ctype != CTYPEID_NULLTYPE);
        EXPECT_EQ(key.GetValueKind() != nullptr, c.ctype != CTYPEID_NULLTYPE);
        cDynString name;
        EXPECT_EQ(key.AppendName(name), c.name);
        // Number 322 has no entry: GetCType answers CTYPEID_NULLTYPE, yet HasCType denies even
        // that type.
        EXPECT_EQ(key.HasCType(c.ctype), c.ctype != CTYPEID_NULLTYPE);
    }
}

TEST(Keys, TheFlagIsBitFifteen)
{
    zBDKey key(297, true);
    EXPECT_EQ(key.GetWord(), 0x8000 | 297);
    EXPECT_EQ(key.GetID(), 297);
    // Clearing the flag leaves the number in the lower bits as it was.
    key.SetFlag(false);
    EXPECT_FALSE(key.IsFlagged());
    EXPECT_EQ(key.GetWord(), 297);
}
