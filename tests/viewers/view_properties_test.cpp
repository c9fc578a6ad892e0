// Property lookup through the design and the typed accessors.
#include "viewers/view.h"

#include "bookdesign/bd_exceptions.h"
#include "items/attribute_ids.h"
#include "platform/core/dyn_string_list.h"
#include "platform/core/rect.h"
#include "tests/viewers/viewer_fixture.h"
#include "viewers/property_lookup.h"

namespace {

// Two of the styles are in the shown design and kSectionStyle is only in the section design; the
// leaf's element names just kLeafStyle. The other two are reached by asking for their number.
constexpr uint16_t kStyle = 300, kSectionStyle = 301, kLeafStyle = 302;
const zBookDesignID kSectionDesign(int32_t(51));

class PropertyTest : public ViewerTreeTest {
protected:
    // A design with styles, a section design with one more, and a tree: top > galley > leaf.
    TestItemViewer& ShowStyled(const zOID& theItem = zOID())
    {
        // The section design is stored before Show, which is given its id, and is the only place
        // where BORDERWIDTH is 9.
        auto section = std::make_unique<zBDItem>(kSectionDesign.GetzOID());
        section->AppendStyle(Style(kSectionStyle, {{kBORDERWIDTH, 9u}}));
        section->AppendLayout(Layout(1, 1, {{kTestItemViewer, 1, {}}}));
        StoreDesign(std::move(section));

        // The values are chosen to tell the sources apart: JUSTIFICATION is 705 on the leaf and
        // 706 in its style, and FONTSIZE differs on the galley and in both styles. The colour and
        // XPOS are wider than the types they are later read into.
        auto design = Design(50, Layout(1, 1, {
            {kTestItemViewer, 1, {{kWIDTH, 640u}, {kFORGROUNDCOLOR, 0x1234u}}},
            {kTestGalley, 2, {{kFONTSIZE, 12u}, {kXPOS, 0x12345u}}},
            {kTestLeaf, 3, {{kSTYLE, uint32_t(kLeafStyle)}, {kJUSTIFICATION, 705u}, KV::Bound(kTITLE, aidTitle),
                            {kNAME, std::string("leaf")}}},
        }));
        design->AppendStyle(Style(kStyle, {{kFONTSIZE, 14u}, {kBORDERWIDTH, 2u}}));
        design->AppendStyle(Style(kLeafStyle, {{kJUSTIFICATION, 706u}, {kFONTSIZE, 10u}, {kRECTANGLE, cRect(1, 2, 3, 4)}}));
        TestItemViewer& top = Show(std::move(design), theItem, kSectionDesign);
        top.Build();
        return top;
    }
    // Needs the tree already built by ShowStyled. The cast holds because the top's only child is
    // the galley, a collection, whose first child is the leaf.
    static zVWView& Leaf(TestItemViewer& theTop)
    {
        return *static_cast<zVWCollection*>(theTop.GetSubviewerAt(0))->GetSubviewerAt(0);
    }
};

}   // namespace

TEST_F(PropertyTest, TheElementWinsOverItsStyleAndInheritanceClimbsTheEnclosures)
{
    TestItemViewer& top = ShowStyled();
    zVWView& leaf = Leaf(top);
    ASSERT_NE(leaf.GetStyle(), nullptr) << "STYLE names a style of the design";
    uint16_t justification = 0;
    EXPECT_EQ(leaf.GetEnum(zBDKey(kJUSTIFICATION), justification), 1);
    EXPECT_EQ(justification, 705);
    uint32_t size = 0;
    EXPECT_EQ(leaf.GetULong(zBDKey(kFONTSIZE), size), 1);
    EXPECT_EQ(size, 10u) << "from the leaf's style, before the galley's element";
    uint32_t width = 0;
    // The plain accessor stops at the leaf's element and style and answers 0; the inherited one
    // climbs past the galley to the top's 640.
    EXPECT_EQ(leaf.GetULong(zBDKey(kWIDTH), width), 0);
    EXPECT_EQ(leaf.GetInheritedULong(zBDKey(kWIDTH), width), 1);
    EXPECT_EQ(width, 640u);
    // The flag bit plays no part in the search.
    EXPECT_EQ(leaf.GetEnum(zBDKey(kJUSTIFICATION, true), justification), 1);
}

