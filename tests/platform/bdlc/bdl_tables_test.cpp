// The tables the glue reads, filled through the real entries with the fake glue's callbacks.

#include "fake_glue.h"

#include "platform/bdlc/bdl_checker.h"
#include "platform/bdlc/bdl_diagnostics.h"
#include "platform/bdlc/bdl_parser.h"
#include "platform/bdlc/bdl_resolver.h"

#include "platform/bdlc/bdl_vocabulary.h"
#include "platform/frame/module.h"
#include "platform/frame/module_registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Compiles small designs through the fake glue and checks what the compiler's entries then hand
// out: the viewer table, the symbol table, the counts and the reported warnings. The tables are
// shared state behind the BDLC_ getters, so a test compiles first, reads them next, and must fetch
// them again after the run is ended. Two helpers rebuild from the table what the glue derives, a
// viewer's position and each layout's base, so that the tests can check both against each other.
// The last tests leave the glue aside and check the stored size and the module's entries.
std::string NameOf(const BDLViewerEntry& theEntry) { return theEntry.name ? theEntry.name : ""; }

// The glue's FindViewerByName: the pre-order position of the named viewer over all layouts.
int FindViewerByName(const std::string& theName)
{
    const BDLViewerEntry* table = BDLC_viewertabGet();
    uint16_t count = BDLC_nViewersGet();
    int position = 0;
    // The lambda is held in a std::function because it calls itself. A parent is the table index
    // plus one, and a root's parent is the entry count, so the search starts with the count at
    // depth 1.
    std::function<int(uint16_t, uint16_t)> search = [&](uint16_t theParent, uint16_t theDepth) -> int {
        for (uint16_t i = 0; i < count; ++i) {
            // The depth has to be compared as well as the parent. In a table of 7 the last root is
            // entry 6, so its children have parent 7, the same value that the roots carry; by
            // parent alone the search would find that root again below itself and not end.
            if (table[i].depth != theDepth || table[i].parent != theParent)
                continue;
            if (NameOf(table[i]) == theName)
                return position;
            // Counts viewers visited without a match, across all levels of the recursion, so at a
            // match it equals the number of viewers before it. For 2/b1 in the first test, A, a1,
            // deep, a2 and B come before, which gives 5.
            ++position;
            // Position 0 is a valid result, so a miss is told apart by its sign and the search
            // goes on with the next sibling.
            if (int found = search(static_cast<uint16_t>(i + 1), static_cast<uint16_t>(theDepth + 1)); found >= 0)
                return found;
        }
        return -1;
    };
    return search(count, 1);
}

// The glue's base indexes: a layout starts at the entry after the previous layout's root.
std::vector<int> BaseIndexes()
{
    std::vector<int> bases;
    bool open = false;
    for (uint16_t i = 0; i < BDLC_nViewersGet(); ++i) {
        // The start is noted before the depth is looked at, so a layout that consists of its root
        // alone opens and closes in one pass. With roots at entries 3 and 6 the bases are 0 and 4.
        if (!open) {
            bases.push_back(i);
            open = true;
        }
        if (BDLC_viewertabGet()[i].depth == 1)
            open = false;
    }
    return bases;
}

