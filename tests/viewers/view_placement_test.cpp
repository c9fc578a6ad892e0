// The placement of a viewer's pane from its design, the border pane, fonts, text fitting and
// pane colours, over designs read back from the store.
#include "viewers/view.h"

#include "itemviewers/color_table.h"
#include "platform/core/rect.h"
#include "platform/core/dyn_string.h"
#include "platform/ui/font.h"
#include "platform/ui/pane.h"
#include "tests/viewers/viewer_fixture.h"
#include "viewers/view_border.h"

namespace {

// Keys used below but not listed here, such as kXPOS, kWIDTH and kBORDERWIDTH, come from the
// included headers.
constexpr uint16_t kBORDERCOLOR = 262, kBEDSIZEHORZ = 269, kUNITSPEC = 271, kFONTFAMILY = 267, kFONTSTYLE = 273,
                   kHEIGHT = 276, kYPOS = 300, kXDISTANCEFROMRIGHT = 301, kXRATIO = 303, kBACKGROUNDCOLOR = 312,
                   kTITLEFONTSIZE = 320, kTITLEFONTSTYLE = 321, kBORDERTOPWIDTH = 347, kBORDERLEFTWIDTH = 348;

// Shows one leaf at a time under a top viewer with a pane of known size, with the colour table
// alive for the whole test. The expected numbers below are worked out from that 300 x 200 pane.
class PlacementTest : public ViewerTreeTest {
protected:
    void SetUp() override
    {
        ViewerTreeTest::SetUp();
        myInit.Start();
    }
    void TearDown() override
    {
        // The viewers go first, while the colour table and the base fixture's store still exist;
        // Stop then deletes the table.
        myTop.reset();
        myInit.Stop();
        ViewerTreeTest::TearDown();
    }
    // A top viewer whose pane is 300 x 200 (the one its construction would make), over one leaf
    // with theKVs.
    zVWView& ShowLeaf(std::initializer_list<KV> theKVs, std::initializer_list<KV> theTopKVs = {})
    {
        // Each design is shown from a reopened store: the last one goes first.
        myTop.reset();
        myShownDesign.Unlock();
        // The design numbers run 60, 61 and so on, so a test that shows several designs never
        // stores two under one number. The second value of each element is its depth: the top at
        // 1, the leaf at 2.
        TestItemViewer& top = Show(Design(60 + myShown++, Layout(1, 1, {{kTestItemViewer, 1, theTopKVs}, {kTestLeaf, 2, theKVs}})));
        // The pane is put in by hand before Build, so that the leaf has an enclosing pane to be
        // placed in.
        top.SetPane(std::make_unique<cPane>(nullptr, 0, 0, 300, 200, 0, 0, 0, nullptr));
        top.Build();
        // The leaf belongs to the top viewer's tree: the reference is dead after myTop.reset() or
        // the next ShowLeaf.
        return *top.GetSubviewerAt(0);
    }

    zViewInit myInit{nullptr};
    int32_t myShown = 0;   // each design shown gets a number of its own
};

struct Expected {
    uint16_t myHorz, myVert;
    int32_t myX, myY, myWidth, myHeight;
};

// Width and height go both ways: the caller's values go in as the default extent and come back as
// the computed one. GetGeometryParams takes the height before the width, the reverse of this
// helper, so swapping them here would still compile and give wrong results.
zVWView::Placement Place(zVWView& theViewer, int32_t& theWidth, int32_t& theHeight)
{
    zVWView::Placement placement;
    theViewer.GetGeometryParams(placement, theHeight, theWidth);
    return placement;
}

}   // namespace

