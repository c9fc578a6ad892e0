/*
 * Checks the constant vocabulary of the compiler (keys, viewer types, property types, tokens,
 * colours, flows, formats) and the rules for conflicting geometry keys. Tests walk a table or a
 * local list of cases and compare the lookups with literal numbers, so an edit to a table shows up
 * here as a changed count, id or mapping. The lookups are also checked against one another: a row
 * found by id and by name has to be the same object. The tests share no state and can run in any
 * order.
 */
#include "platform/bdlc/bdl_vocabulary.h"

#include "platform/bdlc/bdl_tables.h"
#include "platform/bdlc/geometry_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(BDLVocabulary, KeysAreTheIdsOfTheKeyTableWithoutGaps)
{
    std::set<uint16_t> ids;
    std::set<std::string> names;
    // The loop has to bind by reference. The lookups are compared by address with &key, and a copy
    // would have an address of its own. The same comparison rules out two rows with one id, as a
    // lookup can return just one of them.
    for (const BDLKeyInfo& key : BDLKeys()) {
        ids.insert(key.myId);
        names.insert(key.myName);
        EXPECT_EQ(BDLFindKey(key.myId), &key);
        EXPECT_EQ(BDLFindKeyByName(key.myName), &key);
        EXPECT_FALSE(BDLIsViewerType(key.myId)) << key.myName;
        EXPECT_EQ(BDLFindViewerTypeByName(key.myName), nullptr) << key.myName;
    }
    // The numbers 261 to 374 are 114 ids; without the gaps 322 and 351 that leaves 112, and 492
    // and 815 make 114 again. Together with the checks below, the count proves that no other id is
    // in the table.
    EXPECT_EQ(ids.size(), 114u);
    EXPECT_EQ(names.size(), 114u);
    for (uint16_t id = 261; id <= 374; ++id)
        EXPECT_EQ(ids.count(id) == 1, id != 322 && id != 351) << id;
    EXPECT_TRUE(ids.count(492) && ids.count(815));
}

TEST(BDLVocabulary, KeyLookupIgnoresTheFlagBitAndKnowsNoOtherId)
{
    ASSERT_NE(BDLFindKey(BDLKey::CRITERIA), nullptr);
    EXPECT_EQ(BDLFindKey(BDLKey::CRITERIA | BDLKey::FlagBit), BDLFindKey(BDLKey::CRITERIA));
    // The ids stand next to the edges: 260 and 375 around the main range, 322 and 351 in its gaps,
    // 491, 493, 814 and 816 around the two single ids. 379 and 439 are viewer types, which the key
    // lookup must not find.
    for (uint16_t id : {0, 260, 322, 351, 375, 379, 439, 491, 493, 814, 816})
        EXPECT_EQ(BDLFindKey(id), nullptr) << id;
    EXPECT_EQ(BDLFindKeyByName("fontsize"), nullptr);   // names are case-sensitive
    EXPECT_STREQ(BDLFindKey(311)->myName, "FORGROUNDCOLOR");
}

TEST(BDLVocabulary, ViewerTypesAreTheFiftySixIds)
{
    EXPECT_EQ(BDLViewerTypes().size(), 56u);
    // The ranges hold 4 + 1 + 43 + 8 = 56 ids, which matches the table size. The loop starts below
    // the first and ends above the last, so the gaps 383, 385 to 387 and 431 are covered too.
    for (uint16_t id = 370; id <= 445; ++id) {
        bool expected = (id >= 379 && id <= 382) || id == 384 || (id >= 388 && id <= 430) || (id >= 432 && id <= 439);
        EXPECT_EQ(BDLIsViewerType(id), expected) << id;
    }
    EXPECT_STREQ(BDLViewerTypeName(407), "VWITEM");
    // An id without a type yields this fixed text and not a null pointer.
    EXPECT_STREQ(BDLViewerTypeName(383), "UnknowType");
    EXPECT_EQ(BDLFindViewerTypeByName("VWNOTE")->myId, 439);
}