TEST(BDLTables, BlocksHoldDescendantsInPreOrderThenTheRoot)
{
    FakeGlue glue;
    ASSERT_EQ(glue.Compile("layout 1 { VWITEM A { GALLEY a1 { BUTTON deep { } } GALLEY a2 { } } }\n"
                           "layout 2 { VWFOLDER B { GALLEY b1 { SUPERVISOR = B; BUTTON { SUPERVISOR = b1 } } } }"),
              0)
        << (glue.myErrors.empty() ? "" : glue.myErrors[0].myMessage);
    ASSERT_EQ(BDLC_nViewersGet(), 7);
    const BDLViewerEntry* t = BDLC_viewertabGet();
    // The parent is counted from 1: a1 has parent 4 because its root A is entry 3. Both roots have
    // 7, the size of the whole table.
    struct Row { const char* name; uint16_t type; uint16_t depth; uint16_t parent; };
    // The names carry the block number in front, while the unnamed button has a null name that
    // NameOf turns into an empty string.
    const Row expected[] = {
        {"1/a1", 379, 2, 4}, {"1/deep", 381, 3, 1}, {"1/a2", 379, 2, 4}, {"1/A", 407, 1, 7},
        {"2/b1", 379, 2, 7}, {"", 381, 3, 5},        {"2/B", 405, 1, 7},
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(NameOf(t[i]), expected[i].name);
        EXPECT_EQ(t[i].viewerType, expected[i].type);
        EXPECT_EQ(t[i].depth, expected[i].depth);
        EXPECT_EQ(t[i].parent, expected[i].parent);
    }
    // A root's first key-value is its CRITERIA.
    EXPECT_EQ(t[3].values[0].key, BDLKey::CRITERIA);
    EXPECT_EQ(t[3].values[0].valueCode, BDLValueCode::Criteria);
    EXPECT_EQ(t[3].values[0].value.u16, 1);
    EXPECT_EQ(t[6].values[0].value.u16, 2);

    // The glue's base index of each layout is its root's pre-order position, so the offsets it
    // stores (position - base) count from the layout's first element.
    EXPECT_EQ(BaseIndexes(), (std::vector<int>{0, 4}));
    EXPECT_EQ(FindViewerByName("1/A"), 0);
    EXPECT_EQ(FindViewerByName("1/a2"), 3);
    // 4 is the second layout's base. 2/b1 stands at 5 over all layouts, so its offset within its
    // own layout is 1.
    EXPECT_EQ(FindViewerByName("2/B") - 4, 0);
    EXPECT_EQ(FindViewerByName("2/b1") - 4, 1);
    const BDLCompiledKeyValue* supervisor = FindKeyValue(t[4], BDLKey::SUPERVISOR);
    ASSERT_NE(supervisor, nullptr);
    EXPECT_EQ(supervisor->valueCode, BDLValueCode::String);
    EXPECT_STREQ(supervisor->value.text, "2/B");
    EXPECT_STREQ(FindKeyValue(t[5], BDLKey::SUPERVISOR)->value.text, "2/b1");
}

TEST(BDLTables, ACriteriaListCopiesTheTreeOncePerValue)
{
    FakeGlue glue;
    ASSERT_EQ(glue.Compile("layout BDL_EDITOR_BIT, 6 { VWMESSAGE m { GALLEY g { SUPERVISOR = m } } }"), 0);
    ASSERT_EQ(BDLC_nViewersGet(), 4);
    const BDLViewerEntry* t = BDLC_viewertabGet();
    // The prefix counts the copies, not the criteria values: the copies 1 and 2 carry the criteria
    // 2 and 6.
    EXPECT_EQ(NameOf(t[1]), "1/m");
    EXPECT_EQ(NameOf(t[3]), "2/m");
    EXPECT_EQ(t[1].values[0].value.u16, 2);
    EXPECT_EQ(t[3].values[0].value.u16, 6);
    // Parents are renumbered for the second copy: its root is entry 3, so its gallery has parent
    // 4.
    EXPECT_EQ(t[2].parent, 4);
    // The reference follows its own copy; 1/m here would tie the second layout's gallery to a
    // viewer of the first.
    EXPECT_STREQ(FindKeyValue(t[2], BDLKey::SUPERVISOR)->value.text, "2/m");
}

struct ValueCase {
    // Source text of one property, placed inside a button by the loop below.
    const char* property;
    uint16_t key;
    uint16_t code;
    // Reads the member of the value area that belongs to the expected code; the test calls it
    // after comparing the code.
    std::function<bool(const BDLValueArea&)> holds;
};

