// Every error group of the compiler, each with the line and the message a designer sees.

#include "fake_glue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Compiles short design sources through FakeGlue and compares the reports it collects with the
// expected line, message or token. Small helpers build sources that would be too long to write
// out, and a table of cases feeds the first test, which looks at the first report of each source.
// The remaining tests cover the token, recovery after several mistakes, the cap on reports, and
// the size limits for source and stored design. Compile returns 1 when there are errors and 0
// otherwise. Where one glue is used for several compilations, each starts with an empty list of
// reports.
std::string Repeat(const std::string& theText, int theCount)
{
    std::string out;
    for (int i = 0; i < theCount; ++i)
        out += theText;
    return out;
}

// The VWITEM root counts as the first level, so theLevels - 1 galleys go inside it. Nested(15) is
// a root with 14 galleys and compiles; Nested(16) is one level too deep. Values below 1 give the
// same source as 1, because Repeat returns an empty string for a count of zero or less.
std::string Nested(int theLevels)
{
    return "layout 1 { VWITEM { " + Repeat("GALLEY { ", theLevels - 1) + Repeat("} ", theLevels - 1) + "} }";
}

std::string ManyStyles(int theCount)
{
    std::string out;
    for (int i = 0; i < theCount; ++i)
        out += "style S" + std::to_string(i) + " { }\n";
    return out;
}

std::string InItem(const std::string& theBody) { return "layout 1 { VWITEM { " + theBody + " } }"; }

struct ErrorCase {
    // Used only in the trace that names the failing case; it has no influence on the comparison.
    const char* group;
    // A std::string and not a character pointer, because one source contains a NUL byte. That case
    // passes its length of 25 explicitly, as the text would otherwise end at the NUL and lose the
    // part behind it.
    std::string source;
    // Counted from 1. It is the line of the report, which for a missing end can be some way from
    // the place that needs the change.
    int line;
    // Compared in full, so a change to the wording, the quotes or a suggestion in the compiler
    // needs the same change here.
    std::string message;
};