TEST_F(PropertyTest, AccessorsKeepTheirWidthAndStoreDefaultsOnlyWhenAsked)
{
    TestItemViewer& top = ShowStyled();
    zVWView& leaf = Leaf(top);
    uint8_t color = 0;
    EXPECT_EQ(leaf.GetInheritedColor(zBDKey(kFORGROUNDCOLOR), color), 1);
    // The accessor cuts the stored number to its own width without failing: 0x1234 leaves the low
    // byte 0x34, and 0x12345 below leaves the low 16 bits 0x2345.
    EXPECT_EQ(color, 0x34);
    int16_t x = 0;
    EXPECT_EQ(leaf.GetInheritedDistance(zBDKey(kXPOS), x), 1);
    EXPECT_EQ(x, 0x2345);
    uint16_t id = 77;
    EXPECT_EQ(leaf.GetUShort(zBDKey(kELEMENTID), id), 0);
    EXPECT_EQ(id, 77) << "the plain member leaves the value alone";
    EXPECT_EQ(leaf.GetUShortOrDefault(zBDKey(kELEMENTID), id, 5), 0);
    EXPECT_EQ(id, 5);
    int32_t border = -1;
    // BORDERWIDTH stands only in styles that no element names, so the climb finds nothing. The
    // answer stays 0 even though the default 3 is stored, which lets a caller tell a default from
    // a value found.
    EXPECT_EQ(leaf.GetInheritedLongOrDefault(zBDKey(kBORDERWIDTH), border, 3), 0);
    EXPECT_EQ(border, 3);
}