TEST(BDLTables, EachPropertyTypeGetsItsValueCodeAndArea)
{
    // Some values are packed or reordered. LASTMODIFIEDDATE:DT_LONG is one 32-bit number with
    // attribute 7 in the low half and format 703 in the high half, 46071815 in all. Object ids are
    // held back to front: the first byte written, 10, lands in oid[7] and the last, 1E, in oid[0].
    // Flags joined with a bar become one number, so BDL_READONLY_BIT | 8 gives 9.
    const ValueCase cases[] = {
        {"TITLE = \"Hi\\t\\x41\"", 294, 489, [](const BDLValueArea& a) { return std::strcmp(a.text, "Hi\tA") == 0; }},
        {"LIST = [\"a\", \"bc\"]", 283, 493,
         [](const BDLValueArea& a) {
             // The count is tested first, so a list that came out too short fails here before a
             // missing text is read.
             return a.list.count == 2 && std::strcmp(a.list.texts[0], "a") == 0 && std::strcmp(a.list.texts[1], "bc") == 0;
         }},
        {"RESID = -8701", 306, 494, [](const BDLValueArea& a) { return a.i32 == -8701; }},
        {"WIDTH = 0xFFFFFFFF", 295, 495, [](const BDLValueArea& a) { return a.u32 == 0xFFFFFFFFu; }},
        {"CHILDLISTATTRIBUTE = CHILDREN", 340, 497, [](const BDLValueArea& a) { return a.u32 == 46; }},
        {"CHILDCOUNTATTRIBUTE = LASTMODIFIEDDATE:DT_LONG", 341, 497,
         [](const BDLValueArea& a) { return a.u32 == (7u | 703u << 16); }},
        {"STYLE = Own", 297, 591, [](const BDLValueArea& a) { return a.u32 == 1; }},
        {"DESIGNID = \"Body Text\"", 268, 591, [](const BDLValueArea& a) { return a.u32 == 301; }},
        {"XPOS = -5", 299, 500, [](const BDLValueArea& a) { return a.i16 == -5; }},
        {"ELEMENTID = 65535", 305, 509, [](const BDLValueArea& a) { return a.u16 == 65535; }},
        {"BORDERCOLOR = kOVBlack", 262, 499, [](const BDLValueArea& a) { return a.u16 == 8; }},
        {"ISEDITABLE = TRUE", 280, 502, [](const BDLValueArea& a) { return a.u16 == 1; }},
        {"ACTION = SEND", 261, 506, [](const BDLValueArea& a) { return a.u16 == 8800; }},
        {"ACTION = 9", 261, 506, [](const BDLValueArea& a) { return a.u16 == 9; }},
        {"BEDSIZEHORZ = BEDSZ_FIXEDLEFT | BEDSZ_RATIO", 269, 505, [](const BDLValueArea& a) { return a.u16 == 33; }},
        {"NAMEPOS = NTOR_LEFT", 285, 505, [](const BDLValueArea& a) { return a.u16 == 742; }},
        {"JUSTIFICATION = 709", 281, 505, [](const BDLValueArea& a) { return a.u16 == 709; }},
        {"DATESPEC = DT_SHORT", 328, 505, [](const BDLValueArea& a) { return a.u16 == 702; }},
        {"FONTFAMILY = IDF_HELVETICA", 267, 496, [](const BDLValueArea& a) { return a.u16 == 596; }},
        {"TITLEFONTFAMILY = 3", 319, 496, [](const BDLValueArea& a) { return a.u16 == 3; }},
        {"ITEMTYPEPROP = itFolder", 334, 498, [](const BDLValueArea& a) { return a.u16 == 625; }},
        {"ITEMTYPEPROP = 77", 334, 498, [](const BDLValueArea& a) { return a.u16 == 630; }},
        {"UNITSPEC = BEDXF_POINTS", 271, 588, [](const BDLValueArea& a) { return a.u16 == 727; }},
        {"MINBOUNDS = (-1, 2, 300, -32768)", 353, 501,
         [](const BDLValueArea& a) { return a.rect[0] == -1 && a.rect[1] == 2 && a.rect[2] == 300 && a.rect[3] == -32768; }},
        {"ZOIDPROP = HomeBase", 352, 757,
         [](const BDLValueArea& a) { return a.oid[0] == 5 && a.oid[4] == 0xFE && a.oid[7] == 5; }},
        {"ZOIDPROP = item \"Logo\"", 352, 757, [](const BDLValueArea& a) { return a.oid[0] == 21 && a.oid[7] == 0x10; }},
        {"ZOIDPROP = zoid \"10 09 00 00 00 00 00 1E\"", 352, 757,
         [](const BDLValueArea& a) { return a.oid[7] == 0x10 && a.oid[6] == 0x09 && a.oid[0] == 0x1E; }},
        {"VALUE = @TITLE", 492, 504, [](const BDLValueArea& a) { return a.binding.attribute == 1 && a.binding.format == 0; }},
        {"HEIGHT = @LASTMODIFIEDDATE:819", 276, 504,
         [](const BDLValueArea& a) { return a.binding.attribute == 7 && a.binding.format == 819; }},
        {"CRITERIA = BDL_READONLY_BIT | 8", 329, 507, [](const BDLValueArea& a) { return a.u16 == 9; }},
        {"REFSTYLE = VWTEXTAGGREGATE", 815, 494, [](const BDLValueArea& a) { return a.i32 == 430; }},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.property);
        FakeGlue glue;
        // The style is declared for every case so that STYLE = Own can be resolved; as the first
        // style without a number it gets 1, the value that case expects.
        ASSERT_EQ(glue.Compile(std::string("style Own { }\nlayout 1 { VWITEM { BUTTON { ") + c.property + " } } }"), 0)
            << (glue.myErrors.empty() ? "" : glue.myErrors[0].myMessage);
        ASSERT_EQ(BDLC_nViewersGet(), 2);
        // Descendants stand before their root, so the button is entry 0 and the VWITEM entry 1.
        const BDLViewerEntry& button = BDLC_viewertabGet()[0];
        // The button must hold nothing but the tested property, which makes values[0] below the
        // right one. The CRITERIA taken from the layout goes to the root, not here.
        ASSERT_EQ(button.count, 1);
        EXPECT_EQ(button.values[0].key, c.key);
        EXPECT_EQ(button.values[0].valueCode, c.code);
        EXPECT_TRUE(c.holds(button.values[0].value));
    }
}

