// Selection, change tracking and saving of viewers in a built tree.
#include "viewers/view.h"

#include "items/attribute_ids.h"
#include "tests/viewers/viewer_fixture.h"

namespace {

class ValueLeaf : public TestLeaf {
    OV_CLASS(ValueLeaf, TestLeaf)
    using TestLeaf::TestLeaf;
    // Every key gets the same text, so whichever property the tree asks for, this leaf answers
    // "Saved title". The caller receives the address of the member, so the value belongs to the
    // viewer and must not be used after it is gone.
    bool GetValueForKey(zBDKey, uint16_t, zAttributeValue& theValue) override
    {
        theValue = &myText;
        return true;
    }
    cDynString myText{"Saved title"};
};

constexpr uint16_t kValueLeaf = 495;
const TestViewerRegistration theValueLeaf([] {
    zInspectorRegistry::Register("ValueLeaf", kValueLeaf, &CreateViewer<ValueLeaf>, zViewClassNode::OneElement, 442, 0);
});

class ViewStateTest : public ViewerTreeTest {
protected:
    // A top, a galley with two leaves, and a leaf.
    TestItemViewer& ShowFour(const zOID& theItem = zOID())
    {
        // The second number of each row is the element's level, and it alone shapes the tree. The
        // galley at level 2 takes the two level 3 leaves that follow it, and the next level 2 row
        // ends it. That gives the paths {0} for the galley, {0, 0} and {0, 1} for its leaves and
        // {1} for the last leaf.
        TestItemViewer& top = Show(Design(60, Layout(1, 1, {
            {kTestItemViewer, 1, {}},
            {kTestGalley, 2, {{kISEDITABLE, 1u}}},
            {kTestLeaf, 3, {}},
            {kValueLeaf, 3, {KV::Bound(kTITLE, aidTitle)}},
            {kTestLeaf, 2, {}},
        })), theItem);
        top.Build();
        top.LayOut();
        return top;
    }
    // Walks down from the top, one child index per step; an empty path answers the top itself. The
    // cast is unchecked, so each step except the last must land on a collection.
    static zVWView& At(zVWCollection& theTop, std::initializer_list<int32_t> thePath)
    {
        zVWView* viewer = &theTop;
        for (int32_t i : thePath)
            viewer = static_cast<zVWCollection*>(viewer)->GetSubviewerAt(i);
        return *viewer;
    }
};

}   // namespace

TEST_F(ViewStateTest, AClickSelectsTheLeafAloneAndASecondClickDeselectsIt)
{
    TestItemViewer& top = ShowFour();
    zVWView& first = At(top, {0, 0});
    zVWView& other = At(top, {1});
    // The other leaf is selected first, so that the click on the first one has a selection to take
    // away.
    other.SelectByClick(nullptr, nullptr, {}, {}, 0, nullptr);
    ASSERT_TRUE(other.IsSelected());
    // Starting at -1 shows that the click really writes its answer: 1 for selected here, 0 for
    // deselected further down.
    int select = -1;
    EXPECT_EQ(first.SelectByClick(nullptr, nullptr, {}, {}, 0, &select), 1);
    EXPECT_EQ(select, 1);
    EXPECT_TRUE(first.IsSelected());
    EXPECT_FALSE(other.IsSelected());
    EXPECT_EQ(first.GetSelectionCount(), 0);
    EXPECT_EQ(At(top, {0}).GetSelectionCount(), 0) << "the galley counts the selection below it";
    EXPECT_EQ(top.GetSelectionCount(), 0);
    EXPECT_TRUE(At(top, {0}).IsSelected());

    first.SelectByClick(nullptr, nullptr, {}, {}, 0, &select);
    EXPECT_EQ(select, 0);
    EXPECT_FALSE(first.IsSelected());
    // For the top, 0 stands for a selection somewhere below it and -1 for none, so a plain test
    // for zero would read the two the wrong way round.
    EXPECT_EQ(top.GetSelectionCount(), -1);
}