const ErrorCase kCases[] = {
    // lexical
    {"lexical", "layout 1 { VWITEM { TITLE = \"abc", 1, "unterminated string"},
    {"lexical", "layout 1 { VWITEM {\n TITLE = \"abc\n } }", 2, "line break in string"},
    {"lexical", InItem("TITLE = \"" + std::string(4096, 'x') + "\""), 1, "string longer than 4095 bytes"},
    {"lexical", "layout 1 {\n/* open\n\n VWITEM { } }", 2, "unterminated comment"},
    {"lexical", InItem("TITLE = \"a\" #"), 1, "unexpected character '#'"},
    {"lexical", std::string("layout 1 {\n\n VWITEM {\0} }", 25), 3, "NUL byte in source"},
    {"lexical", "layout 4294967296 { VWITEM { } }", 1, "number too large"},
    {"lexical", InItem("WIDTH = 12px"), 1, "expected a number, found 12px"},
    {"lexical", InItem("TITLE = \"a\\qb\""), 1, "unknown escape 'q' in string (\\\" \\\\ \\n \\r \\t \\xHH)"},
    // syntax
    {"syntax", InItem("TITLE \"x\""), 1, "expected '=' after TITLE, found \"x\""},
    {"syntax", "layout 1 {\n VWITEM {\n  GALLEY {\n", 4, "missing '}' for GALLEY opened at line 3"},
    {"syntax", InItem("FontSize = 9"), 1, "unknown key or viewer type FontSize (did you mean FONTSIZE?)"},
    {"syntax", InItem("Galley { }"), 1, "unknown key or viewer type Galley (did you mean GALLEY?)"},
    {"syntax", "VWITEM { }", 1, "expected style or layout, found VWITEM"},
    {"syntax", InItem("WIDTH = }"), 1, "expected a value, found '}'"},
    {"syntax", InItem("RECTANGLE = (1, 2, 3)"), 1, "expected ',', found ')'"},
    {"syntax", InItem("LIST = [\"a\" \"b\"]"), 1, "expected ',' or ']', found \"b\""},
    {"syntax", "layout 1 { }", 1, "expected a viewer type, found '}'"},
    {"syntax", "layout 1 { VWITEM { } VWITEM { } }", 1, "expected '}', found VWITEM"},
    // design
    {"design", "style A { }", 1, "a design needs at least one layout"},
    {"design", ManyStyles(31) + "layout 1 { VWITEM { } }", 31, "more than 30 styles"},
    {"design", "style A { }\nstyle A { }\nlayout 1 { VWITEM { } }", 2, "style A defined twice"},
    {"design", "style A = 5 { }\nstyle B = 5 { }\nlayout 1 { VWITEM { } }", 2, "style number 5 used twice"},
    {"design", "style A = 32766 { } layout 1 { VWITEM { } }", 1,
     "style number 32766 out of range 1..32765 (32766 is the information style)"},
    {"design", "layout 1 { VWITEM { } }\nlayout BDL_READONLY_BIT { VWITEM { } }", 2, "layout criteria 1 used twice"},
    {"design", "layout 2, 2 { VWITEM { } }", 1, "layout criteria 2 used twice"},
    {"design", "layout printer 1 { VWITEM { } }", 1, "printer layouts cannot be compiled"},
    {"design", "layout 1 { GALLEY { } }", 1, "GALLEY is not a whole-item viewer and cannot be the root of a layout"},
    {"design", InItem("CRITERIA = 2"), 1, "CRITERIA of a layout root comes from the layout header"},
    // structure
    {"structure", InItem("NAMEVAL { BUTTON { } }"), 1, "NAMEVAL cannot hold viewers"},
    {"structure", InItem("VWTEXTAGGREGATE { ELEMENTNAME = \"body\"; NAMEVAL { } }"), 1,
     "VWTEXTAGGREGATE cannot hold viewers"},
    {"structure", "style S { BUTTON { } } layout 1 { VWITEM { } }", 1, "style S cannot hold viewers"},
    {"structure", InItem("GALLEY { TEXTCELL { } }"), 1, "TEXTCELL belongs in a ROW"},
    {"structure", InItem("VWITEMGALLEY { GALLEY { } VWITEM { ITEMCLASSPROP = \"zItem\" } }"), 1,
     "templates of VWITEMGALLEY must be whole-item viewers"},
    {"structure", InItem("VWITEMGALLEY { VWNOTE { ITEMCLASSPROP = \"zNoteMessage\" } }"), 1,
     "VWITEMGALLEY needs a template with ITEMCLASSPROP = \"zItem\""},
    {"structure", InItem("VWITEMGALLEY { VWNOTE { } VWITEM { ITEMCLASSPROP = \"zItem\" } }"), 1,
     "a template of VWITEMGALLEY needs ITEMCLASSPROP"},
    {"structure", InItem("VWGRID { }"), 1, "no viewer class shows VWGRID"},
    {"structure", Nested(16), 1, "nesting deeper than 15 levels"},
    {"structure", InItem(Repeat("BUTTON { } ", 254)), 1, "more than 254 viewers in one layout"},
    {"structure",
     InItem("BUTTON { DEFAULT = 1; HAS_HSCROLL = 1; HAS_VSCROLL = 1; ISEDITABLE = 1; STATE = 1; ENABLE = 1;"
            " NOSUPPRESSSUBREPLICATE = 1; ISSELECTABLE = 1; FIRSTFOCUS = 1; INVERTONSELECTION = 1; SORTED = 1;"
            " SNAPTOHEIGHT = 1; ISVISIBLE = 1; TEXTALLOWMODFONTFAMILY = 1; TEXTALLOWMODFONTSIZE = 1;"
            " TEXTALLOWMODFONTFACE = 1; TEXTALLOWMODJUSTIFICATION = 1; TEXTALLOWMODCOLORS = 1;"
            " TEXTALLOWMODNAMEDSTYLES = 1; BDINHERITFONT = 1; FONTSIZE = 1; TEXTVALUESTYLE = 1; TITLEFONTSIZE = 1;"
            " NAMEHEIGHT = 1; NAMEWIDTH = 1; VALHEIGHT = 1; VALWIDTH = 1; EXTENDEDHEIGHT = 1; ROWHEIGHT = 1;"
            " INDENTWIDTH = 1; LEADING = 1 }"),
     1, "more than 30 properties in BUTTON"},
    {"structure", "layout 1 { VWITEM {\n GALLEY x { }\n BUTTON x { } } }", 3, "viewer name x used twice in this layout"},
    {"structure", InItem("GALLEY TITLE { }"), 1, "TITLE cannot name a viewer"},
    {"structure", InItem("GALLEY item { }"), 1, "item cannot name a viewer"},
    // values
    {"values", "layout 1 { VWITEM {\n TITLE = \"a\"\n TITLE = \"b\" } }", 3, "TITLE given twice (first at line 2)"},
    {"values", "layout 1 { VWITEM { GALLEY {\n LAYOUTRULE = LR_VERTICAL\n LAYOUTRULE = LR_HORIZONTAL } } }", 3,
     "LAYOUTRULE given twice (first at line 2)"},
    {"values", InItem("WIDTH = \"x\""), 1, "WIDTH takes a number, not a string"},
    {"values", InItem("TITLE = 5"), 1, "TITLE takes a string, not a number"},
    {"values", InItem("RECTANGLE = [\"a\"]"), 1, "RECTANGLE takes a rectangle (left, top, right, bottom), not a list of strings"},
    {"values", InItem("WIDTH = 3:DT_SHORT"), 1, "WIDTH takes a number, not a value with a format"},
    {"values", InItem("NAMEPOS = NTOR_SIDE"), 1,
     "NTOR_SIDE is not a value of NAMEPOS (values: NTOR_NOTEXT, NTOR_TEXTONLY, NTOR_BOTTOM, NTOR_TOP, NTOR_LEFT, "
     "NTOR_RIGHT, NTOR_DONTCARE)"},
    {"values", InItem("ISEDITABLE = true"), 1, "true is not a value of ISEDITABLE (values: FALSE, TRUE) (did you mean TRUE?)"},
    {"values", InItem("XPOS = 40000"), 1, "40000 is out of range for XPOS (-32768..32767)"},
    {"values", InItem("WIDTH = -1"), 1, "-1 is out of range for WIDTH (0..4294967295)"},
    {"values", InItem("BORDERCOLOR = 70"), 1, "70 is out of range for BORDERCOLOR (0..69)"},
    {"values", InItem("ISEDITABLE = 2"), 1, "2 is out of range for ISEDITABLE (0..1)"},
    {"values", InItem("FONTFAMILY = 596"), 1, "596 is out of range for FONTFAMILY (0..593, 609..65535)"},
    {"values", InItem("RECTANGLE = (0, 0, 40000, 10)"), 1, "40000 is out of range for RECTANGLE (-32768..32767)"},
    {"values", InItem("NAMEPOS = NTOR_LEFT | NTOR_TOP"), 1, "'|' joins only CRITERIA, BEDSIZEHORZ and BEDSIZEVERT values"},
    {"values", InItem("VALUE = @TITLE:DT_MEDIUM"), 1, "DT_MEDIUM is not a format (DT_SHORT, DT_LONG, 817..821)"},
    {"values", InItem("VALUE = @TITLE:816"), 1, "816 is not a format (DT_SHORT, DT_LONG, 817..821)"},
    {"values", InItem("CHILDLISTATTRIBUTE = CHILDREN:817"), 1, "817 is not a format of CHILDLISTATTRIBUTE (DT_SHORT, DT_LONG)"},
    {"values", InItem("GALLEY { LAYOUTRULE = 731 }"), 1, "LAYOUTRULE takes LR_HORIZONTAL ... LR_VERTBOTTOM only"},
    {"values", InItem("GALLEY { LAYOUTRULE = @TITLE }"), 1, "LAYOUTRULE cannot be bound to an attribute"},
    {"values", InItem("UNITSPEC = 1"), 1, "UNITSPEC takes a unit word, not a number"},
    {"values", InItem("ITEMTYPEPROP = 78"), 1, "ITEMTYPEPROP takes an item type word, not a number other than 77"},
    {"values", InItem("VWTEXTAGGREGATE { ELEMENTNAME = \"Body\" }"), 1,
     "ELEMENTNAME must name a flow (\"body\", \"side bar\", \"flow0\" ... \"flow6\")"},
    {"values", InItem("REFSTYLE = 12"), 1, "REFSTYLE must be a viewer type 378..487"},
    {"values", InItem("NAMEVAL { REFSTYLE = GALLEY; TITLE = \"H\"; VALUE = \"299\" }"), 1,
     "a NAMEVAL with REFSTYLE needs TITLE and a VALUE from \"300\" to \"544\""},
    {"values", InItem("NAMEVAL { REFSTYLE = GALLEY; VALUE = \"300\" }"), 1,
     "a NAMEVAL with REFSTYLE needs TITLE and a VALUE from \"300\" to \"544\""},
    {"values", InItem("ZOIDPROP = zoid \"10 09 00\""), 1, "\"10 09 00\" is not an id (eight hex bytes, byte 7 first)"},
    {"values", InItem("ZOIDPROP = zoid \"00 00 00 00 00 00 00 00\""), 1, "ZOIDPROP cannot hold the null id"},
    // names
    {"names", InItem("VALUE = @NOSUCH"), 1, "unknown attribute NOSUCH"},
    {"names", InItem("VALUE = @BEYOND"), 1, "attribute BEYOND (id 300) cannot be bound"},
    {"names", InItem("VALUE = @OLDSTUFF"), 1, "attribute OLDSTUFF is obsolete"},
    {"names", InItem("CHILDLISTATTRIBUTE = OLDSTUFF"), 1, "attribute OLDSTUFF is obsolete"},
    {"names", InItem("ACTION = FLY"), 1, "unknown command FLY"},
    {"names", InItem("STYLE = Nope"), 1, "unknown style Nope"},
    {"names", InItem("STYLE = \"No Such Style\""), 1, "unknown style No Such Style"},
    {"names", InItem("ZOIDPROP = Nowhere"), 1, "unknown object Nowhere"},
    {"names", InItem("ZOIDPROP = item \"Missing\""), 1, "no item titled \"Missing\""},
    // references
    {"references", InItem("SUPERVISOR = 3"), 1, "SUPERVISOR takes a viewer name, not a number"},
    {"references", InItem("GALLEY { NAVIGATOR = ghost }"), 1, "no viewer ghost in this layout"},
    {"references", "style S { SUPERVISOR = x } layout 1 { VWITEM { } }", 1, "SUPERVISOR cannot be given in a style"},
    {"references", InItem("GALLEY { SUPERVISOR = @TITLE }"), 1, "SUPERVISOR cannot be bound to an attribute"},
    {"references", InItem("GALLEY port { } VWCHANNELCHANGERBUTTON { ITEMVIEWPORT = port }"), 1,
     "ITEMVIEWPORT must name a whole-item viewer"},
    {"references", InItem("GALLEY list { } VWITEMGALLEY { NAVIGATOR = list; VWITEM { ITEMCLASSPROP = \"zItem\" } }"), 1,
     "NAVIGATOR must name a browser"},
    {"references", "layout 1 { VWITEM { GALLEY far { } } }\nlayout 2 { VWITEM { GALLEY { SUPERVISOR = far } } }", 2,
     "no viewer far in this layout"},
    // styles
    {"styles", "style A { STYLE = B }\nstyle B { STYLE = A }\nlayout 1 { VWITEM { } }", 1, "style cycle: A -> B -> A"},
    {"styles", "style A { STYLE = A } layout 1 { VWITEM { } }", 1, "style cycle: A -> A"},
    // geometry
    {"geometry",
     "style Field { FONTSIZE = 9 }\n\nlayout 1 {\n VWITEM {\n  GALLEY {\n   LAYOUTRULE = LR_VERTICAL\n"
     "   NAMEVAL { STYLE = Field }\n\n   NAMEVAL { YPOS = 4 }\n  }\n }\n}",
     9, "YPOS conflicts with the parent's LAYOUTRULE = LR_VERTICAL (line 6)"},
    {"geometry", "layout 1 { VWITEM {\n BUTTON { XRATIO = 1\n WIDTH = 5 } } }", 2,
     "XRATIO conflicts with WIDTH (line 3) in one viewer"},
    {"geometry", InItem("BUTTON { RECTANGLE = (0, 0, 1, 1); HEIGHT = 5 }"), 1,
     "RECTANGLE conflicts with HEIGHT (line 1) in one viewer"},
    {"geometry", InItem("GALLEY { LAYOUTRULE = LR_HORIZONTAL; BUTTON { JUSTIFICATION = LEFTJUST } }"), 1,
     "JUSTIFICATION conflicts with the parent's LAYOUTRULE = LR_HORIZONTAL (line 1)"},
    // size
    {"size", InItem(Repeat("BUTTON { TITLE = \"" + std::string(4000, 'v') + "\" } ", 9)), 1,
     "values take 36310 bytes, limit 32766"},
};