TEST_F(PlacementTest, PositionAndSizeKeysGiveTheSizingModesAndTheRectangle)
{
    struct Case {
        const char* myName;
        std::initializer_list<KV> myKVs;
        int32_t myDefaultWidth, myDefaultHeight;
        Expected myExpected;
    };
    // An extent that neither the design nor the default gives is filled from the 300 x 200 pane:
    // XPOS 40 leaves 300 - 40 = 260, YPOS 30 leaves 200 - 30 = 170. The rectangle case gives 110 -
    // 10 = 100 by 70 - 20 = 50. A ratio is handed on as it stands, so XRATIO 50 comes back as
    // width 50 with mode 0x21 and is not turned into 150.
    const Case cases[] = {
        {"RECTANGLE wins over XPOS and WIDTH", {{kRECTANGLE, cRect(10, 20, 110, 70)}, {kXPOS, 7u}, {kWIDTH, 9u}}, 0, 0,
         {0, 0, 10, 20, 100, 50}},
        {"XPOS only fills the rest of the frame", {{kXPOS, 40u}, {kYPOS, 30u}}, 0, 0, {0x1, 0x1, 40, 30, 260, 170}},
        {"XDISTANCEFROMRIGHT without XPOS is the position", {{kXDISTANCEFROMRIGHT, 5u}, {kWIDTH, 50u}, {kHEIGHT, 20u}},
         0, 0, {0x2, 0, 5, 0, 50, 20}},
        {"XPOS with XDISTANCEFROMRIGHT keeps the distance as the width", {{kXPOS, 4u}, {kXDISTANCEFROMRIGHT, 6u}},
         10, 10, {0x3, 0, 4, 0, 6, 10}},
        {"XRATIO is a ratio extent", {{kXPOS, 0u}, {kXRATIO, 50u}}, 0, 0, {0x21, 0, 0, 0, 50, 200}},
        {"a default extent stands when the design gives none", {}, 80, 25, {0, 0, 0, 0, 80, 25}},
        {"BEDSIZEHORZ gives the mode", {{kBEDSIZEHORZ, 0x21u}, {kXRATIO, 25u}, {kXPOS, 3u}}, 0, 0,
         {0x21, 0, 3, 0, 25, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        zVWView& leaf = ShowLeaf(c.myKVs);
        // Copies, because Place overwrites both with the result.
        int32_t width = c.myDefaultWidth, height = c.myDefaultHeight;
        const zVWView::Placement p = Place(leaf, width, height);
        EXPECT_EQ(p.myHorzSizing, c.myExpected.myHorz);
        EXPECT_EQ(p.myVertSizing, c.myExpected.myVert);
        EXPECT_EQ(p.myX, c.myExpected.myX);
        EXPECT_EQ(p.myY, c.myExpected.myY);
        EXPECT_EQ(width, c.myExpected.myWidth);
        EXPECT_EQ(height, c.myExpected.myHeight);
        EXPECT_EQ(p.myOwner, &leaf);
        // Without a border the leaf is placed straight into the top's pane; the border test below
        // shows the other case.
        EXPECT_EQ(p.myEnclosingPane, myTop->FindPane());
        EXPECT_EQ(p.myUnit, -1) << "no UNITSPEC";
        EXPECT_EQ(leaf.GetBorderPane(), nullptr);
        myTop.reset();
    }
}

TEST_F(PlacementTest, UnitSpecIsInheritedFromTheEnclosure)
{
    // Only the top carries UNITSPEC, so the 1 can only come from the enclosure; with the key
    // nowhere the unit is -1, as the test above shows.
    zVWView& leaf = ShowLeaf({}, {{kUNITSPEC, 1u}});
    int32_t width = 10, height = 10;
    EXPECT_EQ(Place(leaf, width, height).myUnit, 1);
}

TEST_F(PlacementTest, ABorderPaneEnclosesTheViewerWhenTheDesignAsksForOne)
{
    {
        SCOPED_TRACE("all widths 0: no border");
        zVWView& leaf = ShowLeaf({{kXPOS, 10u}, {kYPOS, 10u}, {kWIDTH, 100u}, {kHEIGHT, 50u}, {kBORDERWIDTH, 0u}});
        int32_t width = 0, height = 0;
        const zVWView::Placement p = Place(leaf, width, height);
        EXPECT_EQ(leaf.GetBorderPane(), nullptr);
        EXPECT_EQ(p.myHorzSizing, 0x1);
        // The state is set although no border pane was made, so it must not be read as proof that
        // GetBorderPane gives one.
        EXPECT_TRUE(leaf.IsState(zVWView::VW_BORDER_ADDED_STATE));
        myTop.reset();
    }
    {
        SCOPED_TRACE("uniform width 2: the frame");
        zVWView& leaf = ShowLeaf({{kXPOS, 10u}, {kYPOS, 10u}, {kWIDTH, 100u}, {kHEIGHT, 50u}, {kBORDERWIDTH, 2u}});
        int32_t width = 0, height = 0;
        const zVWView::Placement p = Place(leaf, width, height);
        auto* border = dynamic_cast<zViewBorder*>(leaf.GetBorderPane());
        ASSERT_NE(border, nullptr);
        // The border slips in between: it takes the position and size from the design, and the
        // viewer is placed inside it with mode 0x10 on both axes instead of 0x1.
        EXPECT_EQ(p.myEnclosingPane, border);
        EXPECT_EQ(p.myHorzSizing, 0x10);
        EXPECT_EQ(p.myVertSizing, 0x10);
        EXPECT_EQ(border->GetFrameRect(), cRect(10, 10, 110, 60));
        EXPECT_EQ(border->GetFrameWidth(), 2);
        EXPECT_FALSE(border->HasSideWidths());
        EXPECT_EQ(cRect::FromSize(cPoint(p.myX, p.myY), width, height), border->GetInnerRect());
        // From the border's own 0, 0, 100, 50 the frame takes 2 on each side, giving 2, 2, 98, 48;
        // the four side widths are 0 and each moves its edge back out by 1, giving 1, 1, 99, 49.
        EXPECT_EQ(border->GetInnerRect(), cRect(1, 1, 99, 49)) << "the frame of 2, each zero side out by 1";
        EXPECT_EQ(border->GetBackground(), zViewInit::GetColorTable()->GetColor(8)) << "colour 8 by default";
        // A second placement keeps the one border.
        Place(leaf, width, height);
        EXPECT_EQ(leaf.GetBorderPane(), border);
        myTop.reset();
    }
    {
        SCOPED_TRACE("side widths: no frame, the inner rectangle narrowed");
        zVWView& leaf = ShowLeaf({{kXPOS, 0u}, {kYPOS, 0u}, {kWIDTH, 100u}, {kHEIGHT, 50u}, {kBORDERLEFTWIDTH, 3u},
                                  {kBORDERTOPWIDTH, 2u}, {kBORDERCOLOR, 5u}});
        int32_t width = 0, height = 0;
        const zVWView::Placement p = Place(leaf, width, height);
        auto* border = dynamic_cast<zViewBorder*>(leaf.GetBorderPane());
        ASSERT_NE(border, nullptr);
        EXPECT_EQ(border->GetFrameWidth(), 0);
        EXPECT_EQ(border->GetLeftWidth(), 3);
        EXPECT_EQ(border->GetTopWidth(), 2);
        EXPECT_EQ(border->GetColorIndex(), 5);
        // A side of width w moves its edge in by w - 1: left 3 gives 2, top 2 gives 1, and the two
        // absent sides go out by 1 to 101 and 51.
        EXPECT_EQ(border->GetInnerRect(), cRect(2, 1, 101, 51));
        // The viewer starts a further side width inside the inner rectangle: 2 + 3 = 5 across and
        // 1 + 2 = 3 down. The extent shrinks by the same amounts, from 99 to 96 and from 50 to 48,
        // so the right and bottom edges stay at 101 and 51.
        EXPECT_EQ(p.myX, 5);
        EXPECT_EQ(p.myY, 3);
        EXPECT_EQ(width, 99 - 3);
        EXPECT_EQ(height, 50 - 2);
        myTop.reset();
    }
}

TEST(ViewBorder, SideWidthsMoveTheInnerEdgesAndAddBorderToRectUndoesIt)
{
    zViewBorder border(nullptr, nullptr, 100, 50, 0, 0, 0, 0, 0, 8);
    border.SetSideWidths(3, 0, 0, 0);
    EXPECT_EQ(border.GetInnerRect(), cRect(2, -1, 101, 51)) << "left in by 2, the others out by 1";
    const cRect inner(10, 10, 60, 40);
    // The widths go in as left, top, right, bottom. Each edge moves out by its width less 1: left
    // 10 - 2 = 8, top 10 - 0 = 10, right 60 + 3 = 63, bottom 40 + 1 = 41.
    border.SetSideWidths(3, 1, 4, 2);
    const cRect outer = border.AddBorderToRect(inner);
    EXPECT_EQ(outer, cRect(8, 10, 63, 41));

    zViewBorder uniform(nullptr, nullptr, 100, 50, 0, 0, 0, 0, 0, 8);
    // With a frame and no side widths the whole 2 is added: 10 - 2 = 8 on the left and top, 60 + 2
    // = 62 and 40 + 2 = 42 on the right and bottom.
    uniform.SetFrameWidth(2, 2);
    EXPECT_EQ(uniform.AddBorderToRect(inner), cRect(8, 8, 62, 42)) << "grown by the frame on every side";
}

TEST_F(PlacementTest, FontsComeFromTheDesignAndAreCached)
{
    zVWView& leaf = ShowLeaf({{kFONTSIZE, 14u}, {kFONTSTYLE, 1u}, {kTITLEFONTSIZE, 20u}}, {{kFONTFAMILY, 2u}});
    // The last two numbers are the default family and size. They count only where the design gives
    // nothing, so the size is 14 and not 12.
    const cFont& font = leaf.GetFont(0, 0, 12);
    EXPECT_EQ(font.GetFamily(), 2) << "inherited from the top";
    EXPECT_EQ(font.GetSize(), 14);
    EXPECT_EQ(font.GetStyle(), 1);
    EXPECT_EQ(&leaf.GetFont(0, 5, 9), &font) << "the cached font, whatever the defaults";
    // The family key picks which set of keys is read, and each set has its own cached font. The
    // title style falls back to FONTSTYLE, but the title family does not fall back to the
    // FONTFAMILY 2 of the top.
    const cFont& title = leaf.GetFont(0, 0, 12, zVWView::kTITLEFONTFAMILY);
    EXPECT_NE(&title, &font);
    EXPECT_EQ(title.GetSize(), 20);
    EXPECT_EQ(title.GetStyle(), 1) << "FONTSTYLE without TITLEFONTSTYLE";
    EXPECT_EQ(title.GetFamily(), 0) << "TITLEFONTFAMILY absent: the default family";
    myTop.reset();

    SCOPED_TRACE("family 1047 reads only the viewer's own element");
    // The top's FONTSIZE 30 would normally be inherited; with default family 1047 the enclosures
    // are not asked and the default 11 stands.
    zVWView& own = ShowLeaf({}, {{kFONTSIZE, 30u}});
    EXPECT_EQ(own.GetFont(0, 1047, 11).GetSize(), 11);
}

TEST_F(PlacementTest, FontStyleWordsGiveTheirStyleBitsAndANumberIsTheBitsItself)
{
    // The compiler stores a word of FONTSTYLE's enumeration as its code (693 PLAIN ... 699 SHADOW).
    struct Case {
        uint32_t myValue;
        uint8_t myBits;
    };
    // The codes 694 to 697 each stand for one bit, while 693, 698 and 699 give none. A value
    // outside the codes is taken as the bits themselves: 1 | 4 is bold with underline.
    const Case kCases[] = {{693, 0}, {694, cFont::Bold}, {695, cFont::Italic}, {696, cFont::Underline},
                           {697, cFont::StrikeOut}, {698, 0}, {699, 0}, {0, 0}, {1 | 4, cFont::Bold | cFont::Underline}};
    for (const Case& theCase : kCases) {
        SCOPED_TRACE(theCase.myValue);
        // A new leaf for each value is needed because a viewer keeps its first font, whatever is
        // asked later.
        zVWView& leaf = ShowLeaf({{kFONTSTYLE, theCase.myValue}}, {});
        EXPECT_EQ(leaf.GetFont(0, 0, 12).GetStyle(), theCase.myBits);
        myTop.reset();
        // FONTSTYLE 1 is there to show up a wrong fallback: with title style 693 the answer must
        // be 0, not the 1 of the plain style.
        zVWView& titled = ShowLeaf({{kTITLEFONTSTYLE, theCase.myValue}, {kFONTSTYLE, 1u}}, {});
        EXPECT_EQ(titled.GetFont(0, 0, 12, zVWView::kTITLEFONTFAMILY).GetStyle(), theCase.myBits);
        myTop.reset();
    }
}

TEST_F(PlacementTest, MeasureAndFitText)
{
    zVWView& leaf = ShowLeaf({});
    cPane& pane = *myTop->FindPane();
    int32_t height = 0, width = 0;
    // The results come back height first, then width.
    leaf.MeasureText(cDynString("Hello"), pane, height, width);
    const cFont& font = leaf.GetFont(0, 0, 12);
    EXPECT_EQ(width, font.GetTextWidth("Hello"));
    EXPECT_EQ(height, font.GetLineHeight());
    leaf.MeasureText(cDynString(""), pane, height, width);
    EXPECT_EQ(width, 0);

    const cDynString suffix(" (2)");
    cDynString fits("Short");
    leaf.FitText(fits, cRect(0, 0, 1000, 20), &suffix);
    EXPECT_EQ(fits.Std(), "Short (2)") << "a text that fits only gets the suffix";

    const std::string longText = "The quarterly report of the northern region";
    // Room for exactly the words up to a break plus the ellipsis, so the next word cannot fit and
    // the cut must fall there.
    const int32_t available = font.GetTextWidth("The quarterly report of the") + font.GetTextWidth("...");
    cDynString atBreak(longText);
    leaf.FitText(atBreak, cRect(0, 0, available, 20), nullptr);
    EXPECT_EQ(atBreak.Std(), "The quarterly report of the...") << "cut at the last break that fits";
    EXPECT_LE(font.GetTextWidth(atBreak.Std()), available);

    cDynString noBreak("Abcdefghijklmnopqrstuvwxyz");
    const int32_t narrow = font.GetTextWidth("Abcdefgh") + font.GetTextWidth("...");
    leaf.FitText(noBreak, cRect(0, 0, narrow, 20), nullptr);
    EXPECT_EQ(noBreak.Std(), "Abcdefgh...") << "no break fits: as many characters as fit";

    cDynString tiny("Abcdef");
    // The result is wider than the 3 units given: the ellipsis and the suffix are kept whatever
    // the room, so a caller cannot rely on the text fitting.
    leaf.FitText(tiny, cRect(0, 0, 3, 20), &suffix);
    EXPECT_EQ(tiny.Std(), "... (2)") << "narrower than the ellipsis and the suffix: no characters, no failure";
}

TEST_F(PlacementTest, BackgroundColourComesFromTheColourTable)
{
    zVWView& leaf = ShowLeaf({}, {{kBACKGROUNDCOLOR, 3u}});
    leaf.SetPane(std::make_unique<cPane>(myTop->FindPane(), 0, 0, 10, 10, 0, 0, 0, nullptr));
    // The pane was set by hand and not by the viewer's own construction, so the state that goes
    // with a constructed pane is set by hand too.
    leaf.SetState(zVWView::VW_PANE_CONSTRUCTED_STATE, true);
    leaf.ApplyPaneColors();
    EXPECT_EQ(leaf.GetOwnPane()->GetBackground(), zViewInit::GetColorTable()->GetColor(3)) << "inherited from the top";
}

TEST_F(PlacementTest, BoundsAreInTheEnclosuresPaneAndSetBoundsMovesTheOuterPane)
{
    zVWView& leaf = ShowLeaf({});
    EXPECT_EQ(leaf.GetBounds(), myTop->FindPane()->GetFrameRect()) << "no pane of its own: the enclosure's";
    // The pane is given as position and size, the bounds as edges: 20 + 40 = 60 and 30 + 10 = 40.
    leaf.SetPane(std::make_unique<cPane>(myTop->FindPane(), 20, 30, 40, 10, 0, 0, 0, nullptr));
    EXPECT_EQ(leaf.GetBounds(), cRect(20, 30, 60, 40));
    leaf.SetBounds(cRect(5, 6, 55, 26));
    // There is no border here, so the outer pane that SetBounds moves is the viewer's own.
    EXPECT_EQ(leaf.GetOwnPane()->GetFrameRect(), cRect(5, 6, 55, 26));
    EXPECT_EQ(leaf.GetBounds(), cRect(5, 6, 55, 26));
}
