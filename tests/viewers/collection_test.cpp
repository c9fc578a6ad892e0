/*
 * Builds viewer trees from stored layouts and checks their shape, the placeholders and reports for
 * elements that can't be shown, and the state left by a failed build. A layout is a flat list in
 * which an element's level makes it a child of the nearest earlier element one level up. Build
 * runs through that list with a running index and returns where it ended. Later tests walk, update
 * and change a finished tree. Tests that expect error boxes capture them before they call Build.
 */
#include "viewers/collection.h"

#include "itemviewers/dummy_viewer.h"
#include "tests/viewers/viewer_fixture.h"

#include <string>
#include <vector>

namespace {

// No class is registered under this number, so looking it up fails and is reported.
constexpr uint16_t kUnregistered = 396;

// The tree as text: each viewer's class and element level, indented by depth.
std::string TreeText(zVWCollection& theTop)
{
    std::string text;
    // A std::function rather than auto, because the lambda calls itself by name.
    std::function<void(zVWView&, int)> walk = [&](zVWView& theViewer, int theDepth) {
        text += std::string(size_t(theDepth) * 2, ' ') + theViewer.GetClassName() + "\n";
        // Guards the static_cast: only a collection has subviewers to descend into.
        if (theViewer.IsCollection()) {
            auto& collection = static_cast<zVWCollection&>(theViewer);
            for (int32_t i = 0; i < collection.GetSubviewerCount(); ++i)
                walk(*collection.GetSubviewerAt(i), theDepth + 1);
        }
    };
    walk(theTop, 0);
    return text;
}

class CollectionTest : public ViewerTreeTest {};

}   // namespace

TEST_F(CollectionTest, BuildsTheTreeOfTheStoredLayoutWithEachViewerUnderItsParent)
{
    // Each row gives type, level and keys. Rows 3, 4 and 6 (counted from 0) belong to the galley
    // in row 2, and row 5 to the inner galley in row 4; row 7 returns to level 2 and so to the
    // top.
    TestItemViewer& top = Show(Design(40, Layout(1, 1, {
        {kTestItemViewer, 1, {}},
        {kTestLeaf, 2, {}},
        {kTestGalley, 2, {}},
        {kTestLeaf, 3, {}},
        {kTestGalley, 3, {}},
        {kTestLeaf, 4, {}},
        {kTestLeaf, 3, {}},
        {kTestLeaf, 2, {}},
    })));
    EXPECT_EQ(top.Build(), 7) << "the running index ends on the last element of the subtree";
    EXPECT_EQ(TreeText(top), "TestItemViewer\n"
                             "  TestLeaf\n"
                             "  TestGalley\n"
                             "    TestLeaf\n"
                             "    TestGalley\n"
                             "      TestLeaf\n"
                             "    TestLeaf\n"
                             "  TestLeaf\n");
    // Each viewer shows the element at its own place in the layout, and hangs under its parent.
    zBDElemCursor cursor(*top.GetLayout());
    // Indexed by place in the flat list, not by place in the tree: the top's subviewer 1 is
    // elements[2], and its subviewer 2 is elements[7].
    std::vector<const zBDElem*> elements;
    while (const zBDElem* e = cursor.Next())
        elements.push_back(e);
    auto* galley = static_cast<zVWCollection*>(top.GetSubviewerAt(1));
    auto* inner = static_cast<zVWCollection*>(galley->GetSubviewerAt(1));
    EXPECT_EQ(top.GetSubviewerAt(0)->GetElement(), elements[1]);
    EXPECT_EQ(galley->GetElement(), elements[2]);
    EXPECT_EQ(inner->GetSubviewerAt(0)->GetElement(), elements[5]);
    EXPECT_EQ(galley->GetSubviewerAt(2)->GetElement(), elements[6]);
    EXPECT_EQ(top.GetSubviewerAt(2)->GetElement(), elements[7]);
    EXPECT_EQ(inner->GetSubviewerAt(0)->GetEnclosure(), inner);
    EXPECT_EQ(inner->GetEnclosure(), galley);
    // Both building states have to be cleared again once a nested collection is finished.
    EXPECT_FALSE(galley->IsState(zVWView::VW_BEING_BUILT_STATE));
    EXPECT_FALSE(galley->IsState(zVWView::VW_BUILDING_SUBVIEWERS_STATE));
}

TEST_F(CollectionTest, AnElementWithoutChildrenLeavesTheIndexOnItself)
{
    // The second element has the top's own level, so it is a sibling and not a child; the index
    // stays at 0.
    TestItemViewer& top = Show(Design(41, Layout(1, 1, {{kTestItemViewer, 1, {}}, {kTestItemViewer, 1, {}}})));
    EXPECT_EQ(top.Build(), 0);
    EXPECT_EQ(top.GetSubviewerCount(), 0);
}