TEST(BDLErrors, EachGroupReportsItsLineAndMessage)
{
    // Each case gets a glue of its own, so no report from an earlier case can be taken for this
    // one's.
    for (const ErrorCase& c : kCases) {
        SCOPED_TRACE(std::string(c.group) + ": " + c.message);
        FakeGlue glue;
        EXPECT_EQ(glue.Compile(c.source), 1);
        // An ASSERT, because the next lines use the first report; with an empty list they would
        // read past its end.
        ASSERT_FALSE(glue.myErrors.empty());
        // Only the first report is compared. A source may cause further ones, and the number of
        // reports is not checked here but in the recovery test.
        EXPECT_EQ(glue.myErrors[0].myLine, c.line);
        EXPECT_EQ(glue.myErrors[0].myMessage, c.message);
        // The count comes from a function outside the glue, so it is asked after the failed
        // compilation and has to be 0 even for errors found late, such as the size limit.
        EXPECT_EQ(BDLC_nViewersGet(), 0);   // no tables after an error
    }
}

TEST(BDLErrors, ReportsPointAtTheOffendingToken)
{
    FakeGlue glue;
    glue.Compile("layout 1 {\n VWITEM {\n  GALLEY { LAYOUTRULE = LR_VERTICAL\n   NAMEVAL { YPOS = 4 } } } }");
    ASSERT_EQ(glue.myErrors.size(), 1u);
    EXPECT_EQ(glue.myErrors[0].myToken, "YPOS");
    // The token is the bare attribute name, without the @ that stands before it in the source.
    glue.Compile(InItem("VALUE = @NOSUCH"));
    ASSERT_EQ(glue.myErrors.size(), 1u);
    EXPECT_EQ(glue.myErrors[0].myToken, "NOSUCH");
    // The error here is that a layout is missing, so there is no word in the source to point at
    // and the token stays empty.
    glue.Compile("style A { }");
    ASSERT_EQ(glue.myErrors.size(), 1u);
    EXPECT_EQ(glue.myErrors[0].myToken, "");   // the glue then writes no " at "
}

