// Command routing through the command dictionary along the viewer-type chain.
#include "viewers/view.h"

#include "documents/oid_object.h"
#include "tests/viewers/viewer_fixture.h"
#include "viewers/oid_collection.h"

#include <vector>

namespace {

// Test types: a chain 490 -> 491 -> 443 -> 442, then 441 (item-level); and 492, whose parent no
// class registers.
constexpr uint16_t kChild = 490, kParent = 491, kOrphan = 492, kMissingParent = 493;
constexpr uint16_t kCommand = 30001;

// The handlers are plain functions and can hold no state, so they report through these globals. A
// test clears theCalls before each part it checks; the other two keep their last values.
std::vector<uint16_t> theCalls;
cObject* theLastTarget = nullptr;
bool theTargetWasItem = false;

// Each type gets a function of its own, so the number recorded tells which registration was
// picked. In phase 1, the question about state, it also answers through theOut that the command is
// on.
template <uint16_t Type>
uint16_t Record(cObject* theTarget, cObject*, uint16_t, uint16_t thePhase, uint16_t* theOut)
{
    theCalls.push_back(Type);
    theLastTarget = theTarget;
    theTargetWasItem = dynamic_cast<zOIDObject*>(theTarget) != nullptr;
    if (thePhase == 1 && theOut)
        *theOut = 1;
    return 1;
}

// Turns a type known only at run time into the matching template function; a type not listed would
// be recorded as 0.
uint16_t (*HandlerAt(uint16_t theType))(cObject*, cObject*, uint16_t, uint16_t, uint16_t*)
{
    switch (theType) {
    case kChild: return &Record<kChild>;
    case kParent: return &Record<kParent>;
    case 443: return &Record<443>;
    case 442: return &Record<442>;
    case 441: return &Record<441>;
    default: return &Record<0>;
    }
}

class ItemLevelLeaf : public TestLeaf {
    OV_CLASS(ItemLevelLeaf, TestLeaf)
    using TestLeaf::TestLeaf;
    // Each call makes a new object owned by the caller, so a handler must not keep the target
    // beyond the command.
    std::unique_ptr<cObject> NewItemCommandTarget() override { return std::make_unique<zOIDObject>(zOID(5u, uint16_t(4101))); }
};

class OwnHandlerLeaf : public TestLeaf {
    OV_CLASS(OwnHandlerLeaf, TestLeaf)
    using TestLeaf::TestLeaf;
    // Both hooks record a 1, one asked before the dictionary and one after it, so theCalls shows
    // the order of the route.
    uint16_t HandleOwnCommand(uint16_t, cObject*, uint16_t, uint16_t*) override { return Own(); }
    uint16_t HandleOwnCommandLast(uint16_t, cObject*, uint16_t, uint16_t*) override { return Own(); }
    uint16_t Own()
    {
        theCalls.push_back(1);
        return myOwnAnswer;
    }
    // With 3 the route goes on to the next handler; a test sets 1 to make it stop here.
    uint16_t myOwnAnswer = 3;
};

// No constructor is given because the tests make the viewers directly and need only the parent
// links.
const TestViewerRegistration theChain([] {
    zInspectorRegistry::Register("Child", kChild, nullptr, zViewClassNode::OneElement, kParent, 1);
    zInspectorRegistry::Register("Parent", kParent, nullptr, zViewClassNode::OneElement, 443, 0);
    zInspectorRegistry::Register("Orphan", kOrphan, nullptr, zViewClassNode::OneElement, kMissingParent, 0);
});

class RoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new dictionary for each test, deleted in TearDown, so no registration leaks into the
        // next one.
        zCommandDict::CreateCommandDict();
        RegisterTestViewers();
        int16_t kind = 0;
        zInspectorRegistry::FindCtor(kTestLeaf, kind);   // links the parents
        theCalls.clear();
    }
    void TearDown() override { zCommandDict::DeleteCommandDict(); }
};

}   // namespace