TEST_F(CollectionTest, AnInvisibleCollectionIsOnePlaceholderAndItsNextSiblingIsBuilt)
{
    // Hiding the galley in row 1 skips rows 2 to 6, whatever their depth, and building goes on at
    // row 7. That row is a hidden leaf and gets the plain placeholder, while the hidden galley
    // gets the collection's.
    TestItemViewer& top = Show(Design(42, Layout(1, 1, {
        {kTestItemViewer, 1, {}},
        {kTestGalley, 2, {{kISVISIBLE, 0u}}},
        {kTestLeaf, 3, {}},
        {kTestGalley, 3, {}},
        {kTestLeaf, 4, {}},
        {kTestLeaf, 4, {}},
        {kUnregistered, 3, {}},
        {kTestLeaf, 2, {{kISVISIBLE, 0u}}},
        {kTestGalley, 2, {}},
        {kTestLeaf, 3, {}},
    })));
    cCapturedBoxes boxes;
    top.Build();
    EXPECT_EQ(TreeText(top), "TestItemViewer\n"
                             "  zVWColDummy\n"
                             "  zVWDummy\n"
                             "  TestGalley\n"
                             "    TestLeaf\n");
    // Row 6 has the unregistered type and would have raised a box had it been looked up.
    EXPECT_TRUE(boxes.myBoxes.empty()) << "nothing below a placeholder is looked up";
    auto* galley = static_cast<zVWCollection*>(top.GetSubviewerAt(2));
    zBDElemCursor cursor(*top.GetLayout());
    // Row 8 is the visible galley, which shows that the index stayed in step across the skipped
    // rows.
    EXPECT_EQ(galley->GetElement(), cursor.NthElement(8));
    // A placeholder keeps the type of the element it stands in for.
    EXPECT_EQ(top.GetSubviewerAt(0)->GetViewerType(), kTestGalley);
}

TEST_F(CollectionTest, AnElementOfAnUnknownTypeGetsAPlaceholderAndOneReport)
{
    // The leaf in row 2 is a child of the unknown element and vanishes with it, while the siblings
    // after it are still handled.
    TestItemViewer& top = Show(Design(43, Layout(1, 1, {
        {kTestItemViewer, 1, {}},
        {kUnregistered, 2, {}},
        {kTestLeaf, 3, {}},
        {zVWView::kViewerType, 2, {}},
        {kTestLeaf, 2, {}},
    })));
    cCapturedBoxes boxes;
    top.Build();
    EXPECT_EQ(TreeText(top), "TestItemViewer\n  zVWDummy\n  zVWDummy\n  TestLeaf\n");
    ASSERT_EQ(boxes.myBoxes.size(), 2u);
    EXPECT_EQ(boxes.myBoxes[0].myText, "A viewer of type #396 for an element can't be found...");
    EXPECT_EQ(boxes.myBoxes[0].myCaption, "Error!");
    // A registered class without a factory is never called.
    EXPECT_EQ(boxes.myBoxes[1].myText, "A viewer of type #442 for an element can't be found...");
    // An unknown type costs only its own subtree and doesn't count as a failed build.
    EXPECT_FALSE(top.IsState(zVWView::VW_BUILD_FAILED_STATE));
}

TEST_F(CollectionTest, AViewerWhosePaneFailsAbortsTheBuildAndMarksEveryCollectionOnTheWay)
{
    TestItemViewer& top = Show(Design(44, Layout(1, 1, {
        {kTestItemViewer, 1, {}},
        {kTestGalley, 2, {}},
        {kTestLeaf, 3, {}},
        {kTestFailingLeaf, 3, {}},
        {kTestLeaf, 2, {}},
    })));
    try {
        top.Build();
        // FAIL leaves the test at once, so the checks below run only after the exception was
        // caught.
        FAIL() << "built";
    } catch (const xKesGeneral& error) {
        EXPECT_EQ(error.GetCode(), FailingLeaf::kCode);
    }
    EXPECT_TRUE(top.IsState(zVWView::VW_BUILD_FAILED_STATE));
    EXPECT_FALSE(top.IsState(zVWView::VW_BUILDING_SUBVIEWERS_STATE));
    // The failed galley went with its factory; what was built before it stays the top's.
    EXPECT_EQ(top.GetSubviewerCount(), 0);
}