TEST_F(ViewStateTest, ACommandGivenToACollectionReachesOnlyItsSelectedParts)
{
    TestItemViewer& top = ShowFour();
    At(top, {0, 1}).Select();
    std::vector<const zVWView*> reached;
    // A lambda without captures can be passed as a plain function, but then it can't see locals.
    // The static pointer gives it a way to the vector, which lives only as long as this test.
    static std::vector<const zVWView*>* theReached = nullptr;
    theReached = &reached;
    zCommandDict::RegisterFunction(30002, [](cObject* theTarget, cObject*, uint16_t, uint16_t, uint16_t*) -> uint16_t {
        theReached->push_back(static_cast<zVWView*>(theTarget));
        return 3;
    }, 442, 0, 0);
    top.HandleOwnCommand(30002, nullptr, 0, nullptr);
    // The galley passes it down to its selected leaf, then takes it through its own chain.
    EXPECT_EQ(reached, (std::vector<const zVWView*>{&At(top, {0, 1}), &At(top, {0})}));
}

TEST_F(ViewStateTest, ChangesMarkTheChainAndSavingStoresTheBoundValuesIntoTheItem)
{
    // The item starts with a title different from the leaf's text, so the last check can pass only
    // if saving wrote the new one.
    const zOID item = StoreItem("Before");
    TestItemViewer& top = ShowFour(item);
    zVWView& galley = At(top, {0});
    zVWView& valueLeaf = At(top, {0, 1});
    EXPECT_TRUE(galley.IsEditable()) << "ISEDITABLE of the galley";
    EXPECT_TRUE(valueLeaf.IsEditable()) << "inherited";
    EXPECT_FALSE(top.IsEditable());
    valueLeaf.SetChanged(true);
    EXPECT_TRUE(galley.IsState(zVWView::VW_CHANGED_STATE));
    EXPECT_TRUE(top.IsState(zVWView::VW_CHANGED_STATE));
    // Clearing the bit on the top leaves the bits below alone: the galley still reports a change
    // although the top no longer does.
    top.SetState(zVWView::VW_CHANGED_STATE, false);
    EXPECT_FALSE(top.IsChanged()) << "a collection that is not editable looks at its own bit only";
    EXPECT_TRUE(galley.IsChanged());

    // Only the second leaf is bound to the title attribute, and saving the galley reaches it. The
    // save also clears the change marks of both the leaf and the galley.
    EXPECT_EQ(galley.SaveToItem(), 1);
    EXPECT_FALSE(valueLeaf.IsChanged());
    EXPECT_FALSE(galley.IsChanged());
    zItemLocker locker(item);
    ASSERT_NE(locker.GetPtrAs<zItem>(), nullptr);
    EXPECT_EQ(locker.GetPtrAs<zItem>()->GetTitle(), "Saved title");
}

TEST_F(ViewStateTest, ATreeFindsTheViewerOfAnElementAndValidatesLevels)
{
    TestItemViewer& top = ShowFour();
    zVWView* found = nullptr;
    const zBDElem* element = At(top, {0, 1}).GetElement();
    EXPECT_TRUE(top.FindViewerForElement(element, found));
    EXPECT_EQ(found, &At(top, {0, 1}));
    EXPECT_TRUE(At(top, {0, 1}).IsValid());
    EXPECT_EQ(At(top, {0, 1}).GetSuperEnclosure(), &top);
    // The same element is valid inside the tree. Here it comes without an enclosure, and that is
    // the only reason IsValid answers false.
    TestLeaf loose(nullptr, nullptr, element, nullptr, kTestLeaf);
    EXPECT_FALSE(loose.IsValid()) << "a nested element needs an enclosure";
}

TEST_F(ViewStateTest, ASupervisorPropertyMakesTheViewerOfThatElementTheSupervisor)
{
    TestItemViewer& top = Show(Design(61, Layout(1, 1, {
        {kTestItemViewer, 1, {}},
        {kTestLeaf, 2, {}},
        {kTestLeaf, 2, {{337, 1u}}},
        {kTestLeaf, 2, {{337, 40u}}},
    })));
    top.Build();
    top.SetSupervisor();
    // The value of property 337 is an index into the layout, with the top as 0. So 1 names the
    // first leaf, which is subviewer 0 of the top. The value 40 lies beyond the four elements, and
    // that leaf keeps the top as its supervisor.
    EXPECT_EQ(top.GetSubviewerAt(1)->GetSupervisor(), top.GetSubviewerAt(0));
    EXPECT_EQ(top.GetSubviewerAt(2)->GetSupervisor(), &top) << "an index past the layout changes nothing";
}