TEST(BDLVocabulary, StructuralClassesDecideWhatMayHoldViewers)
{
    std::set<std::string> holders;
    for (const BDLViewerTypeInfo& type : BDLViewerTypes())
        if (type.myHasViewerClass && BDLCanHoldViewers(type.myClass))
            holders.insert(type.myName);
    const std::set<std::string> expected = {
        "VWITEM", "VWDOCUMENT", "VWARTICLE", "VWINFOBASE", "VWHIGHLIGHTS", "VWLIBRARY", "VWMESSAGE", "VWFOLDER",
        "VWDISCUSSION", "VWNOTE", "VWCHANNELCHANGER", "GALLEY", "ROW", "COLUMNHEADER", "VWBROWSER",
        "VWBROWSADDRESSBOOK", "VWBROWSMEMBERDIR", "VWDISCUSSIONGRID", "VWFOLDERGRID", "VWINBOXGRID", "VWITEMGALLEY"};
    EXPECT_EQ(holders, expected);
    std::set<uint16_t> unshown;
    for (const BDLViewerTypeInfo& type : BDLViewerTypes())
        if (!type.myHasViewerClass)
            unshown.insert(type.myId);
    EXPECT_EQ(unshown, (std::set<uint16_t>{396, 410, 412, 415, 418, 420, 421, 422, 423, 424, 425, 426, 428}));
}

TEST(BDLVocabulary, PropertyTypesAreInEnumOrderWithTheirCTypes)
{
    // An ASSERT, because the loop and the lookups below mean little on a table of another length.
    // The position of a row must equal its enum value.
    ASSERT_EQ(BDLPropertyTypes().size(), size_t(kBDLPropertyTypeCount));
    for (size_t i = 0; i < BDLPropertyTypes().size(); ++i)
        EXPECT_EQ(static_cast<size_t>(BDLPropertyTypes()[i].myType), i);
    struct Case { const char* key; uint16_t cType; uint16_t code; };
    const Case cases[] = {
        {"DEFAULT", 1, 502},  {"ACTION", 1, 506},     {"CRITERIA", 1, 507}, {"NAMEPOS", 1, 505},
        {"FONTFAMILY", 1, 496}, {"ITEMTYPEPROP", 1, 498}, {"UNITSPEC", 1, 588}, {"BORDERCOLOR", 7, 499},
        {"ELEMENTID", 8, 509}, {"XPOS", 9, 500},       {"WIDTH", 3, 495},    {"RESID", 4, 494},
        {"CHILDLISTATTRIBUTE", 3, 497}, {"STYLE", 3, 591}, {"TITLE", 10, 489}, {"LIST", 11, 493},
        {"RECTANGLE", 6, 501}, {"ZOIDPROP", 12, 757},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Goes from the key's name to its row and from there to the property type. Each name in
        // the list must exist, as the result is dereferenced directly.
        const BDLPropertyTypeInfo& type = BDLGetPropertyType(BDLFindKeyByName(c.key)->myType);
        EXPECT_EQ(type.myCType, c.cType);
        EXPECT_EQ(type.myValueCode, c.code);
    }
}