TEST(BDLTables, TheSymbolTableHoldsTheStylesInSourceOrder)
{
    FakeGlue glue;
    ASSERT_EQ(glue.Compile("style Field { FONTSIZE = 9; NAMEPOS = NTOR_LEFT }\n"
                           "style Heading = 300 { STYLE = Field }\n"
                           "style Next { }\n"
                           "layout 1 { VWITEM { STYLE = Heading } }"),
              0);
    BDLSymbolEntry* symbols = BDLC_symtabGet();
    EXPECT_STREQ(symbols[0].name, "Field");
    EXPECT_EQ(symbols[0].styleNumber, 1);
    EXPECT_EQ(symbols[0].count, 2);
    EXPECT_EQ(symbols[0].values[0].key, 272);
    EXPECT_EQ(symbols[0].values[0].value.u32, 9u);
    EXPECT_STREQ(symbols[1].name, "Heading");
    EXPECT_EQ(symbols[1].styleNumber, 300);
    // A style reference is stored as the style's number, not its name or its place in the table:
    // Field is 1 here, and Heading is 300 in the viewer below.
    EXPECT_EQ(FindKeyValue(symbols[1], BDLKey::STYLE)->value.u32, 1u);
    EXPECT_STREQ(symbols[2].name, "Next");
    EXPECT_EQ(symbols[2].styleNumber, 2);   // numbered from 1, past the numbers already used
    // The table has a fixed size, and the entries behind the last style have a null name.
    for (int i = 3; i < kBDLSymbolEntries; ++i)
        EXPECT_EQ(symbols[i].name, nullptr);
    EXPECT_EQ(FindKeyValue(BDLC_viewertabGet()[0], BDLKey::STYLE)->value.u32, 300u);
}

TEST(BDLTables, EachNameIsAskedOncePerRun)
{
    FakeGlue glue;
    ASSERT_EQ(glue.Compile("layout 1 { VWITEM { TITLE = @TITLE\n"
                           " BUTTON { ACTION = SEND; VALUE = @TITLE } BUTTON { ACTION = SEND; VALUE = @TITLE }\n"
                           " BUTTON { ZOIDPROP = HomeBase } BUTTON { ZOIDPROP = HomeBase } } }"),
              0);
    // TITLE is used three times, SEND and HomeBase twice each, yet the callbacks are asked once
    // for each. The whole map is compared, so an extra question of another kind would fail too.
    EXPECT_EQ(glue.myAsked, (std::map<std::string, int>{{"attribute TITLE", 1}, {"command SEND", 1}, {"object HomeBase", 1}}));
    glue.Compile("layout 1 { VWITEM { VALUE = @NOSUCH } BUTTON { VALUE = @NOSUCH } }");
    // A failed lookup is remembered as well: both uses of the unknown name lead to one question.
    // If it had not been asked, the index operator would insert 0 and the check would fail.
    EXPECT_EQ(glue.myAsked["attribute NOSUCH"], 1);
}

TEST(BDLTables, TheRunsEndFreesWhatTheGlueDidNotTake)
{
    FakeGlue glue;
    ASSERT_EQ(glue.Compile("layout 1 { VWITEM { LIST = [\"a\", \"b\"] NAMEVAL { LIST = [] } } }"), 0);
    const BDLViewerEntry* t = BDLC_viewertabGet();
    // The glue takes the empty list: it frees the array and zeroes the area.
    ASSERT_EQ(t[0].values[0].valueCode, BDLValueCode::StringList);
    EXPECT_EQ(t[0].values[0].value.list.count, 0);
    // The array is released with free, so the compiler has to allocate it with malloc or one of
    // its relatives.
    std::free(t[0].values[0].value.list.texts);
    // Clearing the area drops the pointer just freed; left in place, it would be freed a second
    // time when the run ends. The write goes through the getter because t points to const entries.
    std::memset(&BDLC_viewertabGet()[0].values[0].value, 0, sizeof(BDLValueArea));
    // The root's list is left for the run's end; the leak checker watches that it is freed.
    BDLC_unInitBDLC();
    // The pointer t is stale from here on, so the table is fetched anew. The viewer table becomes
    // null, whereas the symbol table can still be read and shows an empty first entry.
    EXPECT_EQ(BDLC_nViewersGet(), 0);
    EXPECT_EQ(BDLC_viewertabGet(), nullptr);
    EXPECT_EQ(BDLC_symtabGet()[0].name, nullptr);
    // Starting again after the end must succeed and put the line number and the token text back to
    // their first state.
    EXPECT_EQ(BDLC_initBDLC(), 0);
    EXPECT_EQ(BDLC_linenoGet(), 1);
    EXPECT_STREQ(BDLC_yytextGet(), "");
}

