// Accepted sources and the syntax tree the parser makes of them: every production of the grammar.

#include "platform/bdlc/bdl_diagnostics.h"
#include "platform/bdlc/bdl_parser.h"

#include "fake_glue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks the parser in two ways: short sources are parsed alone and their trees compared as text,
// and whole designs go through a full compile with the fake glue. Dump serves the first way: it
// joins a parser to fresh diagnostics, prints the tree and hands back the error count, which it
// reads after Parse has run. The second way takes its sources from the language reference and from
// a design held here, then reads the viewer table that the last compile filled.
std::string Dump(const std::string& theSource, int& theErrors)
{
    int line = 1;
    std::string token;
    BDLDiagnostics diagnostics(nullptr, line, token);
    BDLParser parser(theSource, diagnostics);
    std::string dump = BDLDumpSyntax(parser.Parse());
    theErrors = diagnostics.GetErrorCount();
    return dump;
}

struct SnippetCase {
    const char* name;
    const char* source;
    // The whole dump, compared character by character: two spaces for each level of nesting and a
    // line end after the last line.
    const char* tree;
};

// The trees are a normal form, not an echo of the source. Semicolons, comments and the word screen
// vanish, 0x10 comes back as 16 and \x41 as A, while quotes and backslashes are escaped again.
// Properties are listed before child viewers, so ISEDITABLE, written after the GALLEY block, is
// printed above it; within each group the source order stays.
const SnippetCase kSnippets[] = {
    {"a style with a number and a name without",
     "style Field = 7 { FONTSIZE = 9; NAMEPOS = NTOR_LEFT }\nstyle Plain { }",
     "style Field = 7\n  FONTSIZE = 9\n  NAMEPOS = NTOR_LEFT\nstyle Plain\n"},
    {"a layout of several criteria, screen named",
     "layout screen BDL_READONLY_BIT | BDL_EDITOR_BIT, 6 { VWITEM { } }",
     "layout BDL_READONLY_BIT | BDL_EDITOR_BIT, 6\n  VWITEM\n"},
    {"nested and named viewers, properties and children mixed",
     "layout 1 { VWNOTE { TITLE = \"a\" GALLEY header { SPACING = 4 } ISEDITABLE = TRUE } }",
     "layout 1\n  VWNOTE\n    TITLE = \"a\"\n    ISEDITABLE = TRUE\n    GALLEY header\n      SPACING = 4\n"},
    {"bindings with and without a format",
     "layout 1 { VWITEM { VALUE = @TITLE; HEIGHT = @LASTMODIFIEDDATE:DT_SHORT; WIDTH = @X:821 } }",
     "layout 1\n  VWITEM\n    VALUE = @TITLE\n    HEIGHT = @LASTMODIFIEDDATE:DT_SHORT\n    WIDTH = @X:821\n"},
    {"strings with escapes, lists, rectangles",
     "layout 1 { VWITEM { TITLE = \"q\\\"\\\\\\n\\x41\"; LIST = [ ]; NAME = \"\"; MINBOUNDS = (-1, 0x10, 3, -4)\n"
     "LIST = [\"a\", \"b\"] } }",
     "layout 1\n  VWITEM\n    TITLE = \"q\\\"\\\\\\nA\"\n    LIST = []\n    NAME = \"\"\n    MINBOUNDS = (-1, 16, 3, -4)\n"
     "    LIST = [\"a\", \"b\"]\n"},
    {"ids by title, by bytes and by name",
     "layout 1 { VWITEM { ZOIDPROP = item \"Logo\" ZOIDPROP = zoid \"10 09 00 00 00 00 00 1E\" ZOIDPROP = HomeBase } }",
     "layout 1\n  VWITEM\n    ZOIDPROP = item \"Logo\"\n    ZOIDPROP = zoid \"10 09 00 00 00 00 00 1E\"\n"
     "    ZOIDPROP = HomeBase\n"},
    {"numbers, signs and attribute formats",
     "layout 1 { VWITEM { XPOS = -12; RESID = 0xFF; CHILDCOUNTATTRIBUTE = CHILDREN:DT_LONG } }",
     "layout 1\n  VWITEM\n    XPOS = -12\n    RESID = 255\n    CHILDCOUNTATTRIBUTE = CHILDREN:DT_LONG\n"},
    {"comments of both kinds, CR LF line ends",
     "// a design\r\nlayout 1 /* the only one */ {\r\n VWITEM { } // end\r\n}",
     "layout 1\n  VWITEM\n"},
};

TEST(BDLParser, AcceptedSnippetsAndTheirTrees)
{
    for (const SnippetCase& c : kSnippets) {
        SCOPED_TRACE(c.name);
        int errors = 0;
        // Dump sets the error count during this statement, so the check of the count has to follow
        // it. A tree that matches is not enough: the source must also parse without a reported
        // error.
        EXPECT_EQ(Dump(c.source, errors), c.tree);
        EXPECT_EQ(errors, 0);
    }
}