TEST(BDLErrors, RecoveryGivesOneReportForEachMistake)
{
    FakeGlue glue;
    glue.Compile("layout 1 {\n"
                 " VWITEM {\n"
                 "  WIDTH = \"wide\"\n"         // a value of the wrong kind
                 "  GALLY header { XPOS = 1 }\n" // a misspelt viewer type, its block skipped
                 "  TITLE = ;\n"                 // a missing value
                 "  NAMEVAL { TITLE = \"fine\" }\n"
                 " }\n"
                 "}\n");
    // Syntax errors come while the source is read, the others after it: the order is by pass.
    std::map<int, std::string> byLine;
    // Sorting by line makes the comparison independent of the pass in which an error was found. A
    // second report for the same line would overwrite the first in the map.
    for (const FakeGlue::Report& report : glue.myErrors)
        byLine[report.myLine] = report.myMessage;
    // Counts the reports themselves, which catches the duplicates that the map would hide.
    EXPECT_EQ(glue.myErrors.size(), 3u);
    EXPECT_EQ(byLine, (std::map<int, std::string>{{3, "WIDTH takes a number, not a string"},
                                                  {4, "unknown key or viewer type GALLY"},
                                                  {5, "expected a value, found ';'"}}));
}

TEST(BDLErrors, StopsAfterFiftyErrors)
{
    FakeGlue glue;
    glue.Compile("layout 1 { VWITEM {\n" + Repeat("WIDTH = \"x\"\n", 60) + "} }");
    // Fifty errors and the closing notice, which is a report of its own at index 50. Index 49 is
    // therefore the last real error.
    ASSERT_EQ(glue.myErrors.size(), 51u);
    EXPECT_EQ(glue.myErrors[49].myMessage, "WIDTH given twice (first at line 2)");
    EXPECT_EQ(glue.myErrors[50].myMessage, "too many errors; compilation stopped");
}