// The three lookups differ in how far they go after the named style: LookupStyle stops there,
// LookupOwn goes on to the viewer's element and its style, and Lookup climbs the enclosures too.
TEST_F(PropertyTest, NamedStyleLookupsSearchTheDesignThenTheSectionDesign)
{
    TestItemViewer& top = ShowStyled();
    zVWView& leaf = Leaf(top);
    struct Case { const char* name; int answer; int32_t value; std::function<int(int32_t&)> call; };
    // Style 301 is missing from the shown design, so its 9 comes from the section design. FONTSIZE
    // with kStyle gives 14 although the leaf's own style says 10, because the named style is asked
    // first. An unknown style does not stop a recursing search; it fails here because no element
    // or leaf style has BORDERWIDTH.
    const Case cases[] = {
        {"style only", 1, 2, [&](int32_t& v) { return leaf.LookupStyleLong(zBDKey(kBORDERWIDTH), v, kStyle); }},
        {"section design", 1, 9, [&](int32_t& v) { return leaf.LookupStyleLong(zBDKey(kBORDERWIDTH), v, kSectionStyle); }},
        {"style number 0", 0, -1, [&](int32_t& v) { return leaf.LookupStyleLong(zBDKey(kBORDERWIDTH), v, 0); }},
        {"no such style, recursing", 0, -1, [&](int32_t& v) { return leaf.LookupLong(zBDKey(kBORDERWIDTH), v, 999); }},
        {"own after the style", 1, 705, [&](int32_t& v) { return leaf.LookupOwnLong(zBDKey(kJUSTIFICATION), v, kSectionStyle); }},
        {"own stops at the viewer", 0, -1, [&](int32_t& v) { return leaf.LookupOwnLong(zBDKey(kWIDTH), v, 0); }},
        {"recursing reaches the top", 1, 640, [&](int32_t& v) { return leaf.LookupLong(zBDKey(kWIDTH), v, 0); }},
        {"the style before the element", 1, 14, [&](int32_t& v) { return leaf.LookupLong(zBDKey(kFONTSIZE), v, kStyle); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed lookup must leave the value alone, so -1 shows that nothing was written.
        int32_t value = -1;
        EXPECT_EQ(c.call(value), c.answer);
        EXPECT_EQ(value, c.value);
    }
    EXPECT_TRUE(leaf.FindStyle(kSectionStyle));
    EXPECT_TRUE(leaf.FindStyle(kStyle | zBDKey::kFlagBit)) << "compared without the flag bit";
    EXPECT_FALSE(leaf.FindStyle(999));
}

TEST_F(PropertyTest, ObjectFamiliesHandOverNewObjectsOfTheirOwnKindOnly)
{
    TestItemViewer& top = ShowStyled();
    zVWView& leaf = Leaf(top);
    std::unique_ptr<cRect> rect;
    EXPECT_EQ(leaf.GetRect(zBDKey(kRECTANGLE), rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(*rect, cRect(1, 2, 3, 4));
    std::unique_ptr<cDynString> name;
    EXPECT_EQ(leaf.GetString(zBDKey(kNAME), name), 1);
    EXPECT_EQ(*name, "leaf");
    // A rectangle read as a text would be the wrong class behind the pointer.
    std::unique_ptr<cDynString> wrong;
    EXPECT_EQ(leaf.GetString(zBDKey(kRECTANGLE), wrong), 0);
    EXPECT_EQ(wrong, nullptr);
    std::unique_ptr<cDynString> styled;
    // Style number 0 means no style to search, so the leaf's own NAME is not found this way.
    EXPECT_EQ(leaf.LookupStyleString(zBDKey(kNAME), styled, 0), 0);
    // No element or style here has key 1294, so the default object is handed over while the answer
    // is still 0.
    EXPECT_EQ(leaf.GetInheritedStringOrDefault(zBDKey(294 + 1000), styled, std::make_unique<cDynString>("none")), 0);
    EXPECT_EQ(*styled, "none");
}

TEST_F(PropertyTest, ABoundKeyGivesTheItemsAttributeThroughAViewerAndItsWordThroughTheElement)
{
    const zOID item = StoreItem("Quarterly");
    TestItemViewer& top = ShowStyled(item);
    zVWView& leaf = Leaf(top);
    std::unique_ptr<cDynString> title;
    EXPECT_EQ(leaf.GetString(zBDKey(kTITLE), title), 1);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(*title, "Quarterly");

    zBDValue value;
    // The two ways of reading a bound key differ: the viewer's accessor above follows the binding
    // to the item's title, while this call returns the word stored in the element, the attribute
    // id.
    EXPECT_EQ(ResolveBDElemProperty(*leaf.GetElement(), zBDKey(kTITLE), value, &leaf, nullptr), 1);
    EXPECT_EQ(value.Get().GetULong(), uint32_t(aidTitle));
    // A key of the element's style, with and without the viewer.
    const zBookDesignID design = top.GetBookDesignID();
    // Without a viewer the design id is what leads to the element's style; with neither, as in the
    // last check, only the element's own keys are left.
    EXPECT_EQ(ResolveBDElemProperty(*leaf.GetElement(), zBDKey(kFONTSIZE), value, nullptr, &design), 1);
    EXPECT_EQ(value.Get().GetULong(), 10u);
    // Neither the element nor its style: the viewer's inherited lookup.
    EXPECT_EQ(ResolveBDElemProperty(*leaf.GetElement(), zBDKey(kWIDTH), value, &leaf, nullptr), 1);
    EXPECT_EQ(value.Get().GetULong(), 640u);
    EXPECT_EQ(ResolveBDElemProperty(*leaf.GetElement(), zBDKey(kWIDTH), value, nullptr, nullptr), 0);
}

TEST(ViewProperties, ANonFatalDesignFailureWarnsOncePerException)
{
    cCapturedBoxes boxes;
    xBDStyleNotFound error(7);
    // The mark that a warning was shown is kept in the exception's spare word, so it is the second
    // report of this same object that stays silent. A new exception for the same style 7 warns
    // again.
    ReportNonFatalBDException(error);
    ReportNonFatalBDException(error);
    ASSERT_EQ(boxes.myBoxes.size(), 1u);
    EXPECT_EQ(boxes.myBoxes[0].myCaption, "Warning!");
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the text open.
    EXPECT_EQ(boxes.myBoxes[0].myText.rfind("## Non-fatal Book Design Exception Thrown: ", 0), 0u);
    EXPECT_EQ(error.GetSpareWord(), 1);
    xBDStyleNotFound another(7);
    ReportNonFatalBDException(another);
    EXPECT_EQ(boxes.myBoxes.size(), 2u);
}

TEST(ViewProperties, AViewerWithoutAnElementHasNoKeyValuesAndAsksItsEnclosure)
{
    RegisterTestViewers();
    // The element is declared before the viewers that point to it and so outlives them; likewise
    // the galley outlives the leaf it encloses.
    zBDElem outer(kTestGalley, 1);
    outer.AddKeyValue(zBDKey(kWIDTH), uint32_t(33), false);
    TestGalley galley(nullptr, nullptr, &outer, nullptr, kTestGalley);
    TestLeaf bare(&galley, &galley, nullptr, nullptr, kTestLeaf);
    uint32_t width = 0;
    // A null element is a valid state: the lookup answers 0 instead of failing, and the inherited
    // one goes straight on to the galley's 33.
    EXPECT_EQ(bare.GetULong(zBDKey(kWIDTH), width), 0);
    EXPECT_EQ(bare.GetInheritedULong(zBDKey(kWIDTH), width), 1);
    EXPECT_EQ(width, 33u);
}