// The complete examples at the end of the language reference, as a designer would copy them.
std::vector<std::string> ReferenceExamples()
{
    // A file that cannot be opened gives an empty text here, hence no heading and an empty result;
    // the caller's check for two examples then fails.
    std::ifstream file(std::string(ORVANE_SOURCE_DIR) + "/docs/book-design-language.md");
    std::stringstream text;
    text << file.rdbuf();
    std::string doc = text.str();
    std::vector<std::string> examples;
    size_t at = doc.find("## A complete example");
    // Looks for a fence directly followed by a line end. A missing heading leaves the position at
    // npos, which skips the loop.
    while (at != std::string::npos && (at = doc.find("```\n", at)) != std::string::npos) {
        size_t end = doc.find("```", at + 4);
        // Without this stop, npos + 3 would wrap round to 2 and the search would start again near
        // the top of the document.
        if (end == std::string::npos)
            break;
        // The 4 is the three backticks and the line end. With a fence at 100 and the closing one
        // at 150, the example starts at 104 and is 46 characters long.
        examples.push_back(doc.substr(at + 4, end - at - 4));
        // Steps over the closing fence, which would otherwise match as the opening of another
        // example.
        at = end + 3;
    }
    return examples;
}

// The example of a discussion with a browser, templates and a NAVIGATOR reference.
const char* const kDiscussionDesign = R"(
style Cell { FONTFAMILY = IDF_HELVETICA; FONTSIZE = 9; INDENTWIDTH = 16; INVERTONSELECTION = TRUE }

layout 1 {
    VWDISCUSSION {
        RECTANGLE = (21, 40, 621, 378); TITLE = @TITLE
        GALLEY {
            LAYOUTRULE = LR_VERTICAL; SPACING = 4
            VWBROWSER notes {
                HEIGHT = 120; JUSTIFICATION = JUSTJUST
                COLUMNHEADER { HEIGHT = 18
                    ROW { TEXTCELL { STYLE = Cell; RECTANGLE = (16, 0, 320, 16);  VALUE = "Subject" }
                          TEXTCELL { STYLE = Cell; RECTANGLE = (320, 0, 460, 16); VALUE = "From" } } }
                VWDISCUSSIONGRID { HAS_VSCROLL = TRUE; ROWHEIGHT = 16
                    ROW { ITEMCLASSPROP = "zItem"
                          KNOBCELL { STYLE = Cell; RECTANGLE = (0, 0, 16, 16); CELLINDENTACTIONPROP = BDL_CIA_DOINDENT
                                     FALSERESID = 8701; TRUERESID = 8702 }
                          TEXTCELL { STYLE = Cell; RECTANGLE = (16, 0, 320, 16); CELLINDENTACTIONPROP = BDL_CIA_DOINDENT; VALUE = @TITLE }
                          TEXTCELL { STYLE = Cell; RECTANGLE = (320, 0, 460, 16); CELLINDENTACTIONPROP = BDL_CIA_TRACKINDENT
                                     VALUE = @NOTEMSGFROMDISPLAY } } }
            }
            VWITEMGALLEY galley {
                NAVIGATOR = notes; HAS_VSCROLL = TRUE; LAYOUTRULE = LR_VERTICAL; JUSTIFICATION = JUSTJUST
                VWNOTE { ITEMCLASSPROP = "zNoteMessage"
                         NAMEVAL { TITLE = "From:"; VALUE = @NOTEMSGFROMDISPLAY }
                         VWTEXTAGGREGATE { ELEMENTNAME = "body"; ISEDITABLE = FALSE } }
                VWITEM { ITEMCLASSPROP = "zItem"; NAMEVAL { TITLE = "Branch:"; VALUE = @TITLE } }
            }
        }
    }
}
)";

TEST(BDLParser, TheReferenceExamplesCompile)
{
    std::vector<std::string> sources = ReferenceExamples();
    // Guards the loop below: with no examples read, it would test just the built-in design and
    // still pass. Adding an example under that heading of the reference means changing this
    // number.
    ASSERT_EQ(sources.size(), 2u);
    sources.push_back(kDiscussionDesign);
    for (const std::string& source : sources) {
        SCOPED_TRACE(source.substr(0, 60));
        // Each source gets its own glue, so the errors and warnings checked below belong to this
        // source alone.
        FakeGlue glue;
        EXPECT_EQ(glue.Compile(source), 0);
        for (const FakeGlue::Report& error : glue.myErrors)
            ADD_FAILURE() << error.myLine << ": " << error.myMessage << " at " << error.myToken;
        EXPECT_TRUE(glue.myWarnings.empty());
    }
    FakeGlue glue;
    ASSERT_EQ(glue.Compile(kDiscussionDesign), 0);
    // NAVIGATOR names the browser of its own block.
    const BDLViewerEntry* t = BDLC_viewertabGet();
    // Without this flag the test would pass when no entry has the wanted type, since the check
    // inside the loop would not run.
    bool found = false;
    for (uint16_t i = 0; i < BDLC_nViewersGet(); ++i)
        if (t[i].viewerType == 409) {
            // The source says just notes; the table holds the name with the number of its layout
            // block in front.
            EXPECT_STREQ(FindKeyValue(t[i], 362)->value.text, "1/notes");
            found = true;
        }
    EXPECT_TRUE(found);
}

} // namespace
