/*
 * Checks how viewer types are looked up: a type number leads to a factory and a kind, and each
 * node leads to its parent's type and node. The registry is static and shared by the tests of the
 * process, so those that look up registered types first call RegisterTestViewers, and repeating
 * that is harmless because a second registration of a type is ignored. Parent links are made on
 * the first factory lookup and not again. A type without a factory ends in an error box and an
 * exception.
 */
#include "viewers/inspector_registry.h"

#include "itemviewers/dummy_viewer.h"
#include "tests/bookdesign/design_builder.h"
#include "tests/viewers/viewer_fixture.h"

#include <gtest/gtest.h>

TEST(InspectorRegistry, FindsTheFactoryAndKindOfARegisteredType)
{
    RegisterTestViewers();
    struct Case { uint16_t type; int16_t kind; };
    const Case cases[] = {{zVWDummy::kViewerType, 1}, {zVWColDummy::kViewerType, 2}, {kTestGalley, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Starts at a value that no row expects, so a match proves that the lookup wrote it.
        int16_t kind = 0;
        EXPECT_NE(zInspectorRegistry::FindCtor(c.type, kind), nullptr);
        EXPECT_EQ(kind, c.kind);
    }
}

TEST(InspectorRegistry, ATypeWithoutAFactoryShowsTheErrorBoxAndRaises)
{
    RegisterTestViewers();
    // Unregistered types, and the base classes registered without a factory.
    const uint16_t types[] = {396, 410, 412, 415, 418, 420, 426, 428, zVWView::kViewerType, zVWCollection::kViewerType};
    for (uint16_t type : types) {
        SCOPED_TRACE(type);
        // Made anew for each type, so exactly one box per failed lookup can be checked.
        cCapturedBoxes boxes;
        int16_t kind = 0;
        try {
            zInspectorRegistry::FindCtor(type, kind);
            FAIL() << "found";
        } catch (const xInspectorNotFound& error) {
            EXPECT_EQ(error.GetCode(), 13495);
            EXPECT_EQ(error.GetType(), type);
            EXPECT_EQ(error.GetText(), "xInspectorNotFound: Viewer type = " + std::to_string(type));
        }
        // The kind is set to -1 even though the call ends in an exception; the 0 from before must
        // not survive.
        EXPECT_EQ(kind, -1);
        ASSERT_EQ(boxes.myBoxes.size(), 1u);
        EXPECT_EQ(boxes.myBoxes[0].myText, "A viewer of type #" + std::to_string(type) + " for an element can't be found...");
        EXPECT_EQ(boxes.myBoxes[0].myCaption, "Error!");
    }
}

TEST(InspectorRegistry, ParentsComeFromTheTableAndLinkOnTheFirstLookup)
{
    RegisterTestViewers();
    int16_t kind = 0;
    // Only the side effect matters: a factory lookup links the nodes to their parents, and the
    // pointers below would be null without it.
    zInspectorRegistry::FindCtor(zVWDummy::kViewerType, kind);
    const zViewClassNode* view = zInspectorRegistry::FindNode(zVWView::kViewerType);
    const zViewClassNode* collection = zInspectorRegistry::FindNode(zVWCollection::kViewerType);
    const zViewClassNode* colDummy = zInspectorRegistry::FindNode(zVWColDummy::kViewerType);
    ASSERT_TRUE(view && collection && colDummy);
    EXPECT_EQ(view->parentType, 0);
    EXPECT_EQ(view->parentNode, nullptr);
    EXPECT_EQ(colDummy->parentType, 443) << "registered with 0: the table gives it";
    EXPECT_EQ(colDummy->parentNode, collection);
    EXPECT_EQ(collection->parentNode, view);
    EXPECT_EQ(zInspectorRegistry::FindNode(kTestItemViewer)->itemLevelFlag, 1);
    EXPECT_EQ(zInspectorRegistry::FindNode(396), nullptr);

    // Parents are linked once: a type registered later keeps none.
    zInspectorRegistry::Register("LateViewer", 480, nullptr, zViewClassNode::OneElement, 442, 0);
    EXPECT_EQ(zInspectorRegistry::FindNode(480)->parentType, 442);
    zInspectorRegistry::FindCtor(zVWDummy::kViewerType, kind);
    EXPECT_EQ(zInspectorRegistry::FindNode(480)->parentNode, nullptr);
}

TEST(InspectorRegistry, TheBuiltInTableGivesTheParentsOfTypesNoClassRegisters)
{
    struct Case { uint16_t type, parent; };
    // Parents can be followed through the table: 435 leads to 451, that to 380 and that to 442,
    // where 0 ends the chain. 460 gives 0 as well.
    const Case cases[] = {{380, 442}, {407, 443}, {431, 432}, {435, 451}, {451, 380}, {433, 412}, {442, 0}, {460, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(zInspectorRegistry::GetBuiltInParentType(c.type), c.parent);
    }
    // 3 is accepted while 0 and 4, just outside, are not.
    EXPECT_TRUE(zInspectorRegistry::IsGoodCtorType(3));
    EXPECT_FALSE(zInspectorRegistry::IsGoodCtorType(0));
    EXPECT_FALSE(zInspectorRegistry::IsGoodCtorType(4));
}

TEST(InspectorRegistry, ASecondRegistrationOfATypeChangesNothing)
{
    RegisterTestViewers();
    // Uses the type number of the test leaf with another name, kind and parent and no factory. The
    // name and constructor type read back below are still those of the first registration.
    zInspectorRegistry::Register("Impostor", kTestLeaf, nullptr, zViewClassNode::Collection, 443, 1);
    const zViewClassNode* node = zInspectorRegistry::FindNode(kTestLeaf);
    EXPECT_STREQ(node->viewClassName, "TestLeaf");
    EXPECT_EQ(node->ctorType, 1);
}