TEST(BDLVocabulary, TokensMapToStoredValuesAsTheGlueStoresThem)
{
    // A case with stored set to false expects the token to be refused; its value is then a mere
    // filler.
    struct Case { BDLPropertyType type; uint16_t token; bool stored; int32_t value; };
    const Case cases[] = {
        {BDLPropertyType::zFONTFAMILYVALType, 594, true, 0},
        {BDLPropertyType::zFONTFAMILYVALType, 597, true, 4},
        {BDLPropertyType::zFONTFAMILYVALType, 604, true, 1000},
        {BDLPropertyType::zFONTFAMILYVALType, 608, true, 1043},
        {BDLPropertyType::zFONTFAMILYVALType, 3, true, 3},        // not a token: unchanged
        {BDLPropertyType::zITEMTYPEVALType, 614, true, 2},
        {BDLPropertyType::zITEMTYPEVALType, 629, true, 73},
        {BDLPropertyType::zITEMTYPEVALType, 630, true, 77},
        {BDLPropertyType::zITEMTYPEVALType, 626, false, 0},
        {BDLPropertyType::zITEMTYPEVALType, 628, false, 0},
        {BDLPropertyType::zUNITSPECVALType, 721, true, 1},
        {BDLPropertyType::zUNITSPECVALType, 727, true, -4},
        {BDLPropertyType::zUNITSPECVALType, 730, true, -1},
        {BDLPropertyType::zUNITSPECVALType, 731, false, 0},
        {BDLPropertyType::zJUSTSPECType, 708, true, 708},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        int32_t value = 0;
        EXPECT_EQ(BDLMapToken(c.type, c.token, value), c.stored);
        // What a refused token leaves in value is not part of the check, so it is compared for
        // stored ones alone.
        if (c.stored) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(BDLVocabulary, ColoursFlowsAndFormats)
{
    ASSERT_EQ(BDLColors().size(), 70u);
    EXPECT_STREQ(BDLColors()[8].myName, "kOVBlack");
    EXPECT_STREQ(BDLColors()[69].myName, "kOVWinMagenta");
    EXPECT_EQ(BDLLookupFlowName("side bar"), 2);
    EXPECT_EQ(BDLLookupFlowName("flow6"), 9);
    EXPECT_EQ(BDLLookupFlowName("Body"), 0);
    EXPECT_TRUE(BDLIsFormat(821));
    EXPECT_FALSE(BDLIsFormat(816));
    EXPECT_FALSE(BDLIsFormat(704));
    EXPECT_EQ(BDLFindFormatByName("DT_LONG"), 703);
}

TEST(BDLGeometryRules, EdgeCasesOfTheTable)
{
    using K = BDLGeometryConflict::Kind;
    // The rule is that of the parent, 0 for none, and the values are key and value pairs in source
    // order. Some keys conflict by their presence, but 281 depends on its value: 704 conflicts
    // under 731, while 712, one past the range, does not.
    struct Case { const char* name; uint16_t rule; std::vector<BDLGeometryKeyValue> values; K kind; };
    const Case cases[] = {
        {"XPOS under LR_HORIZONTAL", 731, {{299, 5}}, K::ParentRule},
        {"YPOS under LR_HORIZONTAL", 731, {{300, 5}}, K::None},
        {"LEFTJUST under LR_VERTICAL", 732, {{281, 704}}, K::None},
        {"LEFTJUST under LR_HORIZONTAL", 731, {{281, 704}}, K::ParentRule},
        {"JUSTIFICATION outside 704..711", 731, {{281, 712}}, K::None},
        {"XPOS and XDISTANCEFROMRIGHT", 0, {{299, 1}, {301, 1}}, K::None},
        {"XRATIO and WIDTH", 0, {{303, 1}, {295, 1}}, K::SameElement},
        {"WIDTH before XRATIO", 0, {{295, 1}, {303, 1}}, K::SameElement},
        {"XRATIO and YRATIO", 0, {{303, 1}, {304, 1}}, K::None},
        {"XPOS and BD_LEFTOFFSET", 0, {{299, 1}, {286, 1}}, K::SameElement},
        {"RECTANGLE and SPACING", 0, {{291, 0}, {279, 1}}, K::None},
        {"RECTANGLE and HEIGHT", 0, {{291, 0}, {276, 1}}, K::SameElement},
        {"flagged key", 731, {{299 | 0x8000, 1}}, K::ParentRule},
        {"not geometry", 731, {{294, 0}}, K::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BDLFindGeometryConflict(c.rule, c.values).myKind, c.kind);
    }
    // The answer holds positions in the passed list, but ordered by the rule table: XRATIO stands
    // second in the list and is still reported first, as position 1.
    BDLGeometryKeyValue pair[] = {{295, 1}, {303, 1}};
    BDLGeometryConflict conflict = BDLFindGeometryConflict(0, pair);
    EXPECT_EQ(conflict.myFirst, 1u);    // XRATIO (index 10) is the row, WIDTH (12) the column
    EXPECT_EQ(conflict.mySecond, 0u);
}

} // namespace
