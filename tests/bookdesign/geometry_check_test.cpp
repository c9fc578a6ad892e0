/*
 * Checks which geometry properties may stand together, either within one element or between a
 * parent's layout rule and a child's property. The check walks a layout from its root, counts
 * elements in pre-order and throws at a forbidden pair. Most tests call the walk directly on
 * layouts built in memory; the last one writes a design to the store and passes only its id.
 */
#include "bookdesign/geometry_check.h"

#include "bookdesign/bd_exceptions.h"
#include "tests/bookdesign/design_builder.h"
#include "tests/bookdesign/design_store_fixture.h"
#include "tests/fixtures/client/kes_error_code.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kGALLEY = 379, kBUTTON = 381;
constexpr uint16_t kSPACING = 279, kJUSTIFICATION = 281, kLAYOUTRULE = 282, kRECTANGLE = 291, kXPOS = 299, kYPOS = 300,
                   kXRATIO = 303, kYRATIO = 304, kWIDTH = 295, kXDISTANCEFROMRIGHT = 301, kBD_LEFTOFFSET = 286,
                   kTITLE = 294;

// Checks a layout of a parent (with its key-values) and one child.
void CheckPair(std::initializer_list<KV> theParent, std::initializer_list<KV> theChild)
{
    // The levels 0 and 1 make the button a child of the gallery, so both kinds of conflict can be
    // set up with one helper.
    auto layout = Layout(1, 1, {{kGALLEY, 0, theParent}, {kBUTTON, 1, theChild}});
    uint32_t position = 0;
    // The root has no parent, hence the null pointer. The arguments after the layout are the
    // design id, the layout number used in messages, the running element position and the level of
    // the root.
    CheckElementGeometry(nullptr, *layout->GetFirstElement(), *layout, zOID(), 0, position, 0);
}

} // namespace