TEST_F(RoutingTest, TheHandlerOfTheNearestTypeOnTheChainTakesTheCommand)
{
    struct Case { std::vector<uint16_t> registered; uint16_t expected; };
    // The third case, for example, finds nothing at 490 and 491, takes 443 and never gets to 441.
    const Case cases[] = {
        {{kChild, kParent, 442}, kChild},
        {{kParent, 442}, kParent},
        {{443, 441}, 443},
        {{442}, 442},
        {{441}, 441},
        {{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        for (uint16_t type : c.registered)
            zCommandDict::RegisterFunction(kCommand, HandlerAt(type), type, 0, 0);
        // The route follows the type number passed here, not the C++ class, so one class can stand
        // at any place on the chain.
        ItemLevelLeaf viewer(nullptr, nullptr, nullptr, nullptr, kChild);
        theCalls.clear();
        const uint16_t result = viewer.DoCommand(kCommand, nullptr, 0, nullptr);
        if (c.expected == 0) {
            EXPECT_TRUE(theCalls.empty());
            EXPECT_EQ(result, zVWView::kNoHandler);
        } else {
            EXPECT_EQ(theCalls, std::vector<uint16_t>{c.expected});
            EXPECT_EQ(result, 1);
            // At 441 the item shown is the target, in a new object made for the call.
            EXPECT_EQ(theTargetWasItem, c.expected == 441);
            // At 441 the target was made for the call alone, so its address is not compared
            // afterwards.
            if (c.expected != 441) {
                EXPECT_EQ(theLastTarget, &viewer);
            }
        }
        // Without this the handlers of one case would still answer in the next.
        for (uint16_t type : c.registered)
            zCommandDict::Unregister(kCommand, type);
    }
}

TEST_F(RoutingTest, AChainEndsAtAParentNoClassRegistersAndWithoutItemLevelNeverReachesTheItem)
{
    for (uint16_t type : {uint16_t(442), uint16_t(441)})
        zCommandDict::RegisterFunction(kCommand, HandlerAt(type), type, 0, 1);
    TestLeaf orphan(nullptr, nullptr, nullptr, nullptr, kOrphan);
    uint16_t out = 7;
    EXPECT_EQ(orphan.DoCommand(kCommand, nullptr, 0, &out), zVWView::kNoHandler);
    // Phase 0 with no handler leaves the caller's value alone; the state question below writes 0
    // to it.
    EXPECT_EQ(out, 7);
    // Asked for its state, a command registered with the unhandled flag reports itself off.
    EXPECT_EQ(orphan.DoCommand(kCommand, nullptr, 1, &out), zVWView::kNotHandled);
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(theCalls.empty());
}

TEST_F(RoutingTest, AnItemLevelViewerWithoutAnItemTargetEndsUnhandled)
{
    zCommandDict::RegisterFunction(kCommand, HandlerAt(441), 441, 0, 0);
    // The chain does lead to the handler at 441, but a plain TestLeaf supplies no item to act on,
    // so the handler is not called.
    TestLeaf viewer(nullptr, nullptr, nullptr, nullptr, kChild);
    EXPECT_EQ(viewer.DoCommand(kCommand, nullptr, 0, nullptr), zVWView::kNoHandler);
    EXPECT_TRUE(theCalls.empty());
}

TEST_F(RoutingTest, OwnHandlerAndDictionaryRunInTheOrderOfTheRoute)
{
    zCommandDict::RegisterFunction(kCommand, HandlerAt(kChild), kChild, 0, 0);
    OwnHandlerLeaf viewer(nullptr, nullptr, nullptr, nullptr, kChild);
    viewer.DoCommand(kCommand, nullptr, 0, nullptr);
    // The own handler answers 3, so the dictionary is asked next; with the answer 1 further down
    // it is not.
    EXPECT_EQ(theCalls, (std::vector<uint16_t>{1, kChild}));
    theCalls.clear();
    viewer.DoCommandDictionaryFirst(kCommand, nullptr, 0, nullptr);
    EXPECT_EQ(theCalls, (std::vector<uint16_t>{kChild})) << "the dictionary handled it: the own handler is not asked";
    theCalls.clear();
    viewer.myOwnAnswer = 1;
    viewer.DoCommand(kCommand, nullptr, 0, nullptr);
    EXPECT_EQ(theCalls, (std::vector<uint16_t>{1}));
}

TEST_F(RoutingTest, APlainViewerReportsNoSelection)
{
    TestLeaf viewer(nullptr, nullptr, nullptr, nullptr, kTestLeaf);
    EXPECT_EQ(CountSelection(&viewer), 0u);
    zOIDCollection selection;
    selection.AddzOID(zOID(3u, uint16_t(4101)));
    // The item put in beforehand shows that the collection is cleared even when the answer is
    // false.
    EXPECT_FALSE(CollectSelection(&viewer, selection));
    EXPECT_EQ(selection.GetCount(), 0) << "the collection is emptied first";
    uint16_t out = 1;
    // The command itself is handled, hence 1, while the state written to out turns from 1 to 0:
    // there is nothing to collect.
    EXPECT_EQ(viewer.DoCommand(zVWView::ID_CMD_COLLECT_SELECTION, &selection, 1, &out), 1);
    EXPECT_EQ(out, 0);
}
