/*
 * Checks how fonts are chosen, copied and measured. A family number or face name is mapped to one
 * of a few DejaVu faces, size and style are cut to their stored widths, and the metrics must agree
 * with the face that results.
 */
#include "platform/ui/font.h"

#include "platform/core/library_errors.h"
#include "platform/ui/font_peer.h"
#include "tests/fixtures/ui/ui_test.h"

namespace {

class FontTest : public cUiTest {};

TEST_F(FontTest, FamilyNumbersAndFacesMapToTheFixedFaces)
{
    struct Case {
        uint16_t myFamily;
        const char* myFace;
        bool myIsBold;
    };
    const Case kCases[] = {
        {0, "DejaVu Sans", false},          {1, "DejaVu Sans", false},       {1044, "DejaVu Sans", false},
        {1045, "DejaVu Sans Condensed", true}, {12, "DejaVu Sans Condensed", true}, {1046, "DejaVu Sans Mono", false},
        {1048, "DejaVu Serif", false},      {1047, "DejaVu Sans", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myFamily);
        // Numbers from kProgramFamilyBase upwards use the constructor that also takes a context,
        // here 7; lower ones do without.
        cFont theFont = c.myFamily >= cFont::kProgramFamilyBase ? cFont(7u, c.myFamily, 12, 0) : cFont(c.myFamily, 12, 0);
        EXPECT_EQ(theFont.GetFaceName(), c.myFace);
        EXPECT_EQ(theFont.GetPeer().GetFont().bold(), c.myIsBold);
    }
    // Face names from other systems are mapped as well, and a fixed-pitch name stays fixed-pitch.
    EXPECT_EQ(cFont("Arial", 11).GetFaceName(), "DejaVu Sans");
    EXPECT_EQ(cFont("Courier New", 11).GetFaceName(), "DejaVu Sans Mono");
}

TEST_F(FontTest, KeepsSizeAsSixteenBitsAndStyleAsAByte)
{
    // Only the low 16 bits of the size count: 0x1000C keeps 0x000C, which is 12. At 96 pixels per
    // inch, 12 points make 12 * 96 / 72 = 16 pixels.
    cFont theFont(1044, 0x1000C, cFont::Bold | cFont::Italic);
    EXPECT_EQ(theFont.GetSize(), 12);
    EXPECT_EQ(theFont.GetPixelSize(), 16);
    EXPECT_EQ(theFont.GetStyle(), cFont::Bold | cFont::Italic);
    EXPECT_THROW(cFont(1044, 0x10000, 0), xResourceNotLoaded) << "a size whose low word is 0";
    // 5000 fits into 16 bits but is still refused, so the size has an upper limit below that.
    EXPECT_THROW(cFont(1044, 5000, 0), xResourceNotLoaded);
}

TEST_F(FontTest, CopiesAndAssignmentsKeepTheFont)
{
    cFont theFont(5u, 1046, 10, cFont::Underline);
    cFont theCopy(theFont);
    // Starts as a default font, so the assignment has to replace an existing one, context
    // included.
    cFont theAssigned;
    theAssigned = theFont;
    for (const cFont* f : {&theCopy, &theAssigned}) {
        EXPECT_TRUE(f->IsEqual(theFont));
        EXPECT_EQ(f->GetContext(), 5u);
        EXPECT_EQ(f->GetTextWidth("width"), theFont.GetTextWidth("width"));
    }
    EXPECT_FALSE(cFont().IsEqual(theFont));
}

TEST_F(FontTest, MetricsAreThoseOfTheFace)
{
    cFont theSmall(1044, 10, 0);
    cFont theLarge(1044, 20, 0);
    cFontMetrics m = theSmall.GetMetrics();
    EXPECT_GT(m.myAscent, 0);
    EXPECT_GT(m.myDescent, 0);
    EXPECT_EQ(theSmall.GetLineHeight(), m.myAscent + m.myDescent + m.myExternalLeading);
    EXPECT_GT(theLarge.GetMetrics().myAscent, m.myAscent);
    EXPECT_GT(theLarge.GetTextWidth("abc"), theSmall.GetTextWidth("abc"));
    // A monospaced face measures every character alike.
    cFont theMono(1046, 10, 0);
    EXPECT_EQ(theMono.GetTextWidth("iiii"), theMono.GetTextWidth("WWWW"));
    // Byte 0xE9 is a single character in Windows-1252 but no complete sequence in UTF-8, so it has
    // to be converted before measuring.
    EXPECT_EQ(theMono.GetTextWidth("\xe9"), theMono.GetTextWidth("e")) << "Windows-1252 text is measured as characters";
}

TEST_F(FontTest, InstallingFromAMissingDirectoryAddsNone)
{
    // A missing directory gives a count of 0 and no exception.
    EXPECT_EQ(InstallProgramFonts("/nonexistent/orvane/fonts"), 0);
    EXPECT_EQ(InstallProgramFonts("/usr/share/fonts/truetype/dejavu") > 0, true);
}

}   // namespace