TEST_F(CollectionTest, AnEmbeddedItemWithoutALinkIsNothingAndOneThatFailsIsAPlaceholderReportedOnce)
{
    // Row 1 has no link and yields neither viewer nor box; row 3 names an item that can't be shown
    // and yields a placeholder and one box. The children of both are skipped, so the index ends on
    // the leaf in row 5.
    TestItemViewer& top = Show(Design(45, Layout(1, 1, {
        {kTestItemViewer, 1, {}},
        {kTestEmbedded, 2, {}},
        {kTestLeaf, 3, {}},
        {kTestEmbedded, 2, {{kZOIDPROP, zOID(77u, uint16_t(4101))}}},
        {kTestLeaf, 3, {}},
        {kTestLeaf, 2, {}},
    })));
    cCapturedBoxes boxes;
    EXPECT_EQ(top.Build(), 5);
    EXPECT_EQ(TreeText(top), "TestItemViewer\n  zVWDummy\n  TestLeaf\n");
    ASSERT_EQ(boxes.myBoxes.size(), 1u);
    EXPECT_EQ(boxes.myBoxes[0].myCaption, "Book Design Error!");
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(boxes.myBoxes[0].myText.rfind("## Exception Thrown: ", 0), 0u);
}

TEST_F(CollectionTest, WalksVisitPreOrderAndStopAtTheFirstAnswerOne)
{
    TestItemViewer& top = Show(Design(46, Layout(1, 1, {
        {kTestItemViewer, 1, {}},
        {kTestGalley, 2, {}},
        {kTestLeaf, 3, {}},
        {kTestLeaf, 2, {}},
    })));
    top.Build();
    std::vector<std::string> seen;
    // Stops at viewer number theStopAt, counted from 1. With 0 it never stops, because seen
    // already holds the current viewer when the sizes are compared.
    auto record = [&](int theStopAt) {
        seen.clear();
        return top.ForEachViewer([&, theStopAt](zVWView& theViewer) {
            seen.push_back(theViewer.GetClassName());
            return int(seen.size()) == theStopAt ? 1 : 0;
        });
    };
    EXPECT_EQ(record(0), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"TestItemViewer", "TestGalley", "TestLeaf", "TestLeaf"}));
    EXPECT_EQ(record(1), 1);
    EXPECT_EQ(seen.size(), 1u);
    // The third viewer is the leaf inside the galley; the top's own leaf after it has to stay
    // unvisited.
    EXPECT_EQ(record(3), 1) << "an answer 1 deep in a subtree ends the whole walk";
    EXPECT_EQ(seen.size(), 3u);
    seen.clear();
    top.ForEachSubviewer([&](zVWView& theViewer) {
        seen.push_back(theViewer.GetClassName());
        return 0;
    });
    // The top itself is passed to the callback here too, but the list is one TestLeaf shorter than
    // that of the full walk.
    EXPECT_EQ(seen, (std::vector<std::string>{"TestItemViewer", "TestGalley", "TestLeaf"}));
}

TEST_F(CollectionTest, UpdateLaysOutOnlyBuiltSubviewersOnceAndNotAfterAFailedBuild)
{
    TestItemViewer& top = Show(Design(47, Layout(1, 1, {{kTestItemViewer, 1, {}}, {kTestLeaf, 2, {}}})));
    top.Build();
    auto& leaf = static_cast<TestLeaf&>(*top.GetSubviewerAt(0));
    top.Update();
    top.Update();
    // The first Update leaves the leaf marked as laid out, so the second passes it over.
    EXPECT_EQ(leaf.myUpdates, 1);
    EXPECT_TRUE(leaf.IsState(zVWView::VW_LAID_OUT_STATE));
    // Makes the leaf due for layout again, so that only the top's failed state can hold the next
    // Update back.
    leaf.SetState(zVWView::VW_LAID_OUT_STATE, false);
    top.SetState(zVWView::VW_BUILD_FAILED_STATE, true);
    top.Update();
    EXPECT_EQ(leaf.myUpdates, 1);
}

TEST_F(CollectionTest, ReplacingASubviewerKeepsItsPlace)
{
    TestItemViewer& top = Show(Design(48, Layout(1, 1, {{kTestItemViewer, 1, {}}, {kTestLeaf, 2, {}}, {kTestLeaf, 2, {}}})));
    top.Build();
    zVWView* first = top.GetSubviewerAt(0);
    auto replacement = std::make_unique<TestLeaf>(&top, &top, first->GetElement(), nullptr, kTestLeaf);
    zVWView* added = replacement.get();
    // The caller receives ownership of the viewer taken out, so first stays valid for the
    // comparison below.
    std::unique_ptr<zVWView> old = top.ReplaceSubviewer(first, std::move(replacement));
    EXPECT_EQ(old.get(), first);
    EXPECT_EQ(top.GetSubviewerAt(0), added);
    EXPECT_EQ(top.GetSubviewerCount(), 2);
    // Built with top as its parent but never added to its subviewers, so there is nothing to
    // replace and the answer is null.
    TestLeaf stranger(&top, &top, nullptr, nullptr, kTestLeaf);
    EXPECT_EQ(top.ReplaceSubviewer(&stranger, std::make_unique<TestLeaf>(&top, &top, nullptr, nullptr, kTestLeaf)), nullptr);
}