TEST(GeometryCheck, ForbidsWhatTheTableMarks)
{
    struct Case { const char* what; std::initializer_list<KV> parent; std::initializer_list<KV> child; bool passes; };
    // A forbidden pair is refused in either order, as XRATIO with WIDTH and WIDTH before XRATIO
    // show. A layout rule acts on the children and not on the element that carries it, so the root
    // in the last row may have XPOS beside LR_HORIZONTAL.
    const Case cases[] = {
        {"XPOS under LR_HORIZONTAL", {{kLAYOUTRULE, 731u}}, {{kXPOS, 5u}}, false},
        {"YPOS under LR_HORIZONTAL", {{kLAYOUTRULE, 731u}}, {{kYPOS, 5u}}, true},
        {"LEFTJUST under LR_VERTICAL", {{kLAYOUTRULE, 732u}}, {{kJUSTIFICATION, 704u}}, true},
        {"LEFTJUST under LR_HORIZONTAL", {{kLAYOUTRULE, 731u}}, {{kJUSTIFICATION, 704u}}, false},
        {"XPOS with XDISTANCEFROMRIGHT", {}, {{kXPOS, 1u}, {kXDISTANCEFROMRIGHT, 1u}}, true},
        {"XRATIO with WIDTH", {}, {{kXRATIO, 1u}, {kWIDTH, 1u}}, false},
        {"WIDTH before XRATIO", {}, {{kWIDTH, 1u}, {kXRATIO, 1u}}, false},
        {"XRATIO with YRATIO", {}, {{kXRATIO, 1u}, {kYRATIO, 1u}}, true},
        {"XPOS with BD_LEFTOFFSET", {}, {{kXPOS, 1u}, {kBD_LEFTOFFSET, 1u}}, false},
        {"RECTANGLE with XRATIO", {}, {{kRECTANGLE, cRect()}, {kXRATIO, 1u}}, false},
        {"XPOS with RECTANGLE", {}, {{kXPOS, 1u}, {kRECTANGLE, cRect()}}, false},
        {"SPACING with RECTANGLE", {}, {{kSPACING, 1u}, {kRECTANGLE, cRect()}}, true},
        {"a justification outside the table", {{kLAYOUTRULE, 731u}}, {{kJUSTIFICATION, 712u}}, true},
        {"keys that are no geometry", {{kLAYOUTRULE, 731u}}, {{kTITLE, std::string("t")}}, true},
        {"the root has no parent rule", {{kXPOS, 1u}, {kLAYOUTRULE, 731u}}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // KesErrorCodeOf gives 0 when nothing was thrown, so a row passes exactly when the code is
        // 0.
        EXPECT_EQ(KesErrorCodeOf([&] { CheckPair(c.parent, c.child); }) == 0, c.passes);
    }
}

TEST(GeometryCheck, NamesTheConflictAndThePreOrderPosition)
{
    // Only the last button conflicts. Both inner galleries have rule 731, which allows YPOS but
    // forbids XPOS, and the rule that counts is that of the direct parent, not the 732 of the
    // root. Counted from 0 in pre-order, the elements are 0 root, 1 gallery, 2 button, 3 gallery,
    // 4 button and 5 button.
    auto layout = Layout(1, 1, {
        {kGALLEY, 0, {{kLAYOUTRULE, 732u}}},
        {kGALLEY, 1, {{kLAYOUTRULE, 731u}}},
        {kBUTTON, 2, {{kYPOS, 1u}}},
        {kGALLEY, 1, {{kLAYOUTRULE, 731u}}},
        {kBUTTON, 2, {{kYPOS, 1u}}},
        {kBUTTON, 2, {{kXPOS, 1u}}},
    });
    uint32_t position = 0;
    try {
        CheckElementGeometry(nullptr, *layout->GetFirstElement(), *layout, zOID(), 3, position, 0);
        // Reached only when nothing was thrown; without it the test would pass silently, since its
        // expectations stand in the handler.
        FAIL() << "passed";
    } catch (const xBDGeomComboNotAllowed& error) {
        EXPECT_EQ(error.GetCode(), 13127);
        EXPECT_EQ(error.GetViewer(), 5) << "the root is 0";
        EXPECT_EQ(error.GetLayout(), 3);
        EXPECT_EQ(error.GetLevel(), 2);
        EXPECT_EQ(error.GetKind(), xBDGeomComboNotAllowed::ParentAndChild);
        cDynString text;
        EXPECT_EQ(error.AsText(text), "Conflict between A parent property and a child property.XPOS=1 conflicts with "
                                      "LAYOUTRULE=LR_HORIZONTAL in viewer #5 in layout #3.");
    }
}

TEST(GeometryCheck, AParentWithTwoRulesIsADuplicate)
{
    zBDLayout layout(1, 1);
    auto parent = Element(kGALLEY, 0, {{kLAYOUTRULE, 731u}});
    // The last argument permits a second value under the same key, which is needed to build an
    // element with two layout rules.
    parent->AddKeyValue(zBDKey(kLAYOUTRULE), 732u, false, true);
    layout.AppendElement(std::move(parent));
    // The child has no properties, so the error can come only from the parent's two rules.
    layout.AppendElement(Element(kBUTTON, 1));
    uint32_t position = 0;
    EXPECT_EQ(KesErrorCodeOf([&] { CheckElementGeometry(nullptr, *layout.GetFirstElement(), layout, zOID(), 0, position, 0); }),
              xBDDuplicateKV::kCode);
}

TEST_F(DesignStoreTest, EveryLayoutOfAStoredDesignIsChecked)
{
    auto design = std::make_unique<zBDItem>(zBookDesignID(int32_t(9)).GetzOID());
    // This layout passes, as YPOS is allowed under rule 731, so the error has to come from the
    // second one.
    design->AppendLayout(Layout(1, 1, {{kGALLEY, 0, {{kLAYOUTRULE, 731u}}}, {kBUTTON, 1, {{kYPOS, 1u}}}}));
    design->AppendLayout(Layout(2, 1, {{kGALLEY, 0, {{kXRATIO, 1u}, {kWIDTH, 1u}}}}));
    const zOID id = StoreDesign(std::move(design));
    try {
        CheckLayoutGeometry(id);
        FAIL() << "passed";
    } catch (const xBDGeomComboNotAllowed& error) {
        EXPECT_EQ(error.GetLayout(), 1);
        // XRATIO and WIDTH stand in the same element, so the kind differs from that of a parent
        // and child conflict.
        EXPECT_EQ(error.GetKind(), xBDGeomComboNotAllowed::TwoProperties);
    }
}