TEST(BDLErrors, SourceLimits)
{
    FakeGlue glue;
    // The layout text is 23 characters long, so the blanks before it bring the source to exactly 1
    // MiB. The ASSERT below checks that sum, since the test means nothing if the text is changed
    // and the 23 is not.
    std::string big = std::string(1024 * 1024 - 23, ' ') + "layout 1 { VWITEM { } }";
    ASSERT_EQ(big.size(), 1024u * 1024u);
    // The limit itself is still accepted, and one more blank is refused. Together the two calls
    // fix the boundary to the byte.
    EXPECT_EQ(glue.Compile(big), 0);
    EXPECT_EQ(glue.Compile(big + " "), 1);
    ASSERT_EQ(glue.myErrors.size(), 1u);
    EXPECT_EQ(glue.myErrors[0].myMessage, "source larger than 1 MiB");
    // The deepest nesting that compiles; the table has the case with 16 levels. It also shows that
    // the glue can compile again after a refused source.
    EXPECT_EQ(glue.Compile(Nested(15)), 0);
}

TEST(BDLErrors, DesignTooLargeForItsStoredForm)
{
    // 40 copies of one tree of 31 viewers with 10 key-values each, all in the structure block.
    std::string buttons = Repeat("BUTTON { DEFAULT = 1; STATE = 1; ENABLE = 1; SORTED = 1; ISVISIBLE = 1; FONTSIZE = 1;"
                                 " NAMEHEIGHT = 1; NAMEWIDTH = 1; VALHEIGHT = 1; VALWIDTH = 1 } ",
                                 30);
    // Builds "1, 2, ..., 40" for a single layout header. Every number in it stands for a layout
    // with its own copy of the tree, which is how a short source becomes a large design.
    std::string criteria;
    for (int i = 1; i <= 40; ++i)
        criteria += (i > 1 ? ", " : "") + std::to_string(i);
    FakeGlue glue;
    // The tree stays within the other limits, with 31 viewers against 254 and 10 properties in a
    // button against 30. That leaves the total size as the reason for the refusal.
    EXPECT_EQ(glue.Compile("layout " + criteria + " { VWITEM { " + buttons + " } }"), 1);
    // The sum worked out: a button takes 4 + 60 = 64 bytes, thirty of them 1920, and with the 6
    // and the 10 before them one layout takes 1936. Forty layouts make 77440, and the fixed parts
    // 6 + 265 + 18 + 2 = 291 bring it to 77731. The limit of 65535 is the largest number that fits
    // in 16 bits.
    ASSERT_EQ(glue.myErrors.size(), 1u);
    // 6 (reserved, value-block size) + 265 (the file-name allowance) + 18 (information style) + 2 (layout count)
    // + 40 * (6 + (4 + 6) + 30 * (4 + 60))
    EXPECT_EQ(glue.myErrors[0].myMessage, "design too large for its stored form (77731 bytes, limit 65535)");
}

} // namespace