TEST(BDLTables, OneWarningForAViewerWithMoreThan127Children)
{
    std::string buttons;
    // 128 is the smallest number of children that exceeds the limit.
    for (int i = 0; i < 128; ++i)
        buttons += "BUTTON { } ";
    FakeGlue glue;
    // The warning does not make the compile fail: the result stays 0 and the viewers are all
    // stored, 128 buttons and their root.
    EXPECT_EQ(glue.Compile("layout 1 {\n VWITEM list {\n" + buttons + "} }"), 0);
    EXPECT_TRUE(glue.myErrors.empty());
    ASSERT_EQ(glue.myWarnings.size(), 1u);
    // The message uses the name as written in the source, without the block number that the table
    // adds, and the line is the one on which the viewer itself starts.
    EXPECT_EQ(glue.myWarnings[0].myMessage, "more than 127 viewers in list");
    EXPECT_EQ(glue.myWarnings[0].myLine, 2);
    EXPECT_EQ(glue.myWarnings[0].myToken, "");   // no detail
    EXPECT_EQ(BDLC_nViewersGet(), 129);
}

// x.bdl holding only this layout is stored as a book-design part of 67 bytes: a block length of 65,
// then 2 reserved bytes, the value-block size, 17 value bytes ("x.bdl" and "Hi"), the information
// style and one layout of one element with CRITERIA and TITLE.
TEST(BDLTables, TheStoredSizeIsWorkedOutExactly)
{
    int line = 1;
    std::string token;
    BDLDiagnostics diagnostics(nullptr, line, token);
    BDLParser parser("layout 1 { VWITEM { TITLE = \"Hi\" } }", diagnostics);
    BDLSource source = parser.Parse();
    BDLResolver resolver(nullptr);
    // The checker reports to the same diagnostics as the parser, so the single error count below
    // covers both steps.
    BDLChecker checker(diagnostics, resolver);
    BDLCompiledDesign design = checker.Check(source);
    ASSERT_EQ(diagnostics.GetErrorCount(), 0);
    // The 5 is the length of x.bdl without a terminating zero; the source name is counted among
    // the value bytes.
    BDLStoredSize size = BDLComputeStoredSize(design, 5);
    EXPECT_EQ(size.myValueBytes, 17u);
    EXPECT_EQ(size.myBlockBytes, 65u);
}

TEST(BDLTables, TheModuleOffersTheSeventeenEntries)
{
    RegisterBDLCompilerModule();
    const cModule* module = cModuleRegistry::Get().Find("PANCOMP.DLL");
    // Stops the test before the null pointer would be used below.
    ASSERT_NE(module, nullptr);
    // The count and the list of 17 names work together: the names show that none is missing, the
    // count that there is no further entry.
    EXPECT_EQ(module->GetEntryCount(), 17u);
    for (const char* name : {"_SetOVCallbacks", "_initBDLC", "_unInitBDLC", "_yyinSet", "_yyinGet", "_yyparse",
                             "_yyrestart", "_symtabGet", "_symtabSet", "_nViewersGet", "_nViewersSet", "_viewertabGet",
                             "_viewertabSet", "_linenoGet", "_linenoSet", "_yytextGet", "_yytextSet"})
        EXPECT_NE(module->FindEntry(name), nullptr) << name;
    auto parse = module->FindEntryAs<BDLIntEntry>("_yyparse");
    // Comparing addresses shows that the name leads to this very function, which a check for null
    // would not.
    EXPECT_EQ(parse, &BDLC_yyparse);
    // The registry is shared by the whole process, so the module is taken out again to leave it as
    // other tests expect.
    cModuleRegistry::Get().Unregister(kBDLCompilerModule);
}

} // namespace
